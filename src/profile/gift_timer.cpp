/*
 * Turns the stored moment of the last gift into an elapsed time, and an elapsed time into the
 * countdown text. SinceLastGift parses the store's text and subtracts the start that
 * GiftCountdownStart picks; that function may write a restart to the profile, so asking for the
 * time can change state.
 */
#include "profile/gift_timer.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/store.h"
#include "profile/stored_keys.h"
#include "profile/user_data.h"
#include "rules/text_format.h"

namespace common {

namespace {

std::string TwoDigits(int64_t v) {
    return (v > 9 ? "" : "0") + FormatInteger(v);
}

}  // namespace

std::string GiftCountdown(int32_t periodHours, platform::Duration elapsed) {
    const int64_t period = int64_t{std::max(periodHours, 0)} * 3600;
    const int64_t seconds = std::max<int64_t>(elapsed.ticks, 0) / platform::kTicksPerSecond;
    // A period of 0 hours would make the upper bound -1; raising it to 0 keeps the bounds in the
    // order std::clamp requires.
    const int64_t left =
        std::clamp<int64_t>(period - 1 - seconds, 0, std::max<int64_t>(period - 1, 0));
    const int64_t h = left / 3600, m = left / 60 % 60, s = left % 60;
    return TwoDigits(h) + " : " + TwoDigits(m) + " : " + TwoDigits(s);
}

platform::DateTime GiftCountdownStart(platform::Engine& engine, int64_t storedMoment,
                                      UserData* profile) {
    const platform::DateTime now = engine.clock().Now();
    const platform::DateTime last = platform::FromStoredMoment(storedMoment, engine.clock());
    std::optional<platform::DateTime> restart = profile ? profile->giftCountdownFrom : std::nullopt;
    // A kept restart wins over the stored moment, even once the clock has passed that moment
    // again. If the restart itself lies ahead of the clock, it is replaced by now, without
    // logging.
    if (restart && restart->ticks <= now.ticks) return *restart;
    if (!restart && last.ticks <= now.ticks) return last;
    // The clock stands before where the countdown runs from: it starts again from now.
    if (!restart)
        platform::log::Info(
            "the last coin gift lies ahead of the clock; its countdown starts "
            "again from now");
    if (profile) profile->giftCountdownFrom = now;
    return now;
}

std::optional<platform::Duration> SinceLastGift(platform::Engine& engine) {
    const std::string text = engine.store().GetString(
        keys::LastCollection.name, std::string(keys::LastCollection.initialText));
    const std::optional<int64_t> moment = platform::ParseStoredMoment(text);
    if (!moment) return std::nullopt;
    return engine.clock().Now() - GiftCountdownStart(engine, *moment, UserData::Of(engine));
}

}  // namespace common
