// Set-up, frame update and GUI pass of the reel machine, and the check of its configuration.
#include "reels/vegas_slots.h"

#include <algorithm>

#include "overlays/pay_table.h"
#include "platform/drawing.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "profile/user_data.h"
#include "rules/machine_check.h"
#include "rules/math_util.h"
#include "rules/text_format.h"

namespace reels {

using platform::Vec3;

using platform::SceneObject;

VegasSlots::VegasSlots() = default;

std::vector<std::string> VegasSlots::Validate() const {
    common::MachineSettings settings = SharedSettings();
    settings.iconsPerReel = iconsPerReel;
    settings.iconsPerReelDifference = iconsPerReelDifference;
    settings.spinSpeed = spinSpeed;
    settings.reboundAmount = reboundAmount;
    settings.iconSize = iconSize;
    settings.pickItems = static_cast<int>(bonusInfo.bonusItemInfo.size());
    settings.winningAmounts = bonusInfo.winningAmounts;
    std::vector<std::string> errors = common::CheckMachine(settings);

    // What the scene objects must bring.
    auto fail = [&errors](std::string text) { errors.push_back(std::move(text)); };
    auto got = [](size_t n) { return ", got " + std::to_string(n); };
    if (audioInfo.size() < 3)
        fail("audioInfo: must hold at least three sound cues (spin, reel stop, free spins)" +
             got(audioInfo.size()));
    const auto& lineInfo = linesInfo.lineInfo;
    for (size_t i = 0; i < lineInfo.size(); ++i) {
        // The line object draws its five segments; set-up builds its cells from the rows.
        if (SceneObject* parent = lineInfo[i].lineParent.get();
            parent && parent->Children().size() < 5)
            fail("linesInfo.lineInfo[" + std::to_string(i) +
                 "].lineParent: the line object must have five segment children" +
                 got(parent->Children().size()));
    }
    const auto& items = bonusInfo.bonusItemInfo;
    if (items.size() < 5)
        fail(
            "bonusInfo.bonusItemInfo: must hold at least 5 pick items (the most picks a spin "
            "can win)" +
            got(items.size()));
    for (size_t i = 0; i < items.size(); ++i)
        if (!items[i].object)
            fail("bonusInfo.bonusItemInfo[" + std::to_string(i) + "].object: must be set");
    if (SceneObject* bg = bonusInfo.bonusBackground.get();
        !bg || !bg->GetComponent<platform::SoundOutput>())
        fail("bonusInfo.bonusBackground: must be an object with a sound output (the bonus music)");
    return errors;
}

void VegasSlots::SetUp() {
    if (std::vector<std::string> errors = Validate(); !errors.empty()) {
        for (const std::string& e : errors)
            platform::log::Error("VegasSlots on \"" + object().name + "\": " + e);
        // Nothing is built: a half-configured machine would crash or hang on its first spin.
        inert_ = true;
        return;
    }

    if (SceneObject* player = engine().FindWithTag("Player"))
        userData = player->GetRef<common::UserData>();
    if (!payTableImage)
        payTableImage = common::BuildPayTable(engine().assets(), iconInfo,
                                              {object().name, payoutOrder, Kind()});
    AdCreditCheck = 0;
    if (SceneObject* panel = scatterObject.get()) panel->SetActive(false);
    if (SceneObject* group = bonusInfo.bonusInfoParent.get()) group->SetActive(false);
    if (auto* e = Emission()) e->enabled = false;
    // Items start as a finished game leaves them: not pickable until a game opens.
    for (common::BonusItemInfo& item : bonusInfo.bonusItemInfo)
        if (SceneObject* o = item.object.get()) SetItemPickable(*o, false);

    GenerateNewReels();  // iconsSet is clear: every symbol is drawn fresh
    for (int r = 0; r < static_cast<int>(reelInfo.size()); ++r)
        RepositionReel(r, reelInfo[r].targetPosition);
    GenerateLineInfo();
    lineCount = static_cast<int>(linesInfo.lineInfo.size());
    deck.UpdateText();
    iconsSet = true;
    fadeValue = 1;
}

void VegasSlots::OnPress(Vec3 position) {
    // The pick game owns every press while it is open; Click may not open it, so read it again.
    if (!inBonusGame) deck.Click(position);
    if (inBonusGame && picks > 0) ClickBonus(position);
}

void VegasSlots::FrameUpdate() {
    if (inert_) return;
    const float dt = engine().DeltaTime();
    if (!resumeChecked_) {
        // At the first update rather than at set-up: the profile and the lines are ready then.
        resumeChecked_ = true;
        book.ResumeStored();
    }

    PollRewardedVideo();
    // Rebuilding in the middle of a spin would replace turning reels with resting ones and leave
    // the spin without an end, so a change made during a spin waits for its end.
    if (prevIconCount != iconsPerReel && !spinning) GenerateNewReels();
    if (generatingLine) GenerateNewLine();
    RouteInput();

    for (const auto& fade : bonusInfo.fadeObjects) {
        platform::SpriteView* view = fade.get();
        if (!view || view->color.a == fadeValue) continue;
        view->color.a = common::stepToward(view->color.a, fadeValue, dt);
    }
    if (inBonusGame) {
        if (platform::SoundOutput* music = BonusMusic(); music && music->volume != 1 - fadeValue)
            music->SetVolume(common::stepToward(music->volume, 1 - fadeValue, dt));
    }

    if (spinning) MoveReels(dt);

    WinShowStep();
    if (displayWinningEffects) RunWinningEffects();

    if (scattersLeft > 0) {
        UpdateScatterCounter();
        // Free spins wait while a pick game is pending or open.
        if (!inBonusGame && tempBonusState == 0) EngageScatters();
    }

    SettleReels(dt);
    deck.CountWinUp();
    deck.UpdateSpinLight();
    ShowDeckCover();
    aids.FrameStep();
}

void VegasSlots::SettleReels(float dt) {
    // Turbo springs back faster too: the win comes sooner.
    const float springRate = static_cast<float>(reboundSpeed) * (aids.Turbo() ? kTurboSpeedUp : 1);
    for (common::ReelInfo& reel : reelInfo) {
        SceneObject* o = reel.reel.get();
        if (reel.spinning || !o) continue;
        Vec3 p = o->Position();
        if (p.y < reel.targetPosition) {
            // lerp clamps its factor, so a fast rebound lands on the resting place, never past.
            p.y = common::lerp(p.y, reel.targetPosition, dt * springRate);
            // It closes in by a share of the way each frame: near enough, it is there.
            if (reel.targetPosition - p.y <= kRestTolerance) p.y = reel.targetPosition;
            o->SetPosition(p);
        }
    }
    if (settling_ && ReelsAtRest()) FinishSpin();
}

void VegasSlots::MoveReels(float dt) {
    const bool turbo = aids.Turbo();
    // Turbo: a quicker start and a higher top speed, and every reel covers its way in the time
    // reel 4 takes for its own, so that all five stop together.
    curSpinSpeed = common::lerp(curSpinSpeed, spinSpeed * (turbo ? kTurboTopSpeed : 1),
                                dt * (turbo ? kTurboSpeedUp : 1));
    const int n = std::min(5, static_cast<int>(reelInfo.size()));
    auto goalOf = [this](const common::ReelInfo& r) {
        return r.targetPosition - static_cast<float>(reboundAmount);
    };
    float leadLeft = 0;  // reel 4's way still to go
    if (turbo && n == 5 && reelInfo[4].spinning && reelInfo[4].reel)
        leadLeft = reelInfo[4].reel->Position().y - goalOf(reelInfo[4]);
    // Always five reels: a spin builds exactly five.
    for (int k = 0; k < n; ++k) {
        common::ReelInfo& reel = reelInfo[k];
        if (!reel.spinning) continue;
        SceneObject* o = reel.reel.get();
        if (!o) {
            StopReel(k);  // a reel whose object is gone has nowhere to travel
            continue;
        }
        const float goal = goalOf(reel);
        Vec3 p = o->Position();
        float step = curSpinSpeed * dt;
        if (leadLeft > 0) step *= (p.y - goal) / leadLeft;
        if (anticipating_) step *= kAnticipationPace;
        p.y = common::stepToward(p.y, goal, step);
        o->SetPosition(p);
        if (leadLeft > 0 && k < 4) continue;  // reel 4's arrival stops them all
        // stepToward lands exactly on the goal, so the reel stops in its arrival frame. The
        // height just computed is compared, not the one read back through the parent chain,
        // which may round differently and would leave the reel turning for ever.
        if (p.y == goal) {
            if (leadLeft > 0)
                StopAllAtGoal();
            else
                StopReel(k);
        }
    }
}

void VegasSlots::SlamStop() {
    if (!spinning) return;
    // Every reel lands at rest on the decided window at once, with no rebound, and stops in
    // order, reel 4 last, as if each had arrived in this frame; a slam while the reels spring
    // back rests them. The win is then shown as after any stop.
    slamming_ = true;
    for (int k = 0; k < 5 && k < static_cast<int>(reelInfo.size()); ++k) {
        common::ReelInfo& reel = reelInfo[k];
        if (SceneObject* o = reel.reel.get()) {
            Vec3 p = o->Position();
            p.y = reel.targetPosition;
            o->SetPosition(p);
        }
        if (reel.spinning) StopReel(k);
    }
    slamming_ = false;
    anticipating_ = false;
    if (settling_) FinishSpin();
}

void VegasSlots::StopAllAtGoal() {
    // Turbo's arrival: every reel still turning lands where reel 4 did, short of its resting
    // place by the rebound, and stops in order; they spring back together.
    for (int k = 0; k < 5 && k < static_cast<int>(reelInfo.size()); ++k) {
        common::ReelInfo& reel = reelInfo[k];
        if (!reel.spinning) continue;
        if (SceneObject* o = reel.reel.get()) {
            Vec3 p = o->Position();
            p.y = reel.targetPosition - static_cast<float>(reboundAmount);
            o->SetPosition(p);
        }
        StopReel(k);
    }
}

bool VegasSlots::CanAutoPick() const {
    if (!inBonusGame || picks <= 0) return false;
    for (const common::BonusItemInfo& item : bonusInfo.bonusItemInfo) {
        const SceneObject* o = item.object.get();
        const auto* box = o ? o->GetComponent<platform::BoxCollider3D>() : nullptr;
        if (box && box->enabled) return true;
    }
    return false;
}

void VegasSlots::AutoPick() {
    platform::SceneView* camera = bonusInfo.bonusCamera.get();
    if (!camera || !CanAutoPick()) return;
    std::vector<SceneObject*> open;
    for (const common::BonusItemInfo& item : bonusInfo.bonusItemInfo) {
        SceneObject* o = item.object.get();
        const auto* box = o ? o->GetComponent<platform::BoxCollider3D>() : nullptr;
        if (box && box->enabled) open.push_back(o);
    }
    SceneObject* chosen = open[engine().random().Range(0, static_cast<int>(open.size()))];
    // Picked as a tap on it would pick it, through the pick game's own camera.
    ClickBonus(camera->WorldToScreenPoint(chosen->Position()));
}

void VegasSlots::GuiPass() {
    if (inert_) return;
    if (!DeckCovered()) DrawLineBoxes();
    DrawWinShow();
    DrawAnticipation();
    if (inBonusGame) DrawPrizeLabels();
    DrawPickGameText();
    engine().gui().color = platform::Color::White();
    deck.CountWinUp();  // again after the profile's count of this frame
    DrawFreeSpinBanner();
    if (showPayTable) DrawPayTable();
    aids.GuiStep();
    DrawPlayOverlay();
    DrawSettings();
}

SceneObject* VegasSlots::CellSymbol(int cell) {
    // Cell 3 × reel + row, rows from the top: the strip's last three slots are the window.
    const int r = cell / 3, row = cell % 3;
    if (cell < 0 || r >= static_cast<int>(reelInfo.size())) return nullptr;
    auto& strip = reelInfo[r].slotOrder;
    const int slot = static_cast<int>(strip.size()) - 1 - row;
    return slot >= 0 ? strip[slot].sprite.get() : nullptr;
}

std::string VegasSlots::LobbyRefusal() const {
    if (inBonusGame || bonusWinnings > 0 || tempBonusState > 0)
        return "Finish the bonus game first";
    return SlotMachine::LobbyRefusal();
}

std::string VegasSlots::CheckPlay(const common::PlayRecord& p) {
    std::string problem = SlotMachine::CheckPlay(p);
    if (!problem.empty()) return problem;
    if (p.steps.size() != 1)
        return "a reel spin has one window, it has " + std::to_string(p.steps.size());
    if (p.pickGame && p.pickGame->arrangement.size() != bonusInfo.winningAmounts.size())
        return "its pick game has " + std::to_string(p.pickGame->arrangement.size()) +
               " prizes, the machine " + std::to_string(bonusInfo.winningAmounts.size());
    if (p.pickGame) {
        // The prizes are the machine's, shuffled; the picks fit the items, each picked once;
        // what it owes is what its picks won.
        const common::PickGame& game = *p.pickGame;
        std::vector<float> stored = game.arrangement, machine = bonusInfo.winningAmounts;
        std::sort(stored.begin(), stored.end());
        std::sort(machine.begin(), machine.end());
        if (stored != machine) return "its pick game's prizes are not the machine's";
        if (game.picks > static_cast<int>(game.arrangement.size()))
            return "its pick game has " + std::to_string(game.picks) + " picks for " +
                   std::to_string(game.arrangement.size()) + " items";
        std::vector<int> picked = game.picked;
        std::sort(picked.begin(), picked.end());
        if (std::adjacent_find(picked.begin(), picked.end()) != picked.end())
            return "its pick game picked an item twice";
        common::Coins won = 0;
        for (int i : game.picked)
            won = common::ToHundredths(won + common::TimesBet(game.arrangement[i], p.lineBet));
        if (won != game.owed)
            return "its pick game owes " + common::FormatCoins(game.owed) + ", its picks won " +
                   common::FormatCoins(won);
    }
    if (p.paidSteps == 1 && !p.pickGame) return "it was paid but not settled, with no pick game";
    return {};
}

void VegasSlots::ShowWindow(const std::vector<int>& window) {
    faceIcons = window;
    for (int r = 0; r < 5 && r < static_cast<int>(reelInfo.size()); ++r) {
        auto& strip = reelInfo[r].slotOrder;
        const int len = static_cast<int>(strip.size());
        for (int k = 0; k < 3 && len - 1 - k >= 0; ++k) {
            common::SlotInfo& slot = strip[len - 1 - k];
            slot.ID = window[3 * r + k];
            if (SceneObject* o = slot.sprite.get())
                if (auto* view = o->GetComponent<platform::SpriteView>())
                    view->sprite = iconInfo[slot.ID].sprite;
        }
    }
}

void VegasSlots::ResumePlay() {
    ShowWindow(book.play->steps[0].window);
    CalculatePayout();  // the lines and features of the stored window, as at its spin
    if (book.play->paidSteps == 0) {
        // The reels stand on the decided window: stopping the last one hands out its win.
        spinning = true;
        deck.DarkenButtons();
        for (common::ReelInfo& reel : reelInfo)
            reel.spinning = false;
        StopReel(4);
        return;
    }
    // The line win is paid; the pick game reopens with its prizes and picks.
    const common::PickGame& game = *book.play->pickGame;
    for (common::LineInfo& line : linesInfo.lineInfo)
        line.winner = false;
    tempScatter = 0;
    tempBonusState = 0;
    bonusInfo.winningAmounts = game.arrangement;
    picks = game.picks - static_cast<int>(game.picked.size());
    bonusWinnings = game.owed;
    keepArrangement_ = true;
    deck.DarkenButtons();
    BonusFade();
}

int VegasSlots::GetLargestBet() {
    common::UserData* user = userData.get();
    if (!user) return 1000;
    const double lines = static_cast<double>(linesInfo.lineInfo.size());
    for (int i = static_cast<int>(betAmounts.size()) - 1; i >= 0; --i)
        if (user->CanStake(common::ToHundredths(common::ToHundredths(betAmounts[i]) * lines)))
            return i;
    return 1000;
}

void VegasSlots::MaxBet() {
    if (IsBusy() || inert_) return;
    const int b = GetLargestBet();
    if (b == 1000) {
        OfferCoins();  // not even the smallest bet is covered
        return;
    }
    // Every line at that bet (an index above maxBet is kept; the bet stepping brings it back
    // inside the table). The deck says what is staked before it is, and the stake is what it
    // says.
    currentBet = b;
    lineCount = static_cast<int>(linesInfo.lineInfo.size());
    deck.UpdateText();
    SetVisuals();
    const common::Coins stake = TotalBet();
    if (!deck.ConfirmLargeBet(stake)) return;  // asked first: nothing staked yet
    Spin(stake);
}

void VegasSlots::ComputeLineAnchors() {
    for (int r = 0; r < 5 && r < static_cast<int>(reelInfo.size()); ++r) {
        const auto& strip = reelInfo[r].slotOrder;
        const int len = static_cast<int>(strip.size());
        for (int k = 0; k < 3 && len - 1 - k >= 0; ++k) {
            const common::SlotInfo& slot = strip[len - 1 - k];
            const SceneObject* o = slot.sprite.get();
            if (!o) continue;
            linePositions[r * 3 + k] = o->Position() + Vec3{slot.size.x / 2, 0, -0.5f};
        }
    }
}

void VegasSlots::ShowReels(bool shown) {
    for (common::ReelInfo& reel : reelInfo)
        if (SceneObject* o = reel.reel.get()) o->SetActive(shown);
}

void VegasSlots::SetItemPickable(SceneObject& item, bool on) {
    if (auto* view = item.GetComponent<platform::SpriteView>()) view->enabled = on;
    if (auto* box = item.GetComponent<platform::BoxCollider3D>()) box->enabled = on;
}

float VegasSlots::BonusMusicLevel() const {
    const platform::SoundOutput* music = BonusMusic();
    return music && music->IsPlaying() ? music->volume : 0;
}

platform::SoundOutput* VegasSlots::BonusMusic() const {
    SceneObject* bg = bonusInfo.bonusBackground.get();
    return bg ? bg->GetComponent<platform::SoundOutput>() : nullptr;
}

const platform::OperationTable& VegasSlots::Operations() const {
    using platform::Op;
    static const platform::OperationTable table(
        SlotMachine::Operations(), {
                                       {"Spin", Op(&VegasSlots::Spin)},
                                       {"MaxBet", Op(&VegasSlots::MaxBet)},
                                       {"EarnCredits", Op(&VegasSlots::EarnCredits)},
                                       {"CreateLine", Op(&VegasSlots::CreateLine)},
                                       {"GenerateNewReels", Op(&VegasSlots::GenerateNewReels)},
                                       {"StopReel", Op(&VegasSlots::StopReel)},
                                       {"BonusFade", Op(&VegasSlots::BonusFade)},
                                       {"CheckPicks", Op(&VegasSlots::CheckPicks)},
                                       {"EndBonusGame", Op(&VegasSlots::EndBonusGame)},
                                       {"ClickBonus", Op(&VegasSlots::ClickBonus)},
                                   });
    return table;
}

}  // namespace reels
