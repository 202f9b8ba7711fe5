// A play's time stamp is the moment of its bet, whatever the clock says: a machine whose clock
// battery died stands before 1970, and its plays are still plays.
#include <gtest/gtest.h>

#include <memory>

#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/store.h"
#include "profile/play_record.h"
#include "profile/stored_keys.h"
#include "support/reel_fixture.h"
#include "support/saved_play.h"

namespace {

using support::ReelFixture;
using support::TwoPayingLines;
using support::Window;

// 1969-07-20 20:17:40.5 UTC: before the epoch, and half a second into its second.
constexpr int64_t kBeforeEpochTicks = platform::kUnixEpochTicks -
                                      14'182'940LL * platform::kTicksPerSecond +
                                      platform::kTicksPerSecond / 2;
constexpr int64_t kBeforeEpochUnix = -14'182'940;

void SetClockBeforeEpoch(platform::Engine& engine) {
    engine.SetClock(std::make_unique<platform::FakeClock>(kBeforeEpochTicks));
}

TEST(PlayTimes, PlaysBeforeNineteenSeventyAreKeptShownAndResumed) {
    support::SavedPlay saved;
    {
        ReelFixture f;
        SetClockBeforeEpoch(f.h.engine());
        f.machine().currentBet = 3;  // 1 per line, 9 lines
        f.machine().windows.push_back(TwoPayingLines());
        f.machine().windows.push_back(TwoPayingLines());
        f.h.Step();
        ASSERT_TRUE(f.SpinAndStop(f.machine().TotalBet()));
        ASSERT_TRUE(f.StepUntilIdle());
        const auto settled = common::ReadHistory(f.h->store());
        ASSERT_EQ(settled.size(), 1u) << "a settled play stamped before 1970 is in the recall log";
        EXPECT_EQ(settled[0].time, kBeforeEpochUnix);
        EXPECT_EQ(common::FormatUtc(settled[0].time), "1969-07-20 20:17:40");

        f.machine().Spin(f.machine().TotalBet());
        saved = support::SavePlay(f.h->store());  // killed with the reels turning
    }
    support::ReelOptions again;
    again.coins = saved.coins;
    again.configure = [saved](support::ScriptedReels& m) {
        SetClockBeforeEpoch(m.engine());
        support::RestorePlay(m.engine().store(), saved);
    };
    ReelFixture f(again);
    f.h.Step();
    ASSERT_TRUE(f.StepUntilIdle());
    // Resumed with its decided win, not refunded.
    EXPECT_EQ(f.h->store().GetNumber(common::keys::Coins.name), saved.coins + 15.0);
    EXPECT_FALSE(f.h->store().HasKey(common::keys::PlayOpen.name));
    const auto history = common::ReadHistory(f.h->store());
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].time, kBeforeEpochUnix);
    EXPECT_EQ(history[0].won, 15.0f);
}

TEST(PlayTimes, AStampBeyondSixtyFourBitsIsNoPlay) {
    common::PlayRecord p;
    p.id = 1;
    p.lines = 1;
    p.steps.push_back({std::vector<int>(15, 0), {}, 0, 0});
    nlohmann::json j = common::ToJson(p);
    j["time"] = 18'446'744'073'709'551'615ULL;  // would read back as -1
    EXPECT_THROW(common::PlayFromJson(j), common::PlayRecordError);
    j["time"] = INT64_MIN;
    EXPECT_EQ(common::PlayFromJson(j).time, INT64_MIN);
    EXPECT_EQ(common::FormatUtc(INT64_MIN), "@" + std::to_string(INT64_MIN));
}

}  // namespace
