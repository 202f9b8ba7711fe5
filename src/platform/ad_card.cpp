/*
 * Draws the ad card over the finished frame and reports a press on Skip. The button is placed from
 * the card's rect, so both move together when the screen size changes.
 */
#include "platform/ad_card.h"

#include <cmath>
#include <string>

namespace platform {

Rect AdCardRect(Vec2 screen) {
    const float w = 640, h = 360;
    return {std::round((screen.x - w) / 2), std::round((screen.y - h) / 2), w, h};
}

Rect AdSkipButton(Vec2 screen) {
    const Rect card = AdCardRect(screen);
    // 20 pixels in from the card's right and bottom edges: on 1280 x 720 the card starts at 320,
    // 180 and the button at 784, 464.
    return {card.x + card.w - 176, card.y + card.h - 76, 156, 56};
}

bool DrawAdCard(Gui& gui, const AdCard& card, const AdCardLook& look) {
    const Vec2 screen = gui.ScreenSize();
    // Clears a tint left by earlier drawing in the pass.
    gui.color = Color::White();
    gui.Label({0, 0, screen.x, screen.y}, "", FillStyle(look.dim));
    const Rect r = AdCardRect(screen);
    gui.Label(r, "", FillStyle(look.card));
    DrawFrame(gui, r, 3, look.accent);

    gui.Label({r.x, r.y + 28, r.w, 50}, card.title,
              TextStyle(40, look.accent, GuiAlign::UpperCenter));
    gui.Label({r.x, r.y + 86, r.w, 30}, card.message,
              TextStyle(22, Color::White(), GuiAlign::UpperCenter));
    // Rounded up, so 0.4 seconds still reads 1 and 0 shows only when the time is up.
    const int seconds = static_cast<int>(std::ceil(card.secondsLeft));
    gui.Label({r.x, r.y + 130, r.w, 110}, std::to_string(seconds), TextStyle(88));
    gui.Label({r.x, r.y + 240, r.w, 30}, seconds == 1 ? "second left" : "seconds left",
              TextStyle(20, {0.8f, 0.8f, 0.9f, 1}, GuiAlign::UpperCenter));
    if (!card.skippable) return false;

    const Rect skip = AdSkipButton(screen);
    // The result is held until the button's frame is drawn over it.
    const bool pressed = gui.Button(skip, "Skip", FillStyle(look.button, 26));
    DrawFrame(gui, skip, 2, look.accent);
    return pressed;
}

}  // namespace platform
