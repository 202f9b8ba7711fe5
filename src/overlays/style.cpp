/*
 * Makes the shared GUI styles from the palette or, while one file-wide switch is on, from black,
 * white and yellow. Each call reads the switch afresh, so a style built before a change keeps its
 * old colours until it is built again.
 */
#include "overlays/style.h"

#include <cmath>

namespace common::style {

using platform::GuiStyle;

namespace {
bool highContrast = false;
constexpr platform::Color kBlack{0, 0, 0, 1};
constexpr platform::Color kWhite{1, 1, 1, 1};
constexpr platform::Color kYellow{1, 0.92f, 0, 1};
}  // namespace

void SetHighContrast(bool on) {
    highContrast = on;
}

bool HighContrast() {
    return highContrast;
}

float Scale(platform::Vec2 screen) {
    // A view without height gets scale 1, so sizes never become zero or negative through it.
    return screen.y > 0 ? screen.y / 720 : 1;
}

int Px(float length720, platform::Vec2 screen) {
    // On a view 1080 high the scale is 1.5 and a length of 22 becomes 33.
    return static_cast<int>(std::lround(length720 * Scale(screen)));
}

GuiStyle Panel() {
    GuiStyle s =
        platform::FillStyle(highContrast ? kBlack : kPanel, 0, highContrast ? kYellow : kGold,
                            platform::GuiAlign::UpperCenter);
    s.name = "panel";
    return s;
}

GuiStyle Title(int size) {
    return platform::TextStyle(size, highContrast ? kYellow : kGold);
}

GuiStyle Button(int size, bool on) {
    // High contrast: a switch that is on is yellow with black text, anything else black with
    // white text.
    GuiStyle s = highContrast
                     ? platform::FillStyle(on ? kYellow : kBlack, size, on ? kBlack : kWhite)
                     : platform::FillStyle(on ? kLit : kUnlit, size);
    s.name = "button";
    return s;
}

GuiStyle Banner(int size) {
    GuiStyle s =
        platform::FillStyle(highContrast ? kBlack : kBanner, size, highContrast ? kYellow : kGold);
    s.name = "banner";
    return s;
}

platform::AdCardLook AdCard() {
    // Takes the palette directly, whatever the contrast switch says.
    return {.accent = kGold, .card = kPanel, .button = kUnlit, .dim = kScrim};
}

}  // namespace common::style
