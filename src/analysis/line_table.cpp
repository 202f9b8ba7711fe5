#include "analysis/line_table.h"

namespace analysis {

LineTable::LineTable(const MachineModel& m, bool outcomes) {
    // Every kind but the last is drawn; the last never reaches a window.
    kinds_ = static_cast<int>(m.iconInfo.size()) - 1;
    if (kinds_ < 1 || kinds_ > kMaxKinds) return;
    const bool fromLeft = m.order == common::PayoutOrder::fromLeft;
    for (int j = 0; j < m.lineCount; ++j) {
        std::array<int, 5> c{};
        for (int i = 0; i < kReels; ++i)
            c[i] = m.lines[j].cells[fromLeft ? i : kReels - 1 - i];
        cells_.push_back(c);
    }

    // One line across the five reels, evaluated for every assignment of kinds.
    common::LineCells probe;
    for (int r = 0; r < kReels; ++r) {
        probe.cells[r] = kRows * r;
        probe.rows[r] = 0;
    }
    const common::LineCells lines[1] = {probe};
    std::vector<int> window(kWindowCells, 0);
    const size_t size = static_cast<size_t>(kinds_) * kinds_ * kinds_ * kinds_ * kinds_;
    payOf_.assign(size, 0);
    pays_.assign(1, Pay{});  // 0: nothing
    paid_.assign(size, 0);
    prefixLive_.assign(static_cast<size_t>(kinds_) * kinds_, 0);
    common::PayoutOutcome out;
    if (outcomes) {
        outcome_.resize(size);
        // The rows depend on the line alone: those of an evaluation of any window.
        common::EvaluatePayout(window, m.rules, m.lines, m.lineCount, m.order, m.lineBet, m.kind,
                               out);
        for (int j = 0; j < m.lineCount; ++j)
            rows_.push_back(out.lines[j].rows);
    }
    for (size_t index = 0; index < size; ++index) {
        size_t rest = index;
        for (int i = 0; i < kReels; ++i) {
            window[probe.cells[fromLeft ? i : kReels - 1 - i]] = static_cast<int>(rest % kinds_);
            rest /= kinds_;
        }
        common::EvaluatePayout(window, m.rules, lines, 1, m.order, m.lineBet, m.kind, out);
        const common::LineOutcome& line = out.lines[0];
        // Both machines credit only line values above 0.
        const Pay pay{line.winningValue > 0 ? line.winningValue : 0.0f, line.paid};
        size_t p = 0;
        while (p < pays_.size() && (pays_[p].value != pay.value || pays_[p].paid != pay.paid))
            ++p;
        if (p == pays_.size()) {
            if (p > 0xFF) {  // more distinct pays than a byte tells apart: no table
                payOf_.clear();
                return;
            }
            pays_.push_back(pay);
        }
        payOf_[index] = static_cast<uint8_t>(p);
        paid_[index] = line.paid;
        if (line.paid || line.winningValue != 0) prefixLive_[index % (kinds_ * kinds_)] = 1;
        if (outcomes)
            outcome_[index] = {line.winningValue,
                               line.winner,
                               line.paid,
                               static_cast<uint8_t>(line.runLength),
                               static_cast<uint8_t>(line.lineSymbol),
                               static_cast<uint8_t>(line.bonusCount)};
    }
}

}  // namespace analysis
