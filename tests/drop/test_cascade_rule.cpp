// The cascade's bookkeeping without bodies: marking a step's cells and the refill pass table.
#include <gtest/gtest.h>

#include <string>

#include "drop/cascade_rule.h"

namespace {

using drop::ColumnCells;
using drop::RefillAction;
using drop::RefillStep;
using Next = RefillAction::Next;

// A column written bottom slot first: a letter is a kind, '.' an empty slot.
ColumnCells Column(const std::string& s) {
    ColumnCells c;
    for (int i = 0; i < 3; ++i) {
        c.filled[i] = s[i] != '.';
        c.kind[i] = s[i] == '.' ? -1 : s[i] - 'a';
    }
    return c;
}

std::string Text(const ColumnCells& c) {
    std::string s;
    for (int i = 0; i < 3; ++i)
        s += c.filled[i] ? static_cast<char>('a' + c.kind[i]) : '.';
    return s;
}

struct RefillCase {
    int step;
    const char* before;
    const char* after;  // drawn kinds are x (slot 0), y (slot 1), z (slot 2)
    int moveFrom, moveTo;
    std::vector<int> spawned;
    Next next;
};

TEST(RefillStep, FollowsThePassTableForEveryStepAndEmptiness) {
    const RefillCase cases[] = {
        {0, "...", "xyz", -1, -1, {0, 1, 2}, Next::ColumnAtOnce},
        {0, "..c", "cyz", 2, 0, {1, 2}, Next::Step},
        {0, ".b.", "b..", 1, 0, {}, Next::Step},
        {0, ".bc", "b.c", 1, 0, {}, Next::Step},
        {0, "a..", "a..", -1, -1, {}, Next::WaitThenStep},
        {0, "abc", "abc", -1, -1, {}, Next::WaitThenStep},
        {1, "a..", "ayz", -1, -1, {1, 2}, Next::Step},
        {1, "a.c", "acz", 2, 1, {2}, Next::Step},
        {1, "ab.", "ab.", -1, -1, {}, Next::WaitThenStep},
        {2, "ab.", "abz", -1, -1, {2}, Next::ColumnEnd},
        {2, "abc", "abc", -1, -1, {}, Next::ColumnEnd},
    };
    for (const RefillCase& c : cases) {
        SCOPED_TRACE(std::string("step ") + std::to_string(c.step) + " on " + c.before);
        ColumnCells col = Column(c.before);
        const RefillAction act = RefillStep(c.step, {'x' - 'a', 'y' - 'a', 'z' - 'a'}, col);
        EXPECT_EQ(Text(col), c.after);
        EXPECT_EQ(act.moveFrom, c.moveFrom);
        EXPECT_EQ(act.moveTo, c.moveTo);
        EXPECT_EQ(std::vector<int>(act.spawned.begin(), act.spawned.begin() + act.spawnCount),
                  c.spawned);
        EXPECT_EQ(act.next, c.next);
    }
}

TEST(RefillStep, AWholePassLeavesNoColumnWithAGap) {
    // Every emptiness pattern of a column, walked through the steps as the machine walks them.
    for (int pattern = 0; pattern < 8; ++pattern) {
        ColumnCells col;
        for (int s = 0; s < 3; ++s) {
            col.filled[s] = (pattern >> s) & 1;
            col.kind[s] = s;
        }
        for (int n = 0; n < 3; ++n) {
            const RefillAction act = RefillStep(n, {7, 8, 9}, col);
            if (act.next == Next::ColumnAtOnce) break;
        }
        for (int s = 0; s < 3; ++s)
            EXPECT_TRUE(col.filled[s]) << "pattern " << pattern;
    }
}

common::LineInfo Winner(float value, std::vector<int> rows) {
    common::LineInfo line;
    line.winner = true;
    line.winningValue = value;
    line.winningIconIDs = std::move(rows);
    return line;
}

TEST(MarkWinningCells, MapsRunEntriesToColumnsFromThePayingEnd) {
    common::LinesInfo lines;
    lines.lineInfo = {Winner(4, {1, 1, 1}), Winner(2, {2, 0})};
    drop::StepMarks left = drop::MarkWinningCells(lines, common::PayoutOrder::fromLeft);
    EXPECT_TRUE(left.cells[1] && left.cells[4] && left.cells[7]);  // middle row, columns 0-2
    EXPECT_TRUE(left.cells[2] && left.cells[3]);  // bottom of column 0, top of column 1

    lines.lineInfo = {Winner(4, {1, 1, 1}), Winner(2, {2, 0})};
    drop::StepMarks right = drop::MarkWinningCells(lines, common::PayoutOrder::fromRight);
    EXPECT_TRUE(right.cells[13] && right.cells[10] && right.cells[7]);
    EXPECT_TRUE(right.cells[14] && right.cells[9]);
    EXPECT_FALSE(right.cells[1]);
    int marked = 0;
    for (bool m : right.cells)
        marked += m;
    EXPECT_EQ(marked, 5);
}

TEST(MarkWinningCells, SumsOnlyPositiveValuesAndUsesEachRunOnce) {
    common::LinesInfo lines;
    common::LineInfo loser;
    loser.winningIconIDs = {0, 0, 0};  // an old run of a line that no longer wins
    lines.lineInfo = {Winner(3, {0, 0, 0}), Winner(0, {2, 2, 2}), loser, Winner(1.5f, {0, 1})};
    drop::StepMarks marks = drop::MarkWinningCells(lines, common::PayoutOrder::fromLeft);
    EXPECT_FLOAT_EQ(marks.sum, 4.5f);
    EXPECT_TRUE(marks.anyWinner);
    EXPECT_TRUE(marks.cells[2] && marks.cells[5] && marks.cells[8]);  // the zero-value run
    EXPECT_TRUE(lines.lineInfo[0].winningIconIDs.empty());
    EXPECT_TRUE(lines.lineInfo[1].winningIconIDs.empty());
    EXPECT_EQ(lines.lineInfo[2].winningIconIDs.size(), 3u);  // not a winner: left alone

    // The same records again: the used runs are gone, nothing more is marked.
    for (auto& l : lines.lineInfo)
        l.winner = false;
    drop::StepMarks again = drop::MarkWinningCells(lines, common::PayoutOrder::fromLeft);
    EXPECT_FALSE(again.AnyMarked());
    EXPECT_FALSE(again.anyWinner);
}

}  // namespace
