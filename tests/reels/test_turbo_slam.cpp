// Turbo and slam stop on the reel machine: both change how the reels get to the window, never
// which window it is or what it pays.
#include <gtest/gtest.h>

#include "support/reel_fixture.h"

namespace {

using common::ButtonInfo;
using common::Preferences;
using support::ReelFixture;
using support::ReelOptions;
using support::Window;

// One kind on every cell (lemons: all nine lines pay 10 each).
Window AllOf(int kind) {
    Window w;
    w.fill(kind);
    return w;
}

void Switch(ReelFixture& f, void (*change)(Preferences&)) {
    Preferences p = f.machine().aids.Prefs();
    change(p);
    f.machine().aids.SetPrefs(p);
}

struct SpinResult {
    std::vector<int> window;
    float coins = 0;
    float totalPayout = 0;
    int frames = 0;                     ///< from the tap to reel 4's stop
    std::vector<uint64_t> stopFrames;   ///< the frame each reel stopped in
    std::vector<float> restingHeights;  ///< each reel's height once the spin ended
};

// One spin by a tap on the spin button; `slamAfter` > 0 taps spin again that many frames later.
SpinResult TapSpin(ReelFixture& f, int slamAfter) {
    auto& m = f.machine();
    SpinResult r;
    r.stopFrames.assign(5, 0);
    r.restingHeights.assign(5, 0);
    f.TapButton(ButtonInfo::FunctionType::Spin);
    f.h.Step();
    EXPECT_TRUE(m.spinning);
    while (m.spinning && r.frames < 2000) {
        if (slamAfter > 0 && r.frames == slamAfter) f.TapButton(ButtonInfo::FunctionType::Spin);
        const std::vector<bool> before = [&] {
            std::vector<bool> v;
            for (auto& reel : m.reelInfo)
                v.push_back(reel.spinning);
            return v;
        }();
        f.h.Step();
        ++r.frames;
        for (int k = 0; k < 5; ++k)
            if (before[k] && !m.reelInfo[k].spinning) r.stopFrames[k] = f.h->FrameCount();
    }
    for (int k = 0; k < 5; ++k)
        r.restingHeights[k] = m.reelInfo[k].reel->Position().y;
    EXPECT_TRUE(f.StepUntilIdle());
    f.h.StepUntil([&] { return f.user()->fluxCoins == f.user()->coins; }, 10);
    r.window = m.faceIcons;
    r.coins = f.user()->coins;
    r.totalPayout = m.totalPayout;
    return r;
}

// A slam (a second press 5 frames into the spin) and turbo each get every reel to the decided
// window at once and sooner, resting where the reels rest without them, with the same credit.
TEST(SlamStopAndTurbo, StopEveryReelTogetherSoonerOnTheDecidedWindowWithTheSameCredit) {
    struct Case {
        const char* name;
        void (*on)(Preferences&);
        int slamAfter;      ///< frames from the tap to the second press; 0: none
        int frames;         ///< from the tap to the stop; 0: not fixed
        int atLeastFaster;  ///< the normal spin takes more than this many times as long
    };
    const Case cases[] = {
        {"slam stop", [](Preferences& p) { p.slamStop = true; }, 5, 6, 3},
        {"turbo", [](Preferences& p) { p.turbo = true; }, 0, 0, 2},
    };
    SpinResult normal;
    {
        ReelFixture f;
        f.machine().windows.push_back(AllOf(support::kLemon));
        normal = TapSpin(f, 0);
    }
    EXPECT_LT(normal.stopFrames[0], normal.stopFrames[4]) << "without them the reels stop in turn";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReelFixture f;
        Switch(f, c.on);
        f.machine().windows.push_back(AllOf(support::kLemon));
        const SpinResult fast = TapSpin(f, c.slamAfter);
        EXPECT_EQ(fast.window, std::vector<int>(15, support::kLemon));
        EXPECT_EQ(fast.window, normal.window);
        EXPECT_EQ(fast.totalPayout, 90);
        EXPECT_EQ(fast.totalPayout, normal.totalPayout);
        EXPECT_EQ(fast.coins, normal.coins);
        if (c.frames > 0) {
            EXPECT_EQ(fast.frames, c.frames) << "the second press ends the spin in its own frame";
        }
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(fast.stopFrames[k], fast.stopFrames[4]) << "reel " << k;
            EXPECT_EQ(fast.restingHeights[k], normal.restingHeights[k]) << "reel " << k;
        }
        EXPECT_GT(normal.frames, c.atLeastFaster * fast.frames);
    }
}

TEST(SlamStop, OffByDefaultASecondPressChangesNothing) {
    ReelFixture f;
    auto& m = f.machine();
    m.windows.push_back(AllOf(support::kLemon));
    f.TapButton(ButtonInfo::FunctionType::Spin);
    f.h.Step(5);
    const float coins = f.user()->coins;
    f.TapButton(ButtonInfo::FunctionType::Spin);
    f.h.Step();
    EXPECT_TRUE(m.spinning) << "the reels keep turning";
    EXPECT_EQ(f.user()->coins, coins) << "no second bet";
    EXPECT_EQ(m.acceptedSpins, 1);
}

TEST(SlamStop, SpaceSlamsAsTheButtonDoes) {
    ReelFixture f;
    Switch(f, [](Preferences& p) { p.slamStop = true; });
    auto& m = f.machine();
    m.windows.push_back(AllOf(support::kLemon));
    EXPECT_FALSE(m.aids.TakeSpinPress()) << "nothing turns yet: the press spins";
    m.Spin(m.TotalBet());
    f.h.Step(3);
    ASSERT_TRUE(m.spinning);
    EXPECT_TRUE(m.aids.TakeSpinPress());
    EXPECT_FALSE(m.spinning);
    EXPECT_EQ(m.faceIcons, std::vector<int>(15, support::kLemon));
    EXPECT_EQ(m.totalPayout, 90);
}

// A seeded session of random spins, free spins and pick games (played by autoplay, which picks
// for the player) ends on the same balances with turbo as without.
struct Session {
    std::vector<float> balances;  ///< after each bet, then at the end
    int pickGames = 0;
};

Session Play(bool turbo) {
    ReelOptions o;
    o.seed = 20261223;
    o.drawing = false;
    ReelFixture f(o);
    auto& m = f.machine();
    Switch(
        f, turbo ? [](Preferences& p) { p.turbo = true; } : [](Preferences&) {});
    common::AutoplayChoice c;
    c.spins = 100;
    m.aids.StartAutoplay(c);
    Session s;
    uint64_t seen = 0;
    bool inPickGame = false;
    const bool done = f.h.StepUntil(
        [&] {
            if (m.book.SpinsTaken() != seen) {
                seen = m.book.SpinsTaken();
                s.balances.push_back(f.user()->coins);
            }
            if (m.inBonusGame && !inPickGame) ++s.pickGames;
            inPickGame = m.inBonusGame;
            return !m.aids.AutoplayRunning();
        },
        3000);
    EXPECT_TRUE(done);
    EXPECT_TRUE(f.StepUntilIdle());
    s.balances.push_back(f.user()->coins);
    EXPECT_EQ(m.aids.LastAutoplayEnd(), common::AutoplayEnd::Done);
    return s;
}

TEST(Turbo, LeavesASeededSessionsBalancesAsTheyAre) {
    const Session normal = Play(false);
    const Session turbo = Play(true);
    EXPECT_GT(normal.balances.size(), 101u) << "100 paid spins and the free spins they won";
    EXPECT_GT(normal.pickGames, 0);
    EXPECT_EQ(turbo.pickGames, normal.pickGames);
    EXPECT_EQ(turbo.balances, normal.balances);
}

}  // namespace
