#include "machine/slot_machine.h"

#include "platform/ads.h"
#include "platform/engine.h"
#include "profile/user_data.h"

namespace common {

SlotMachine::SlotMachine() : betAmounts(DefaultBetAmounts()) {}

Coins SlotMachine::LineBet() const {
    if (currentBet < 0 || static_cast<size_t>(currentBet) >= betAmounts.size()) return 0;
    return ToHundredths(betAmounts[currentBet]);
}

Coins SlotMachine::TotalBet() const {
    return ToHundredths(LineBet() * lineCount);
}

bool SlotMachine::Idle() const {
    const UserData* profile = userData.get();
    const bool countingUp = profile && profile->fluxCoins != profile->coins;
    // A panel the player is reading, or a celebration, is as much the player's moment as a spin.
    const bool panelOpen = OverlayOpen() || showHistory || aids.MenuOpen() ||
                           aids.celebration().Showing() || OfferingCoins();
    return !LobbyBlocked() && !PicksPending() && !countingUp && !panelOpen;
}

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

bool SlotMachine::TakeBet(UserData& user, Coins deduction) {
    // The profile takes the bet with its experience in one commit (the total bet of the current
    // settings, free spins too); the spin's own books start only once it has.
    if (!user.Stake(deduction, TotalBet())) return false;
    ++spinsTaken_;
    spinBet_ = TotalBet();
    spinWin_ = 0;
    return true;
}

platform::ParticleEmitter::Emission* SlotMachine::Emission() {
    platform::ParticleEmitter* shower = coinShower.get();
    csEmittion = shower ? &shower->emission : nullptr;
    return csEmittion;
}

SlotInfo* SlotMachine::SlotAt(int r, int s) {
    if (r < 0 || static_cast<size_t>(r) >= reelInfo.size()) return nullptr;
    auto& slots = reelInfo[r].slotOrder;
    if (s < 0 || static_cast<size_t>(s) >= slots.size()) return nullptr;
    return &slots[s];
}

const platform::OperationTable& SlotMachine::Operations() const {
    using platform::Op;
    // Buttons, displays and delayed calls reach these by name; "Spin" belongs to each machine.
    static const platform::OperationTable table{
        {"DecreaseLines", Op(&SlotMachine::DecreaseLines)},
        {"IncreaseLines", Op(&SlotMachine::IncreaseLines)},
        {"DecreaseBet", Op(&SlotMachine::DecreaseBet)},
        {"IncreaseBet", Op(&SlotMachine::IncreaseBet)},
        {"PayTable", Op(&SlotMachine::PayTable)},
        {"Settings", Op(&SlotMachine::Settings)},
        {"MaxBet", Op(&SlotMachine::MaxBet)},
        {"Lobby", Op(&SlotMachine::Lobby)},
        {"History", Op(&SlotMachine::History)},
        {"UpdateText", Op(&SlotMachine::UpdateText)},
        {"SetVisuals", Op(&SlotMachine::SetVisuals)},
        {"GenerateNewLine", Op(&SlotMachine::GenerateNewLine)},
        {"DarkenButtons", Op(&SlotMachine::DarkenButtons)},
        {"LightenButtons", Op(&SlotMachine::LightenButtons)},
        {"UpdateLineCount", Op(&SlotMachine::UpdateLineCount)},
        {"UpdateBetAmount", Op(&SlotMachine::UpdateBetAmount)},
        {"UpdateTotalBet", Op(&SlotMachine::UpdateTotalBet)},
        {"UpdateTotalWin", Op(&SlotMachine::UpdateTotalWin)},
    };
    return table;
}

}  // namespace common
