// The system clock, the machine's time-zone rules and the 64-bit stored form of a moment.
//
// Decisions the stored form leaves open, made here:
// - Bit 63 clear and bit 62 set: the two kind bits are masked off and bits 61..0 are taken as a
//   local tick count, exactly as when both bits are clear. Nothing we write has that pattern;
//   reading it this way never throws and never jumps the gift timer by a time-zone offset.
// - Bit 63 set: bit 62 is ignored; bits 61..0 are UTC ticks.
// - Encoding a local time that the clock shows twice (the hour repeated when summer time ends)
//   takes the first of the two moments. A local time that never exists (skipped when summer time
//   starts) is read with the offset in force before the skip, so it decodes an hour later.
// - A DateTime of kind Utc is stored as it is; Local and Unspecified are converted from local.
// - UTC ticks below 0 or above bits 61..0 are clamped into range.
#include "platform/clock.h"

#include <charconv>
#include <ctime>

namespace platform {
namespace {

constexpr uint64_t kUtcFlag = uint64_t{1} << 63;
constexpr uint64_t kTickMask = (uint64_t{1} << 62) - 1;
constexpr int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
// Days from 0001-01-01 to 1970-01-01 in the proleptic Gregorian calendar.
constexpr int64_t kUnixEpochDays = kUnixEpochTicks / kTicksPerDay;

constexpr int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Days since 1970-01-01 of a proleptic Gregorian date (valid for any year that fits).
constexpr int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    y -= m <= 2 ? 1 : 0;
    const int64_t era = FloorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct YearMonthDay {
    int64_t year, month, day;
};

constexpr YearMonthDay CivilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = FloorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    return {yoe + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

static_assert(DaysFromCivil(1, 1, 1) == -kUnixEpochDays);
static_assert(CivilFromDays(-kUnixEpochDays).year == 1);

class SystemLocalClock final : public LocalClock {
  public:
    SystemLocalClock() { ::tzset(); }

    DateTime Now() const override {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        const int64_t utc = kUnixEpochTicks + static_cast<int64_t>(now.tv_sec) * kTicksPerSecond +
                            now.tv_nsec / 100;
        return {utc + UtcOffsetAt(utc), DateTimeKind::Local};
    }

    int64_t UtcOffsetAt(int64_t utcTicks) const override {
        // localtime_r does not look at TZ again by itself; tzset does, and is cheap when TZ is
        // unchanged.
        ::tzset();
        const time_t seconds = static_cast<time_t>(FloorDiv(utcTicks, kTicksPerSecond) -
                                                   kUnixEpochTicks / kTicksPerSecond);
        tm local{};
        if (::localtime_r(&seconds, &local) == nullptr) return 0;
        // The local calendar fields read back as if they were UTC give the offset.
        const time_t asUtc = ::timegm(&local);
        return static_cast<int64_t>(asUtc - seconds) * kTicksPerSecond;
    }
};

int64_t LocalToUtc(int64_t local, const LocalClock& clock) {
    // The offsets one day either side bracket any single change of the zone's rules.
    const int64_t before = clock.UtcOffsetAt(local - kTicksPerDay);
    const int64_t after = clock.UtcOffsetAt(local + kTicksPerDay);
    if (clock.UtcOffsetAt(local - before) == before) return local - before;
    if (clock.UtcOffsetAt(local - after) == after) return local - after;
    return local - before;
}

}  // namespace

std::unique_ptr<LocalClock> SystemClock() {
    return std::make_unique<SystemLocalClock>();
}

int64_t ToStoredMoment(const DateTime& local, const LocalClock& clock) {
    // Far outside the storable range the answer is the clamp anyway; this keeps the
    // arithmetic below from overflowing.
    constexpr int64_t kMargin = 2 * kTicksPerDay;
    constexpr int64_t kMaxTicks = static_cast<int64_t>(kTickMask);
    int64_t ticks = local.ticks;
    if (ticks < -kMargin) ticks = -kMargin;
    if (ticks > kMaxTicks + kMargin) ticks = kMaxTicks + kMargin;

    int64_t utc = local.kind == DateTimeKind::Utc ? ticks : LocalToUtc(ticks, clock);
    if (utc < 0) utc = 0;
    if (utc > kMaxTicks) utc = kMaxTicks;
    return static_cast<int64_t>(kUtcFlag | static_cast<uint64_t>(utc));
}

DateTime FromStoredMoment(int64_t stored, const LocalClock& clock) {
    const uint64_t bits = static_cast<uint64_t>(stored);
    const int64_t ticks = static_cast<int64_t>(bits & kTickMask);
    if ((bits & kUtcFlag) != 0) return {ticks + clock.UtcOffsetAt(ticks), DateTimeKind::Local};
    return {ticks, DateTimeKind::Local};
}

std::optional<int64_t> ParseStoredMoment(const std::string& text) {
    // from_chars takes an optional '-' and digits only: no '+', no spaces, no hex.
    int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, 10);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

CivilTime ToCivil(int64_t ticks) {
    const int64_t days = FloorDiv(ticks, kTicksPerDay);
    const int64_t seconds = (ticks - days * kTicksPerDay) / kTicksPerSecond;
    const YearMonthDay date = CivilFromDays(days - kUnixEpochDays);
    return {static_cast<int>(date.year),         static_cast<int>(date.month),
            static_cast<int>(date.day),          static_cast<int>(seconds / 3600),
            static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60)};
}

int64_t FromCivil(const CivilTime& c) {
    const int64_t days = DaysFromCivil(c.year, c.month, c.day) + kUnixEpochDays;
    return days * kTicksPerDay +
           ((c.hour * int64_t{60} + c.minute) * 60 + c.second) * kTicksPerSecond;
}

}  // namespace platform
