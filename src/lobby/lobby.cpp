#include "lobby/lobby.h"

#include <algorithm>

#include "overlays/level_up.h"
#include "overlays/spoken.h"
#include "overlays/style.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/store.h"
#include "platform/text_metrics.h"
#include "profile/gift_timer.h"
#include "profile/stored_keys.h"
#include "profile/user_data.h"
#include "rules/text_format.h"

namespace lobby {
namespace {

constexpr const char* kLastCollectionKey = common::keys::LastCollection.name;

}  // namespace

void Lobby::Start() {
    platform::SettingsStore& store = engine().store();
    enabeCollection = true;
    if (platform::SceneObject* player = engine().FindWithTag("Player")) {
        userData = player->ref();
    } else if (userDataTemplate) {
        userData = engine().Instantiate(userDataTemplate, object().Position(), object().Rotation());
    }

    const std::string never(common::keys::LastCollection.initialText);  // the gift is due
    if (!store.HasKey(kLastCollectionKey))
        common::Store(store, common::keys::LastCollection, never);

    const std::string text = store.GetString(kLastCollectionKey, "");
    const std::optional<int64_t> parsed = platform::ParseStoredMoment(text);
    if (!parsed) {
        // Bad moments are left as they are in the store, so nothing is lost; the next gift
        // writes over them.
        lastCollection = 0;
        platform::log::Warning("\"LastCollection\" holds " + store.Shown(kLastCollectionKey) +
                               ", not a 64-bit decimal integer; the coin gift is due now");
    } else {
        lastCollection = *parsed;
        if (lastCollection == 0) common::Store(store, common::keys::LastCollection, never);
    }
    // A moment ahead of the clock restarts the countdown from now (GiftCountdownStart).
    lastCollectionDT = common::GiftCountdownStart(engine(), lastCollection, Profile());

    GiveBannerTheMachines();
    // The machines tell a player short of coins when the next gift comes.
    if (common::UserData* profile = Profile()) profile->giftHours = hoursBetweenCollection;
    // A machine opened by the last level-up is highlighted on this visit only.
    if (store.HasKey(common::keys::LobbyHighlight.name)) {
        highlight_ = store.GetString(common::keys::LobbyHighlight.name, "");
        store.DeleteKey(common::keys::LobbyHighlight.name);
    }
}

void Lobby::GiveBannerTheMachines() {
    platform::SceneObject* player = userData.get();
    if (!player) return;
    auto* banner = player->GetComponent<common::LevelUpBanner>();
    if (!banner) banner = &player->AddComponent<common::LevelUpBanner>();
    banner->unlocks.clear();
    for (const common::LevelInfo& entry : slotData)
        if (entry.Icon && entry.Icon->name != kPlaceholderIcon)
            banner->unlocks.push_back({entry.sceneName, entry.levelToUnlock});
}

void Lobby::GuiPass() {
    platform::Gui& gui = engine().gui();
    // The menu's skin for the lobby's own calls only: the engine's skin outlives the scene, and a
    // machine entered from here would otherwise draw its buttons in the lobby's.
    const platform::GuiSkinRef before = gui.skin;
    if (menuSkin) gui.skin = menuSkin;
    if (enabeCollection) DrawCollection();
    if (!slotData.empty()) DrawMachines();
    gui.skin = before;
}

void Lobby::DrawCollection() {
    platform::Gui& gui = engine().gui();
    if (!userData) return;

    const int W = static_cast<int>(engine().ScreenSize().x);
    const int H = static_cast<int>(engine().ScreenSize().y);
    const platform::DateTime now = engine().clock().Now();
    // The clock set back while the lobby is open: the countdown starts again from now.
    if (now.ticks < lastCollectionDT.ticks)
        lastCollectionDT = common::GiftCountdownStart(engine(), lastCollection, Profile());
    const platform::Duration elapsed = now - lastCollectionDT;

    gui.color = platform::Color::White();
    if (elapsed.TotalHours() >= hoursBetweenCollection) {
        const platform::Rect rect{static_cast<float>(W / 3), static_cast<float>(H - 200), 350, 175};
        if (gui.Button(rect, coinBonusTexture, gui.skin->Style("button"),
                       common::spoken::CollectGift()))
            CollectGift(now);
        return;
    }
    const std::string text = "Free Reward In " + GetTimeStamp(elapsed);
    const platform::Rect box = CountdownBox();
    const int size = CountdownFontSize(text);
    const platform::GuiStyle shadow = platform::TextStyle(size, platform::Color::Black());
    const platform::GuiStyle face = platform::TextStyle(size);
    gui.Button({box.x + 2, box.y + 2, box.w, box.h}, text, shadow);
    gui.Button(box, text, face);
}

int Lobby::CountdownFontSize(const std::string& text) const {
    // The largest size up to kCountdownFont that lets the whole line fit its room.
    const float s = common::style::Scale(engine().ScreenSize());
    int size = static_cast<int>(kCountdownFont * s);
    while (size > 8 &&
           platform::TextWidth(text, static_cast<float>(size), true) > kCountdownRoom * s - 8)
        --size;
    return size;
}

platform::Rect Lobby::CountdownBox() const {
    // Centred in the bottom band, between the background's
    // decorative coins, which lie beyond kCountdownRoom / 2 either side of the centre.
    const platform::Vec2 screen = engine().ScreenSize();
    const float s = common::style::Scale(screen);
    return {screen.x / 2 - kCountdownRoom * s / 2, screen.y - 100 * s, kCountdownRoom * s, 75 * s};
}

common::UserData* Lobby::Profile() const {
    platform::SceneObject* player = userData.get();
    return player ? player->GetComponent<common::UserData>() : nullptr;
}

void Lobby::CollectGift(const platform::DateTime& now) {
    common::UserData* profile = Profile();
    if (!profile) return;  // the gift waits for a profile to take it
    const int64_t moment = platform::ToStoredMoment(now, engine().clock());
    // The moment and the coins in one commit: a kill between them must neither lose the gift
    // nor pay it twice.
    profile->CreditWith(collectionAmount, false, 0, [&](platform::SettingsStore& store) {
        common::Store(store, common::keys::LastCollection, common::FormatInteger(moment));
    });
    lastCollectionDT = now;
    lastCollection = moment;
    profile->giftCountdownFrom.reset();
}

void Lobby::DrawMachines() {
    platform::Gui& gui = engine().gui();
    const int W = static_cast<int>(engine().ScreenSize().x);
    // Read on every pass: a level reached in a machine opens its buttons on the next visit.
    // As a number, however it is stored (the profile keeps a level stored as 3.0 as it is).
    const double stored = engine().store().GetNumber(common::keys::Level.name).value_or(0);
    const int level = stored >= 0 && stored <= 1e9 ? static_cast<int>(stored) : 0;

    const float gw = 8 * buttonSize.x + 30;
    const platform::Rect group{static_cast<float>(W / 2) - gw * 0.5f, 190, gw,
                               buttonSize.y + 10 + kCaptionHeight};
    const common::UserData* profile =
        userData ? userData->GetComponent<common::UserData>() : nullptr;
    gui.BeginGroup(group, "", gui.skin->Style("Box"));
    // The pointer in the group's own coordinates, as the button rectangles are.
    const platform::Vec2 pointer = gui.PointerPosition() - platform::Vec2{group.x, group.y};

    for (size_t i = 0; i < slotData.size(); ++i) {
        const common::LevelInfo& entry = slotData[i];
        if (!entry.Icon) continue;  // keeps its place in the row
        const float x = 8 + static_cast<float>(i) * (buttonSize.x + 8);
        const platform::Rect button{x, 8, buttonSize.x, buttonSize.y};
        const bool placeholder = entry.Icon->name == kPlaceholderIcon;
        const bool open = level >= entry.levelToUnlock;

        const bool highlighted = open && !placeholder && entry.sceneName == highlight_;
        if (highlighted) {
            gui.Label({x - 4, 4, buttonSize.x + 8, buttonSize.y + 6}, "",
                      platform::FillStyle(common::style::kGold));
        }
        // Under each tile its name; a locked one says the level that opens it and how far the
        // player is on the way there.
        const float captionY = 8 + buttonSize.y + 4;
        const platform::Rect caption{x - 4, captionY, buttonSize.x + 8, 24};
        if (placeholder) {
            // Not a machine yet: drawn as a picture, so it does not look like a button to press.
            const platform::Color before = gui.color;
            gui.color = platform::Color{1, 1, 1, 0.6f};
            gui.Label(button, entry.Icon, gui.skin->Style("button"));
            gui.color = before;
            gui.Label(caption, "Coming soon", platform::TextStyle(18, common::style::kSoftText));
            continue;
        }
        gui.Label(caption, common::LevelUpBanner::DisplayName(entry.sceneName),
                  platform::TextStyle(18, open ? common::style::kGold : common::style::kSoftText));
        if (!open) {
            gui.Label({x - 4, captionY + 24, buttonSize.x + 8, 20},
                      "Opens at level " + common::FormatInteger(entry.levelToUnlock),
                      platform::TextStyle(15, common::style::kText));
            const double need = profile ? profile->ExperienceFor(entry.levelToUnlock) : 0;
            const float part =
                need > 0 && profile
                    ? static_cast<float>(std::clamp(profile->experience / need, 0.0, 1.0))
                    : 0;
            const platform::Rect bar{x + 4, captionY + 46, buttonSize.x - 8, 6};
            gui.Label(bar, "", platform::FillStyle(common::style::kUnlit));
            gui.Label({bar.x, bar.y, bar.w * part, bar.h}, "",
                      platform::FillStyle(common::style::kLit));
        }
        const std::string spokenName = common::spoken::LobbyEntry(
            common::LevelUpBanner::DisplayName(entry.sceneName), entry.levelToUnlock, open);
        if (gui.Button(button, entry.Icon, gui.skin->Style("button"), spokenName) && open &&
            !placeholder) {
            if (!engine().LoadScene(entry.sceneName))
                platform::log::Warning("lobby entry " + std::to_string(i) + " names scene \"" +
                                       entry.sceneName + "\", which does not exist");
        }
        if (highlighted) {
            gui.Label({x + buttonSize.x - 78, 8, 78, 34}, "NEW",
                      platform::FillStyle(common::style::kGold, 26, platform::Color::Black()));
        }
        if (!open && !placeholder) {
            gui.Label({x + lockOffset.x, 8 + lockOffset.y, lockSize.x, lockSize.y}, lockTexture,
                      gui.skin->Style("label"));
            if (button.Contains(pointer))
                gui.Label({x, 8, buttonSize.x, buttonSize.y * 0.5f},
                          "Level " + common::FormatInteger(entry.levelToUnlock),
                          gui.skin->Style("label"));
        }
    }
    gui.EndGroup();
}

std::string Lobby::GetTimeStamp(platform::Duration timeDeduction) {
    return common::GiftCountdown(hoursBetweenCollection, timeDeduction);
}

}  // namespace lobby
