#include "analysis/line_table.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>

namespace analysis {

LineStarts::LineStarts(const MachineModel& m) {
    static_assert(common::bounds::kMaxKinds <= 64, "a bit a kind");
    kinds_ = m.rules.size();
    may_.assign(kinds_ * kinds_, 0);
    for (size_t first = 0; first < kinds_; ++first)
        for (size_t second = 0; second < kinds_; ++second)
            for (size_t third = 0; third < kinds_; ++third)
                if (common::LineMayBePaid(m.rules, static_cast<int>(first),
                                          static_cast<int>(second), static_cast<int>(third)))
                    may_[first * kinds_ + second] |= uint64_t{1} << third;
}

LineTable::LineTable(const MachineModel& m, bool outcomes) {
    // Every kind but the last is drawn; the last never reaches a window.
    kinds_ = static_cast<int>(m.iconInfo.size()) - 1;
    if (kinds_ < 1 || kinds_ > kMaxKinds) return;
    const bool fromLeft = m.order == common::PayoutOrder::fromLeft;
    for (int j = 0; j < m.lineCount; ++j) {
        Cells c{};
        for (int i = 0; i < kReels; ++i)
            c[i] = static_cast<uint8_t>(m.lines[j].cells[fromLeft ? i : kReels - 1 - i]);
        cells_.push_back(c);
    }

#if SLOTS_LINE_SHUFFLE
    // A lane with its top bit set reads 0: the lanes past the last line.
    const size_t batches = (cells_.size() + 15) / 16;
    shuffles_.assign(5 * batches, Bytes16{});
    for (size_t b = 0; b < batches; ++b)
        for (int i = 0; i < kReels; ++i)
            for (size_t j = 0; j < 16; ++j)
                shuffles_[5 * b + i][j] =
                    16 * b + j < cells_.size() ? cells_[16 * b + j][i] : uint8_t{0x80};
    for (size_t b = 0; b < batches; ++b) {
        const size_t lines = std::min<size_t>(16, cells_.size() - 16 * b);
        laneMasks_.push_back(lines == 16 ? 0xFFFFu : (1u << lines) - 1);
    }
#endif

    // One line across the five reels, evaluated for every assignment of kinds.
    common::LineCells probe;
    for (int r = 0; r < kReels; ++r) {
        probe.cells[r] = kRows * r;
        probe.rows[r] = 0;
    }
    const common::LineCells lines[1] = {probe};
    std::vector<int> window(kWindowCells, 0);
    const size_t k = static_cast<size_t>(kinds_);
    const size_t heads = k * k * k, tails = k * k;
    const size_t size = heads * tails;
    std::vector<uint8_t> payOf(size, 0);
    pays_.assign(1, Pay{});  // 0: nothing
    common::PayoutOutcome out;
    std::vector<uint16_t> outcomeOf;
    std::unordered_map<uint64_t, uint16_t> outcomeIndex;
    if (outcomes) {
        outcomeOf.assign(size, 0);
        // The rows depend on the line alone: those of an evaluation of any window.
        common::EvaluatePayout(window, m.rules, m.lines, m.lineCount, m.order, m.lineBet, m.kind,
                               out);
        for (int j = 0; j < m.lineCount; ++j)
            rows_of_.push_back(out.lines[j].rows);
    }
    for (size_t index = 0; index < size; ++index) {
        size_t rest = index;
        for (int i = 0; i < kReels; ++i) {
            window[probe.cells[fromLeft ? i : kReels - 1 - i]] = static_cast<int>(rest % k);
            rest /= k;
        }
        common::EvaluatePayout(window, m.rules, lines, 1, m.order, m.lineBet, m.kind, out);
        const common::LineOutcome& line = out.lines[0];
        // Both machines credit only line values above 0.
        // The simulators sum pays in float: the table keeps them so.
        const Pay pay{line.winningValue > 0 ? static_cast<float>(line.winningValue) : 0.0f,
                      line.paid, line.bonusCount >= common::kBonusesForPickGame};
        size_t p = 0;
        while (p < pays_.size() && !(pays_[p] == pay))
            ++p;
        if (p == pays_.size()) {
            if (p > 0xFF) {  // more distinct pays than a byte tells apart: no table
                outcomes_.clear();
                return;
            }
            pays_.push_back(pay);
            everyPayPaid_ = everyPayPaid_ && pay.paid;
            flagsOf_[p] =
                static_cast<uint8_t>((pay.paid ? kPaid : 0) | (pay.opensPick ? kOpensPick : 0));
        }
        payOf[index] = static_cast<uint8_t>(p);
#if SLOTS_LINE_SHUFFLE
        // The index's lowest digits are the first two kinds in reading order.
        if (pay.paid || pay.value > 0) {
            const size_t k0 = index % k, k1 = index / k % k;
            (k1 < 8 ? pairsLow_ : pairsHigh_)[k0] |= static_cast<uint8_t>(1u << (k1 % 8));
        }
#endif
        if (outcomes) {
            const Outcome o{line.winningValue,
                            line.winner,
                            line.paid,
                            static_cast<uint8_t>(line.runLength),
                            static_cast<uint8_t>(line.lineSymbol),
                            static_cast<uint8_t>(line.bonusCount)};
            uint32_t bits = 0;
            std::memcpy(&bits, &o.value, sizeof bits);
            const uint64_t key = uint64_t{bits} << 32 | uint64_t{o.winner} << 25 |
                                 uint64_t{o.paid} << 24 | uint64_t{o.runLength} << 16 |
                                 uint64_t{o.lineSymbol} << 8 | o.bonusCount;
            // At most kinds x run lengths x a few flags: far below 2^16.
            const auto [it, added] =
                outcomeIndex.emplace(key, static_cast<uint16_t>(outcomes_.size()));
            if (added) outcomes_.push_back(o);
            outcomeOf[index] = it->second;
        }
    }

    // The rows: the pays of the last two kinds after each first three, every distinct row once.
    prefix_.assign(heads, 0);
    std::unordered_map<std::string, uint32_t> seen;
    std::string row(tails, '\0');
    for (size_t head = 0; head < heads; ++head) {
        for (size_t tail = 0; tail < tails; ++tail)
            row[tail] = static_cast<char>(payOf[head + heads * tail]);
        const auto [it, added] = seen.emplace(row, static_cast<uint32_t>(rows_.size()));
        if (added) rows_.insert(rows_.end(), row.begin(), row.end());
        prefix_[head] = it->second;
    }
    if (!outcomes) return;
    outcomePrefix_.assign(heads, 0);
    std::map<std::vector<uint16_t>, uint32_t> seenOutcomes;
    std::vector<uint16_t> outcomeRow(tails);
    for (size_t head = 0; head < heads; ++head) {
        for (size_t tail = 0; tail < tails; ++tail)
            outcomeRow[tail] = outcomeOf[head + heads * tail];
        const auto [it, added] =
            seenOutcomes.emplace(outcomeRow, static_cast<uint32_t>(outcomeRows_.size()));
        if (added) outcomeRows_.insert(outcomeRows_.end(), outcomeRow.begin(), outcomeRow.end());
        outcomePrefix_[head] = it->second;
    }
}

}  // namespace analysis
