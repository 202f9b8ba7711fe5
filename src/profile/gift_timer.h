#pragma once
// The lobby's coin gift as the clock sees it: how long until the next one, and its countdown
// text. The lobby draws it; a machine short of coins tells the player when the gift comes.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/clock.h"

namespace platform {
class Engine;
}

namespace common {

class UserData;

/// The gift's period when no lobby has told the profile its own (the shipped lobby's).
inline constexpr int32_t kDefaultGiftHours = 2;

/// The time left until the next gift for the time elapsed since the last one, as
/// "hh : mm : ss". The moment of a gift shows the period less one second (01 : 59 : 59 for two
/// hours) and the last second before the next shows 00 : 00 : 00; an elapsed time below zero (the
/// clock was set back) shows the whole period, and one past the period 00 : 00 : 00.
std::string GiftCountdown(int32_t periodHours, platform::Duration elapsed);

/// Where the gift's countdown runs from, for the stored moment of the last gift: that moment, or,
/// once the clock has stood before it (set back since), the moment this run first saw it so,
/// kept on `profile` (which may be null) until the next gift. A moment ahead of the clock thus
/// never holds the gift back for more than one period, and since the restart is not stored, a
/// clock switched back and forth between runs never makes it due twice.
platform::DateTime GiftCountdownStart(platform::Engine& engine, int64_t storedMoment,
                                      UserData* profile);

/// The time since the countdown of the gift the store holds ("LastCollection") started, as
/// GiftCountdownStart sees it; nullopt when the store holds no moment (the lobby repairs that
/// when it opens).
std::optional<platform::Duration> SinceLastGift(platform::Engine& engine);

}  // namespace common
