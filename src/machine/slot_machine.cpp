/*
 * Answers the questions both machines ask about their own state: what a spin costs, whether
 * anything is still under way, and why the lobby is refused. It also turns an evaluated window
 * into a stored step and checks such steps later. CurrentStep reads the results held in payout_,
 * lineCells_ and faceIcons, while CheckPlay runs the shared evaluation again on a stored window
 * and compares the credits. The operation table at the end lets scene buttons and delayed calls
 * reach the machine and its deck by name.
 */
#include "machine/slot_machine.h"

#include <any>
#include <cmath>
#include <exception>

#include "platform/ads.h"
#include "platform/engine.h"
#include "profile/user_data.h"
#include "rules/text_format.h"

namespace common {

SlotMachine::SlotMachine() : betAmounts(DefaultBetAmounts()) {}

Coins SlotMachine::LineBet() const {
    if (currentBet < 0 || static_cast<size_t>(currentBet) >= betAmounts.size()) return 0;
    return ToHundredths(betAmounts[currentBet]);
}

Coins SlotMachine::TotalBet() const {
    // A bet index outside the table makes LineBet 0, so the total is 0 too. With a line bet of
    // 0.25 and 9 lines it is 2.25.
    return ToHundredths(LineBet() * lineCount);
}

bool SlotMachine::Idle() const {
    const UserData* profile = userData.get();
    // The shown balance, fluxCoins, trails coins while a win counts up. Without a profile nothing
    // can be counting, so the machine may still be idle.
    const bool countingUp = profile && profile->fluxCoins != profile->coins;
    // A panel the player is reading, or a celebration, is as much the player's moment as a spin.
    const bool panelOpen = OverlayOpen() || historyPanel.IsOpen() || aids.MenuOpen() ||
                           aids.celebration().Showing() || OfferingCoins();
    return !LobbyBlocked() && !PicksPending() && !countingUp && !panelOpen;
}

// The result borrows this machine's vectors: use it before any of them is resized and while the
// machine lives.
MachineSettings SlotMachine::SharedSettings() const {
    MachineSettings settings;
    settings.kind = Kind();
    settings.iconInfo = iconInfo;
    settings.lines = linesInfo.lineInfo;
    settings.betAmounts = betAmounts;
    settings.maxBet = maxBet;
    return settings;
}

bool SlotMachine::AdShowing() const {
    const platform::AdNetwork* ads = engine().ads();
    return ads && ads->Showing();
}

bool SceneIdle(platform::Engine& engine) {
    for (platform::SceneObject* o : engine.AllObjects()) {
        // Removed or inactive objects are passed over, as are disabled machines below, so a
        // machine out of play cannot hold the scene busy.
        if (o->IsRemoved() || !o->ActiveInHierarchy()) continue;
        for (const auto& c : o->Components())
            if (auto* m = dynamic_cast<const SlotMachine*>(c.get()); m && m->enabled && !m->Idle())
                return false;
    }
    return true;
}

platform::SceneView* SlotMachine::MachineView() const {
    return object().GetComponent<platform::SceneView>();
}

platform::SoundOutput* SlotMachine::OwnSound() const {
    return object().GetComponent<platform::SoundOutput>();
}

platform::ParticleEmitter::Emission* SlotMachine::Emission() {
    platform::ParticleEmitter* shower = coinShower.get();
    // Refreshed on every call, null included, so the field does not keep pointing into an emitter
    // that is gone.
    csEmittion = shower ? &shower->emission : nullptr;
    return csEmittion;
}

SlotInfo* SlotMachine::SlotAt(int r, int s) {
    if (r < 0 || static_cast<size_t>(r) >= reelInfo.size()) return nullptr;
    auto& slots = reelInfo[r].slotOrder;
    if (s < 0 || static_cast<size_t>(s) >= slots.size()) return nullptr;
    // The pointer lasts only until the reel's slots are rebuilt; a routine that waits must ask
    // again afterwards.
    return &slots[s];
}

void SlotMachine::Start() {
    aids.EnsureLoaded();
}

PlayStep SlotMachine::CurrentStep() const {
    PlayStep step;
    step.window = faceIcons;
    step.scatters = payout_.scatterCount;
    // Stops at the shorter list, since each outcome needs the cells of the same index.
    for (size_t j = 0; j < payout_.lines.size() && j < lineCells_.size(); ++j) {
        const LineOutcome& o = payout_.lines[j];
        if (!o.winner && o.winningValue <= 0) continue;
        PaidLine line;
        line.line = static_cast<int>(j);
        line.cells = lineCells_[j].cells;
        line.runLength = o.runLength;
        line.credit = o.winningValue > 0 ? o.winningValue : 0;
        // A line counts as bonus only when it pays nothing: three bonus symbols with a pay of 5
        // are stored as credit 5, bonus false.
        line.bonus = o.bonusCount >= 3 && o.winningValue <= 0;
        // Brought to hundredths after each addition, the same way CheckPlay sums, so both totals
        // come out alike.
        step.credit = ToHundredths(step.credit + line.credit);
        step.lines.push_back(line);
    }
    return step;
}

// Returns the first reason found, going from the machine kind to the bet, the lines and then each
// step. It rebuilds the shared line tables on the way but leaves payout_ alone, as each step is
// evaluated into a local outcome.
std::string SlotMachine::CheckPlay(const PlayRecord& p) {
    if (p.kind != Kind()) return "it was played on the other kind of machine";
    // The cast turns a negative index into a huge one, so this single test refuses both ends
    // before betAmounts is read.
    if (static_cast<size_t>(p.betIndex) >= betAmounts.size() ||
        ToHundredths(betAmounts[p.betIndex]) != p.lineBet)
        return "its bet per line " + FormatCoins(p.lineBet) + " is not in the bet table";
    if (static_cast<size_t>(p.lines) > linesInfo.lineInfo.size())
        return "it played " + std::to_string(p.lines) + " lines, the machine has " +
               std::to_string(linesInfo.lineInfo.size());
    // The stored windows must pay on today's configuration what they paid then.
    BuildLineTables();
    for (size_t i = 0; i < p.steps.size(); ++i) {
        const PlayStep& step = p.steps[i];
        for (int kind : step.window)
            if (kind < 0 || static_cast<size_t>(kind) >= iconInfo.size())
                return "steps[" + std::to_string(i) + "] shows symbol kind " +
                       std::to_string(kind) + ", the machine has " +
                       std::to_string(iconInfo.size());
        PayoutOutcome outcome;
        try {
            EvaluatePayout(step.window, kindRules_, lineCells_, p.lines, payoutOrder, p.lineBet,
                           Kind(), outcome);
            RoundPays(outcome);
        } catch (const std::exception& e) {
            return std::string("its window does not fit the machine (") + e.what() + ")";
        }
        Coins credit = 0;
        for (const LineOutcome& o : outcome.lines)
            if (o.winningValue > 0) credit = ToHundredths(credit + o.winningValue);
        // Half a hundredth of tolerance absorbs floating-point noise: 12.50 against 12.51 differs
        // by 0.01 and is refused.
        if (std::fabs(credit - step.credit) > 0.005)
            return "steps[" + std::to_string(i) + "] paid " + FormatCoins(step.credit) +
                   ", the machine's lines pay " + FormatCoins(credit) + " for it";
    }
    return {};
}

// Free spins are named first, even if a spin is also turning, because they keep the lobby shut
// after that spin ends.
std::string SlotMachine::LobbyRefusal() const {
    if (scattersLeft > 0) return "Finish your free spins first";
    return "Wait for the spin to finish";
}

namespace {

// The deck's steppers and displays, reached by name through the machine's table (the scene's
// buttons and delayed calls name them).
template <void (Deck::*Fn)()>
platform::OperationTable::Call DeckOp() {
    // The unchecked cast holds because only SlotMachine::Operations hands out this table, so the
    // component is a SlotMachine.
    return [](platform::Component& c, const std::any&) {
        (static_cast<SlotMachine&>(c).deck.*Fn)();
        return true;
    };
}
template <void (Deck::*Fn)(platform::TextLabel*)>
platform::OperationTable::Call DeckDisplay() {
    return [](platform::Component& c, const std::any& a) {
        // The pointer form of any_cast gives null on a type mismatch instead of throwing; the call
        // then reports false and the deck is not touched.
        platform::TextLabel* const* label = std::any_cast<platform::TextLabel*>(&a);
        if (label) (static_cast<SlotMachine&>(c).deck.*Fn)(*label);
        return label != nullptr;
    };
}

}  // namespace

const platform::OperationTable& SlotMachine::Operations() const {
    using platform::Op;
    // Buttons, displays and delayed calls reach these by name; "Spin" belongs to each machine.
    static const platform::OperationTable table{
        {"DecreaseLines", DeckOp<&Deck::DecreaseLines>()},
        {"IncreaseLines", DeckOp<&Deck::IncreaseLines>()},
        {"DecreaseBet", DeckOp<&Deck::DecreaseBet>()},
        {"IncreaseBet", DeckOp<&Deck::IncreaseBet>()},
        {"PayTable", Op(&SlotMachine::PayTable)},
        {"Settings", Op(&SlotMachine::Settings)},
        {"MaxBet", Op(&SlotMachine::MaxBet)},
        {"Lobby", Op(&SlotMachine::Lobby)},
        {"History", Op(&SlotMachine::History)},
        {"UpdateText", DeckOp<&Deck::UpdateText>()},
        {"SetVisuals", Op(&SlotMachine::SetVisuals)},
        {"GenerateNewLine", Op(&SlotMachine::GenerateNewLine)},
        {"DarkenButtons", DeckOp<&Deck::DarkenButtons>()},
        {"LightenButtons", DeckOp<&Deck::LightenButtons>()},
        {"UpdateLineCount", DeckDisplay<&Deck::UpdateLineCount>()},
        {"UpdateBetAmount", DeckDisplay<&Deck::UpdateBetAmount>()},
        {"UpdateTotalBet", DeckDisplay<&Deck::UpdateTotalBet>()},
        {"UpdateTotalWin", DeckDisplay<&Deck::UpdateTotalWin>()},
    };
    // Built once on the first call and shared by every machine; the entries hold no machine and
    // receive the component with each call.
    return table;
}

}  // namespace common
