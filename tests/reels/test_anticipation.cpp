// Anticipation: two Scatters (or two Bonus symbols on an active line) on the landed reels slow
// the reels still turning, under a highlight with a rising sound; turbo and slam stop leave it
// out, and it never changes what the reels show or pay.
#include <gtest/gtest.h>

#include "support/reel_fixture.h"

namespace {

using support::ReelFixture;
using support::ReelOptions;
using support::Window;

Window OneShort(int kind, int row) {
    Window w = support::NoWinWindow();
    w[row] = kind;
    w[3 + row] = kind;
    return w;
}

struct Watched {
    bool anticipated = false;
    bool highlighted = false;
    int frames = 0;  ///< from the spin to reel 4's stop
};

Watched SpinWatching(ReelFixture& f, const Window& w, bool slam = false) {
    auto& m = f.machine();
    m.windows.push_back(w);
    f.h.Step();
    Watched seen;
    m.Spin(m.TotalBet());
    while (m.spinning && seen.frames < 60 * 30) {
        if (slam && seen.frames == 3) m.SlamStop();
        f.h.Step();
        ++seen.frames;
        seen.anticipated = seen.anticipated || m.Anticipating();
        for (const platform::GuiCommand& g : f.h->LastDrawList().gui)
            seen.highlighted = seen.highlighted || g.style.name == "anticipation";
    }
    return seen;
}

TEST(Anticipation, OneSymbolShortSlowsTheTurningReelsUnderAHighlightWithItsSound) {
    ReelFixture plain;
    const Watched none = SpinWatching(plain, support::NoWinWindow());
    EXPECT_FALSE(none.anticipated);
    EXPECT_FALSE(none.highlighted);
    EXPECT_EQ(plain.h.audio()->CountPlays("anticipation"), 0u);

    struct Case {
        const char* what;
        Window window;
    };
    const Case cases[] = {
        {"two scatters", OneShort(support::kScatter, 0)},
        {"two bonus symbols on the middle line", OneShort(support::kBonus, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReelFixture f;
        const Watched seen = SpinWatching(f, c.window);
        EXPECT_TRUE(seen.anticipated);
        EXPECT_TRUE(seen.highlighted);
        EXPECT_GT(seen.frames, none.frames) << "the last reels took longer";
        EXPECT_EQ(f.h.audio()->CountPlays("anticipation"), 1u);
        EXPECT_FALSE(f.machine().Anticipating()) << "over with the spin";
    }
    {
        // Two bonus symbols on a line not played.
        ReelFixture f;
        f.h.Step();
        f.machine().lineCount = 1;  // the middle line only; row 0 is the top line
        EXPECT_FALSE(SpinWatching(f, OneShort(support::kBonus, 0)).anticipated);
    }
}

TEST(Anticipation, TurboAndSlamStopLeaveItOut) {
    {
        ReelFixture f;
        common::Preferences p = f.machine().aids.Prefs();
        p.turbo = true;
        f.machine().aids.SetPrefs(p);
        EXPECT_FALSE(SpinWatching(f, OneShort(support::kScatter, 0)).anticipated);
        EXPECT_EQ(f.h.audio()->CountPlays("anticipation"), 0u);
    }
    {
        ReelFixture f;
        const Watched seen = SpinWatching(f, OneShort(support::kScatter, 0), true);
        EXPECT_FALSE(seen.anticipated);
        EXPECT_EQ(f.h.audio()->CountPlays("anticipation"), 0u);
    }
}

// The same seed, spun with anticipation (turbo off) and without it (turbo on): the same windows
// and the same balance after every spin.
TEST(Anticipation, ChangesNoWindowAndNoPay) {
    struct Run {
        std::vector<std::vector<int>> windows;
        std::vector<float> balances;
        int anticipated = 0;
    };
    auto play = [](bool turbo) {
        ReelOptions o;
        o.seed = 20;
        ReelFixture f(o);
        auto& m = f.machine();
        common::Preferences p = m.aids.Prefs();
        p.turbo = turbo;
        p.bigWins = false;
        m.aids.SetPrefs(p);
        f.h.Step();
        Run run;
        int seen = 0;
        for (int spin = 0; spin < 40; ++spin) {
            m.Spin(m.TotalBet());
            bool anticipated = false;
            f.h.StepUntil(
                [&] {
                    if (m.acceptedSpins != seen) {
                        seen = m.acceptedSpins;
                        run.windows.push_back(m.faceIcons);
                    }
                    anticipated = anticipated || m.Anticipating();
                    if (m.CanAutoPick()) m.AutoPick();
                    return f.Idle() && m.scattersLeft == 0 &&
                           f.user()->fluxCoins == f.user()->coins;
                },
                120);
            run.anticipated += anticipated;
            run.balances.push_back(f.user()->coins);
        }
        return run;
    };
    const Run with = play(false), without = play(true);
    EXPECT_GT(with.anticipated, 0) << "the seed gives an anticipated spin";
    EXPECT_EQ(without.anticipated, 0);
    EXPECT_EQ(with.windows, without.windows);
    EXPECT_EQ(with.balances, without.balances);
}

}  // namespace
