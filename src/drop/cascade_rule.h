#pragma once
// The cascade's bookkeeping as plain functions over records, so that the drop machine and the
// analysis tools resolve a step the same way: which cells of a settled window explode, what the
// step pays, and how the refill pass moves survivors down and fills the cells left at the top.
// Bodies, sounds and frame waits stay with the machine; the order of the kind draws is fixed
// here (three per refill step, whether used or not) because a seeded run depends on it.
#include <array>
#include <span>

#include "rules/payout.h"
#include "rules/records.h"

namespace drop {

constexpr int kColumns = 5;
constexpr int kSlots = 3;  ///< per column: slot 0 at the bottom, slot 2 at the top
constexpr int kCells = kColumns * kSlots;

/// The window cell of slot `slot` of column `column`: rows count from the top, slots from the
/// bottom.
constexpr int CellOf(int column, int slot) {
    return 3 * column + (2 - slot);
}

/// What one cascade step found in the latest evaluation.
struct StepMarks {
    std::array<bool, kCells> cells{};  ///< cells whose symbol explodes in this step
    common::Coins sum = 0;             ///< the step's credit: every line value above 0
    bool anyWinner = false;            ///< some line is flagged as a winner
    bool AnyMarked() const {
        for (bool m : cells)
            if (m) return true;
        return false;
    }
};

/// Walks the lines in order: adds every winningValue above 0, marks the cells of every winning
/// run (entry j of winningIconIDs is the row on column j from the left, or on column 4 - j from
/// the right) and empties the used winningIconIDs, so a later step cannot mark them again.
StepMarks MarkWinningCells(common::LinesInfo& linesInfo, common::PayoutOrder order);

/// One column as the refill pass sees it.
struct ColumnCells {
    std::array<bool, kSlots> filled{};
    std::array<int, kSlots> kind{};
};

/// What one step of the refill pass did to its column.
struct RefillAction {
    enum class Next {
        Step,          ///< go on with the next step at once
        WaitThenStep,  ///< the step's slot was filled: one frame, then the next step
        ColumnAtOnce,  ///< the whole column was empty and is refilled: next column, no wait
        ColumnEnd      ///< step 2 is done: the pass waits (or ends) as it does after a column
    };
    int moveFrom = -1, moveTo = -1;     ///< a surviving symbol's record moves down (-1: none)
    std::array<int, kSlots> spawned{};  ///< slots given a new symbol, in spawn order
    int spawnCount = 0;
    Next next = Next::Step;
};

namespace detail {

inline void Spawn(RefillAction& act, ColumnCells& col, int slot, int kind) {
    col.filled[slot] = true;
    col.kind[slot] = kind;
    act.spawned[act.spawnCount++] = slot;
}

inline void Move(RefillAction& act, ColumnCells& col, int from, int to) {
    col.filled[to] = true;
    col.kind[to] = col.kind[from];
    col.filled[from] = false;
    act.moveFrom = from;
    act.moveTo = to;
}

}  // namespace detail

/// Step `step` (0..2) of the refill pass on `column`, with the step's three drawn kinds (a for
/// slot 0, b for slot 1, c for slot 2). Updates `column` and says what to do with the bodies.
/// Inline: the simulator runs it for every refilled column.
inline RefillAction RefillStep(int step, const std::array<int, 3>& drawn, ColumnCells& col) {
    RefillAction act;
    const auto [a, b, c] = drawn;
    switch (step) {
        case 0:
            if (col.filled[0]) {
                act.next = RefillAction::Next::WaitThenStep;
            } else if (!col.filled[1] && !col.filled[2]) {
                detail::Spawn(act, col, 0, a);
                detail::Spawn(act, col, 1, b);
                detail::Spawn(act, col, 2, c);
                act.next = RefillAction::Next::ColumnAtOnce;
            } else if (!col.filled[1]) {
                detail::Move(act, col, 2, 0);
                detail::Spawn(act, col, 1, b);
                detail::Spawn(act, col, 2, c);
            } else {
                detail::Move(act, col, 1, 0);
            }
            break;
        case 1:
            if (col.filled[1]) {
                act.next = RefillAction::Next::WaitThenStep;
            } else if (!col.filled[2]) {
                detail::Spawn(act, col, 1, b);
                detail::Spawn(act, col, 2, c);
            } else {
                detail::Move(act, col, 2, 1);
                detail::Spawn(act, col, 2, c);
            }
            break;
        default:
            if (!col.filled[2]) detail::Spawn(act, col, 2, c);
            act.next = RefillAction::Next::ColumnEnd;
            break;
    }
    return act;
}

/// The three kinds a refill step draws (for slots 0, 1 and 2, used or not), in the game's order;
/// `draw()` gives one kind.
template <class Draw>
std::array<int, 3> DrawRefillKinds(Draw&& draw) {
    std::array<int, 3> k{};
    for (int& v : k)
        v = draw();
    return k;
}

}  // namespace drop
