// The pick game: opened by reel 4's stop when a line carried three or more Bonus symbols. The
// player picks as many hidden prizes as there were Bonus symbols; the prizes are the shuffled
// multipliers times the bet per line, credited with the usual count-up when the game closes.
#include "common/math_util.h"
#include "common/shuffle.h"
#include "common/text_format.h"
#include "common/user_data.h"
#include "platform/drawing.h"
#include "platform/engine.h"
#include "platform/scene_view.h"
#include "platform/store.h"
#include "reels/vegas_slots.h"

namespace reels {

using platform::Vec3;

using platform::Routine;
using platform::SceneObject;
using platform::Seconds;
using platform::SoundOutput;

namespace {

void PlayAnimation(SceneObject* o, const std::string& name) {
    if (!o) return;
    if (auto* anim = o->GetComponent<platform::Animator>()) anim->Play(name);
}

common::BonusObjectValue* ValueOf(const common::BonusItemInfo& item) {
    SceneObject* o = item.object.get();
    return o ? o->GetComponent<common::BonusObjectValue>() : nullptr;
}

}  // namespace

Routine VegasSlots::BonusFade() {
    inBonusGame = true;
    if (SceneObject* panel = scatterObject.get(); panel && panel->ActiveSelf())
        panel->SetActive(false);
    // picks is the bonus count, capped at the items there are.
    if (auto* label = bonusInfo.bonusAmountText.get()) label->text = common::FormatInteger(picks);
    if (SceneObject* group = bonusInfo.bonusInfoParent.get()) group->SetActive(true);
    // A resumed game keeps the prizes it was opened with.
    if (!keepArrangement_) RandomArrangement(bonusInfo.winningAmounts);
    keepArrangement_ = false;
    if (SoundOutput* own = OwnSound(); own && own->IsPlaying()) own->Stop();
    if (audioInfo.size() > 3 && specialAudio && audioInfo[3].audioClip)
        specialAudio->PlayOneShot(audioInfo[3].audioClip);
    PlayAnimation(bonusInfo.bonusText.get(), "ShowBonusWord");

    co_await Seconds{3.1f};

    tempBonusState = 0;
    displayWinningEffects = false;
    if (auto* e = Emission()) e->enabled = false;
    for (common::LineInfo& line : linesInfo.lineInfo)
        if (SceneObject* o = line.lineParent.get()) o->SetActive(false);
    fadeValue = 0;
    // The spin's line wins stop counting: the pick game starts from the true balance.
    if (common::UserData* user = userData.get()) user->fluxCoins = user->coins;
    ShowReels(false);
    if (audioInfo.size() > 4 && specialAudio && audioInfo[4].audioClip)
        specialAudio->PlayOneShot(audioInfo[4].audioClip);
    PlayAnimation(bonusInfo.bonusBackground.get(), "BonusStart");
    if (SoundOutput* music = BonusMusic(); music && audioInfo.size() > 5) {
        music->loop = true;
        music->clip = audioInfo[5].audioClip;
        music->Play();
    }
    const float lineBet = LineBet();
    for (size_t i = 0; i < bonusInfo.bonusItemInfo.size(); ++i) {
        SceneObject* o = bonusInfo.bonusItemInfo[i].object.get();
        if (!o) continue;
        SetItemPickable(*o, true);
        if (auto* value = o->GetComponent<common::BonusObjectValue>())
            value->Value =
                i < bonusInfo.winningAmounts.size() ? bonusInfo.winningAmounts[i] * lineBet : 0;
    }
    // A resumed game shows the prizes already picked, and they cannot be picked again.
    if (play && play->pickGame) {
        for (int i : play->pickGame->picked) {
            if (static_cast<size_t>(i) >= bonusInfo.bonusItemInfo.size()) continue;
            if (SceneObject* o = bonusInfo.bonusItemInfo[i].object.get()) {
                SetItemPickable(*o, false);
                if (auto* value = o->GetComponent<common::BonusObjectValue>())
                    value->displayValue = true;
            }
        }
    }
    // With nothing to pick (no item left in the scene) the game must still close.
    if (picks <= 0) CheckPicks();
}

void VegasSlots::RandomArrangement(std::vector<float>& values) {
    common::RandomArrangement(values, engine().random());
}

void VegasSlots::ClickBonus(Vec3 position) {
    platform::SceneView* camera = bonusInfo.bonusCamera.get();
    if (!camera) return;
    std::optional<platform::RayHit> hit = camera->Raycast(position, 100);
    if (!hit || !hit->object || hit->tag != "Item") return;
    auto* value = hit->object->GetComponent<common::BonusObjectValue>();
    if (!value) return;

    if (audioInfo.size() > 6 && audioInfo[6].audioClip) {
        if (auto* sound = camera->object().GetComponent<SoundOutput>()) {
            sound->SetVolume(audioInfo[6].audioVolume);
            sound->PlayOneShot(audioInfo[6].audioClip);
        }
    }
    bonusWinnings += value->Value;
    value->displayValue = true;
    SetItemPickable(*hit->object, false);
    --picks;
    if (play && play->pickGame) {
        // Each pick is kept at once: a game resumed after a kill shows it and owes its prize.
        for (size_t i = 0; i < bonusInfo.bonusItemInfo.size(); ++i)
            if (bonusInfo.bonusItemInfo[i].object.get() == hit->object)
                play->pickGame->picked.push_back(static_cast<int>(i));
        play->pickGame->owed = bonusWinnings;
        platform::SettingsStore::Transaction t(engine().store());
        StorePlay();
        t.Commit();
    }
    if (auto* label = bonusInfo.bonusAmountText.get()) label->text = common::FormatInteger(picks);
    CheckPicks();
}

Routine VegasSlots::CheckPicks() {
    if (picks > 0) co_return;
    co_await Seconds{1};
    EndBonusGame();
}

Routine VegasSlots::EndBonusGame() {
    picks = 0;
    if (SceneObject* group = bonusInfo.bonusInfoParent.get()) group->SetActive(false);
    for (common::BonusItemInfo& item : bonusInfo.bonusItemInfo) {
        SceneObject* o = item.object.get();
        if (!o) continue;
        SetItemPickable(*o, false);
        if (auto* value = ValueOf(item)) value->displayValue = true;  // reveal every prize
    }

    co_await Seconds{2};

    for (common::BonusItemInfo& item : bonusInfo.bonusItemInfo) {
        if (auto* value = ValueOf(item)) value->displayValue = false;
        item.valueOpacity = 0;
    }
    if (SceneObject* bg = bonusInfo.bonusBackground.get())
        if (auto* anim = bg->GetComponent<platform::Animator>(); anim && anim->HasClip("BonusEnd"))
            anim->Play("BonusEnd");
    if (audioInfo.size() > 7 && audioInfo[7].audioClip && specialAudio) {
        specialAudio->SetVolume(audioInfo[7].audioVolume);
        specialAudio->PlayOneShot(audioInfo[7].audioClip);
    }
    inBonusGame = false;

    co_await Seconds{1};

    fadeValue = 1;
    {
        // The prizes and the play's settlement: one commit.
        platform::SettingsStore::Transaction t(engine().store());
        if (play) play->pickCredit = bonusWinnings;
        CreditPlay(bonusWinnings);  // the bonus earns no experience
        SettlePlay();
        t.Commit();
    }
    displayWinningEffects = true;
    bonusWinnings = 0;
    UpdateText();

    co_await Seconds{1};

    if (SoundOutput* music = BonusMusic(); music && music->IsPlaying()) music->Stop();
    ShowReels(true);
}

void VegasSlots::DrawPrizeLabels() {
    platform::SceneView* camera = bonusInfo.bonusCamera.get();
    if (!camera) return;
    platform::Gui& gui = engine().gui();
    const float screenHeight = camera->ScreenSize().y;
    const float dt = engine().DeltaTime();
    // Centred at the skin's default size, as the line numbers leave the label style.
    platform::GuiStyle style = gui.skin->Style("label");
    style.alignment = platform::GuiAlign::MiddleCenter;
    style.fontSize = 0;
    for (common::BonusItemInfo& item : bonusInfo.bonusItemInfo) {
        SceneObject* o = item.object.get();
        common::BonusObjectValue* value = ValueOf(item);
        if (!o || !value || !value->displayValue) continue;
        const Vec3 screen = camera->WorldToScreenPoint(o->Position());
        const float cx = screen.x + 15, cy = screenHeight - screen.y;
        item.valueOpacity = common::lerp(item.valueOpacity, 1, dt);
        gui.color = platform::Color{1, 1, 1, item.valueOpacity};
        gui.Label({cx - 25, cy - 15, 50, 30}, common::FormatGeneral(value->Value), style);
    }
    gui.color = platform::Color::White();
}

}  // namespace reels
