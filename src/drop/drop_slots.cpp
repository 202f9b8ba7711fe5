// Set-up, configuration checks and the frame update of the drop machine.
#include "drop/drop_slots.h"

#include <string>

#include "overlays/pay_table.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "profile/user_data.h"
#include "rules/machine_check.h"

namespace drop {

using common::SlotInfo;

DropSlots::DropSlots() = default;

std::vector<std::string> DropSlots::Validate() const {
    common::MachineSettings settings = SharedSettings();
    settings.currentBet = currentBet;
    std::vector<std::string> errors = common::CheckMachine(settings);

    // What the symbol bodies and the scene objects must bring.
    auto add = [&](std::string e) { errors.push_back(std::move(e)); };
    const auto n = [](size_t v) { return std::to_string(v); };
    for (size_t k = 0; k < iconInfo.size(); ++k)
        if (!iconInfo[k].sprite)
            add("iconInfo[" + n(k) +
                "].sprite: must be set (a symbol body is sized by its picture)");
    if (!(iconSize > 0)) add("iconSize: must be above 0, got " + std::to_string(iconSize));
    if (audioInfo.size() < 5)
        add("audioInfo: must hold at least five sound cues (land, spin, free spins, fill, "
            "explode), got " +
            n(audioInfo.size()));
    if (trapDoors.size() != kColumns)
        add("trapDoors: must hold exactly five doors, got " + n(trapDoors.size()));
    for (size_t t = 0; t < trapDoors.size(); ++t)
        if (!trapDoors[t]) add("trapDoors[" + n(t) + "]: must be set");
    if (elbowPositions.size() != kCells)
        add("elbowPositions: must hold exactly 15 points, one per cell, got " +
            n(elbowPositions.size()));
    for (size_t i = 0; i < linesInfo.lineInfo.size(); ++i) {
        const std::string field = "linesInfo.lineInfo[" + n(i) + "].lineParent";
        const platform::SceneObject* line = linesInfo.lineInfo[i].lineParent.get();
        if (!line)
            add(field + ": must be set (every pay line needs its line object)");
        else if (line->Children().size() != 5)
            add(field + ": the line object \"" + line->name +
                "\" must have five segment children, got " + n(line->Children().size()));
    }
    return errors;
}

void DropSlots::SetUp() {
    const std::vector<std::string> errors = Validate();
    if (!errors.empty()) {
        inert_ = true;
        for (const std::string& e : errors)
            platform::log::Error("DropSlots on \"" + object().name + "\": " + e);
        return;
    }

    generatingSymbols = true;
    if (platform::SceneObject* player = engine().FindWithTag("Player"))
        userData = player->GetRef<common::UserData>();
    if (!payTableImage)
        payTableImage = common::BuildPayTable(engine().assets(), iconInfo,
                                              {object().name, payoutOrder, Kind()});
    faceIcons.assign(kCells, 0);

    reelInfo.assign(kColumns, common::ReelInfo{});
    for (common::ReelInfo& column : reelInfo) {
        column.slotOrder.assign(kSlots, SlotInfo{});
        for (SlotInfo& slot : column.slotOrder)
            slot.ID = GenerateNewID();
    }

    PlayCue(3);
    if (platform::SceneObject* panel = scatterObject.get()) panel->SetActive(false);
    if (auto* emission = Emission()) emission->enabled = false;
    GenerateLineInfo();
    lineCount = static_cast<int>(linesInfo.lineInfo.size());
    // A stored cascade replaces the opening window before the first body is made.
    book.ResumeStored();
    if (!book.play) PopulateFaceIcons(false);
    deck.UpdateText();
    (void)GenerateNewColumns();
}

void DropSlots::ShowWindow(const std::vector<int>& window) {
    for (int c = 0; c < kColumns; ++c)
        for (int s = 0; s < kSlots; ++s)
            reelInfo[c].slotOrder[s].ID = window[CellOf(c, s)];
    PopulateFaceIcons(false);
}

void DropSlots::ResumePlay() {
    // The opening fill drops the stored window; its settle starts the cascade step as it
    // would have run, crediting the window unless that was done before the kill.
    ShowWindow(book.play->steps.back().window);
    CalculatePayout();
    tempScatter = book.play->tempScatter;
    resumedPaid_ = book.play->paidSteps >= static_cast<int>(book.play->steps.size());
    if (!book.play->random.empty() && !engine().random().Restore(book.play->random))
        platform::log::Warning(
            "the stored cascade's random state does not read; its later "
            "windows are drawn afresh");
    dropping = true;
    deck.DarkenButtons();
}

void DropSlots::FrameUpdate() {
    if (inert_) return;
    PollRewardedVideo();
    RouteInput();
    if (displayWinningEffects) RunWinningEffects();
    if (scattersLeft > 0) {
        UpdateScatterCounter();
        EngageScatters();
    }
    if (spinning) WatchLandings();
    deck.CountWinUp();
    deck.UpdateSpinLight();
    aids.FrameStep();
}

void DropSlots::WatchLandings() {
    // A body counts as at rest when it is not moving down and lies below height 5; the layout
    // keeps every settled symbol below that line.
    auto motion = [](const SlotInfo& slot, float& v, float& y) {
        platform::SceneObject* o = slot.sprite.get();
        if (!o) return false;
        auto* body = o->GetComponent<platform::RigidBody2D>();
        v = body ? body->Velocity().y : 0;
        y = o->Position().y;
        return true;
    };
    for (common::ReelInfo& column : reelInfo) {
        for (SlotInfo& slot : column.slotOrder) {
            float v = 0, y = 0;
            if (!motion(slot, v, y)) continue;
            if (!slot.collided && v >= 0 && y < 5) {
                if (!audioInfo.empty())
                    if (auto* out = slot.sprite->GetComponent<platform::SoundOutput>())
                        out->PlayOneShot(audioInfo[0].audioClip);
                slot.collided = true;
            }
            if (slot.collided && v < -0.1f) slot.collided = false;
        }
    }
    float v = 0, y = 0;
    if (motion(reelInfo[4].slotOrder[2], v, y) && v >= 0 && y < 5)
        (void)CheckForWinningSymbols();  // clears spinning in its first step
}

void DropSlots::ComputeLineAnchors() {
    for (size_t i = 0; i < linePositions.size() && i < elbowPositions.size(); ++i)
        linePositions[i] = {elbowPositions[i].x, elbowPositions[i].y, -0.5f};
}

void DropSlots::DisableAllVisuals() {
    displayWinningEffects = false;
    for (common::LineInfo& line : linesInfo.lineInfo)
        if (platform::SceneObject* o = line.lineParent.get()) o->SetActive(false);
    if (auto* emission = Emission()) emission->enabled = false;
}

void DropSlots::MaxBet() {
    if (inert_ || IsBusy()) return;
    // The top bet on every line, with no affordability test: the spin itself refuses what the
    // balance cannot pay. The deck says what is staked before it is, refused or not.
    lineCount = static_cast<int>(linesInfo.lineInfo.size());
    currentBet = maxBet;
    deck.UpdateText();
    SetVisuals();
    const common::Coins stake = TotalBet();
    if (!deck.ConfirmLargeBet(stake)) return;  // asked first: nothing staked yet
    const bool refused = ShortOfCoins();
    (void)Spin(stake);
    if (refused) OfferCoins();
}

void DropSlots::GuiPass() {
    if (inert_) return;
    DrawLineBoxes();
    // The pay-table button would otherwise only set a flag nobody reads: show the same overlay
    // as the reel machine.
    deck.CountWinUp();  // again after the profile's count of this frame
    DrawFreeSpinBanner();
    DrawPayTable();
    aids.GuiStep();
    DrawPlayOverlay();
    DrawSettings();
}

platform::SoundOutput* DropSlots::ClipOutput(int cue) const {
    if (cue < 0 || static_cast<size_t>(cue) >= audioInfo.size() || !audioInfo[cue].audioClip)
        return nullptr;
    return OwnSound();
}

void DropSlots::PlayCue(int cue) {
    if (platform::SoundOutput* out = ClipOutput(cue)) out->PlayOneShot(audioInfo[cue].audioClip);
}

const platform::OperationTable& DropSlots::Operations() const {
    static const platform::OperationTable table(
        SlotMachine::Operations(),
        {
            {"Spin", platform::Op(&DropSlots::Spin)},
            {"MaxBet", platform::Op(&DropSlots::MaxBet)},
            {"GenerateNewColumns", platform::Op(&DropSlots::GenerateNewColumns)},
            {"DisableAllVisuals", platform::Op(&DropSlots::DisableAllVisuals)},
            {"PopulateFaceIcons", platform::Op(&DropSlots::PopulateFaceIcons)},
            {"CheckForWinningSymbols", platform::Op(&DropSlots::CheckForWinningSymbols)},
            {"EndSpin", platform::Op(&DropSlots::EndSpin)},
        });
    return table;
}

}  // namespace drop
