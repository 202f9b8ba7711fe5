// Scatter free spins in the reel machine: the award at reel 4's stop, the countdown that plays
// them, and the pause around a pick game won by the same spin.
#include <gtest/gtest.h>

#include "platform/engine.h"
#include "support/reel_fixture.h"

namespace {

using common::ButtonInfo;
using support::ReelFixture;
using support::Window;

platform::Color SpinTint(ReelFixture& f) {
    return f.button(ButtonInfo::FunctionType::Spin)
        ->GetComponent<platform::SpriteView>()
        ->material->color;
}

Window ThreeScatters() {
    Window w = support::NoWinWindow();
    w[0] = w[4] = w[8] = support::kScatter;  // on no common line
    return w;
}

TEST(FreeSpins, ThreeScattersPlayThreeFreeSpinsAndNoMore) {
    ReelFixture f;
    auto& m = f.machine();
    m.windows = {ThreeScatters(), support::NoWinWindow(), support::NoWinWindow(),
                 support::NoWinWindow()};
    f.h.Step();
    const float afterBet = f.user()->coins - 9;
    ASSERT_TRUE(f.SpinAndStop(9));
    const double stoppedAt = f.h->Time();
    EXPECT_EQ(m.scattersLeft, 3);
    EXPECT_EQ(m.tempScatter, 0);
    EXPECT_EQ(f.h.audio()->CountPlays("free_spins"), 1u);
    EXPECT_EQ(SpinTint(f), platform::Color::Grey()) << "dark while free spins remain";

    // The spin button does nothing while free spins remain.
    f.h.Step();
    f.TapButton(ButtonInfo::FunctionType::Spin);
    f.h.Step();
    EXPECT_EQ(m.requests.size(), 1u);

    std::vector<std::string> counts;
    double firstRequestAt = -1;
    const double until = f.h->Time() + 30;
    while (f.h->Time() < until) {
        f.h.Step();
        const std::string& text = m.scatterCountObject->text;
        if (counts.empty() || counts.back() != text) counts.push_back(text);
        if (firstRequestAt < 0 && m.requests.size() > 1) firstRequestAt = f.h->Time();
        if (m.requests.size() == 4 && !m.spinning) break;
    }
    EXPECT_EQ(counts, (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_NEAR(firstRequestAt - stoppedAt, 2.0, 0.1);
    EXPECT_EQ(m.requests, (std::vector<double>{9, 0, 0, 0}));
    EXPECT_EQ(m.acceptedSpins, 4);
    EXPECT_EQ(m.scattersLeft, 0);
    EXPECT_FALSE(m.scatterObject->ActiveSelf());
    EXPECT_EQ(f.user()->coins, afterBet) << "free spins cost nothing";
    EXPECT_EQ(SpinTint(f), platform::Color::White()) << "lit once the last free spin ended";

    f.h.StepSeconds(10);
    EXPECT_EQ(m.requests.size(), 4u) << "no fourth free spin";
}

// The banner names the award the rule gave, then counts the free spins as they play; it is gone
// once the last one has ended.
TEST(FreeSpins, TheBannerNamesTheAwardThenCountsTheSpinsAsTheyPlay) {
    struct Case {
        int scatters;
        std::vector<std::string> banners;
    };
    const Case cases[] = {
        {3, {"3 FREE SPINS", "FREE SPIN 1 OF 3", "FREE SPIN 2 OF 3", "FREE SPIN 3 OF 3"}},
        {4,
         {"8 FREE SPINS", "FREE SPIN 1 OF 8", "FREE SPIN 2 OF 8", "FREE SPIN 3 OF 8",
          "FREE SPIN 4 OF 8", "FREE SPIN 5 OF 8", "FREE SPIN 6 OF 8", "FREE SPIN 7 OF 8",
          "FREE SPIN 8 OF 8"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scatters);
        ReelFixture f;
        auto& m = f.machine();
        Window w = support::NoWinWindow();
        for (int k = 0; k < c.scatters; ++k)
            w[4 * k % 15] = support::kScatter;  // cells 0, 4, 8, 12: never three on a line
        m.windows = {w};
        for (const std::string& b : c.banners)
            if (b.rfind("FREE SPIN ", 0) == 0) m.windows.push_back(support::NoWinWindow());
        f.h.Step();
        ASSERT_TRUE(f.SpinAndStop(9));
        std::vector<std::string> seen;
        auto banner = [&]() -> std::string {
            for (const platform::GuiCommand& g : f.h->LastDrawList().gui)
                if (g.text.find("FREE SPIN") != std::string::npos) return g.text;
            return {};
        };
        const bool ended = f.h.StepUntil(
            [&] {
                const std::string b = banner();
                if (!b.empty() && (seen.empty() || seen.back() != b)) seen.push_back(b);
                return m.scattersLeft == 0 && !m.spinning;
            },
            60);
        ASSERT_TRUE(ended);
        f.h.Step();
        EXPECT_EQ(seen, c.banners);
        EXPECT_EQ(banner(), "") << "no banner once they are over";
    }
}

TEST(FreeSpins, PickGameWonTogetherRunsFirstAndTheFreeSpinsWait) {
    ReelFixture f;
    auto& m = f.machine();
    Window both = support::NoWinWindow();
    both[0] = both[3] = both[6] = support::kScatter;  // top row, reels 0 to 2
    both[1] = both[4] = both[7] = support::kBonus;    // middle row: line 1
    m.windows = {both, support::NoWinWindow(), support::NoWinWindow(), support::NoWinWindow()};
    f.h.Step();
    ASSERT_TRUE(f.SpinAndStop(9));
    EXPECT_EQ(m.scattersLeft, 3);
    EXPECT_TRUE(m.inBonusGame);
    EXPECT_EQ(m.picks, 3);
    EXPECT_EQ(f.h.audio()->CountPlays("free_spins"), 0u) << "the pick game has its own sounds";
    EXPECT_EQ(SpinTint(f), platform::Color::Grey());

    // The countdown stands still for the whole game, the panel hidden by the opening.
    const float timer = m.scatterTimer;
    f.h.StepSeconds(3.5);
    EXPECT_FALSE(m.scatterObject->ActiveSelf());
    for (int i = 0; i < 3; ++i) {
        f.TapItem(i);
        f.h.Step();
    }
    ASSERT_EQ(m.picks, 0);
    ASSERT_TRUE(f.h.StepUntil([&] { return !m.inBonusGame; }, 10));
    EXPECT_EQ(m.scatterTimer, timer);
    EXPECT_EQ(m.requests.size(), 1u);
    EXPECT_EQ(SpinTint(f), platform::Color::Grey());

    // From the closing on the free spins resume, about two seconds later.
    const double closedAt = f.h->Time();
    ASSERT_TRUE(f.h.StepUntil([&] { return m.requests.size() == 2; }, 5));
    EXPECT_NEAR(f.h->Time() - closedAt, timer, 0.1);
    EXPECT_TRUE(m.scatterObject->ActiveSelf());
    EXPECT_EQ(m.requests.back(), 0);
    ASSERT_TRUE(f.StepUntilIdle(30));
    EXPECT_EQ(m.requests.size(), 4u);
    EXPECT_EQ(SpinTint(f), platform::Color::White());
}

}  // namespace
