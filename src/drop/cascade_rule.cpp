/*
 * Reduces the evaluated lines to one step's credit and exploding cells; a second call on the same
 * lines would find the sum again but no cells.
 */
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
            // Counted from the right, entry 0 with row 2 gives column 4, so cell 14.
            const int column = order == common::PayoutOrder::fromLeft ? j : 4 - j;
            marks.cells[3 * column + row] = true;
        }
        line.winningIconIDs.clear();
    }
    return marks;
}

}  // namespace drop
