/*
 * Draws a short-lived panel for a player who cannot pay the bet, offering a rewarded video if one
 * is ready and otherwise advising a lower bet, with the state of the lobby's gift below. Whether
 * it shows depends only on until_, compared with the engine's game time on each Draw. The video
 * offer is looked up in the scene on every pass, so no pointer to it is kept between frames.
 */
#include "overlays/coin_offer.h"

#include <algorithm>
#include <string>

#include "overlays/reward_video.h"
#include "overlays/style.h"
#include "platform/ads.h"
#include "platform/engine.h"
#include "platform/gui.h"
#include "profile/gift_timer.h"
#include "rules/text_format.h"

namespace common {

namespace {

// Returns the first offer found on an object that is not removed, or nullptr when the scene has
// none.
RewardVideoOffer* RewardedVideos(platform::Engine& engine) {
    for (platform::SceneObject* o : engine.AllObjects()) {
        if (o->IsRemoved()) continue;
        if (auto* script = o->GetComponent<RewardVideoOffer>()) return script;
    }
    return nullptr;
}

}  // namespace

void CoinOffer::Draw(platform::Engine& engine, platform::Rect window, int32_t giftHours) {
    if (!Showing(engine.Time())) return;
    platform::Gui& gui = engine.gui();
    const platform::Vec2 screen = engine.ScreenSize();
    const float s = style::Scale(screen);
    auto px = [&](float size) { return style::Px(size, screen); };
    // Over the middle of the reel window and no wider, clear of the line numbers beside it.
    const float w = std::min(600 * s, window.w), h = 230 * s;
    const platform::Rect box{window.x + (window.w - w) / 2,
                             std::clamp(window.y + (window.h - h) / 2, 0.0f, screen.y - h), w, h};
    gui.color = platform::Color::White();
    gui.BeginGroup(box, "", style::Panel());
    gui.Label({0, 14 * s, w, 50 * s}, "Not enough coins", style::Title(px(38)));
    float y = 74 * s;
    RewardVideoOffer* videos = RewardedVideos(engine);
    if (videos && videos->RewardVideoReady()) {
        if (gui.Button({60 * s, y, w - 120 * s, 58 * s}, "Watch a video: +2,000 coins",
                       platform::FillStyle(style::kGo, px(26)))) {
            // Hides the offer from the next Draw on; this pass still runs to its end, so
            // BeginGroup gets its EndGroup.
            until_ = -1;
            videos->ShowRewardVideo();
        }
        y += 70 * s;
    } else {
        gui.Label({0, y, w, 40 * s}, "Lower the bet to play on",
                  platform::TextStyle(px(24), style::kSoftText));
        y += 50 * s;
    }
    const int32_t hours = giftHours > 0 ? giftHours : kDefaultGiftHours;
    std::string gift;
    // When the time since the last gift is not known, gift stays empty and its row is left out.
    // With a period of 4 hours, 3.5 hours gives the countdown and 4 hours the waiting text.
    if (const std::optional<platform::Duration> since = SinceLastGift(engine)) {
        gift = since->TotalHours() >= hours
                   ? std::string("Your free gift is waiting in the lobby")
                   : "Free gift in the lobby in " + GiftCountdown(hours, *since);
    }
    if (!gift.empty())
        gui.Label({0, y, w, 40 * s}, gift, platform::TextStyle(px(24), style::kSoftText));
    gui.EndGroup();
}

}  // namespace common
