#include "overlays/style.h"

#include <cmath>

namespace common::style {

using platform::GuiStyle;

float Scale(platform::Vec2 screen) {
    return screen.y > 0 ? screen.y / 720 : 1;
}

int Px(float length720, platform::Vec2 screen) {
    return static_cast<int>(std::lround(length720 * Scale(screen)));
}

GuiStyle Panel() {
    GuiStyle s = platform::FillStyle(kPanel, 0, kGold, platform::GuiAlign::UpperCenter);
    s.name = "panel";
    return s;
}

GuiStyle Title(int size) {
    return platform::TextStyle(size, kGold);
}

GuiStyle Button(int size, bool on) {
    GuiStyle s = platform::FillStyle(on ? kLit : kUnlit, size);
    s.name = "button";
    return s;
}

GuiStyle Banner(int size) {
    GuiStyle s = platform::FillStyle(kBanner, size, kGold);
    s.name = "banner";
    return s;
}

platform::AdCardLook AdCard() {
    return {.accent = kGold, .card = kPanel, .button = kUnlit, .dim = kScrim};
}

}  // namespace common::style
