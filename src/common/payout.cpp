/*
 * Works out what a window of symbols pays on each pay line, along with its scatters and bonus
 * lines. The configuration is first turned into flat tables (KindRule per symbol kind, LineCells
 * per line), EvaluatePayout reads those into a PayoutOutcome without touching the machine, and
 * ApplyPayout copies the outcome into the machine's own line data. CalculatePayout runs all the
 * steps in one call. Bad configuration or window data ends in an exception.
 */
#include "common/payout.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace common {

// The result keeps the order of the input, because window cells hold indices into it. pay is
// indexed by run length, so pay[3] is the multiplier for three in a row.
std::vector<KindRule> BuildKindRules(std::span<const IconInfo> kinds) {
    std::vector<KindRule> rules(kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i) {
        const IconInfo& kind = kinds[i];
        rules[i].type = kind.iconType;
        rules[i].pay[2] = kind.xTwo;
        rules[i].pay[3] = kind.xThree;
        rules[i].pay[4] = kind.xFour;
        rules[i].pay[5] = kind.xFive;
    }
    return rules;
}

std::array<int, 5> BuildLineNumbers(const LineNumbersInfo& rows) {
    std::array<int, 5> cells{};
    // Cells are numbered reel by reel, three to a reel: row 1 on all five reels gives 1, 4, 7, 10,
    // 13.
    for (int r = 0; r < 5; ++r) cells[r] = 3 * r + rows.Row(r);
    return cells;
}

LineCells BuildLineCells(const LineInfo& line) {
    if (line.lineNumbers.size() != 5) {
        throw std::invalid_argument("pay line has " + std::to_string(line.lineNumbers.size()) +
                                    " cell indices in lineNumbers, expected 5");
    }
    LineCells out;
    for (int r = 0; r < 5; ++r) {
        // The cell index is taken as configured, not derived from the row, and its range is
        // checked only when the line is evaluated against a window.
        out.cells[r] = line.lineNumbers[r];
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
            // Adds the line's number, counted from 1, which the single-line overload does not
            // know.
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

// Steps 6 to 10 for one line. Kept in one place so the order of the rules reads as one list.
inline void EvaluateLine(std::span<const int> window, const KindRule* kinds, const LineCells& line,
                         int lineIndex, bool fromRight, float lineBet, bool reel,
                         LineOutcome& out) {
    int kind[5];
    IconType type[5];
    const size_t windowSize = window.size();
    for (int i = 0; i < 5; ++i) {
        // Position 0 is where reading starts: reel 0, or reel 4 when reading from the right.
        const int reelIndex = fromRight ? 4 - i : i;
        const int cell = line.cells[reelIndex];
        // The cast turns a negative cell into a huge value, so one comparison catches both ends of
        // the range.
        if (static_cast<size_t>(cell) >= windowSize) {
            ThrowBadCell(lineIndex, reelIndex, cell, windowSize);
        }
        kind[i] = window[cell];
        // Needs no check of its own: EvaluatePayout has already tested every window cell against
        // the number of kinds.
        type[i] = kinds[kind[i]].type;
        // Rows are stored in reading order, so the first runLength entries are the winning run in
        // either direction.
        out.rows[i] = line.rows[reelIndex];
    }

    // Bonus line: all five cells count, adjacent or not.
    if (reel) {
        int bonus = 0;
        for (int i = 0; i < 5; ++i) bonus += type[i] == IconType::Bonus;
        out.bonusCount = bonus;
        if (bonus >= 3) out.winner = true;
    }

    // A leading wild stands for the first Normal symbol behind it. A Scatter, or in the reel
    // machine a Bonus, ends the look-ahead and the line is read for the wild itself; so does a
    // line of nothing but wilds (and, in the drop machine, Bonus symbols).
    int symbol = kind[0];
    // Example: Wild, A, A, B, A is read for A and gives a run of three. Wild, Wild, Scatter, A, A
    // stays with the wild's own kind and gives a run of two.
    if (type[0] == IconType::Wild) {
        for (int i = 1; i < 5; ++i) {
            const IconType t = type[i];
            if (t == IconType::Normal) {
                symbol = kind[i];
                break;
            }
            if (t == IconType::Scatter || (t == IconType::Bonus && reel)) break;
        }
    }

    // Starts at 1 because the first cell is either the symbol itself or a wild standing for it.
    int run = 1;
    while (run < 5 && (kind[run] == symbol || type[run] == IconType::Wild)) ++run;
    out.runLength = run;
    out.lineSymbol = symbol;

    const KindRule& rule = kinds[symbol];
    // These kinds earn no line pay, but a winner flag set by the bonus count above stays set.
    if (rule.type == IconType::Scatter || rule.type == IconType::Bonus) return;
    // Runs of three and more pay whatever their multiplier, zero included; only the pair is
    // optional.
    if (run >= 3 || (run == 2 && rule.pay[2] > 0)) {
        // A multiplier of 5 at a line bet of 2 gives 10.
        out.winningValue = rule.pay[run] * lineBet;
        out.winner = true;
        out.paid = true;
    }
}

}  // namespace

void EvaluatePayout(std::span<const int> window, std::span<const KindRule> kinds,
                    std::span<const LineCells> lines, int lineCount, PayoutOrder order,
                    float lineBet, MachineKind kind, PayoutOutcome& out) {
    if (lineCount > static_cast<int>(lines.size())) {
        throw std::out_of_range("lineCount " + std::to_string(lineCount) + " exceeds the " +
                                std::to_string(lines.size()) + " configured pay lines");
    }
    const bool reel = kind == MachineKind::Reel;

    out.bonusState = 0;
    out.lines.resize(lines.size());
    // Clears every line, including those past lineCount, so a reused outcome keeps nothing from an
    // earlier spin.
    for (LineOutcome& line : out.lines) line = LineOutcome{};

    const size_t kindCount = kinds.size();
    int scatters = 0;
    for (size_t c = 0; c < window.size(); ++c) {
        const int k = window[c];
        // Must run before the lines are read, since EvaluateLine indexes kinds unchecked. A
        // negative kind also fails here through the cast.
        if (static_cast<size_t>(k) >= kindCount) ThrowBadKind(c, k, kindCount);
        // Scatters count anywhere in the window, whatever lines are played.
        scatters += kinds[k].type == IconType::Scatter;
    }
    out.scatterCount = scatters;
    out.freeSpins = FreeSpinsForScatters(scatters);

    const bool fromRight = order == PayoutOrder::fromRight;
    for (int j = 0; j < lineCount; ++j) {
        LineOutcome& line = out.lines[j];
        EvaluateLine(window, kinds.data(), lines[j], j, fromRight, lineBet, reel, line);
        if (reel && line.bonusCount >= 3) out.bonusState = line.bonusCount;
    }
}

// Copies an outcome into the machine's data; the line counts must match, and this is checked
// before anything is written. winningIconIDs changes only on lines that paid, and tempScatter only
// with three or more scatters, so otherwise both keep their earlier values. tempBonusState may be
// null for a caller that has no use for it.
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
    if (outcome.scatterCount >= 3) tempScatter = outcome.freeSpins;
    if (tempBonusState) *tempBonusState = outcome.bonusState;
}

void CalculatePayout(std::span<const int> faceIcons, std::span<const IconInfo> iconInfo,
                     LinesInfo& linesInfo, int lineCount, PayoutOrder order, float lineBet,
                     MachineKind kind, int& tempScatter, int* tempBonusState) {
    const std::vector<KindRule> rules = BuildKindRules(iconInfo);
    // Lines beyond lineCount are only cleared, so their cells need not be valid yet.
    std::vector<LineCells> cells(linesInfo.lineInfo.size());
    // The clamp keeps this loop inside the configured lines. A lineCount that is too large is
    // still refused, by EvaluatePayout, while zero or less evaluates no line.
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
    // Comes last, so an exception from the steps before it leaves linesInfo and the counters as
    // they were.
    ApplyPayout(outcome, linesInfo, tempScatter, tempBonusState);
}

}  // namespace common
