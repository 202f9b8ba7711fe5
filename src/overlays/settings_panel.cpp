#include "overlays/settings_panel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "overlays/style.h"
#include "platform/gui.h"
#include "rules/text_format.h"

namespace common {

namespace {

constexpr float kPanelW = 600;
constexpr float kRowH = 44;
constexpr float kRowGap = 8;
constexpr float kTop = 70;
constexpr float kVolumeStep = 0.1f;

struct VolumeRow {
    const char* label;
    float Preferences::*value;
};
struct ToggleRow {
    const char* label;
    bool Preferences::*value;
};

// The panel's rows, top to bottom: volumes first, then the switches. Turbo is the deck's TURBO
// button too: both change the one stored switch.
constexpr VolumeRow kVolumeRows[] = {
    {"Music volume", &Preferences::musicVolume},
    {"Effects volume", &Preferences::effectsVolume},
};
constexpr ToggleRow kToggleRows[] = {
    {"Turbo spins", &Preferences::turbo},
    {"Slam stop", &Preferences::slamStop},
    {"Big win celebration", &Preferences::bigWins},
    {"Level-up banner", &Preferences::levelUpBanner},
    {"Background music", &Preferences::music},
    {"Reduced motion", &Preferences::reducedMotion},
    {"Confirm large bets", &Preferences::confirmLargeBets},
    {"High contrast", &Preferences::highContrast},
};
constexpr int kRows = static_cast<int>(std::size(kVolumeRows) + std::size(kToggleRows)) + 1;

std::string Percent(float v) {
    return FormatInteger(static_cast<int64_t>(std::lround(v * 100))) + "%";
}

}  // namespace

void SettingsPanel::Toggle() {
    open_ = !open_;
    confirmReset_ = false;
}

void SettingsPanel::Close() {
    open_ = false;
    confirmReset_ = false;
}

SettingsPanel::Choice SettingsPanel::Draw(platform::Gui& gui, platform::Vec2 screen, float hud,
                                          float deckTop, Preferences& next, bool canReset) {
    if (!open_) return Choice::None;
    Choice choice = Choice::None;
    const float panelH = kTop + kRows * (kRowH + kRowGap) + 20;
    // Laid out at 720 lines and scaled to stand between the top of the view and the deck, so
    // that neither the deck nor a display is covered (smaller still where the view is narrow).
    const float margin = 8 * style::Scale(screen);
    // Between the balance at the top and the deck at the bottom.
    const float room = std::max(deckTop - hud - 2 * margin, screen.y / 2);
    const float k =
        std::min({style::Scale(screen), room / panelH, (screen.x - 2 * margin) / kPanelW});
    auto px = [k](float v) { return static_cast<int>(std::lround(v * k)); };
    const platform::GuiStyle title = style::Title(px(30));
    const platform::GuiStyle name =
        platform::TextStyle(px(22), style::kText, platform::GuiAlign::MiddleLeft);
    const platform::GuiStyle value = platform::TextStyle(px(22));
    const platform::GuiStyle press = style::Button(px(22));

    const float w = kPanelW * k, h = panelH * k;
    const float top = std::clamp(hud + (deckTop - hud - h) / 2, 0.0f, std::max(0.0f, screen.y - h));
    const platform::Rect panel{(screen.x - w) / 2, top, w, h};
    gui.color = platform::Color::White();
    gui.BeginGroup(panel, "", style::Panel());
    platform::DrawFrame(gui, {0, 0, w, h}, std::max(1.0f, 2 * k), style::kGold);
    gui.Label({0, 12 * k, w, 44 * k}, "SETTINGS", title);
    if (gui.Button({w - 56 * k, 12 * k, 40 * k, 40 * k}, "X", press)) {
        Close();
        choice = Choice::Closed;
    }

    const float left = 30 * k, controls = 340 * k, controlsW = w - controls - 30 * k;
    const float rowH = kRowH * k, step = (kRowH + kRowGap) * k, small = 56 * k;
    float y = kTop * k;
    for (const VolumeRow& row : kVolumeRows) {
        float& v = next.*row.value;
        gui.Label({left, y, controls - left, rowH}, row.label, name);
        if (gui.Button({controls, y, small, rowH}, "-", press)) {
            v = std::max(0.0f, std::round((v - kVolumeStep) * 10) / 10);
        }
        gui.Label({controls + small, y, controlsW - 2 * small, rowH}, Percent(v), value);
        if (gui.Button({controls + controlsW - small, y, small, rowH}, "+", press)) {
            v = std::min(1.0f, std::round((v + kVolumeStep) * 10) / 10);
        }
        y += step;
    }
    for (const ToggleRow& row : kToggleRows) {
        bool& on = next.*row.value;
        gui.Label({left, y, controls - left, rowH}, row.label, name);
        if (gui.Button({controls, y, controlsW, rowH}, on ? "ON" : "OFF",
                       style::Button(px(22), on))) {
            on = !on;
        }
        y += step;
    }

    // Reset asks first; while a spin or a feature would be lost it waits, dimmed.
    if (!confirmReset_) {
        if (!canReset) gui.color = platform::Color{1, 1, 1, 0.5f};
        if (gui.Button({left, y, w - 2 * left, rowH}, "RESET PROGRESS", press) && canReset)
            confirmReset_ = true;
        gui.color = platform::Color::White();
    } else {
        // The question in the room left of the two answers (a longer one ran under RESET).
        const float answerW = 120 * k, gap = 10 * k;
        const float answers = w - left - 2 * answerW - gap;
        gui.Label({left, y, answers - left - gap, rowH}, "Reset to 1,000 coins?", name);
        if (gui.Button({answers, y, answerW, rowH}, "RESET", press) && canReset) {
            Close();
            choice = Choice::Reset;
        }
        if (gui.Button({answers + answerW + gap, y, answerW, rowH}, "KEEP", press))
            confirmReset_ = false;
    }
    gui.EndGroup();
    return choice;
}

}  // namespace common
