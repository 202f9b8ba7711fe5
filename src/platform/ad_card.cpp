/*
 * Paints a modal card as a stack of labels, back to front: dimmed screen, card, frame, texts, then
 * the button if there is one. Two functions of the screen size alone place the card and its
 * button, so painter and callers agree on the rectangles. Nothing is kept between calls, and only
 * the return value tells of a press.
 */
#include "platform/ad_card.h"

#include <cmath>
#include <string>

namespace platform {

namespace {

constexpr Color kGold{0.96f, 0.78f, 0.26f, 1};
constexpr Color kCard{0.11f, 0.07f, 0.19f, 1};
constexpr Color kButton{0.3f, 0.22f, 0.42f, 1};  // the painter lights it under the pointer

GuiStyle Fill(Color c) {
    GuiStyle s;
    s.name = "AdCard";
    s.backgroundColor = c;
    return s;
}

GuiStyle Text(int size, Color c, GuiAlign align) {
    GuiStyle s;
    s.name = "AdCard";
    s.fontSize = size;
    s.textColor = c;
    s.alignment = align;
    return s;
}

// A frame of `width` pixels just inside `r`.
void Outline(Gui& gui, Rect r, float width, Color c) {
    const GuiStyle s = Fill(c);
    gui.Label({r.x, r.y, r.w, width}, "", s);
    gui.Label({r.x, r.y + r.h - width, r.w, width}, "", s);
    gui.Label({r.x, r.y, width, r.h}, "", s);
    gui.Label({r.x + r.w - width, r.y, width, r.h}, "", s);
}

}  // namespace

Rect AdCardRect(Vec2 screen) {
    const float w = 640, h = 360;
    // Rounding keeps the corner on whole pixels: a screen 1281 wide gives 320.5, which becomes
    // 321.
    return {std::round((screen.x - w) / 2), std::round((screen.y - h) / 2), w, h};
}

Rect AdSkipButton(Vec2 screen) {
    const Rect card = AdCardRect(screen);
    // 176 - 156 and 76 - 56 leave 20 pixels to the card's right and bottom edges.
    return {card.x + card.w - 176, card.y + card.h - 76, 156, 56};
}

bool DrawAdCard(Gui& gui, const AdCard& card) {
    const Vec2 screen = gui.ScreenSize();
    gui.color = Color::White();
    gui.Label({0, 0, screen.x, screen.y}, "", Fill({0, 0, 0, 0.78f}));
    const Rect r = AdCardRect(screen);
    gui.Label(r, "", Fill(kCard));
    Outline(gui, r, 3, kGold);

    gui.Label({r.x, r.y + 28, r.w, 50}, card.title, Text(40, kGold, GuiAlign::UpperCenter));
    gui.Label({r.x, r.y + 86, r.w, 30}, card.message,
              Text(22, Color::White(), GuiAlign::UpperCenter));
    // Rounded up, so 0.2 s still reads 1 and 0 appears only when no time is left.
    const int seconds = static_cast<int>(std::ceil(card.secondsLeft));
    gui.Label({r.x, r.y + 130, r.w, 110}, std::to_string(seconds),
              Text(88, Color::White(), GuiAlign::MiddleCenter));
    gui.Label({r.x, r.y + 240, r.w, 30}, seconds == 1 ? "second left" : "seconds left",
              Text(20, {0.8f, 0.8f, 0.9f, 1}, GuiAlign::UpperCenter));
    if (!card.skippable) return false;

    const Rect skip = AdSkipButton(screen);
    GuiStyle button = Text(26, Color::White(), GuiAlign::MiddleCenter);
    button.backgroundColor = kButton;
    const bool pressed = gui.Button(skip, "Skip", button);
    // Drawn after the button, whose background would otherwise cover the frame.
    Outline(gui, skip, 2, kGold);
    return pressed;
}

}  // namespace platform
