// The settings panel of the machines: the two volumes, the switches and the reset of progress.
// Every change is stored at once, so it holds after a restart.
#include <algorithm>
#include <cmath>
#include <string>

#include "machine/slot_machine.h"
#include "platform/engine.h"
#include "platform/gui.h"
#include "profile/user_data.h"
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
};
constexpr int kRows = static_cast<int>(std::size(kVolumeRows) + std::size(kToggleRows)) + 1;

platform::GuiStyle Sized(const platform::GuiStyle& base, int size, platform::GuiAlign align) {
    platform::GuiStyle s = base;
    s.fontSize = size;
    s.alignment = align;
    return s;
}

std::string Percent(float v) {
    return FormatInteger(static_cast<int64_t>(std::lround(v * 100))) + "%";
}

}  // namespace

void SlotMachine::Start() {
    aids.EnsureLoaded();
}

void SlotMachine::Settings() {
    showSettings = !showSettings;
    confirmReset_ = false;
    if (showSettings) showPayTable = false;
}

void SlotMachine::CloseOverlays() {
    showPayTable = false;
    showSettings = false;
    confirmReset_ = false;
}

void SlotMachine::DrawSettings() {
    if (!showSettings) return;
    platform::Gui& gui = engine().gui();
    const platform::GuiStyle& button = gui.skin->Style("button");
    const platform::GuiStyle& label = gui.skin->Style("label");
    const platform::GuiStyle title = Sized(label, 30, platform::GuiAlign::MiddleCenter);
    const platform::GuiStyle name = Sized(label, 22, platform::GuiAlign::MiddleLeft);
    const platform::GuiStyle value = Sized(label, 22, platform::GuiAlign::MiddleCenter);
    const platform::GuiStyle press = Sized(button, 22, platform::GuiAlign::MiddleCenter);

    const platform::Vec2 screen = engine().ScreenSize();
    const float panelH = kTop + kRows * (kRowH + kRowGap) + 20;
    // Fits a small window too: the panel shrinks to the screen, keeping its margins.
    const platform::Rect panel{std::max(0.0f, (screen.x - kPanelW) / 2),
                               std::max(0.0f, (screen.y - panelH) / 2), std::min(kPanelW, screen.x),
                               std::min(panelH, screen.y)};
    // Opaque: the symbols behind must not show through the text.
    platform::GuiStyle box = gui.skin->Style("Box");
    box.background = {};
    box.backgroundColor = platform::Color{0.09f, 0.03f, 0.16f, 0.97f};
    gui.color = platform::Color::White();
    gui.BeginGroup(panel, "", box);
    gui.Label({0, 12, kPanelW, 44}, "SETTINGS", title);
    if (gui.Button({kPanelW - 56, 12, 40, 40}, "X", press)) CloseOverlays();

    const float left = 30, controls = 340, controlsW = kPanelW - controls - 30;
    float y = kTop;
    // The rows change a copy; the aids store it and make it the machine's, as the deck's switches
    // do.
    Preferences next = settings;
    for (const VolumeRow& row : kVolumeRows) {
        float& v = next.*row.value;
        gui.Label({left, y, controls - left, kRowH}, row.label, name);
        if (gui.Button({controls, y, 56, kRowH}, "-", press)) {
            v = std::max(0.0f, std::round((v - kVolumeStep) * 10) / 10);
        }
        gui.Label({controls + 60, y, controlsW - 120, kRowH}, Percent(v), value);
        if (gui.Button({controls + controlsW - 56, y, 56, kRowH}, "+", press)) {
            v = std::min(1.0f, std::round((v + kVolumeStep) * 10) / 10);
        }
        y += kRowH + kRowGap;
    }
    for (const ToggleRow& row : kToggleRows) {
        bool& on = next.*row.value;
        gui.Label({left, y, controls - left, kRowH}, row.label, name);
        if (gui.Button({controls, y, controlsW, kRowH}, on ? "ON" : "OFF", press)) {
            on = !on;
        }
        y += kRowH + kRowGap;
    }

    // Reset asks first; while a spin or a feature would be lost it waits, dimmed.
    const bool canReset = !LobbyBlocked();
    if (!confirmReset_) {
        if (!canReset) gui.color = platform::Color{1, 1, 1, 0.5f};
        if (gui.Button({left, y, kPanelW - 2 * left, kRowH}, "RESET PROGRESS", press) && canReset)
            confirmReset_ = true;
        gui.color = platform::Color::White();
    } else {
        gui.Label({left, y, kPanelW - 2 * left - 260, kRowH}, "Start again at 1,000 coins?", name);
        if (gui.Button({kPanelW - left - 250, y, 120, kRowH}, "RESET", press) && canReset) {
            confirmReset_ = false;
            showSettings = false;
            if (UserData* profile = userData.get()) profile->ResetProgress();
            engine().LoadScene("Lobby");
        }
        if (gui.Button({kPanelW - left - 120, y, 120, kRowH}, "KEEP", press)) confirmReset_ = false;
    }
    gui.EndGroup();
    aids.SetPrefs(next);
}

}  // namespace common
