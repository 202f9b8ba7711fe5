#include "drop/cascade_rule.h"

namespace drop {

StepMarks MarkWinningCells(common::LinesInfo& linesInfo, common::PayoutOrder order) {
    StepMarks marks;
    for (common::LineInfo& line : linesInfo.lineInfo) {
        if (line.winningValue > 0) marks.sum += line.winningValue;
        if (!line.winner) continue;
        marks.anyWinner = true;
        const int count = static_cast<int>(line.winningIconIDs.size());
        for (int j = 0; j < count && j < kColumns; ++j) {
            const int row = line.winningIconIDs[j];
            if (row < 0 || row >= kSlots) continue;  // not a row: nothing of the window to mark
            const int column = order == common::PayoutOrder::fromLeft ? j : 4 - j;
            marks.cells[3 * column + row] = true;
        }
        line.winningIconIDs.clear();
    }
    return marks;
}

namespace {

void Spawn(RefillAction& act, ColumnCells& col, int slot, int kind) {
    col.filled[slot] = true;
    col.kind[slot] = kind;
    act.spawned[act.spawnCount++] = slot;
}

void Move(RefillAction& act, ColumnCells& col, int from, int to) {
    col.filled[to] = true;
    col.kind[to] = col.kind[from];
    col.filled[from] = false;
    act.moveFrom = from;
    act.moveTo = to;
}

}  // namespace

RefillAction RefillStep(int step, const std::array<int, 3>& drawn, ColumnCells& col) {
    RefillAction act;
    const auto [a, b, c] = drawn;
    switch (step) {
        case 0:
            if (col.filled[0]) {
                act.next = RefillAction::Next::WaitThenStep;
            } else if (!col.filled[1] && !col.filled[2]) {
                Spawn(act, col, 0, a);
                Spawn(act, col, 1, b);
                Spawn(act, col, 2, c);
                act.next = RefillAction::Next::ColumnAtOnce;
            } else if (!col.filled[1]) {
                Move(act, col, 2, 0);
                Spawn(act, col, 1, b);
                Spawn(act, col, 2, c);
            } else {
                Move(act, col, 1, 0);
            }
            break;
        case 1:
            if (col.filled[1]) {
                act.next = RefillAction::Next::WaitThenStep;
            } else if (!col.filled[2]) {
                Spawn(act, col, 1, b);
                Spawn(act, col, 2, c);
            } else {
                Move(act, col, 2, 1);
                Spawn(act, col, 2, c);
            }
            break;
        default:
            if (!col.filled[2]) Spawn(act, col, 2, c);
            act.next = RefillAction::Next::ColumnEnd;
            break;
    }
    return act;
}

}  // namespace drop
