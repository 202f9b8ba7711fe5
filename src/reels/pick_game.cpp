// The pick game: opened by reel 4's stop when a line carried three or more Bonus symbols. The
// player picks as many hidden prizes as there were Bonus symbols; the prizes are the shuffled
// multipliers times the bet per line, credited with the usual count-up when the game closes.
#include "overlays/style.h"
#include "platform/drawing.h"
#include "platform/engine.h"
#include "platform/scene_view.h"
#include "platform/store.h"
#include "profile/user_data.h"
#include "reels/vegas_slots.h"
#include "rules/math_util.h"
#include "rules/shuffle.h"
#include "rules/text_format.h"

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

// Text straight on the picture, ringed in a dark outline so that it reads on the chest's gold and
// wood alike (a box behind it would hide the opened chest).
void Outlined(platform::Gui& gui, platform::Rect r, const std::string& text,
              const platform::GuiStyle& style, platform::Color outline, float width) {
    platform::GuiStyle ring = style;
    ring.textColor = outline;
    ring.backgroundColor = {};
    constexpr float kAround[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                     {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
    for (const auto& d : kAround)
        gui.Label({r.x + d[0] * width, r.y + d[1] * width, r.w, r.h}, text, ring);
    gui.Label(r, text, style);
}

}  // namespace

void VegasSlots::ShowPicked(size_t i) {
    if (i >= bonusInfo.bonusItemInfo.size()) return;
    SceneObject* o = bonusInfo.bonusItemInfo[i].object.get();
    if (!o) return;
    if (picked_.size() < bonusInfo.bonusItemInfo.size())
        picked_.resize(bonusInfo.bonusItemInfo.size(), false);
    picked_[i] = true;
    SetItemPickable(*o, false);
    // Opened where it stands, so the picked ones stay apart from those still closed.
    if (auto* view = o->GetComponent<platform::SpriteView>(); view && openedItemSprite) {
        view->sprite = openedItemSprite;
        view->enabled = true;
    }
}

Routine VegasSlots::BonusFade() {
    inBonusGame = true;
    picked_.assign(bonusInfo.bonusItemInfo.size(), false);
    picksOffered_ = picks;
    pickingOpen_ = false;
    showWon_ = false;
    if (closedItemSprites_.size() != bonusInfo.bonusItemInfo.size()) {
        closedItemSprites_.clear();
        for (const common::BonusItemInfo& item : bonusInfo.bonusItemInfo) {
            SceneObject* o = item.object.get();
            auto* view = o ? o->GetComponent<platform::SpriteView>() : nullptr;
            closedItemSprites_.push_back(view ? view->sprite : nullptr);
        }
    }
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
    const common::Coins lineBet = LineBet();
    for (size_t i = 0; i < bonusInfo.bonusItemInfo.size(); ++i) {
        SceneObject* o = bonusInfo.bonusItemInfo[i].object.get();
        if (!o) continue;
        SetItemPickable(*o, true);
        if (auto* view = o->GetComponent<platform::SpriteView>()) {
            if (closedItemSprites_[i]) view->sprite = closedItemSprites_[i];
            view->color = platform::Color::White();
        }
        if (auto* value = o->GetComponent<common::BonusObjectValue>())
            value->Value = i < bonusInfo.winningAmounts.size()
                               ? common::TimesBet(bonusInfo.winningAmounts[i], lineBet)
                               : 0;
    }
    // A resumed game shows the prizes already picked, and they cannot be picked again.
    if (book.play && book.play->pickGame) {
        for (int i : book.play->pickGame->picked) {
            if (static_cast<size_t>(i) >= bonusInfo.bonusItemInfo.size()) continue;
            if (SceneObject* o = bonusInfo.bonusItemInfo[i].object.get()) {
                ShowPicked(static_cast<size_t>(i));
                if (auto* value = o->GetComponent<common::BonusObjectValue>())
                    value->displayValue = true;
            }
        }
        picksOffered_ = book.play->pickGame->picks;
    }
    pickingOpen_ = true;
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
    bonusWinnings = common::ToHundredths(bonusWinnings + value->Value);
    value->displayValue = true;
    bool listed = false;
    for (size_t i = 0; i < bonusInfo.bonusItemInfo.size(); ++i) {
        if (bonusInfo.bonusItemInfo[i].object.get() != hit->object) continue;
        ShowPicked(i);
        listed = true;
    }
    if (!listed) SetItemPickable(*hit->object, false);  // it cannot be picked twice either
    --picks;
    if (book.play && book.play->pickGame) {
        // Each pick is kept at once: a game resumed after a kill shows it and owes its prize.
        for (size_t i = 0; i < bonusInfo.bonusItemInfo.size(); ++i)
            if (bonusInfo.bonusItemInfo[i].object.get() == hit->object)
                book.play->pickGame->picked.push_back(static_cast<int>(i));
        book.play->pickGame->owed = bonusWinnings;
        platform::SettingsStore::Transaction t(engine().store());
        book.StorePlay();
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
    pickingOpen_ = false;
    // With an opened picture the items stay for the reveal, the picked ones open among the
    // closed: the group stays up without its word and count until the prizes go.
    const bool itemsStay = openedItemSprite != nullptr;
    SceneObject* group = bonusInfo.bonusInfoParent.get();
    std::vector<platform::ObjectRef> words;
    for (SceneObject* o :
         {bonusInfo.bonusText.get(),
          bonusInfo.bonusAmountText ? &bonusInfo.bonusAmountText->object() : nullptr})
        if (o && o->ActiveSelf()) words.push_back(o->ref());
    if (group && !itemsStay) group->SetActive(false);
    if (itemsStay)
        for (const platform::ObjectRef& o : words)
            o->SetActive(false);
    for (size_t i = 0; i < bonusInfo.bonusItemInfo.size(); ++i) {
        common::BonusItemInfo& item = bonusInfo.bonusItemInfo[i];
        SceneObject* o = item.object.get();
        if (!o) continue;
        if (Picked(i) && openedItemSprite) {
            ShowPicked(i);
        } else if (auto* view = o->GetComponent<platform::SpriteView>(); view && openedItemSprite) {
            // What was not picked shows what it held, closed and dimmed beside the opened ones.
            SetItemPickable(*o, false);
            view->enabled = true;
            view->color = {0.45f, 0.45f, 0.45f, 1};
        } else {
            SetItemPickable(*o, false);
        }
        if (auto* value = ValueOf(item)) value->displayValue = true;  // reveal every prize
    }
    won_ = bonusWinnings;
    showWon_ = true;
    aids.CelebrateMoment(common::Celebration::Moment::PickTotal, bonusWinnings);

    co_await Seconds{2};

    for (common::BonusItemInfo& item : bonusInfo.bonusItemInfo) {
        if (auto* value = ValueOf(item)) value->displayValue = false;
        item.valueOpacity = 0;
        if (SceneObject* o = item.object.get()) {
            SetItemPickable(*o, false);
            if (auto* view = o->GetComponent<platform::SpriteView>())
                view->color = platform::Color::White();
        }
    }
    if (itemsStay) {
        if (SceneObject* g = bonusInfo.bonusInfoParent.get()) g->SetActive(false);
        for (const platform::ObjectRef& o : words)
            if (o) o->SetActive(true);  // inside the hidden group: ready for the next game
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
        if (book.play) book.play->pickCredit = bonusWinnings;
        book.Credit(bonusWinnings);  // the bonus earns no experience
        book.Settle();
        t.Commit();
    }
    displayWinningEffects = true;
    bonusWinnings = 0;
    deck.UpdateText();

    co_await Seconds{1};

    if (SoundOutput* music = BonusMusic(); music && music->IsPlaying()) music->Stop();
    ShowReels(true);
    showWon_ = false;
}

void VegasSlots::DrawPrizeLabels() {
    platform::SceneView* camera = bonusInfo.bonusCamera.get();
    if (!camera) return;
    platform::Gui& gui = engine().gui();
    const float screenHeight = camera->ScreenSize().y;
    const float dt = engine().DeltaTime();
    const float s = common::style::Scale(camera->ScreenSize());
    // A picked prize large and gold on its opened chest; the rest, shown at the reveal, smaller
    // and paler, so that what was won stands apart from what was not.
    platform::GuiStyle won = gui.skin->Style("label");
    won.alignment = platform::GuiAlign::MiddleCenter;
    won.fontSize = static_cast<int>(48 * s);
    won.textColor = common::style::kGold;
    won.backgroundColor = {};
    won.background = {};
    platform::GuiStyle missed = won;
    missed.fontSize = static_cast<int>(30 * s);
    missed.textColor = {0.88f, 0.88f, 0.92f, 1};
    for (size_t i = 0; i < bonusInfo.bonusItemInfo.size(); ++i) {
        common::BonusItemInfo& item = bonusInfo.bonusItemInfo[i];
        SceneObject* o = item.object.get();
        common::BonusObjectValue* value = ValueOf(item);
        if (!o || !value || !value->displayValue) continue;
        const Vec3 screen = camera->WorldToScreenPoint(o->Position());
        const float cx = screen.x, cy = screenHeight - screen.y;
        item.valueOpacity = common::lerp(item.valueOpacity, 1, dt);
        gui.color = platform::Color{1, 1, 1, item.valueOpacity};
        const bool picked = Picked(i);
        const float w = (picked ? 130 : 96) * s, h = (picked ? 62 : 42) * s;
        Outlined(
            gui, {cx - w / 2, cy - h / 2, w, h}, common::FormatCoins(value->Value),
            picked ? won : missed,
            picked ? platform::Color{0.25f, 0.07f, 0, 1} : platform::Color{0.05f, 0.05f, 0.1f, 1},
            (picked ? 3.0f : 2.0f) * s);
    }
    gui.color = platform::Color::White();
}

void VegasSlots::DrawPickGameText() {
    if (!inBonusGame && !showWon_) return;
    platform::Gui& gui = engine().gui();
    const platform::Vec2 screen = engine().ScreenSize();
    const float s = common::style::Scale(screen);
    const platform::GuiStyle big = common::style::Title(static_cast<int>(40 * s));
    const platform::GuiStyle shadow = platform::TextStyle(0, common::style::kGoldShadow);
    auto shadowed = [&](platform::Rect r, const std::string& text, const platform::GuiStyle& st) {
        platform::GuiStyle sh = shadow;
        sh.fontSize = st.fontSize;
        gui.Label({r.x + 3 * s, r.y + 3 * s, r.w, r.h}, text, sh);
        gui.Label(r, text, st);
    };
    gui.color = platform::Color::White();
    if (pickingOpen_ && picks > 0) {
        shadowed({0, 222 * s, screen.x, 56 * s},
                 "Pick " + common::FormatInteger(picksOffered_) +
                     (picksOffered_ == 1 ? " chest" : " chests"),
                 big);
        // The caption of the picks-left number the scene shows.
        if (platform::TextLabel* left = bonusInfo.bonusAmountText.get()) {
            platform::SceneView* camera = bonusInfo.bonusCamera.get();
            if (camera && left->object().ActiveInHierarchy()) {
                const Vec3 at = camera->WorldToScreenPoint(left->object().Position());
                platform::GuiStyle caption = big;
                caption.fontSize = static_cast<int>(24 * s);
                caption.textColor = {1, 0.95f, 0.8f, 1};
                shadowed({at.x - 160 * s, screen.y - at.y - 62 * s, 320 * s, 32 * s},
                         picks == 1 ? "PICK LEFT" : "PICKS LEFT", caption);
            }
        }
    }
    if (showWon_) {
        platform::GuiStyle total = big;
        total.fontSize = static_cast<int>(64 * s);
        shadowed({0, 440 * s, screen.x, 90 * s}, "You won " + common::FormatCoins(won_), total);
    }
}

}  // namespace reels
