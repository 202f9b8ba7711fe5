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
        {89.99f, 9, WinTier::None}, {90, 9, WinTier::Big},       {224.9f, 9, WinTier::Big},
        {225, 9, WinTier::Super},   {449.9f, 9, WinTier::Super}, {450, 9, WinTier::Mega},
        {1e9f, 9, WinTier::Mega},   {5, 0.5f, WinTier::Big},     {100, 0, WinTier::None},
        {0, 9, WinTier::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TierOf(c.win, c.bet), c.tier) << c.win << " on a bet of " << c.bet;
}

TEST(BigWin, CountsUpThenStaysAMomentAndClosesWhereATapSkipsToTheEnd) {
    Celebration c;
    c.Start(WinTier::Super, 300, 9, false);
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
    alone.Start(WinTier::Big, 90, 9, false);
    fast.Start(WinTier::Big, 90, 9, true);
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
                          {support::kBell, 225, WinTier::Super},
                          {support::kBar, 450, WinTier::Mega}};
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
            // The title climbs with the count to the win's own tier.
            EXPECT_FALSE(f.h.GuiWithText("BIG WIN").empty()) << "every count starts at BIG";
            ASSERT_TRUE(f.h.StepUntil([&] { return !shown.Counting(); }, 10));
            f.h.Step();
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
        EXPECT_EQ(f.h.GuiWithText("BIG WIN").empty(), !on);
    }
}

// The title climbs BIG, SUPER, MEGA at the very moments the count passes 10, 25 and 50 total
// bets, and grows in each time; reduced motion shows the amount and the title at once and still.
TEST(BigWin, TheTitleClimbsWithTheCountAndStandsStillWithReducedMotion) {
    Celebration c;
    c.Start(WinTier::Mega, 900, 9, false);
    std::vector<WinTier> seen;
    bool grewAfterEachClimb = true;
    for (int frame = 0; c.Counting() && frame < 60 * 20; ++frame) {
        const WinTier now = c.ShownTier();
        if (seen.empty() || seen.back() != now) {
            seen.push_back(now);
            grewAfterEachClimb = grewAfterEachClimb && c.TitleScale() < 1;
        }
        const WinTier byCount = common::TierOf(c.Shown(), 9);
        ASSERT_EQ(now, std::max(byCount, WinTier::Big)) << c.Shown();
        c.Update(1 / 60.0f);
    }
    EXPECT_EQ(seen, (std::vector{WinTier::Big, WinTier::Super, WinTier::Mega}));
    EXPECT_TRUE(grewAfterEachClimb);
    c.Update(Celebration::kTitleGrowSeconds);
    EXPECT_EQ(c.TitleScale(), 1);

    Celebration still;
    still.Start(WinTier::Mega, 900, 9, false, true);
    EXPECT_FALSE(still.Counting());
    EXPECT_EQ(still.Shown(), 900);
    EXPECT_EQ(still.Title(), "MEGA WIN");
    EXPECT_EQ(still.TitleScale(), 1);
    still.Update(2);
    EXPECT_TRUE(still.Showing()) << "it stays to be read";
}

// The coin fountain rises behind the amount while it shows, drawn over the backdrop, and its
// own sound plays; reduced motion leaves the coins out.
TEST(BigWin, ACoinFountainAndAFanfareUnlessMotionIsReduced) {
    for (bool still : {false, true}) {
        SCOPED_TRACE(still);
        ReelFixture f;
        if (still) {
            common::Preferences p = f.machine().aids.Prefs();
            p.reducedMotion = true;
            f.machine().aids.SetPrefs(p);
        }
        f.machine().windows.push_back(AllOf(support::kBar));
        SpinAndSettle(f);
        ASSERT_TRUE(f.machine().aids.celebration().Showing());
        f.h.Step(30);
        const platform::TextureRef coin = f.h->assets().LoadTexture("pictures/ui/coin.svg");
        size_t coins = 0;
        for (const platform::GuiCommand& g : f.h->LastDrawList().gui)
            coins += g.kind == platform::GuiCommand::Texture && g.texture == coin;
        EXPECT_EQ(coins > 0, !still) << coins;
        EXPECT_EQ(f.h.audio()->CountPlays("celebration"), 1u);
    }
}

// Each settled win is heard once, by its size: a small one below two total bets, a medium one
// from there, and a big one by the celebration's fanfare alone (by the medium sound when the
// celebration is switched off). A spin that wins nothing plays no win sound.
TEST(BigWin, EveryWinIsHeardByItsSize) {
    Window small = support::NoWinWindow();
    for (int r = 0; r < 5; ++r) {  // two rows: 15 on a total bet of 9
        small[3 * r] = support::kLemon;
        small[3 * r + 1] = support::kCherry;
    }
    struct Case {
        const char* what;
        Window window;
        bool celebration;
        const char* heard;  // the one win sound of the spin, or "" for none
    };
    const Case cases[] = {{"no win", support::NoWinWindow(), true, ""},
                          {"small", small, true, "win_small"},
                          {"medium", AllOf(support::kCherry), true, "win_medium"},
                          {"big", AllOf(support::kBar), true, "celebration"},
                          {"big, celebration off", AllOf(support::kBar), false, "win_medium"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReelFixture f;
        EnableBigWins(f, c.celebration);
        f.machine().windows.push_back(c.window);
        SpinAndSettle(f);
        for (const char* sound : {"win_small", "win_medium", "celebration"})
            EXPECT_EQ(f.h.audio()->CountPlays(sound), std::string(sound) == c.heard ? 1u : 0u)
                << sound;
    }
    EXPECT_FALSE(common::WinCue(0, 9));
    EXPECT_EQ(common::WinCue(17.99, 9), common::Cue::SmallWin);
    EXPECT_EQ(common::WinCue(18, 9), common::Cue::MediumWin);
}

// A feature's moment in the same style: the spins won, and the total of the free spins when the
// last one ends.
TEST(BigWin, FeaturesGetTheirMoment) {
    ReelFixture f;
    auto& m = f.machine();
    m.currentBet = 0;  // small enough that no free spin's win is big
    support::Window scatters = support::NoWinWindow();
    for (int r = 0; r < 3; ++r)
        scatters[3 * r + 2] = support::kScatter;
    m.windows.push_back(scatters);
    m.Spin(m.TotalBet());
    ASSERT_TRUE(f.h.StepUntil([&] { return m.aids.celebration().Showing(); }, 10));
    EXPECT_EQ(m.aids.celebration().What(), Celebration::Moment::FreeSpinsWon);
    EXPECT_EQ(m.aids.celebration().Amount(), 3);
    f.h.Step();
    EXPECT_FALSE(f.h.GuiWithText("FREE SPINS").empty());
    EXPECT_FALSE(f.h.GuiWithText("3").empty());
    // The three free spins: one line of lemons on each.
    support::Window lemons = support::NoWinWindow();
    for (int r = 0; r < 3; ++r)
        lemons[3 * r + 1] = support::kLemon;
    for (int i = 0; i < 3; ++i)
        m.windows.push_back(lemons);
    ASSERT_TRUE(f.h.StepUntil(
        [&] {
            return m.aids.celebration().Showing() &&
                   m.aids.celebration().What() == Celebration::Moment::FreeSpinsTotal;
        },
        60));
    const float lineWin = m.linesInfo.lineInfo[0].winningValue;
    EXPECT_GT(lineWin, 0);
    EXPECT_FLOAT_EQ(m.aids.celebration().Amount(), 3 * lineWin) << "the run's total";
    f.h.Step();
    EXPECT_FALSE(f.h.GuiWithText("FREE SPINS WIN").empty());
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
