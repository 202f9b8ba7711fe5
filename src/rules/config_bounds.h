#pragma once
// The largest configuration the game takes, in one place. Every size, list, text and money
// amount that a scene file can set is bounded here, so that nothing read from a file asks for
// more memory or time than these allow: the scene loader refuses a file past the file-level
// bounds while it reads, and the machines' configuration check (common/machine_check.h) refuses
// a machine past the others, whether it came from a file or was made in code.
//
// The shipped scenes use a small part of each: 12 kinds, 9 lines, 18 bets, 6 pick items, strips
// of at most 10 symbols, multipliers up to 1000, about 100 objects and 34 KB per file.
#include <cstddef>

namespace common::bounds {

// --- a file as the loader reads it ---------------------------------------------------------------
inline constexpr size_t kMaxFileBytes = size_t{4} << 20;  ///< a scene or template file: 4 MiB
inline constexpr int kMaxNesting = 64;                    ///< JSON levels of arrays and objects
inline constexpr size_t kMaxTextLength = 1024;            ///< any text: names, tags, paths, labels
inline constexpr size_t kMaxObjects = 2048;      ///< objects of one file, children included
inline constexpr size_t kMaxListEntries = 1024;  ///< any list the bounds below do not name
inline constexpr size_t kMaxTemplates = 64;      ///< template files read while checking one run

// --- a machine, as its configuration check sees it -----------------------------------------------
inline constexpr size_t kMaxKinds = 64;      ///< iconInfo entries
inline constexpr size_t kMaxLines = 64;      ///< linesInfo.lineInfo entries
inline constexpr size_t kMaxBets = 64;       ///< betAmounts entries
inline constexpr size_t kMaxPickItems = 64;  ///< bonusItemInfo and winningAmounts entries
/// Symbols on the longest reel strip, iconsPerReel + 4 × iconsPerReelDifference; each one is an
/// object of its own.
inline constexpr int kMaxStripLength = 1000;
/// A reel spin at top speed over its longest strip (and the overshoot) takes no longer than this;
/// a slower machine (spinSpeed 0 above all) would leave a spin without an end.
inline constexpr double kMaxSpinSeconds = 60;
// Sound cues, animation frames, trap doors and elbow positions are lists of a file like any
// other (kMaxListEntries); the drop machine itself takes exactly five doors and fifteen elbows.

// --- money
// -----------------------------------------------------------------------------------------
/// A line bet in coins: a coin's hundredth at least, so no bet rounds away to nothing.
inline constexpr double kMinBet = 0.01;
inline constexpr double kMaxBet = 10'000;
/// xTwo..xFive of a kind, in line bets.
inline constexpr double kMaxMultiplier = 10'000;
/// A pick game's prize (a winningAmounts entry), in line bets.
inline constexpr double kMaxPrize = 10'000;

}  // namespace common::bounds
