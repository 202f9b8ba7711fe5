#pragma once
// What a machine says when the balance cannot pay the bet: "Not enough coins", with the ways to
// get more there and then (a rewarded video when one is ready, the lobby's next gift).
#include <cstdint>

#include "platform/math.h"

namespace platform {
class Engine;
}

namespace common {

class CoinOffer {
  public:
    /// Seconds of game time the offer stays up.
    static constexpr double kSeconds = 4;

    /// Puts the offer up from game time `now`.
    void Show(double now) { until_ = now + kSeconds; }
    bool Showing(double now) const { return now < until_; }

    /// Draws the offer over the middle of the reel `window` (GUI coordinates) and no wider. The
    /// video button asks the scene's rewarded-video offer to show one and takes the offer down.
    /// `giftHours` is the profile's gift period (0 or less: the default one).
    void Draw(platform::Engine& engine, platform::Rect window, int32_t giftHours);

  private:
    double until_ = -1;  ///< the offer stays up until then
};

}  // namespace common
