#pragma once
// The one check of a machine's configuration: what the reel and the drop machine need to run and
// for every spin to end. The machines call it from their Validate (the scene loader reports
// those errors with the file and JSON path), and the analysis tools call it before they model a
// machine, so a configuration is refused in the same words wherever it turns up. What concerns
// the scene objects themselves (sound cues, line objects, trap doors, pick items) stays with the
// machine that uses them.
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "rules/payout.h"
#include "rules/records.h"

namespace common {

/// The configuration fields the check looks at, as the machines hold them.
struct MachineSettings {
    MachineKind kind = MachineKind::Reel;
    std::span<const IconInfo> iconInfo;
    /// Each line's cells: its five lineNumbers, or, when it has no lineNumbers, its LineNumbers
    /// rows. A line with a line object gets its cells from its rows at set-up, so only a line
    /// without one is held to its lineNumbers.
    std::span<const LineInfo> lines;
    std::span<const Coins> betAmounts;
    std::optional<int> maxBet;      ///< unset: not checked
    std::optional<int> currentBet;  ///< unset: not checked
    // Reel machine only.
    int iconsPerReel = 0;
    int iconsPerReelDifference = 0;
    std::optional<float> spinSpeed;  ///< unset: the reels are not moved (the analysis tools)
    int reboundAmount = 0;
    float iconSize = 0;  ///< a symbol's scale: its height is its picture's height times this
    int pickItems = 0;   ///< pick items (the tools count those that can be picked)
    std::span<const float> winningAmounts;
    /// The analysis tools take figures of machines whose spins may never end (free spins that
    /// go on, cascades that never settle) and stop such runs at their own bounds; the game never
    /// plays one, and a scene file holding one is refused.
    bool allowEndlessSpins = false;
};

/// Every broken requirement, each as "field: must ..., got ..." with the field's path inside the
/// machine ("iconInfo[2].xFive", "linesInfo.lineInfo[0].lineNumbers"); empty when the machine
/// can run and every spin ends.
std::vector<std::string> CheckMachine(const MachineSettings& settings);

/// Free spins one spin awards on average when each of the window's 15 cells is a Scatter with
/// chance `scatterChance` (n Scatter symbols win n × (n − 2)). At 1 or more the free spins of a
/// spin go on for ever.
double FreeSpinsPerSpin(double scatterChance);

/// The chance that one symbol draw gives a Scatter kind.
double ScatterChance(std::span<const IconInfo> kinds);

}  // namespace common
