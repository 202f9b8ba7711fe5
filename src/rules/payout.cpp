#include "rules/payout.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace common {

std::vector<KindRule> BuildKindRules(std::span<const IconInfo> kinds) {
    std::vector<KindRule> rules(kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i) {
        const IconInfo& kind = kinds[i];
        rules[i].type = kind.iconType;
        rules[i].pay[2] = kind.xTwo;
        rules[i].pay[3] = kind.xThree;
        rules[i].pay[4] = kind.xFour;
        rules[i].pay[5] = kind.xFive;
        if (kind.iconType == IconType::Normal || kind.iconType == IconType::Wild) {
            rules[i].payingRuns =
                (1u << 3) | (1u << 4) | (1u << 5) | (kind.xTwo > 0 ? 1u << 2 : 0u);
        }
    }
    return rules;
}

std::array<int, 5> BuildLineNumbers(const LineNumbersInfo& rows) {
    std::array<int, 5> cells{};
    for (int r = 0; r < 5; ++r)
        cells[r] = 3 * r + rows.Row(r);
    return cells;
}

LineCells BuildLineCells(const LineInfo& line) {
    const size_t given = line.lineNumbers.size();
    if (given != 0 && given != 5) {
        throw std::invalid_argument("pay line has " + std::to_string(given) +
                                    " cell indices in lineNumbers, expected 5 (or none, to read "
                                    "the line by its rows)");
    }
    LineCells out;
    if (given == 0) out.cells = BuildLineNumbers(line.LineNumbers);
    for (int r = 0; r < 5; ++r) {
        if (given == 5) out.cells[r] = line.lineNumbers[r];
        out.rows[r] = line.LineNumbers.Row(r);
    }
    return out;
}

std::vector<LineCells> BuildLineCells(std::span<const LineInfo> lines) {
    std::vector<LineCells> out;
    out.reserve(lines.size());
    for (size_t j = 0; j < lines.size(); ++j) {
        try {
            out.push_back(BuildLineCells(lines[j]));
        } catch (const std::invalid_argument& e) {
            throw std::invalid_argument("line " + std::to_string(j + 1) + ": " + e.what());
        }
    }
    return out;
}

namespace {

[[noreturn]] void ThrowBadCell(int line, int reel, int cell, size_t windowSize) {
    throw std::out_of_range("pay line " + std::to_string(line + 1) + " has cell " +
                            std::to_string(cell) + " on reel " + std::to_string(reel) +
                            ", outside the window of " + std::to_string(windowSize) + " cells");
}

[[noreturn]] void ThrowBadKind(size_t cell, int kind, size_t kindCount) {
    throw std::out_of_range("window cell " + std::to_string(cell) + " holds symbol kind " +
                            std::to_string(kind) + ", but " + std::to_string(kindCount) +
                            " kinds are configured");
}

// Steps 6 to 10 for the first lineCount lines. The simulator runs this millions of times a
// second on random windows, where every data-dependent branch mispredicts half the time, so the
// decisions are taken from bit masks with as few branches as possible. The five cells of a line
// are packed one nibble per reading position, each nibble holding its cell's type bit (see
// TypeBit); reading order and machine are template arguments so each variant is a straight loop.
constexpr unsigned kNibbles = 0x11111u;  // bit 0 of every reading position

constexpr uint8_t TypeBit(IconType type) {
    return static_cast<uint8_t>(1u << static_cast<int>(type));
}
static_assert(TypeBit(IconType::Normal) == 1 && TypeBit(IconType::Bonus) == 2 &&
              TypeBit(IconType::Scatter) == 4 && TypeBit(IconType::Wild) == 8);

// Validates the window and notes each cell's type bit; returns the number of Scatter cells.
// A bad entry is only reported after the loop, which reads kind 0 in its place meanwhile, so the
// loop has no branch (and, at the machines' 15 cells, no loop counter either).
inline int PrepareWindow(const int* window, size_t windowSize, std::span<const KindRule> kinds,
                         uint8_t* cellType) {
    const size_t kindCount = kinds.size();
    if (kindCount == 0 && windowSize > 0) ThrowBadKind(0, window[0], 0);
    bool unknown = false;
    int scatters = 0;
    for (size_t c = 0; c < windowSize; ++c) {
        const bool bad = static_cast<size_t>(window[c]) >= kindCount;
        unknown |= bad;
        const IconType type = kinds[bad ? 0 : window[c]].type;
        cellType[c] = TypeBit(type);
        scatters += type == IconType::Scatter;
    }
    if (unknown) {
        for (size_t c = 0; c < windowSize; ++c) {
            if (static_cast<size_t>(window[c]) >= kindCount) ThrowBadKind(c, window[c], kindCount);
        }
    }
    return scatters;
}

template <size_t kCells>
int PrepareWindow(const int* window, std::span<const KindRule> kinds, uint8_t* cellType) {
    return PrepareWindow(window, kCells, kinds, cellType);
}

template <bool kFromRight, bool kReel>
int EvaluateLines(const int* window, const uint8_t* cellType, size_t windowSize,
                  const KindRule* kinds, std::span<const LineCells> lines, int lineCount,
                  Coins lineBet, LineOutcome* results) {
    int bonusState = 0;
    for (int j = 0; j < lineCount; ++j) {
        const LineCells& line = lines[j];
        LineOutcome& result = results[j];

        bool outside = false;
        for (int r = 0; r < 5; ++r)
            outside |= static_cast<size_t>(line.cells[r]) >= windowSize;
        if (outside) {
            for (int r = 0; r < 5; ++r) {
                if (static_cast<size_t>(line.cells[r]) >= windowSize) {
                    ThrowBadCell(j, r, line.cells[r], windowSize);
                }
            }
        }

        int kind[5];
        unsigned types = 0;
        for (int i = 0; i < 5; ++i) {
            const int reelIndex = kFromRight ? 4 - i : i;
            const int cell = line.cells[reelIndex];
            kind[i] = window[cell];
            types |= static_cast<unsigned>(cellType[cell]) << (4 * i);
            result.rows[i] = line.rows[reelIndex];
        }
        const unsigned normal = types & kNibbles;
        const unsigned bonus = (types >> 1) & kNibbles;
        const unsigned scatter = (types >> 2) & kNibbles;
        const unsigned wild = (types >> 3) & kNibbles;

        // A leading wild stands for the first Normal symbol behind it. A Scatter, or in the reel
        // machine a Bonus, ends the look-ahead and the line is read for the wild itself; so does
        // a line of nothing but wilds (and, in the drop machine, Bonus symbols).
        int symbol = kind[0];
        if (wild & 1u) {
            const unsigned ahead = (normal | scatter | (kReel ? bonus : 0u)) & (kNibbles << 4);
            if (ahead != 0) {
                const int first = std::countr_zero(ahead) >> 2;
                if ((normal >> (4 * first)) & 1u) symbol = kind[first];
            }
        }

        // Any wild matches any line symbol; the run ends at the first cell that does not match.
        unsigned match = wild | 1u;
        for (int i = 1; i < 5; ++i)
            match |= static_cast<unsigned>(kind[i] == symbol) << (4 * i);
        const int run = std::countr_zero((~match & kNibbles) | (1u << 20)) >> 2;

        // Whether the run pays (a Scatter or Bonus kind never does, a pair only with xTwo > 0)
        // is in the kind's table of paying runs.
        const KindRule& rule = kinds[symbol];
        const bool paid = (rule.payingRuns >> run) & 1u;

        // Sum of the Bonus nibbles, gathered in nibble 4 by the multiplication (at most 5).
        const int bonusCount = kReel ? static_cast<int>(((bonus * kNibbles) >> 16) & 0xFu) : 0;
        const bool bonusLine = kReel && bonusCount >= kBonusesForPickGame;
        bonusState = bonusLine ? bonusCount : bonusState;

        result.winningValue = paid ? static_cast<double>(rule.pay[run]) * lineBet : 0.0;
        result.winner = paid || bonusLine;
        result.paid = paid;
        result.runLength = run;
        result.lineSymbol = symbol;
        result.bonusCount = bonusCount;
    }
    return bonusState;
}

}  // namespace

void EvaluatePayout(std::span<const int> window, std::span<const KindRule> kinds,
                    std::span<const LineCells> lines, int lineCount, PayoutOrder order,
                    Coins lineBet, MachineKind kind, PayoutOutcome& out) {
    if (lineCount > static_cast<int>(lines.size())) {
        throw std::out_of_range("lineCount " + std::to_string(lineCount) + " exceeds the " +
                                std::to_string(lines.size()) + " configured pay lines");
    }
    const size_t windowSize = window.size();
    if (windowSize > kMaxWindowCells) {
        throw std::out_of_range("window of " + std::to_string(windowSize) +
                                " cells, the evaluation takes at most " +
                                std::to_string(kMaxWindowCells));
    }
    uint8_t cellType[kMaxWindowCells];
    const int scatters = windowSize == 15
                             ? PrepareWindow<15>(window.data(), kinds, cellType)
                             : PrepareWindow(window.data(), windowSize, kinds, cellType);

    // Every configured line is cleared; the evaluated ones are overwritten field by field.
    out.lines.resize(lines.size());
    const int evaluated = std::max(lineCount, 0);
    for (size_t j = evaluated; j < out.lines.size(); ++j)
        out.lines[j] = LineOutcome{};
    out.scatterCount = scatters;
    out.freeSpins = FreeSpinsForScatters(scatters);

    const bool fromRight = order == PayoutOrder::fromRight;
    const bool reel = kind == MachineKind::Reel;
    const auto evaluate = fromRight
                              ? (reel ? EvaluateLines<true, true> : EvaluateLines<true, false>)
                              : (reel ? EvaluateLines<false, true> : EvaluateLines<false, false>);
    out.bonusState = evaluate(window.data(), cellType, windowSize, kinds.data(), lines, evaluated,
                              lineBet, out.lines.data());
}

bool LineMayBePaid(std::span<const KindRule> kinds, int first, int second, int third) {
    auto wild = [&kinds](int k) { return kinds[k].type == IconType::Wild; };
    // Not led by a Wild, the line is read for its first kind (see EvaluateLines).
    if (wild(first)) return true;
    const unsigned runs = kinds[first].payingRuns;
    const bool pair = second == first || wild(second);
    const bool three = pair && (third == first || wild(third));
    return pair && (three ? runs != 0 : ((runs >> 2) & 1u) != 0);
}

void RoundPays(PayoutOutcome& outcome) {
    for (LineOutcome& line : outcome.lines)
        line.winningValue = ToHundredths(line.winningValue);
}

void ApplyPayout(const PayoutOutcome& outcome, LinesInfo& linesInfo, int& tempScatter,
                 int* tempBonusState) {
    std::vector<LineInfo>& lines = linesInfo.lineInfo;
    if (outcome.lines.size() != lines.size()) {
        throw std::invalid_argument("payout outcome has " + std::to_string(outcome.lines.size()) +
                                    " lines, the machine has " + std::to_string(lines.size()));
    }
    for (size_t j = 0; j < lines.size(); ++j) {
        const LineOutcome& result = outcome.lines[j];
        LineInfo& line = lines[j];
        line.winningValue = result.winningValue;
        line.winner = result.winner;
        if (result.paid) {
            line.winningIconIDs.assign(result.rows.begin(), result.rows.begin() + result.runLength);
        }
    }
    if (outcome.scatterCount >= kScattersForFreeSpins) tempScatter = outcome.freeSpins;
    if (tempBonusState) *tempBonusState = outcome.bonusState;
}

void CalculatePayout(std::span<const int> faceIcons, std::span<const IconInfo> iconInfo,
                     LinesInfo& linesInfo, int lineCount, PayoutOrder order, Coins lineBet,
                     MachineKind kind, int& tempScatter, int* tempBonusState) {
    const std::vector<KindRule> rules = BuildKindRules(iconInfo);
    // Lines beyond lineCount are only cleared, so their cells need not be valid yet.
    std::vector<LineCells> cells(linesInfo.lineInfo.size());
    const int evaluated = std::min<int>(std::max(lineCount, 0), linesInfo.lineInfo.size());
    for (int j = 0; j < evaluated; ++j) {
        try {
            cells[j] = BuildLineCells(linesInfo.lineInfo[j]);
        } catch (const std::invalid_argument& e) {
            throw std::invalid_argument("line " + std::to_string(j + 1) + ": " + e.what());
        }
    }
    PayoutOutcome outcome;
    EvaluatePayout(faceIcons, rules, cells, lineCount, order, lineBet, kind, outcome);
    RoundPays(outcome);
    ApplyPayout(outcome, linesInfo, tempScatter, tempBonusState);
}

}  // namespace common
