#pragma once
// The local clock and the 64-bit stored form of a moment.
//
// A moment is a count of 100-nanosecond ticks since 0001-01-01 00:00:00 plus a kind. Stored form:
//   0                        the zero date (0001-01-01 00:00:00, local)
//   bit 63 set, bit 62 clear bits 61..0 are UTC ticks; decoded to local time by the time-zone
//                            rules in force at that moment
//   top two bits clear       the value is a tick count of local time, taken as it is
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {

constexpr int64_t kTicksPerSecond = 10'000'000;
/// Ticks from 0001-01-01 to the Unix epoch 1970-01-01.
constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;

enum class DateTimeKind { Unspecified, Utc, Local };

/// A moment: ticks plus the reckoning they count in.
struct DateTime {
    int64_t ticks = 0;  ///< 100 ns since 0001-01-01 00:00:00 in the kind's reckoning
    DateTimeKind kind = DateTimeKind::Local;
    friend bool operator==(const DateTime&, const DateTime&) = default;
};

/// A signed span of ticks.
struct Duration {
    int64_t ticks = 0;
    /// The span in hours, fractions included (the lobby compares it with the gift period).
    double TotalHours() const { return static_cast<double>(ticks) / (3600.0 * kTicksPerSecond); }
};
/// The span from b to a, by their ticks alone: both must be of the same kind.
inline Duration operator-(const DateTime& a, const DateTime& b) {
    return {a.ticks - b.ticks};
}

/// Where the local time and the time-zone rules come from.
class LocalClock {
  public:
    virtual ~LocalClock() = default;
    /// Now, as local time.
    virtual DateTime Now() const = 0;
    /// Offset of local time from UTC, in ticks, at the given UTC moment.
    virtual int64_t UtcOffsetAt(int64_t utcTicks) const = 0;
};

/// The system clock and the machine's time-zone rules (TZ).
std::unique_ptr<LocalClock> SystemClock();

/// A clock that stands still until moved; fixed UTC offset. For tests and headless runs.
class FakeClock : public LocalClock {
  public:
    /// Stands at `localTicks` of local time (default: a fixed day in November 2023), `offsetTicks`
    /// ahead of UTC.
    explicit FakeClock(int64_t localTicks = kUnixEpochTicks + 1'700'000'000LL * kTicksPerSecond,
                       int64_t offsetTicks = 0)
        : now_(localTicks), offset_(offsetTicks) {}
    /// Where the clock stands, as local time.
    DateTime Now() const override { return {now_, DateTimeKind::Local}; }
    /// The one fixed offset, whatever the moment.
    int64_t UtcOffsetAt(int64_t) const override { return offset_; }
    /// Moves the clock to a local tick count (back or forward).
    void SetLocalTicks(int64_t t) { now_ = t; }
    /// The offset of local time from UTC, in ticks, from now on.
    void SetOffset(int64_t o) { offset_ = o; }

  private:
    int64_t now_, offset_;
};

/// The stored 64-bit form of a local moment: bit 63 set, UTC ticks in bits 61..0.
int64_t ToStoredMoment(const DateTime& local, const LocalClock& clock);
/// Decodes a stored value by the rules above into local time.
DateTime FromStoredMoment(int64_t stored, const LocalClock& clock);
/// Parses the decimal text of a signed 64-bit value; nothing for any other text.
std::optional<int64_t> ParseStoredMoment(const std::string& text);

/// Calendar fields of a tick count (proleptic Gregorian), for messages and tests.
struct CivilTime {
    int year, month, day, hour, minute, second;
};
/// The calendar fields of a tick count (sub-second ticks dropped).
CivilTime ToCivil(int64_t ticks);
/// The tick count of calendar fields; the fields must form a real date and time.
int64_t FromCivil(const CivilTime& c);

}  // namespace platform
