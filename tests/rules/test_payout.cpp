/*
 * Drives the pay line rules through small hand-made machines: symbols are laid on configured
 * lines, evaluated into an outcome, and the outcome is then copied onto the line records and the
 * machine's counters. Expected results come from three sources: a table of worked rows read in
 * both directions, single cases for scatters, bonus lines, rounding and bad configuration, and a
 * slow cell-by-cell reader compared on random windows. Lines have to be added before symbols can
 * be put on them, because the symbols go to the cells the line names. Several tests evaluate the
 * same machine twice, since some fields are rewritten each time and others keep their old value.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/random.h"
#include "rules/payout.h"
#include "support/kinds.h"
#include "support/support.h"

namespace {

using common::IconInfo;
using common::IconType;
using common::LinesInfo;
using common::MachineKind;
using common::PayoutOrder;
using Slot = common::LineNumbersInfo::slot;

// Kinds of the worked example, plus a second wild, a kind whose run of three pays nothing and a
// filler that never matches anything on the tested lines.
enum Kind { A, B, W, S, N, V, Z, C, KindCount };

// Gives each kind its type and, as the last four numbers, the multipliers for runs of two to five:
// B pays 2, 10, 25 or 100 times the line bet. The vector is indexed by the enum above, and the
// window stores the same indices.
std::vector<IconInfo> ExampleKinds() {
    std::vector<IconInfo> kinds(KindCount);
    kinds[A] = support::Kind("", IconType::Normal, common::Frequency::MostCommon, 0, 5, 10, 25);
    kinds[B] = support::Kind("", IconType::Normal, common::Frequency::MostCommon, 2, 10, 25, 100);
    kinds[W] = support::Kind("", IconType::Wild, common::Frequency::MostCommon, 0, 20, 50, 200);
    kinds[S] = support::Kind("", IconType::Scatter, common::Frequency::MostCommon, 0, 0, 0, 0);
    kinds[N] = support::Kind("", IconType::Bonus, common::Frequency::MostCommon, 0, 0, 0, 0);
    kinds[V] = support::Kind("", IconType::Wild, common::Frequency::MostCommon, 0, 30, 60, 300);
    kinds[Z] = support::Kind("", IconType::Normal, common::Frequency::MostCommon, 3, 0, 0, 0);
    kinds[C] = support::Kind("", IconType::Normal, common::Frequency::MostCommon, 0, 0, 0, 0);
    return kinds;
}

// The letter's position in the string is the kind's index, so the string has to keep the order of
// the enum. A letter outside it throws, so a typing error in a test cannot turn into a bad window
// entry.
int KindOf(char c) {
    const std::string names = "ABWSNVZC";
    const size_t k = names.find(c);
    if (k == std::string::npos) throw std::invalid_argument(std::string("no kind named ") + c);
    return static_cast<int>(k);
}

// Fills in both descriptions of a line, the rows and the cell indices derived from them, so the
// two agree unless a test changes one afterwards.
common::LineInfo MakeLine(std::array<Slot, 5> rows) {
    common::LineInfo line;
    line.LineNumbers = {rows[0], rows[1], rows[2], rows[3], rows[4]};
    const auto cells = common::BuildLineNumbers(line.LineNumbers);
    line.lineNumbers.assign(cells.begin(), cells.end());
    return line;
}

// A machine's records around the evaluation: its lines, window and result fields.
struct Machine {
    // Each machine has its own copy, so a test can change a multiplier without touching the
    // others.
    std::vector<IconInfo> kinds = ExampleKinds();
    LinesInfo lines;
    // Five reels of three rows, stored reel after reel. A line left entirely at C still reads as a
    // run of five, and runs of three or more win even at a multiplier of zero.
    std::vector<int> window = std::vector<int>(15, C);
    int tempScatter = -7;  // a value no evaluation writes, to see whether it was kept
    int tempBonusState = -7;
    // Kept between calls to Evaluate, so a second evaluation has to overwrite what the first one
    // left here.
    common::PayoutOutcome outcome;

    void AddLine(std::array<Slot, 5> rows) { lines.lineInfo.push_back(MakeLine(rows)); }

    // Puts the symbols `cells` (reel 1 to reel 5) on line `j`.
    void Put(int j, const std::string& cells) {
        // The symbols go through the line's own cell indices, in reel order whatever the reading
        // order. Where two lines share a cell, the later call decides what it holds.
        for (int r = 0; r < 5; ++r)
            window[lines.lineInfo[j].lineNumbers[r]] = KindOf(cells[r]);
    }

    // Rebuilds the rules and cells on each call, so changes to kinds or lines between calls take
    // effect. Evaluating fills only the outcome and ApplyPayout then writes the records, which is
    // why an error in the first step leaves the records as they were. The drop machine passes null
    // in place of a bonus field. With the default bet of 2, expected values are twice the
    // multiplier.
    void Evaluate(int lineCount, PayoutOrder order, MachineKind kind, double bet = 2) {
        const auto rules = common::BuildKindRules(kinds);
        const auto cells = common::BuildLineCells(lines.lineInfo);
        common::EvaluatePayout(window, rules, cells, lineCount, order, bet, kind, outcome);
        common::ApplyPayout(outcome, lines, tempScatter,
                            kind == MachineKind::Reel ? &tempBonusState : nullptr);
    }

    const common::LineInfo& Line(int j) const { return lines.lineInfo[j]; }
};

const char* MachineName(MachineKind k) {
    return k == MachineKind::Reel ? "reel" : "drop";
}

// ------------------------------------------------------------------------------------------------
// The worked example, every row on both machines. Each row is also checked mirrored: the cells
// reversed on a mirrored line, read in the other order, must give the same result.

struct Expect {
    char symbol;
    int run;
    float value;
    bool winner;
    // The number of Bonus symbols on the line if there are at least three and the machine counts
    // them, otherwise 0.
    int bonusState;
    // Also 0 for a line that wins through its Bonus symbols alone, as such a win has no paid run
    // to report.
    int idsLength;  // length of the new winningIconIDs; 0 when the line does not pay
};

struct ExampleRow {
    const char* cells;  // reel 1 to reel 5
    PayoutOrder order;
    Expect reel;
    Expect drop;
};

constexpr PayoutOrder L = PayoutOrder::fromLeft;
constexpr PayoutOrder R = PayoutOrder::fromRight;

// The machines differ in what stops the search for the symbol a leading wild stands for. In WWNBB
// the reel machine stops at N, so the line stays W, and a pair of W has multiplier 0. The drop
// machine looks past N, finds B and reads the two wilds as a pair of B: 2 x 2 = 4. Looking further
// can also pay less: BNWWW from the right is three W for 20 x 2 = 40 on the reel machine, but
// three B for 10 x 2 = 20 on the drop machine.
const ExampleRow kExample[] = {
    {"BBAWB", L, {'B', 2, 4, true, 0, 2}, {'B', 2, 4, true, 0, 2}},
    {"BAAAA", L, {'B', 1, 0, false, 0, 0}, {'B', 1, 0, false, 0, 0}},
    {"WWAAB", L, {'A', 4, 20, true, 0, 4}, {'A', 4, 20, true, 0, 4}},
    {"AWWBB", L, {'A', 3, 10, true, 0, 3}, {'A', 3, 10, true, 0, 3}},
    {"WSBBB", L, {'W', 1, 0, false, 0, 0}, {'W', 1, 0, false, 0, 0}},
    {"WWWWW", L, {'W', 5, 400, true, 0, 5}, {'W', 5, 400, true, 0, 5}},
    {"SSSAA", L, {'S', 3, 0, false, 0, 0}, {'S', 3, 0, false, 0, 0}},
    {"WWNBB", L, {'W', 2, 0, false, 0, 0}, {'B', 2, 4, true, 0, 2}},
    {"NANWN", L, {'N', 1, 0, true, 3, 0}, {'N', 1, 0, false, 0, 0}},
    {"NANWN", R, {'N', 3, 0, true, 3, 0}, {'N', 3, 0, false, 0, 0}},
    {"ABBWB", R, {'B', 4, 50, true, 0, 4}, {'B', 4, 50, true, 0, 4}},
    // Beyond the worked example: the drop machine passes wilds and Bonus symbols up to c5 and
    // then reads the line for the leading wild, as the reel machine does when a Bonus stops it.
    {"WWWWN", L, {'W', 4, 100, true, 0, 4}, {'W', 4, 100, true, 0, 4}},
    {"WNWNN", L, {'W', 1, 0, true, 3, 0}, {'W', 1, 0, false, 0, 0}},
    {"WNNNB", L, {'W', 1, 0, true, 3, 0}, {'B', 1, 0, false, 0, 0}},
    {"BNWWW", R, {'W', 3, 40, true, 0, 3}, {'B', 3, 20, true, 0, 3}},
};

TEST(PayoutExample, EveryRowOnBothMachinesAndBothReadings) {
    // Rows differ on every reel, so a reading order mix-up shows in winningIconIDs.
    const std::array<Slot, 5> rows{Slot::Bottom, Slot::Top, Slot::Middle, Slot::Bottom, Slot::Top};
    for (const ExampleRow& row : kExample) {
        for (MachineKind kind : {MachineKind::Reel, MachineKind::Drop}) {
            const Expect& e = kind == MachineKind::Reel ? row.reel : row.drop;
            // Rows of the line in reading order, as the run reports them.
            std::vector<int> readRows;
            for (int i = 0; i < 5; ++i) {
                // Slots convert to row numbers, Top 0 to Bottom 2. Read from the left this line
                // gives 2, 0, 1, 2, 0 and from the right 0, 2, 1, 0, 2, so the run of four in
                // ABBWB must report 0, 2, 1, 0.
                readRows.push_back(static_cast<int>(rows[row.order == L ? i : 4 - i]));
            }
            for (bool mirrored : {false, true}) {
                SCOPED_TRACE(std::string(row.cells) +
                             (row.order == L ? " fromLeft" : " fromRight") + " on the " +
                             MachineName(kind) + " machine" + (mirrored ? ", mirrored" : ""));
                std::string cells = row.cells;
                std::array<Slot, 5> lineRows = rows;
                PayoutOrder order = row.order;
                if (mirrored) {
                    // Symbols, rows and order have to be flipped together. BBAWB from the left
                    // becomes BWABB from the right, the first cell read is still B on the same
                    // row, and readRows stays valid for both passes.
                    std::reverse(cells.begin(), cells.end());
                    std::reverse(lineRows.begin(), lineRows.end());
                    order = order == L ? R : L;
                }
                Machine m;
                m.AddLine(lineRows);
                m.Put(0, cells);
                // 9 is no row number, so finding it afterwards proves that the list was not
                // written.
                m.lines.lineInfo[0].winningIconIDs = {9, 9};
                m.Evaluate(1, order, kind);

                const common::LineOutcome& out = m.outcome.lines[0];
                EXPECT_EQ(out.lineSymbol, KindOf(e.symbol));
                EXPECT_EQ(out.runLength, e.run);
                EXPECT_FLOAT_EQ(m.Line(0).winningValue, e.value);
                EXPECT_EQ(m.Line(0).winner, e.winner);
                if (e.idsLength > 0) {
                    EXPECT_EQ(m.Line(0).winningIconIDs,
                              std::vector<int>(readRows.begin(), readRows.begin() + e.idsLength));
                } else {
                    EXPECT_EQ(m.Line(0).winningIconIDs, (std::vector<int>{9, 9}));
                }
                // The outcome has a bonus count on both machines, 0 on the drop machine, but only
                // the reel machine has a field to copy it to.
                if (kind == MachineKind::Reel) {
                    EXPECT_EQ(m.tempBonusState, e.bonusState);
                }
                EXPECT_EQ(m.outcome.bonusState, e.bonusState);
                const int scatters = static_cast<int>(std::count(cells.begin(), cells.end(), 'S'));
                // Scatters are counted over the window whatever the line pays: SSSAA pays nothing
                // but awards 3 x (3 - 2) = 3. With fewer than three the starting -7 must still be
                // there.
                EXPECT_EQ(m.tempScatter, scatters >= 3 ? scatters * (scatters - 2) : -7);
            }
        }
    }
}

// ------------------------------------------------------------------------------------------------

TEST(PayoutScatters, FreeSpinsByCountAnywhereInTheWindow) {
    // The award is the count times the count less two, so 5 gives 5 x 3 = 15 and a full window 15
    // x 13 = 195. Counts below three leave the starting -7.
    const std::pair<int, int> table[] = {{0, -7}, {1, -7}, {2, -7}, {3, 3},  {4, 8},   {5, 15},
                                         {6, 24}, {7, 35}, {8, 48}, {9, 63}, {10, 80}, {15, 195}};
    for (MachineKind kind : {MachineKind::Reel, MachineKind::Drop}) {
        for (auto [count, expected] : table) {
            SCOPED_TRACE(std::to_string(count) + " scatters, " + MachineName(kind) + " machine");
            Machine m;
            m.AddLine({Slot::Middle, Slot::Middle, Slot::Middle, Slot::Middle, Slot::Middle});
            // Fill the rows off the line first, so small counts never touch the active line.
            const int order[15] = {0, 2, 3, 5, 6, 8, 9, 11, 12, 14, 1, 4, 7, 10, 13};
            for (int i = 0; i < count; ++i)
                m.window[order[i]] = S;
            m.Evaluate(1, L, kind);
            EXPECT_EQ(m.outcome.scatterCount, count);
            EXPECT_EQ(m.tempScatter, expected);
        }
    }
}

TEST(PayoutScatters, CountedEvenWithNoLineActive) {
    Machine m;
    m.AddLine({Slot::Middle, Slot::Middle, Slot::Middle, Slot::Middle, Slot::Middle});
    // Four scatters on different reels and rows award 4 x 2 = 8, although a line count of 0 leaves
    // no line to read.
    m.window[0] = m.window[5] = m.window[9] = m.window[14] = S;
    m.Evaluate(0, L, MachineKind::Drop);
    EXPECT_EQ(m.tempScatter, 8);
}

TEST(PayoutScatters, TwoScattersKeepAnEarlierAward) {
    Machine m;
    m.AddLine({Slot::Top, Slot::Top, Slot::Top, Slot::Top, Slot::Top});
    m.window[0] = m.window[4] = m.window[8] = S;
    m.Evaluate(1, L, MachineKind::Drop);
    ASSERT_EQ(m.tempScatter, 3);
    m.window[8] = C;  // a cascade refill leaves two
    m.Evaluate(1, L, MachineKind::Drop);
    // Having no award means the field is not written, rather than set to 0, so the 3 from the
    // first evaluation survives.
    EXPECT_EQ(m.tempScatter, 3);
}

// ------------------------------------------------------------------------------------------------
// Bonus lines of the reel machine.

class BonusLines : public ::testing::Test {
  protected:
    // The two lines share their top cells on reels 1, 3 and 5, so a Bonus symbol placed there
    // counts once for each line.
    void SetUp() override {
        m.AddLine({Slot::Top, Slot::Top, Slot::Top, Slot::Top, Slot::Top});
        m.AddLine({Slot::Top, Slot::Middle, Slot::Top, Slot::Middle, Slot::Top});
    }
    // The framework builds a new fixture for each test, so no test sees symbols or counters from
    // another.
    Machine m;
};

TEST_F(BonusLines, ScatteredAlongTheLineStillCount) {
    // Three N on reels 1, 3 and 5 are a run of only one from the left. The win comes from counting
    // Bonus symbols along the line, so it carries no value.
    m.Put(0, "NANBN");
    m.Evaluate(1, L, MachineKind::Reel);
    EXPECT_EQ(m.tempBonusState, 3);
    EXPECT_TRUE(m.Line(0).winner);
    EXPECT_EQ(m.Line(0).winningValue, 0);
}

TEST_F(BonusLines, TwoLinesOfTwoMakeNone) {
    // Line 1 (top row: cells 0, 3, 6, 9, 12) and line 2 (cells 0, 4, 6, 10, 12) share cell 0.
    m.window[0] = N;
    m.window[3] = N;
    m.window[10] = N;
    // Unlike the scatter award, the bonus count is written by each evaluation on the reel machine.
    // Starting at 5 shows that it drops to 0 when no line qualifies. Three N lie in the window,
    // but neither line holds more than two of them.
    m.tempBonusState = 5;
    m.Evaluate(2, L, MachineKind::Reel);
    EXPECT_EQ(m.outcome.lines[0].bonusCount, 2);
    EXPECT_EQ(m.outcome.lines[1].bonusCount, 2);
    EXPECT_EQ(m.tempBonusState, 0);
    EXPECT_FALSE(m.Line(0).winner);
    EXPECT_FALSE(m.Line(1).winner);
}

TEST_F(BonusLines, TheLastQualifyingLineSetsTheCount) {
    // Line 1 carries four (cells 0, 3, 6, 9), line 2 three (cells 0, 6, 10).
    for (int cell : {0, 3, 6, 9, 10})
        m.window[cell] = N;
    m.Evaluate(2, L, MachineKind::Reel);
    ASSERT_EQ(m.outcome.lines[0].bonusCount, 4);
    ASSERT_EQ(m.outcome.lines[1].bonusCount, 3);
    EXPECT_EQ(m.tempBonusState, 3);
    EXPECT_TRUE(m.Line(0).winner);
    EXPECT_TRUE(m.Line(1).winner);

    // Only the order of the lines changes. The line with four is now read last, so its count
    // replaces the 3: the result is neither the largest count nor the sum.
    std::swap(m.lines.lineInfo[0], m.lines.lineInfo[1]);
    m.Evaluate(2, L, MachineKind::Reel);
    EXPECT_EQ(m.tempBonusState, 4);
}

TEST_F(BonusLines, AbsentOnTheDropMachine) {
    m.Put(0, "NNNNN");
    m.Evaluate(2, L, MachineKind::Drop);
    // Even a run of five N does not win here, because Bonus symbols have no line pay and this
    // machine does not count them.
    EXPECT_FALSE(m.Line(0).winner);
    EXPECT_EQ(m.outcome.bonusState, 0);
    EXPECT_EQ(m.tempBonusState, -7);  // the drop machine has no such field to write
}

TEST_F(BonusLines, ClearedByTheNextEvaluation) {
    m.Put(0, "NNNCC");
    m.Evaluate(2, L, MachineKind::Reel);
    ASSERT_EQ(m.tempBonusState, 3);
    m.Put(0, "CCCCC");
    m.Evaluate(2, L, MachineKind::Reel);
    EXPECT_EQ(m.tempBonusState, 0);
}

// ------------------------------------------------------------------------------------------------

TEST(PayoutLines, OnlyTheActiveLinesAreEvaluatedButAllAreCleared) {
    Machine m;
    m.AddLine({Slot::Top, Slot::Top, Slot::Top, Slot::Top, Slot::Top});
    m.AddLine({Slot::Middle, Slot::Middle, Slot::Middle, Slot::Middle, Slot::Middle});
    m.AddLine({Slot::Bottom, Slot::Bottom, Slot::Bottom, Slot::Bottom, Slot::Bottom});
    m.Put(0, "AAACC");
    m.Put(1, "BBBBB");
    m.Put(2, "NNNNN");
    // Old results on each line make a cleared field distinguishable from an untouched one. The
    // evaluation must reset winner and value on inactive lines too, but leave their rows at 7.
    for (auto& line : m.lines.lineInfo) {
        line.winner = true;
        line.winningValue = 99;
        line.winningIconIDs = {7};
    }
    m.Evaluate(1, L, MachineKind::Reel);
    EXPECT_TRUE(m.Line(0).winner);
    // Three A at multiplier 5 and bet 2.
    EXPECT_FLOAT_EQ(m.Line(0).winningValue, 10);
    for (int j : {1, 2}) {
        EXPECT_FALSE(m.Line(j).winner) << "line " << j + 1;
        EXPECT_EQ(m.Line(j).winningValue, 0) << "line " << j + 1;
        EXPECT_EQ(m.Line(j).winningIconIDs, std::vector<int>{7}) << "line " << j + 1;
        // An inactive line still has an entry in the outcome. Its run length of 0 sets it apart
        // from a line that was read, where the first cell already makes a run of one.
        EXPECT_EQ(m.outcome.lines[j].runLength, 0) << "line " << j + 1;
    }
    EXPECT_EQ(m.tempBonusState, 0);  // line 3's bonus is not active

    m.Evaluate(0, L, MachineKind::Reel);
    EXPECT_FALSE(m.Line(0).winner);
    EXPECT_EQ(m.Line(0).winningValue, 0);
}

TEST(PayoutLines, AMachinePaysTheMultipleOfTheLineBetToTheHundredth) {
    // Bets up to 10,000 a line: a float has no hundredths left at these pays. The evaluation
    // gives the exact product; what a machine credits is its hundredth.
    struct Case {
        float multiplier;
        double lineBet, pays;
    };
    for (const Case c :
         {Case{81, 9999.99, 809'999.19}, Case{7, 9999.99, 69'999.93}, Case{300, 9999.99, 2'999'997},
          Case{0.25f, 0.1, 0.03}, Case{10, 0.1, 1}, Case{3, 1234.57, 3703.71}}) {
        Machine m;
        m.kinds[A].xFive = c.multiplier;
        m.AddLine({Slot::Middle, Slot::Middle, Slot::Middle, Slot::Middle, Slot::Middle});
        m.Put(0, "AAAAA");
        m.Evaluate(1, L, MachineKind::Reel, c.lineBet);
        // The tolerance is half a hundredth because the unrounded product can be that far from the
        // pay: 0.25 x 0.1 is 0.025, which is credited as 0.03.
        EXPECT_NEAR(m.outcome.lines[0].winningValue, c.pays, 0.005);
        common::RoundPays(m.outcome);
        EXPECT_EQ(m.outcome.lines[0].winningValue, c.pays) << c.multiplier << " x " << c.lineBet;
        // RoundPays changed only the outcome, so the record still holds the unrounded product that
        // Evaluate stored. This call has to replace it with a rounded pay. The comparison below is
        // exact and needs a double: near 810,000 neighbouring floats are 0.0625 apart.
        common::CalculatePayout(m.window, m.kinds, m.lines, 1, L, c.lineBet, MachineKind::Reel,
                                m.tempScatter, &m.tempBonusState);
        EXPECT_EQ(m.Line(0).winningValue, c.pays) << c.multiplier << " x " << c.lineBet;
    }
}

TEST(PayoutLines, TheFirstOfTwoWildKindsDecidesFiveWilds) {
    // With no Normal symbol on the line nothing replaces the leading wild, and the other wild kind
    // merely extends its run. W pays 200 x 2 = 400 and V pays 300 x 2 = 600.
    for (auto [cells, pays] : {std::pair{"WVVVV", 400.f}, std::pair{"VWWWW", 600.f}}) {
        Machine m;
        m.AddLine({Slot::Middle, Slot::Middle, Slot::Middle, Slot::Middle, Slot::Middle});
        m.Put(0, cells);
        m.Evaluate(1, L, MachineKind::Reel);
        EXPECT_EQ(m.outcome.lines[0].lineSymbol, KindOf(cells[0])) << cells;
        EXPECT_FLOAT_EQ(m.Line(0).winningValue, pays) << cells;
    }
}

TEST(PayoutLines, ReadFromEitherEnd) {
    struct Case {
        const char* cells;
        PayoutOrder order;
        char symbol;
        int run;
        float value;
    };
    // The end the reading starts from decides the symbol: BAAAA is a single B from the left but
    // four A from the right, 10 x 2 = 20. In WSAAA the Scatter ends the search behind the wild, so
    // the A symbols after it are not reached and W remains with a run of one.
    const Case cases[] = {
        {"BAAAA", L, 'B', 1, 0},  {"BAAAA", R, 'A', 4, 20}, {"WAAAA", L, 'A', 5, 50},
        {"WAAAA", R, 'A', 5, 50}, {"WSAAA", L, 'W', 1, 0},  {"AAWSA", R, 'A', 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cells) + (c.order == L ? " fromLeft" : " fromRight"));
        Machine m;
        m.AddLine({Slot::Middle, Slot::Middle, Slot::Middle, Slot::Middle, Slot::Middle});
        m.Put(0, c.cells);
        m.Evaluate(1, c.order, MachineKind::Drop);
        EXPECT_EQ(m.outcome.lines[0].lineSymbol, KindOf(c.symbol));
        EXPECT_EQ(m.outcome.lines[0].runLength, c.run);
        EXPECT_FLOAT_EQ(m.Line(0).winningValue, c.value);
    }
}

TEST(PayoutLines, ZeroMultiplierRunsOfThreeWinButPairsDoNot) {
    Machine m;
    m.AddLine({Slot::Top, Slot::Middle, Slot::Bottom, Slot::Middle, Slot::Top});
    m.AddLine({Slot::Middle, Slot::Middle, Slot::Middle, Slot::Middle, Slot::Middle});
    m.AddLine({Slot::Bottom, Slot::Bottom, Slot::Bottom, Slot::Bottom, Slot::Bottom});
    m.Put(2, "AACCC");  // A: xTwo 0; its reel 3 cell is taken by line 1 below
    m.Put(0, "ZZZCC");  // Z: xTwo 3, xThree 0
    for (auto& line : m.lines.lineInfo)
        line.winningIconIDs = {9};
    m.Evaluate(3, L, MachineKind::Reel);
    // Three Z win although their multiplier is 0, and their rows are reported. The third line
    // reads A, A, Z and has only a pair, which wins only when xTwo is above zero.
    EXPECT_TRUE(m.Line(0).winner);
    EXPECT_EQ(m.Line(0).winningValue, 0);
    EXPECT_EQ(m.Line(0).winningIconIDs, (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(m.Line(2).winner);
    EXPECT_EQ(m.Line(2).winningIconIDs, std::vector<int>{9});
}

TEST(PayoutLines, AnUnpaidLineKeepsItsOldWinningRows) {
    Machine m;
    m.AddLine({Slot::Middle, Slot::Middle, Slot::Middle, Slot::Middle, Slot::Middle});
    m.Put(0, "BBBBC");
    m.Evaluate(1, L, MachineKind::Drop);
    ASSERT_EQ(m.Line(0).winningIconIDs, (std::vector<int>{1, 1, 1, 1}));
    // The run shrinks to one B, which clears winner but not the rows. The rows alone therefore do
    // not show whether a line pays now.
    m.Put(0, "BCCCC");
    m.Evaluate(1, L, MachineKind::Drop);
    EXPECT_FALSE(m.Line(0).winner);
    EXPECT_EQ(m.Line(0).winningIconIDs, (std::vector<int>{1, 1, 1, 1}));
}

TEST(PayoutLines, ThePairPaysAtTheBetInFloat) {
    Machine m;
    m.AddLine({Slot::Middle, Slot::Middle, Slot::Middle, Slot::Middle, Slot::Middle});
    m.Put(0, "BBCCC");
    m.Evaluate(1, L, MachineKind::Reel, 0.1f);
    // Exact equality holds because doubling a binary number adds no rounding, whether it is done
    // in float or in double.
    EXPECT_EQ(m.Line(0).winningValue, 2 * 0.1f);
}

// A configured line whose cells disagree with its rows: cells decide the match, rows what the
// winning rows report.
TEST(PayoutLines, WinningRowsComeFromTheConfiguredRows) {
    Machine m;
    m.AddLine({Slot::Top, Slot::Top, Slot::Top, Slot::Top, Slot::Top});
    // The cells now lie on the middle row while the configured rows still say Top. Put follows the
    // cells, so the three A match there, yet the reported rows are 0, 0, 0 and not 1, 1, 1.
    m.lines.lineInfo[0].lineNumbers = {1, 4, 7, 10, 13};
    m.Put(0, "AAACC");
    m.Evaluate(1, L, MachineKind::Drop);
    EXPECT_EQ(m.Line(0).winningIconIDs, (std::vector<int>{0, 0, 0}));
}

// ------------------------------------------------------------------------------------------------

TEST(PayoutHelpers, LineNumbersFromRows) {
    struct Case {
        std::array<Slot, 5> rows;
        std::array<int, 5> cells;
    };
    // A cell is three times the reel, counted from 0, plus the row: Bottom on the third reel is 2
    // x 3 + 2 = 8.
    const Case cases[] = {
        {{Slot::Top, Slot::Middle, Slot::Bottom, Slot::Middle, Slot::Top}, {0, 4, 8, 10, 12}},
        {{Slot::Middle, Slot::Middle, Slot::Middle, Slot::Middle, Slot::Middle}, {1, 4, 7, 10, 13}},
        {{Slot::Top, Slot::Top, Slot::Top, Slot::Top, Slot::Top}, {0, 3, 6, 9, 12}},
        {{Slot::Bottom, Slot::Middle, Slot::Top, Slot::Middle, Slot::Bottom}, {2, 4, 6, 10, 14}},
    };
    for (const Case& c : cases) {
        common::LineNumbersInfo info{c.rows[0], c.rows[1], c.rows[2], c.rows[3], c.rows[4]};
        EXPECT_EQ(common::BuildLineNumbers(info), c.cells);
    }
}

TEST(PayoutHelpers, FreeSpinsForScatters) {
    // -1 marks a count that awards nothing.
    EXPECT_EQ(common::FreeSpinsForScatters(2), -1);
    EXPECT_EQ(common::FreeSpinsForScatters(3), 3);
    EXPECT_EQ(common::FreeSpinsForScatters(15), 195);
}

TEST(PayoutHelpers, CalculatePayoutOverTheRecords) {
    Machine m;
    m.AddLine({Slot::Middle, Slot::Middle, Slot::Middle, Slot::Middle, Slot::Middle});
    m.AddLine({Slot::Top, Slot::Top, Slot::Top, Slot::Top, Slot::Top});
    m.Put(0, "WWAAB");
    // This line stays inactive, so its three N set no bonus. Its two S still count, and with the
    // one in cell 14 they make the three scatters that award 3.
    m.Put(1, "NNNSS");
    m.window[14] = S;
    m.lines.lineInfo[1].lineNumbers.clear();  // never evaluated with lineCount 1
    common::CalculatePayout(m.window, m.kinds, m.lines, 1, L, 2, MachineKind::Reel, m.tempScatter,
                            &m.tempBonusState);
    EXPECT_FLOAT_EQ(m.Line(0).winningValue, 20);
    EXPECT_EQ(m.Line(0).winningIconIDs, (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(m.tempScatter, 3);
    EXPECT_EQ(m.tempBonusState, 0);
}

// ------------------------------------------------------------------------------------------------
// The evaluation works on bit masks for speed; this reads lines cell by cell, as the rules are
// written, and the two must agree on random windows full of wilds, scatters and bonus symbols.

struct PlainLine {
    int symbol, run, bonus;
    bool winner;
    float value;
};

// Returns what the evaluation should find on one line, using plain loops and no masks, so that an
// error in the mask logic is not repeated here. The cells are first put in reading order, and the
// later steps need not know the direction.
PlainLine ReadPlainly(const std::vector<int>& window, const std::vector<IconInfo>& kinds,
                      const std::vector<int>& lineNumbers, bool fromRight, bool reel, float bet) {
    int c[5];
    for (int i = 0; i < 5; ++i)
        c[i] = window[lineNumbers[fromRight ? 4 - i : i]];
    auto type = [&](int i) { return kinds[c[i]].iconType; };
    PlainLine out{c[0], 1, 0, false, 0};
    // On the drop machine the loop does not run and the count stays 0, so no line there can win by
    // Bonus symbols.
    for (int i = 0; i < 5 && reel; ++i)
        out.bonus += type(i) == IconType::Bonus;
    out.winner = out.bonus >= 3;
    // Looks for the Normal symbol that the leading wild stands for. Further wilds meet none of the
    // conditions and are passed over, as is a Bonus on the drop machine. If the search ends
    // without a Normal symbol, the line keeps its wild.
    if (type(0) == IconType::Wild) {
        for (int i = 1; i < 5; ++i) {
            if (type(i) == IconType::Normal) {
                out.symbol = c[i];
                break;
            }
            if (type(i) == IconType::Scatter) break;
            if (type(i) == IconType::Bonus && reel) break;
        }
    }
    // Starts at one for the first cell, which is the symbol itself or the wild standing for it.
    // Wilds extend any leading symbol, even a Bonus: NANWN from the right reads N, W, N and is a
    // run of three.
    while (out.run < 5 && (c[out.run] == out.symbol || type(out.run) == IconType::Wild))
        ++out.run;
    const IconInfo& s = kinds[out.symbol];
    // These kinds have no line pay, but a win already set by the Bonus count is returned with
    // them.
    if (s.iconType == IconType::Scatter || s.iconType == IconType::Bonus) return out;
    const float pays[6] = {0, 0, s.xTwo, s.xThree, s.xFour, s.xFive};
    // A line can win in both ways at once: on the reel machine BBNNN pays its pair of B and also
    // has three Bonus symbols. That is why winner is set here but not cleared otherwise.
    if (out.run >= 3 || (out.run == 2 && s.xTwo > 0)) {
        out.value = pays[out.run] * bet;
        out.winner = true;
    }
    return out;
}

TEST(PayoutLines, AgreesWithACellByCellReadingOnRandomWindows) {
    Machine m;
    constexpr Slot Top = Slot::Top, Mid = Slot::Middle, Bot = Slot::Bottom;
    const std::array<Slot, 5> patterns[] = {{Mid, Mid, Mid, Mid, Mid}, {Top, Top, Top, Top, Top},
                                            {Bot, Bot, Bot, Bot, Bot}, {Top, Mid, Bot, Mid, Top},
                                            {Bot, Mid, Top, Mid, Bot}, {Top, Top, Mid, Bot, Bot}};
    for (const auto& rows : patterns)
        m.AddLine(rows);
    platform::Random random(4242);
    // Few kinds, half of them special, so wild runs, look-aheads and bonus lines are common.
    const int pool[] = {A, B, W, W, V, S, N, N, Z};
    for (int round = 0; round < 20000; ++round) {
        for (int& cell : m.window)
            cell = pool[random.Range(0, 9)];
        // Direction alternates each round and the machine every two rounds, so four consecutive
        // rounds cover the four combinations, 5,000 times each in total.
        const bool fromRight = round % 2 == 1;
        const MachineKind kind = round % 4 < 2 ? MachineKind::Reel : MachineKind::Drop;
        const bool reel = kind == MachineKind::Reel;
        // A bet of 0.5 only halves the small whole multipliers, so float and double give the same
        // value and the comparison below needs no tolerance.
        m.Evaluate(6, fromRight ? R : L, kind, 0.5f);
        int bonusState = 0;
        for (int j = 0; j < 6; ++j) {
            const PlainLine e =
                ReadPlainly(m.window, m.kinds, m.Line(j).lineNumbers, fromRight, reel, 0.5f);
            const common::LineOutcome& got = m.outcome.lines[j];
            ASSERT_EQ(got.lineSymbol, e.symbol) << "round " << round << " line " << j + 1;
            ASSERT_EQ(got.runLength, e.run) << "round " << round << " line " << j + 1;
            ASSERT_EQ(got.winner, e.winner) << "round " << round << " line " << j + 1;
            ASSERT_EQ(got.winningValue, e.value) << "round " << round << " line " << j + 1;
            // A later qualifying line overwrites an earlier one, matching the rule that the last
            // one sets the count.
            if (e.bonus >= 3) bonusState = e.bonus;
        }
        ASSERT_EQ(m.outcome.bonusState, bonusState) << "round " << round;
    }
}

// ------------------------------------------------------------------------------------------------
// Broken configuration is reported, naming what is wrong, and leaves the records alone.

TEST(PayoutErrors, AWindowEntryThatIsNoKind) {
    Machine m;
    m.AddLine({Slot::Middle, Slot::Middle, Slot::Middle, Slot::Middle, Slot::Middle});
    // KindCount is 8, one past the last kind. Cell 6 is in the top row, off the only line, so the
    // whole window must be checked and not just the cells on active lines.
    m.window[6] = KindCount;
    m.lines.lineInfo[0].winningValue = 5;
    EXPECT_THAT(
        support::ThrownMessage<std::out_of_range>([&] { m.Evaluate(1, L, MachineKind::Reel); }),
        ::testing::HasSubstr("window cell 6"));
    EXPECT_EQ(m.Line(0).winningValue, 5);
}

TEST(PayoutErrors, ALineCellOutsideTheWindow) {
    Machine m;
    m.AddLine({Slot::Middle, Slot::Middle, Slot::Middle, Slot::Middle, Slot::Middle});
    // The window's cells run from 0 to 14, so 15 is the first index outside it. The message counts
    // pay lines from 1 but gives the reel as its index from 0.
    m.lines.lineInfo[0].lineNumbers[3] = 15;
    EXPECT_THAT(
        support::ThrownMessage<std::out_of_range>([&] { m.Evaluate(1, L, MachineKind::Drop); }),
        ::testing::HasSubstr("pay line 1 has cell 15 on reel 3"));
}

TEST(PayoutErrors, MoreActiveLinesThanConfigured) {
    Machine m;
    m.AddLine({Slot::Middle, Slot::Middle, Slot::Middle, Slot::Middle, Slot::Middle});
    EXPECT_THROW(m.Evaluate(2, L, MachineKind::Reel), std::out_of_range);
}

TEST(PayoutErrors, ALineWithoutFiveCells) {
    std::vector<common::LineInfo> lines(
        2, MakeLine({Slot::Top, Slot::Top, Slot::Top, Slot::Top, Slot::Top}));
    // Only the second of two equal lines is shortened, so the message must name the right one,
    // counted from 1. No line count is passed here, so a malformed line is refused whether or not
    // it would be active.
    lines[1].lineNumbers.pop_back();
    const std::string error =
        support::ThrownMessage<std::invalid_argument>([&] { common::BuildLineCells(lines); });
    EXPECT_THAT(error, ::testing::HasSubstr("line 2"));
    EXPECT_THAT(error, ::testing::HasSubstr("4 cell indices"));
}

// The one rule for a line's cells: its five numbers, or its rows when it gives none; a partial
// or overlong list is an error, never read by its rows.
TEST(LineCells, FiveNumbersOrNoneAreALineAnythingElseIsRefused) {
    common::LineInfo line =
        MakeLine({Slot::Top, Slot::Middle, Slot::Bottom, Slot::Middle, Slot::Top});
    const std::array<int, 5> byRows = {0, 4, 8, 10, 12};
    const std::array<int, 5> rows = {0, 1, 2, 1, 0};
    struct Case {
        std::vector<int> numbers;
        bool accepted;
        std::array<int, 5> cells;
    };
    const Case cases[] = {
        {{}, true, byRows},
        {{2, 5, 8, 11, 14}, true, {2, 5, 8, 11, 14}},
        {{0}, false, {}},
        {{0, 3, 6, 9}, false, {}},
        {{0, 3, 6, 9, 12, 12}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.numbers));
        // Replaces only the cell numbers. The rows stay as configured, so an empty list can fall
        // back on them.
        line.lineNumbers = c.numbers;
        if (!c.accepted) {
            EXPECT_THROW(common::BuildLineCells(line), std::invalid_argument);
            continue;
        }
        const common::LineCells cells = common::BuildLineCells(line);
        // For 2, 5, 8, 11, 14 the cells lie along the bottom row, while the rows below must still
        // be 0, 1, 2, 1, 0.
        EXPECT_EQ(cells.cells, c.cells);
        EXPECT_EQ(cells.rows, rows);  // the reported rows always come from the rows
    }
}

TEST(PayoutErrors, AnOutcomeForOtherLines) {
    Machine m;
    m.AddLine({Slot::Middle, Slot::Middle, Slot::Middle, Slot::Middle, Slot::Middle});
    // Three results for a machine with one line cannot be matched up, so applying them is refused.
    // The null bonus pointer is allowed, as the drop machine passes it too.
    m.outcome.lines.resize(3);
    EXPECT_THROW(common::ApplyPayout(m.outcome, m.lines, m.tempScatter, nullptr),
                 std::invalid_argument);
}

}  // namespace
