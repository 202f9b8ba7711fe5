// The big-win celebration: its tiers, its count-up, and the taps that skip and close it.
#include <gtest/gtest.h>

#include <algorithm>

#include "machine/player_aids.h"
#include "support/reel_fixture.h"

namespace {

using common::Celebration;
using common::TierOf;
using common::WinTier;
using support::ReelFixture;
using support::Window;

TEST(BigWin, TiersByMultipleOfTheTotalBet) {
    struct Case {
        float win, bet;
        WinTier tier;
    };
    const Case cases[] = {
        {89.99f, 9, WinTier::None}, {90, 9, WinTier::Big},      {224.9f, 9, WinTier::Big},
        {225, 9, WinTier::Mega},    {449.9f, 9, WinTier::Mega}, {450, 9, WinTier::Epic},
        {1e9f, 9, WinTier::Epic},   {5, 0.5f, WinTier::Big},    {100, 0, WinTier::None},
        {0, 9, WinTier::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TierOf(c.win, c.bet), c.tier) << c.win << " on a bet of " << c.bet;
}

TEST(BigWin, CountsUpThenStaysAMomentAndClosesWhereATapSkipsToTheEnd) {
    Celebration c;
    c.Start(WinTier::Mega, 300, false);
    ASSERT_TRUE(c.Showing());
    c.Update(1.0f);
    EXPECT_GT(c.Shown(), 0);
    EXPECT_LT(c.Shown(), 300);
    const float early = c.Shown();
    c.Update(1.0f);
    EXPECT_GT(c.Shown(), early);
    c.Skip();
    EXPECT_EQ(c.Shown(), 300) << "a tap skips to the end of the count";
    EXPECT_TRUE(c.Showing()) << "the end stays a moment";
    c.Skip();
    EXPECT_FALSE(c.Showing()) << "a second tap closes it";

    Celebration alone, fast;
    alone.Start(WinTier::Big, 90, false);
    fast.Start(WinTier::Big, 90, true);
    for (int i = 0; i < 60 * 3; ++i) {
        alone.Update(1 / 60.0f);
        fast.Update(1 / 60.0f);
    }
    EXPECT_EQ(alone.Shown(), 90);
    EXPECT_TRUE(alone.Showing());
    EXPECT_FALSE(fast.Showing()) << "turbo shortens it";
    for (int i = 0; i < 60 * 2; ++i)
        alone.Update(1 / 60.0f);
    EXPECT_FALSE(alone.Showing()) << "it closes by itself";
}

Window AllOf(int kind) {
    Window w;
    w.fill(kind);
    return w;
}

void EnableBigWins(ReelFixture& f, bool on) {
    common::Preferences p = f.machine().aids.Prefs();
    p.bigWins = on;
    f.machine().aids.SetPrefs(p);
}

// Spins through the machine and steps until its win is settled.
void SpinAndSettle(ReelFixture& f) {
    auto& m = f.machine();
    m.Spin(m.TotalBet());
    ASSERT_TRUE(f.StepUntilIdle());
    f.h.Step(2);
}

TEST(BigWin, ASpinsWinIsCelebratedByItsTier) {
    struct Case {
        int kind;
        float win;  // nine lines at a bet of 1
        WinTier tier;
    };
    const Case cases[] = {{support::kCherry, 45, WinTier::None},
                          {support::kLemon, 90, WinTier::Big},
                          {support::kBell, 225, WinTier::Mega},
                          {support::kBar, 450, WinTier::Epic}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.win);
        ReelFixture f;
        EnableBigWins(f, true);
        f.machine().windows.push_back(AllOf(c.kind));
        SpinAndSettle(f);
        EXPECT_EQ(f.machine().totalPayout, c.win);
        const common::Celebration& shown = f.machine().aids.celebration();
        EXPECT_EQ(shown.Tier(), c.tier);
        if (c.tier != WinTier::None) {
            EXPECT_EQ(shown.Amount(), c.win);
            EXPECT_FALSE(f.h.GuiWithText(common::TierTitle(c.tier)).empty());
        }
    }
}

TEST(BigWin, OnForANewPlayerAndNothingShownWhenSwitchedOff) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        ReelFixture f;
        if (!on) EnableBigWins(f, false);
        f.machine().windows.push_back(AllOf(support::kBar));
        SpinAndSettle(f);
        EXPECT_EQ(f.machine().totalPayout, 450);
        EXPECT_EQ(f.machine().aids.celebration().Showing(), on);
        EXPECT_EQ(f.h.GuiWithText("EPIC WIN").empty(), !on);
    }
}

TEST(BigWin, ATapSkipsTheCountAndNeverReachesTheMachine) {
    ReelFixture f;
    auto& m = f.machine();
    EnableBigWins(f, true);
    m.windows.push_back(AllOf(support::kLemon));
    SpinAndSettle(f);
    ASSERT_TRUE(m.aids.celebration().Counting());
    EXPECT_TRUE(f.h.GuiWithText("90").empty()) << "still counting";
    // A tap on the spin button under the celebration: skips, spins nothing.
    f.TapButton(common::ButtonInfo::FunctionType::Spin);
    f.h.Step();
    EXPECT_EQ(m.acceptedSpins, 1);
    EXPECT_FALSE(m.aids.celebration().Counting());
    EXPECT_EQ(f.h.GuiWithText("90").size(), 1u);
    EXPECT_EQ(f.h.GuiWithText("Tap to continue").size(), 1u);
    f.TapButton(common::ButtonInfo::FunctionType::Spin);
    f.h.Step();
    EXPECT_FALSE(m.aids.celebration().Showing());
    EXPECT_EQ(m.acceptedSpins, 1);
    f.TapButton(common::ButtonInfo::FunctionType::Spin);
    f.h.Step();
    EXPECT_EQ(m.acceptedSpins, 2) << "once it is gone, spin spins again";
}

// The celebration and the WIN display count one amount the same way: in every frame of the count
// both show the same figure, in the same words.
TEST(BigWin, TheCelebrationAndTheWinDisplayShowOneFigure) {
    ReelFixture f;
    auto& m = f.machine();
    EnableBigWins(f, true);
    m.windows.push_back(AllOf(support::kBell));
    m.Spin(m.TotalBet());
    ASSERT_TRUE(f.h.StepUntil([&] { return m.aids.celebration().Showing(); }, 30));
    int frames = 0;
    while (m.aids.celebration().Counting() && frames < 60 * 30) {
        f.h.Step();
        ++frames;
        const std::string win = f.display(common::DisplayInfo::FunctionType::TotalWin)->text;
        ASSERT_FALSE(win.empty()) << "frame " << frames;
        // The celebration's figure is its largest text (a line number may read the same).
        const auto same = f.h.GuiWithText(win);
        ASSERT_TRUE(std::any_of(same.begin(), same.end(),
                                [](const platform::GuiCommand& c) { return c.fontSize >= 60; }))
            << "frame " << frames << ": the WIN display says " << win;
    }
    EXPECT_GT(frames, 10) << "the count took some frames";
    EXPECT_EQ(f.display(common::DisplayInfo::FunctionType::TotalWin)->text, "225");
}

TEST(BigWin, ARewardedVideoIsNoPartOfTheWin) {
    ReelFixture f;
    auto& m = f.machine();
    EnableBigWins(f, true);
    m.windows.push_back(support::NoWinWindow());
    m.Spin(m.TotalBet());
    f.h->store().SetInt("AdRewaardCredited", 10000);
    ASSERT_TRUE(f.StepUntilIdle());
    f.h.Step(60);
    EXPECT_EQ(m.totalPayout, 0) << "the reward, credited during the spin, is no win";
    EXPECT_EQ(m.Told().title, "+2,000 coins");
    EXPECT_FALSE(m.aids.celebration().Showing());
}

}  // namespace
