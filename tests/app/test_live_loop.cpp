// The player's loop in a real window: frames that show nothing new are not drawn, a still screen
// slows the frames down, a minimised window runs none and holds its sounds, and what that saves.
#if defined(SLOTS_HAVE_SDL)

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>

#include "app/play_command.h"
#include "desktop_fixture.h"
#include "machine/slot_machine.h"
#include "platform/sdl/desktop.h"
#include "platform/sdl/mixer_audio.h"

namespace {

using platform::Key;

constexpr double kFrame = 1.0 / 60.0;

class LiveLoopTest : public ::testing::Test {
  protected:
    void SetUp() override { SKIP_WITHOUT_DISPLAY(); }

    void Open(const std::string& scene = "VegasReels") {
        app::PlayOptions o;
        o.dataDir = dir.path();
        o.seed = 7;
        o.vsync = false;
        o.scene = scene;
        o.assetsRoot = platform::DefaultAssetsRoot();
        std::string error;
        int code = 0;
        session = app::PlaySession::Open(o, error, code);
        ASSERT_TRUE(session) << error;
        session->RedrawOnlyChanges(true);
    }

    // Steps until a frame shows nothing new (the machine's entrance has settled).
    void Settle() {
        for (int i = 0; i < 600 && session->engine().DrawListChanged(); ++i)
            ASSERT_TRUE(session->Step(kFrame));
        ASSERT_FALSE(session->engine().DrawListChanged()) << "the machine at rest stays still";
    }

    support::ScratchDir dir{"app"};
    std::unique_ptr<app::PlaySession> session;
};

TEST_F(LiveLoopTest, OnlyFramesThatShowSomethingNewAreDrawn) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ASSERT_TRUE(session->Step(kFrame));
    EXPECT_TRUE(session->Drew()) << "the first frame is drawn";
    Settle();
    ASSERT_TRUE(session->Step(kFrame));
    EXPECT_FALSE(session->Drew()) << "a frame like the last one is not drawn again";

    // A key that changes the bet changes the picture: that frame is drawn.
    session->desktop().PushKey(Key::Right);
    ASSERT_TRUE(session->Step(kFrame));
    EXPECT_TRUE(session->Drew());

    // Without the option (scripted runs, screenshots) every frame is drawn.
    Settle();
    session->RedrawOnlyChanges(false);
    ASSERT_TRUE(session->Step(kFrame));
    EXPECT_TRUE(session->Drew());
}

TEST_F(LiveLoopTest, AMinimisedWindowRunsNoFramesHoldsItsSoundsAndRedrawsWhenRestored) {
    ASSERT_NO_FATAL_FAILURE(Open());
    Settle();
    auto* mixer = dynamic_cast<platform::MixerAudio*>(&session->engine().audio());
    ASSERT_NE(mixer, nullptr);
    const uint64_t frames = session->engine().FrameCount();
    const double time = session->engine().Time();

    session->desktop().PushMinimised(true);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(session->Step(kFrame));
    EXPECT_TRUE(session->Hidden());
    EXPECT_TRUE(mixer->Paused());
    EXPECT_EQ(session->engine().FrameCount(), frames) << "no frame runs while minimised";
    EXPECT_EQ(session->engine().Time(), time) << "the game's time stands still";
    EXPECT_FALSE(session->Drew());

    session->desktop().PushMinimised(false);
    ASSERT_TRUE(session->Step(kFrame));
    EXPECT_FALSE(session->Hidden());
    EXPECT_FALSE(mixer->Paused());
    EXPECT_EQ(session->engine().FrameCount(), frames + 1);
    EXPECT_TRUE(session->Drew()) << "the restored window gets its picture back";
}

TEST_F(LiveLoopTest, WaitingForEventsEndsAtOnceWhenInputIsPending) {
    ASSERT_NO_FATAL_FAILURE(Open());
    Settle();
    session->desktop().PushKey(Key::Right);
    // Pending input answers the wait at once; with none, a short wait comes back empty.
    EXPECT_TRUE(session->desktop().WaitForEvents(30.0));
    ASSERT_TRUE(session->Step(kFrame));
    EXPECT_FALSE(session->desktop().WaitForEvents(0));
}

// The measure behind the pace: the CPU time the idle lobby costs per second of real time, under
// Xvfb's software drawing. Drawing every frame cost more than a core; a still screen should cost
// a small part of one. The bound is on a ratio of CPU time to real time: a busy machine slows the
// loop (its share of CPU drops), it cannot push the ratio up.
TEST_F(LiveLoopTest, TheStillLobbyCostsLittleCpu) {
    ASSERT_NO_FATAL_FAILURE(Open("Lobby"));
    using Clock = std::chrono::steady_clock;
    auto cpu = [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
               static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
    };
    app::FrameStats stats;
    // Half a second to fall still, then three seconds measured.
    const auto settleUntil = Clock::now() + std::chrono::milliseconds(500);
    app::RunLive(*session, stats, [&] { return Clock::now() < settleUntil; });
    const uint64_t frames = session->engine().FrameCount();
    const double cpu0 = cpu();
    const auto start = Clock::now();
    const auto until = start + std::chrono::seconds(3);
    app::RunLive(*session, stats, [&] { return Clock::now() < until; });
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double cores = (cpu() - cpu0) / seconds;
    RecordProperty("idle_cores", std::to_string(cores));
    std::printf("idle lobby: %.3f cores over %.1f s, %llu frames\n", cores, seconds,
                static_cast<unsigned long long>(session->engine().FrameCount() - frames));
    EXPECT_LE(cores, 0.35);
    EXPECT_GT(session->engine().FrameCount(), frames) << "the loop kept running frames";
}

TEST(FramePacer, SlowsDownOnceNothingHasChangedForAWhileAndWakesForTimers) {
    app::FramePacer pacer;
    const double period = 1.0 / 60;
    EXPECT_EQ(pacer.Interval(period, 10, std::nullopt), period);
    for (int i = 0; i < app::FramePacer::kStillFrames - 1; ++i)
        pacer.Frame(false);
    EXPECT_FALSE(pacer.Idle()) << "a pause shorter than the still frames is not idleness";
    pacer.Frame(false);
    ASSERT_TRUE(pacer.Idle());
    struct Case {
        std::optional<double> wake;
        double interval;
    } cases[] = {
        {std::nullopt, app::FramePacer::kIdlePeriod},  // nothing queued
        {10.5, app::FramePacer::kIdlePeriod},          // a timer after the next idle frame
        {10.04, 0.04},                                 // one before it: woken on time
        {9.0, period},                                 // overdue: no faster than the display
    };
    for (const Case& c : cases)
        EXPECT_NEAR(pacer.Interval(period, 10, c.wake), c.interval, 1e-9)
            << (c.wake ? *c.wake : -1);
    pacer.Frame(true);
    EXPECT_FALSE(pacer.Idle()) << "one change is enough to go back to the display's rate";
}

}  // namespace

#endif  // SLOTS_HAVE_SDL
