#pragma once
// The reel machine's rules that do not need the scene, as plain functions, so that the machine and
// the analysis tools take them from one place: which window a rebuilt strip stops on, and how many
// picks a pick game gives.
//
// A spin rebuilds each reel as a strip of `length` symbols. Its first three slots repeat the old
// window (slot 0 the old bottom row, slot 2 the old top row) and the reel comes to rest on its
// last three slots, the top row on the last slot. A strip of six or more symbols therefore stops
// on three fresh draws; a shorter one shows part of the old window again, moved down.
#include <algorithm>
#include <array>
#include <span>

namespace reels {

constexpr int kReelCount = 5;
constexpr int kWindowRows = 3;
constexpr int kWindowCellCount = kReelCount * kWindowRows;

/// The old window cell that slot `slot` of reel `reel`'s rebuilt strip repeats, or -1 for a slot
/// that takes its own draw.
constexpr int CarriedCell(int reel, int slot) {
    return slot >= 0 && slot < kWindowRows ? kWindowRows * reel + (kWindowRows - 1 - slot) : -1;
}

/// The strip slot that a reel of `length` symbols shows in window row `row` (0 at the top) when
/// it comes to rest; -1 when the strip is too short to reach that row.
constexpr int SlotOfRow(int length, int row) {
    return length - 1 - row;
}

/// Rows of a reel of `length` symbols that a spin carries over from the old window: 0 for six or
/// more symbols, 3 for a strip of three (whose window never changes).
constexpr int CarriedRows(int length) {
    int carried = 0;
    for (int row = 0; row < kWindowRows; ++row)
        carried += CarriedCell(0, SlotOfRow(length, row)) >= 0 ? 1 : 0;
    return carried;
}

/// The window a spin stops on, given the window it starts from and the strip lengths. `draw()`
/// gives a fresh kind; it is called once for every window cell that is not carried over, reel by
/// reel, top row first. `next` must not overlap `previous`. (The machine draws a kind for every
/// strip slot as it lays out its sprites; the window it stops on is this one.)
template <class Draw>
void NextWindow(std::span<const int, kWindowCellCount> previous,
                const std::array<int, kReelCount>& lengths, Draw&& draw,
                std::span<int, kWindowCellCount> next) {
    for (int reel = 0; reel < kReelCount; ++reel) {
        for (int row = 0; row < kWindowRows; ++row) {
            const int from = CarriedCell(reel, SlotOfRow(lengths[reel], row));
            next[kWindowRows * reel + row] = from >= 0 ? previous[from] : draw();
        }
    }
}

/// Picks of a pick game opened by `bonusCount` Bonus symbols on a line: never more than the items
/// there are to pick, or the game could not end.
constexpr int PicksOf(int bonusCount, int pickableItems) {
    return std::min(bonusCount, pickableItems);
}

}  // namespace reels
