#pragma once
// What the analysis tools need of a machine, taken from its configuration once: the symbol kinds
// with their pay rules and draw chances, the pay lines' cells, the reading order, the bet, the
// strip lengths (which decide how much of a window a spin carries over) and the pick game's
// items and multipliers. The rules themselves stay in common/ and drop/; this only packs their
// inputs.
#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "rules/machine_check.h"
#include "rules/payout.h"
#include "rules/records.h"
#include "rules/symbol_draw.h"

namespace reels {
class VegasSlots;
}
namespace drop {
class DropSlots;
}

namespace analysis {

/// A configuration the tools cannot work with, or a request they refuse (par of a machine whose
/// free spins never end). The message is one line that names what is wrong.
class AnalysisError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

constexpr int kReels = 5;
constexpr int kRows = 3;
constexpr int kWindowCells = kReels * kRows;
/// Figures are in units of the total bet, so the bet only matters through rounding; the machines
/// open on bet index 3.
constexpr int kDefaultBetIndex = 3;

/// The configuration fields the model is made from, as the machines hold them.
struct MachineConfig {
    common::MachineKind kind = common::MachineKind::Reel;
    std::string name;  ///< shown in reports: the scene file or a label
    std::vector<common::IconInfo> iconInfo;
    std::vector<common::LineInfo> lines;  ///< cells from lineNumbers, else from LineNumbers
    std::vector<common::Coins> betAmounts = common::DefaultBetAmounts();
    int betIndex = kDefaultBetIndex;
    common::PayoutOrder payoutOrder = common::PayoutOrder::fromLeft;
    // Reel machine only.
    int iconsPerReel = 20;
    int iconsPerReelDifference = 0;
    int pickItems = 0;  ///< items that can be picked (the game caps the picks at this)
    std::vector<float> winningAmounts;
};

struct MachineModel {
    common::MachineKind kind = common::MachineKind::Reel;
    std::string name;
    std::vector<common::IconInfo> iconInfo;
    std::vector<common::KindRule> rules;
    common::SymbolDraw draw;
    /// Chance that one draw gives kind k; the last kind is never drawn (0).
    std::vector<double> drawChance;
    std::vector<common::LineCells> lines;
    int lineCount = 0;  ///< every configured line is played
    float lineBet = 0;
    float totalBet = 0;
    common::PayoutOrder order = common::PayoutOrder::fromLeft;
    std::array<int, kReels> stripLength{};
    int pickItems = 0;
    std::vector<float> winningAmounts;

    bool IsReel() const { return kind == common::MachineKind::Reel; }
    /// A strip shorter than six symbols shows some of the previous window again: its first three
    /// slots repeat the old window and the last three are what it stops on.
    bool CarriesWindow() const;
    /// Rows of reel r that a spin carries down from the previous window (0 for a strip of six or
    /// more; 3 for a strip of three, whose window never changes).
    int CarriedRows(int reel) const;
    /// Chance that one draw is of the given type.
    double TypeChance(common::IconType type) const;
};

/// The configuration as the machines' own check reads it (common::CheckMachine).
common::MachineSettings SettingsOf(const MachineConfig& config);

/// Checks the configuration with the machines' own check (common::CheckMachine, which lets
/// spins that may never end pass for the figures) and packs it. Throws AnalysisError with the name
/// and the first error of the check.
MachineModel BuildModel(const MachineConfig& config);

/// The configuration of a machine component as the scene configured it. Lines take the cells
/// that set-up built; pick items are those with an object.
MachineConfig ConfigOf(const reels::VegasSlots& machine);
MachineConfig ConfigOf(const drop::DropSlots& machine);

}  // namespace analysis
