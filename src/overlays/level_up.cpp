/*
 * Watches the level in the player's UserData and puts up a fading banner when it rises.
 * FrameUpdate compares the level with seenLevel_ and hands a rise to LevelReached, which composes
 * the lines, stores a machine for the lobby to highlight and starts the countdown left_. GuiPass
 * draws those lines for as long as left_ is above zero.
 */
#include "overlays/level_up.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "overlays/style.h"
#include "platform/engine.h"
#include "platform/scene_view.h"
#include "profile/preferences.h"
#include "profile/stored_keys.h"
#include "profile/user_data.h"
#include "rules/text_format.h"

namespace common {

std::string LevelUpBanner::DisplayName(const std::string& sceneName) {
    std::string out;
    for (size_t i = 0; i < sceneName.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(sceneName[i]);
        // A space goes before a capital only if the character before it is not one, so runs of
        // capitals stay together: "VIPRoom" remains "VIPRoom".
        const bool wordStart =
            i > 0 && std::isupper(c) && !std::isupper(static_cast<unsigned char>(sceneName[i - 1]));
        if (wordStart) out += ' ';
        out += static_cast<char>(c);
    }
    return out;
}

void LevelUpBanner::SetUp() {
    if (const UserData* user = object().GetComponent<UserData>()) seenLevel_ = user->level;
}

void LevelUpBanner::FrameUpdate() {
    if (left_ > 0) left_ -= engine().DeltaTime();
    const UserData* user = object().GetComponent<UserData>();
    if (!user) return;
    // Without a profile at set-up the first look only learns the level.
    if (seenLevel_ == 0) seenLevel_ = user->level;
    if (user->level > seenLevel_) LevelReached(seenLevel_, user->level);
    // Follows the level downwards too, so after a drop the next rise is announced again.
    seenLevel_ = user->level;
}

void LevelUpBanner::LevelReached(int from, int to) {
    platform::SettingsStore& store = engine().store();
    if (!Preferences::Load(store).levelUpBanner) return;
    lines_ = {"LEVEL " + FormatInteger(to)};
    std::string opened;
    for (const Unlock& u : unlocks) {
        // The range leaves out from and includes to: going from 2 to 5 at once names the machines
        // of levels 3, 4 and 5.
        if (u.levelToUnlock <= from || u.levelToUnlock > to || u.sceneName.empty()) continue;
        lines_.push_back(DisplayName(u.sceneName) + " unlocked");
        // Only one machine can be highlighted, the first match in the order of unlocks.
        if (opened.empty()) opened = u.sceneName;
    }
    if (!opened.empty()) Store(store, keys::LobbyHighlight, opened);
    left_ = kShowSeconds;
}

void LevelUpBanner::GuiPass() {
    if (left_ <= 0 || lines_.empty()) return;
    platform::Gui& gui = engine().gui();
    const platform::Vec2 screen = engine().ScreenSize();
    const float s = style::Scale(screen);
    const float w = 560 * s;
    const float h = (80 + 44 * static_cast<float>(lines_.size() - 1)) * s;
    // Fades out over its last half second.
    const float a = std::min(1.0f, left_ / 0.5f);
    const platform::Color before = gui.color;
    gui.color = platform::Color{1, 1, 1, a};
    // Under the balance where it stands at the top of the view.
    float top = 96 * s;
    const platform::SceneView* view = engine().MainView();
    // Moves the banner down if the balance display reaches lower than the default top.
    if (const UserData* user = object().GetComponent<UserData>(); user && view)
        top = std::max(top, user->HudBottom(*view, screen.y) + 8 * s);
    const platform::Rect r{(screen.x - w) / 2, top, w, h};
    gui.BeginGroup(r, "", style::Banner(0));
    gui.Label({0, 8 * s, w, 64 * s}, lines_[0], style::Title(style::Px(52, screen)));
    const platform::GuiStyle line = platform::TextStyle(style::Px(30, screen));
    for (size_t i = 1; i < lines_.size(); ++i)
        gui.Label({0, (30 + 44 * static_cast<float>(i)) * s, w, 40 * s}, lines_[i], line);
    gui.EndGroup();
    // The faded alpha must not carry over to whatever is drawn next.
    gui.color = before;
}

}  // namespace common
