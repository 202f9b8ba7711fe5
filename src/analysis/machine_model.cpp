/*
 * Turns a machine's configuration, or a live reel or drop machine, into the packed model that the
 * analysis works from. A machine component is first flattened by ConfigOf into a MachineConfig;
 * BuildModel then runs the shared check on it and derives pay rules, draw chances, line cells,
 * bets and strip lengths. Failures found on that path leave as an AnalysisError that begins with
 * the machine's name. The model's own methods only read what BuildModel filled in, so they mean
 * nothing on a default-constructed model.
 */
#include "analysis/machine_model.h"

#include <algorithm>

#include "drop/drop_slots.h"
#include "reels/reel_rules.h"
#include "reels/vegas_slots.h"
#include "rules/machine_check.h"

namespace analysis {

using common::IconType;

// A drop model leaves every strip length at 0, so the kind is tested before any strip is looked
// at.
bool MachineModel::CarriesWindow() const {
    if (!IsReel()) return false;
    for (int r = 0; r < kReels; ++r)
        if (CarriedRows(r) > 0) return true;
    return false;
}

int MachineModel::CarriedRows(int reel) const {
    return reels::CarriedRows(stripLength[reel]);
}

// Several kinds may share a type, so their chances add up: two kinds of the type drawn at 0.05 and
// 0.03 give 0.08. A type that no kind has gives 0.
double MachineModel::TypeChance(IconType type) const {
    double p = 0;
    for (size_t k = 0; k < iconInfo.size(); ++k)
        if (iconInfo[k].iconType == type) p += drawChance[k];
    return p;
}

namespace {

[[noreturn]] void Refuse(const MachineConfig& config, const std::string& what) {
    throw AnalysisError((config.name.empty() ? std::string("machine") : config.name) + ": " + what);
}

std::vector<common::LineCells> LineCellsOf(const MachineConfig& config) {
    std::vector<common::LineCells> cells;
    for (size_t j = 0; j < config.lines.size(); ++j) {
        common::LineCells c;
        try {
            c = common::BuildLineCells(config.lines[j]);
        } catch (const std::invalid_argument& e) {
            Refuse(config, "linesInfo.lineInfo[" + std::to_string(j) + "]: " + e.what());
        }
        // Cells must lie in 0 to 14, because LineTable later indexes windows with them without a
        // check of its own.
        for (int r = 0; r < kReels; ++r) {
            if (c.cells[r] < 0 || c.cells[r] >= kWindowCells)
                Refuse(config, "linesInfo.lineInfo[" + std::to_string(j) + "].lineNumbers[" +
                                   std::to_string(r) + "]: cell " + std::to_string(c.cells[r]) +
                                   " lies outside the window of 15 cells");
        }
        cells.push_back(c);
    }
    return cells;
}

}  // namespace

// The name and payout order are not passed on, and allowEndlessSpins keeps its default, so a
// caller that wants it must set it afterwards.
common::MachineSettings SettingsOf(const MachineConfig& config) {
    common::MachineSettings settings;
    settings.kind = config.kind;
    settings.iconInfo = config.iconInfo;
    settings.lines = config.lines;
    settings.betAmounts = config.betAmounts;
    settings.currentBet = config.betIndex;
    settings.iconsPerReel = config.iconsPerReel;
    settings.iconsPerReelDifference = config.iconsPerReelDifference;
    settings.pickItems = config.pickItems;
    settings.winningAmounts = config.winningAmounts;
    return settings;
}

MachineModel BuildModel(const MachineConfig& config) {
    // The machines' own check, in their words; figures are taken even of spins that may never
    // end, which par and sim refuse or stop themselves.
    common::MachineSettings settings = SettingsOf(config);
    settings.allowEndlessSpins = true;
    if (const std::vector<std::string> errors = common::CheckMachine(settings); !errors.empty())
        Refuse(config, errors.front());

    MachineModel m;
    m.kind = config.kind;
    m.name = config.name;
    m.iconInfo = config.iconInfo;
    m.rules = common::BuildKindRules(m.iconInfo);
    m.draw = common::SymbolDraw(m.iconInfo);

    // The game's own odds, from the integer bounds its draw compares against.
    m.drawChance.assign(m.iconInfo.size(), 0.0);
    for (size_t k = 0; k < m.iconInfo.size(); ++k)
        m.drawChance[k] = m.draw.Probability(static_cast<int>(k));

    m.lines = LineCellsOf(config);
    m.lineCount = static_cast<int>(m.lines.size());
    // The same bet is staked on every line: a line bet of 0.5 on 20 lines makes a total bet of 10.
    m.lineBet = config.betAmounts[config.betIndex];
    m.totalBet = m.lineBet * static_cast<float>(m.lineCount);
    m.order = config.payoutOrder;

    if (m.IsReel()) {
        // Strips change by a fixed step from left to right: 20 icons with a difference of 2 give
        // 20, 22, 24, 26 and 28.
        for (int r = 0; r < kReels; ++r)
            m.stripLength[r] = config.iconsPerReel + r * config.iconsPerReelDifference;
        m.pickItems = config.pickItems;
        m.winningAmounts = config.winningAmounts;
    }
    return m;
}

namespace {

// betIndex is not taken from the machine and stays at kDefaultBetIndex. The reel-only fields keep
// their defaults too, until the reel overload of ConfigOf fills them.
MachineConfig SharedConfig(const common::SlotMachine& machine, common::MachineKind kind) {
    MachineConfig c;
    c.kind = kind;
    c.name = machine.object().name;
    c.iconInfo = machine.iconInfo;
    c.lines = machine.linesInfo.lineInfo;
    c.betAmounts = machine.betAmounts;
    c.payoutOrder = machine.payoutOrder;
    return c;
}

}  // namespace

MachineConfig ConfigOf(const reels::VegasSlots& machine) {
    MachineConfig c = SharedConfig(machine, common::MachineKind::Reel);
    c.iconsPerReel = machine.iconsPerReel;
    c.iconsPerReelDifference = machine.iconsPerReelDifference;
    c.pickItems = 0;
    for (const common::BonusItemInfo& item : machine.bonusInfo.bonusItemInfo)
        if (item.object) ++c.pickItems;
    c.winningAmounts = machine.bonusInfo.winningAmounts;
    return c;
}

MachineConfig ConfigOf(const drop::DropSlots& machine) {
    return SharedConfig(machine, common::MachineKind::Drop);
}

}  // namespace analysis
