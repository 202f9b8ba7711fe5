/*
 * Paints the ad card straight from the ad network's current state, keeping nothing between frames;
 * the card and the Skip button are both placed from the screen size alone, so what is drawn and
 * any hit test on AdSkipButton agree.
 */
#include "platform/sdl/ad_card.h"

#include <cmath>

namespace platform {

namespace {
constexpr Color kGold{0.96f, 0.78f, 0.26f, 1};
constexpr Color kCard{0.11f, 0.07f, 0.19f, 1};

// Rounding keeps the card on whole logical pixels: a 1281 wide screen gives (1281 - 640) / 2 =
// 320.5, so x is 321.
Rect CardRect(Vec2 screen) {
    const float w = 640, h = 360;
    return {std::round((screen.x - w) / 2), std::round((screen.y - h) / 2), w, h};
}
}  // namespace

// The button sits 20 pixels inside the card's right and bottom edges: 176 - 156 and 76 - 56.
Rect AdSkipButton(Vec2 screen) {
    Rect card = CardRect(screen);
    return {card.x + card.w - 176, card.y + card.h - 76, 156, 56};
}

std::string AdCardTitle(const std::string& placement) {
    if (placement == LocalAdNetwork::kRewardedPlacement) return "Rewarded Video";
    if (placement == LocalAdNetwork::kInterstitialPlacement) return "Advertisement";
    return placement;
}

void DrawAdCard(Painter& p, const LocalAdNetwork& ads, Vec2 screen, Vec2 pointer, float scale) {
    // A clip rectangle left by earlier drawing would cut off the dimming and the card.
    p.SetClip(nullptr);
    p.FillRect({0, 0, screen.x, screen.y}, {0, 0, 0, 0.78f});
    const Rect card = CardRect(screen);
    p.FillRect(card, kCard);
    p.OutlineRect(card, kGold, 3);

    const bool rewarded = ads.Skippable();
    p.Text(AdCardTitle(ads.ShowingPlacement()), {card.x, card.y + 28, card.w, 50},
           GuiAlign::UpperCenter, 40, kGold, true, scale);
    p.Text(rewarded ? "Watch to the end to earn your coins" : "The game goes on in a moment",
           {card.x, card.y + 86, card.w, 30}, GuiAlign::UpperCenter, 22, Color::White(), false,
           scale);

    // Rounding up makes 0.3 seconds read as 1, so 0 appears only once the time has run out.
    const int seconds = static_cast<int>(std::ceil(ads.RemainingSeconds()));
    p.Text(std::to_string(seconds), {card.x, card.y + 130, card.w, 110}, GuiAlign::MiddleCenter, 88,
           Color::White(), true, scale);
    p.Text(seconds == 1 ? "second left" : "seconds left", {card.x, card.y + 240, card.w, 30},
           GuiAlign::UpperCenter, 20, {0.8f, 0.8f, 0.9f, 1}, false, scale);

    if (rewarded) {
        const Rect skip = AdSkipButton(screen);
        const bool hover = skip.Contains(pointer);
        p.FillRect(skip, hover ? Color{0.45f, 0.35f, 0.6f, 1} : Color{0.3f, 0.22f, 0.42f, 1});
        p.OutlineRect(skip, kGold, 2);
        p.Text("Skip", skip, GuiAlign::MiddleCenter, 26, Color::White(), true, scale);
    }
}

}  // namespace platform
