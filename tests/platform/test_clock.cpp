// The gift timer stores its moment as a 64-bit value; these tests pin the bit layout, the
// calendar arithmetic and the time-zone conversions that a wrong sign or a skipped DST rule
// would break.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>

#include "platform/clock.h"

namespace {

using namespace platform;

constexpr int64_t kHour = 3600 * kTicksPerSecond;
constexpr int64_t kMinute = 60 * kTicksPerSecond;

bool SameCivil(const CivilTime& a, const CivilTime& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
           a.minute == b.minute && a.second == b.second;
}

std::string Show(const CivilTime& c) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day,
                  c.hour, c.minute, c.second);
    return text;
}

uint64_t TopTwoBits(int64_t stored) {
    return static_cast<uint64_t>(stored) >> 62;
}

// --- calendar -----------------------------------------------------------------------------------

TEST(Civil, KnownDatesMatchTheirTickCounts) {
    // Tick counts from Unix seconds, computed independently of the calendar code.
    const auto fromUnix = [](int64_t s) { return kUnixEpochTicks + s * kTicksPerSecond; };
    const std::pair<CivilTime, int64_t> table[] = {
        {{1, 1, 1, 0, 0, 0}, 0},
        {{1970, 1, 1, 0, 0, 0}, kUnixEpochTicks},
        {{1900, 3, 1, 0, 0, 0}, fromUnix(-2203891200)},  // 1900 is not a leap year
        {{2000, 2, 29, 12, 34, 56}, fromUnix(951827696)},
        {{2024, 2, 29, 0, 0, 0}, fromUnix(1709164800)},
        {{2038, 1, 19, 3, 14, 8}, fromUnix(2147483648)},
        {{9999, 12, 31, 23, 59, 59}, 3155378975990000000},
    };
    for (const auto& [civil, ticks] : table) {
        EXPECT_EQ(FromCivil(civil), ticks) << Show(civil);
        EXPECT_TRUE(SameCivil(ToCivil(ticks), civil)) << Show(ToCivil(ticks));
    }
    // Sub-second ticks truncate within the second; the tick before year 1 is the day before.
    EXPECT_TRUE(SameCivil(ToCivil(kTicksPerSecond - 1), {1, 1, 1, 0, 0, 0}));
    EXPECT_TRUE(SameCivil(ToCivil(-1), {0, 12, 31, 23, 59, 59}));
}

// --- stored moments with a fixed offset
// -----------------------------------------------------------

TEST(StoredMoment, ZeroIsTheZeroDateWhateverTheZone) {
    for (int64_t offset : {int64_t{0}, 5 * kHour, -11 * kHour}) {
        FakeClock clock(kUnixEpochTicks, offset);
        const DateTime decoded = FromStoredMoment(0, clock);
        EXPECT_EQ(decoded.ticks, 0);
        EXPECT_EQ(decoded.kind, DateTimeKind::Local);
        EXPECT_TRUE(SameCivil(ToCivil(decoded.ticks), {1, 1, 1, 0, 0, 0}));
    }
}

TEST(StoredMoment, LocalMomentRoundTripsAndIsStoredAsUtc) {
    const int64_t local = FromCivil({2024, 6, 15, 12, 30, 0}) + 1234567;  // sub-second kept
    for (int64_t offset : {int64_t{0}, 2 * kHour, -10 * kHour, 5 * kHour + 45 * kMinute}) {
        SCOPED_TRACE(offset / kMinute);
        FakeClock clock(local, offset);
        const int64_t stored = ToStoredMoment({local, DateTimeKind::Local}, clock);
        EXPECT_EQ(TopTwoBits(stored), 0b10u);
        EXPECT_LT(stored, 0);
        EXPECT_EQ(std::to_string(stored)[0], '-');
        EXPECT_EQ(stored & ((int64_t{1} << 62) - 1), local - offset);  // UTC in bits 61..0
        EXPECT_EQ(FromStoredMoment(stored, clock), (DateTime{local, DateTimeKind::Local}));
        EXPECT_EQ(ParseStoredMoment(std::to_string(stored)), stored);
    }
}

TEST(StoredMoment, DecodingFollowsTheZoneOfTheReader) {
    // Saved in UTC+2, read after moving to UTC-5: the same instant, seven hours earlier locally.
    const int64_t saved = FromCivil({2024, 1, 10, 20, 0, 0});
    const int64_t stored = ToStoredMoment({saved, DateTimeKind::Local}, FakeClock(0, 2 * kHour));
    EXPECT_EQ(FromStoredMoment(stored, FakeClock(0, -5 * kHour)).ticks, saved - 7 * kHour);
    // A moment already in UTC is stored as it is.
    EXPECT_EQ(ToStoredMoment({saved, DateTimeKind::Utc}, FakeClock(0, 2 * kHour)),
              static_cast<int64_t>((uint64_t{1} << 63) | static_cast<uint64_t>(saved)));
}

TEST(StoredMoment, KindBitsDecideHowTheTicksAreRead) {
    FakeClock clock(0, 3 * kHour);
    const int64_t ticks = FromCivil({2023, 1, 1, 8, 0, 0});
    const uint64_t bit63 = uint64_t{1} << 63, bit62 = uint64_t{1} << 62;
    struct Case {
        const char* what;
        uint64_t bits;
        int64_t decoded;
    } cases[] = {
        {"top two clear: local ticks as they are", static_cast<uint64_t>(ticks), ticks},
        {"bit 63: UTC ticks moved to local", bit63 | static_cast<uint64_t>(ticks),
         ticks + 3 * kHour},
        {"bits 63 and 62: bit 62 ignored, UTC", bit63 | bit62 | static_cast<uint64_t>(ticks),
         ticks + 3 * kHour},
        {"bit 62 alone: masked off, local ticks", bit62 | static_cast<uint64_t>(ticks), ticks},
    };
    for (const Case& c : cases) {
        const DateTime decoded = FromStoredMoment(static_cast<int64_t>(c.bits), clock);
        EXPECT_EQ(decoded.ticks, c.decoded) << c.what;
        EXPECT_EQ(decoded.kind, DateTimeKind::Local) << c.what;
    }
}

TEST(StoredMoment, MomentsOutsideTheStorableRangeAreClamped) {
    // Local midnight of year 1 east of Greenwich lies before UTC tick 0.
    EXPECT_EQ(ToStoredMoment({0, DateTimeKind::Local}, FakeClock(0, 2 * kHour)),
              std::numeric_limits<int64_t>::min());
    const int64_t maxUtc = (int64_t{1} << 62) - 1;
    EXPECT_EQ(ToStoredMoment({std::numeric_limits<int64_t>::max(), DateTimeKind::Local},
                             FakeClock(0, -2 * kHour)),
              std::numeric_limits<int64_t>::min() | maxUtc);
}

TEST(StoredMoment, ParseAcceptsExactlyASigned64BitDecimal) {
    const std::pair<const char*, std::optional<int64_t>> table[] = {
        {"0", 0},
        {"-0", 0},
        {"42", 42},
        {"007", 7},
        {"-8587529468963475808", -8587529468963475808},
        {"9223372036854775807", std::numeric_limits<int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
        {"9223372036854775808", std::nullopt},   // one past the top
        {"-9223372036854775809", std::nullopt},  // one past the bottom
        {"99999999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"+5", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"5\n", std::nullopt},
        {"- 5", std::nullopt},
        {"--5", std::nullopt},
        {"12a", std::nullopt},
        {"abc", std::nullopt},
        {"0x10", std::nullopt},
        {"1e5", std::nullopt},
        {"1.0", std::nullopt},
        {"1,000", std::nullopt},
    };
    for (const auto& [text, expected] : table) {
        EXPECT_EQ(ParseStoredMoment(text), expected) << '"' << text << '"';
    }
    EXPECT_EQ(ParseStoredMoment(std::string("5\0", 2)), std::nullopt);
}

// --- the system clock under real zone rules -----------------------------------------------------

class SystemZone : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const char* tz = std::getenv("TZ")) saved_ = tz;
    }
    void TearDown() override {
        if (saved_) {
            ::setenv("TZ", saved_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }
    static void UseZone(const char* tz) {
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    static bool HaveZone(const char* name) {
        return std::filesystem::exists(std::filesystem::path("/usr/share/zoneinfo") / name);
    }

  private:
    std::optional<std::string> saved_;
};

TEST_F(SystemZone, FixedOffsetZoneRoundTrips) {
    UseZone("<+0545>-5:45");  // POSIX sign: five hours 45 minutes east of Greenwich
    auto clock = SystemClock();
    const int64_t local = FromCivil({2024, 3, 31, 2, 30, 0});
    EXPECT_EQ(clock->UtcOffsetAt(local), 5 * kHour + 45 * kMinute);
    const int64_t stored = ToStoredMoment({local, DateTimeKind::Local}, *clock);
    EXPECT_EQ(stored & ((int64_t{1} << 62) - 1), local - 5 * kHour - 45 * kMinute);
    EXPECT_EQ(FromStoredMoment(stored, *clock).ticks, local);
}

TEST_F(SystemZone, NowIsLocalTimeOfTheZone) {
    UseZone("UTC0");
    const int64_t utcNow = SystemClock()->Now().ticks;
    UseZone("<+0545>-5:45");
    const int64_t localNow = SystemClock()->Now().ticks;
    // Two readings a moment apart; a minute of slack keeps this about zones, not speed.
    EXPECT_NEAR(static_cast<double>(localNow - utcNow),
                static_cast<double>(5 * kHour + 45 * kMinute), static_cast<double>(kMinute));
    EXPECT_EQ(SystemClock()->Now().kind, DateTimeKind::Local);
}

TEST_F(SystemZone, BerlinSummerTimeRulesApplyPerMoment) {
    if (!HaveZone("Europe/Berlin")) GTEST_SKIP() << "no zone rules for Europe/Berlin installed";
    UseZone("Europe/Berlin");
    auto clock = SystemClock();
    EXPECT_EQ(clock->UtcOffsetAt(FromCivil({2024, 1, 15, 12, 0, 0})), 1 * kHour);
    EXPECT_EQ(clock->UtcOffsetAt(FromCivil({2024, 7, 15, 12, 0, 0})), 2 * kHour);
    // Summer time begins 2024-03-31 01:00 UTC and ends 2024-10-27 01:00 UTC.
    EXPECT_EQ(clock->UtcOffsetAt(FromCivil({2024, 3, 31, 0, 59, 59})), 1 * kHour);
    EXPECT_EQ(clock->UtcOffsetAt(FromCivil({2024, 3, 31, 1, 0, 0})), 2 * kHour);

    struct Case {
        CivilTime local;
        CivilTime utc;      // what goes into bits 61..0
        CivilTime decoded;  // what comes back
    } cases[] = {
        {{2024, 1, 15, 12, 0, 0}, {2024, 1, 15, 11, 0, 0}, {2024, 1, 15, 12, 0, 0}},
        {{2024, 7, 15, 12, 0, 0}, {2024, 7, 15, 10, 0, 0}, {2024, 7, 15, 12, 0, 0}},
        {{2024, 3, 31, 1, 59, 59}, {2024, 3, 31, 0, 59, 59}, {2024, 3, 31, 1, 59, 59}},
        {{2024, 3, 31, 3, 0, 0}, {2024, 3, 31, 1, 0, 0}, {2024, 3, 31, 3, 0, 0}},
        // 02:30 on the spring day never shows on the clock: read with winter time, it is 03:30.
        {{2024, 3, 31, 2, 30, 0}, {2024, 3, 31, 1, 30, 0}, {2024, 3, 31, 3, 30, 0}},
        // 02:30 on the autumn day shows twice: the first time (summer time) is taken.
        {{2024, 10, 27, 2, 30, 0}, {2024, 10, 27, 0, 30, 0}, {2024, 10, 27, 2, 30, 0}},
        {{2024, 10, 27, 3, 0, 0}, {2024, 10, 27, 2, 0, 0}, {2024, 10, 27, 3, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Show(c.local));
        const int64_t stored = ToStoredMoment({FromCivil(c.local), DateTimeKind::Local}, *clock);
        EXPECT_EQ(TopTwoBits(stored), 0b10u);
        EXPECT_EQ(Show(ToCivil(stored & ((int64_t{1} << 62) - 1))), Show(c.utc));
        EXPECT_EQ(Show(ToCivil(FromStoredMoment(stored, *clock).ticks)), Show(c.decoded));
    }
}

}  // namespace
