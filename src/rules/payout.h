#pragma once
// The pay-line evaluation of both machines, as one pure function over plain arrays so that the
// machines and the simulator run the very same rules. The machines keep their results in their
// records (LinesInfo, tempScatter, tempBonusState) through ApplyPayout; hiding the line objects
// needs the scene and stays with the machines.
#include <array>
#include <span>
#include <vector>

#include "rules/money.h"
#include "rules/records.h"

namespace common {

/// The two machines read lines the same way except for Bonus symbols: the reel machine has bonus
/// lines and a Bonus ends its wild look-ahead; the drop machine has no bonus lines and passes a
/// Bonus over like a wild in the look-ahead.
enum class MachineKind { Reel, Drop };

/// What the evaluation needs of a symbol kind, packed for the hot loop.
struct KindRule {
    IconType type = IconType::Normal;
    float pay[6] = {};  ///< pay[2..5] = xTwo..xFive, in units of the line bet; pay[0..1] are 0
    /// Bit n set when a run of n cells read for this kind pays: 3, 4 and 5 for Normal and Wild
    /// kinds whatever their multiplier, 2 only when xTwo > 0; none for Scatter and Bonus kinds.
    unsigned payingRuns = 0;
};

std::vector<KindRule> BuildKindRules(std::span<const IconInfo> kinds);

/// One pay line: its window cell on reels 0..4 and the row that its winning rows report. They
/// normally agree (cell = 3 * reel + row), but a configured line may carry its own cells.
struct LineCells {
    std::array<int, 5> cells{};
    std::array<int, 5> rows{};
};

/// lineNumbers[r] = 3 * r + the row of reel r.
std::array<int, 5> BuildLineNumbers(const LineNumbersInfo& rows);

/// A line's cells and rows: the cells are its five `lineNumbers`, or, when it gives none, those of
/// its rows (`LineNumbers`); the rows always come from `LineNumbers`. The one rule for a line's
/// cells, in the machines and the tools alike. Throws std::invalid_argument for any other number
/// of `lineNumbers` (1 to 4, or more than 5): a partial line is an error, never read by its rows.
LineCells BuildLineCells(const LineInfo& line);
std::vector<LineCells> BuildLineCells(std::span<const LineInfo> lines);

/// The result of one line. A line that was not evaluated (beyond lineCount) has runLength 0.
struct LineOutcome {
    Coins winningValue = 0;  ///< its multiplier times the line bet, exactly (see RoundPays)
    bool winner = false;     ///< pays, or (reel machine) carries three or more Bonus symbols
    bool paid = false;       ///< a row of the pay table applied: `rows` replace winningIconIDs
    int runLength = 0;       ///< matching cells from the reading start, 1..5
    int lineSymbol = 0;      ///< the kind the line is read for
    int bonusCount = 0;      ///< Bonus symbols on the whole line (reel machine; 0 in the drop one)
    std::array<int, 5> rows{};  ///< rows of the run's cells in reading order (first runLength)
};

struct PayoutOutcome {
    std::vector<LineOutcome> lines;  ///< one per configured line
    int scatterCount = 0;            ///< Scatter symbols anywhere in the window
    int freeSpins = -1;              ///< n * (n - 2) for n >= 3 scatters; -1: keep tempScatter
    int bonusState = 0;              ///< reel machine: Bonus count of the last bonus line, else 0
};

/// Scatter symbols anywhere in the window that win free spins.
inline constexpr int kScattersForFreeSpins = 3;
/// Bonus symbols on one line of the reel machine that open the pick game.
inline constexpr int kBonusesForPickGame = 3;

/// Free spins won by n Scatter symbols: n * (n - 2) from three on, -1 (nothing won) below.
constexpr int FreeSpinsForScatters(int n) {
    return n >= kScattersForFreeSpins ? n * (n - 2) : -1;
}

/// The largest window the evaluation takes (the machines have 15 cells).
inline constexpr size_t kMaxWindowCells = 64;

/// Evaluates `window` (kind index per cell) along the first `lineCount` of `lines`. Every line of
/// `out.lines` is reset first, scatters are counted over the whole window, and nothing is
/// allocated once `out.lines` has reached the size of `lines`. Throws std::out_of_range when a
/// window entry is not a kind of `kinds`, a line cell lies outside the window, `lineCount`
/// exceeds the configured lines or the window has more than kMaxWindowCells cells.
void EvaluatePayout(std::span<const int> window, std::span<const KindRule> kinds,
                    std::span<const LineCells> lines, int lineCount, PayoutOrder order,
                    Coins lineBet, MachineKind kind, PayoutOutcome& out);

/// Whether a line whose first three kinds (in reading order) are these can be paid at all,
/// whatever its last two hold: false means EvaluatePayout pays it nothing (its `paid` is false).
/// A paid run is two cells long at least, so its second cell holds the first one's kind or a
/// Wild, and a run of exactly two is paid only for a kind that pays pairs; a leading Wild stands
/// for what follows it, so such a line may always be paid. Kinds must be kinds of `kinds`.
bool LineMayBePaid(std::span<const KindRule> kinds, int first, int second, int third);

/// What a machine credits for an outcome: every line's pay to the hundredth, as the balance
/// holds it. The analysis tools take the exact products, so that a tuned multiplier's return is
/// what they report; the machines round before they pay (ApplyPayout's callers, CalculatePayout).
void RoundPays(PayoutOutcome& outcome);

/// Writes an outcome into the machine's records: every line's winningValue and winner, a new
/// winningIconIDs for a paid line (an unpaid line keeps its old one), tempScatter only for three
/// or more scatters, and tempBonusState (0 or the count) when the machine has one. Throws
/// std::invalid_argument when the outcome and the records disagree on the number of lines.
void ApplyPayout(const PayoutOutcome& outcome, LinesInfo& linesInfo, int& tempScatter,
                 int* tempBonusState);

/// The whole evaluation straight over the records (building the tables on the way), for callers
/// that evaluate once per spin, with the pays rounded as the machines credit them. The line
/// objects are left to the caller.
void CalculatePayout(std::span<const int> faceIcons, std::span<const IconInfo> iconInfo,
                     LinesInfo& linesInfo, int lineCount, PayoutOrder order, Coins lineBet,
                     MachineKind kind, int& tempScatter, int* tempBonusState);

}  // namespace common
