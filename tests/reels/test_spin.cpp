// The spin and the reel stop: refusals, the bet and its storage, experience, the stop order,
// sounds, marking and crediting, the rebound and the rewarded-video credit.
#include <gtest/gtest.h>

#include "platform/engine.h"
#include "support/reel_fixture.h"

namespace {

using common::ButtonInfo;
using common::DisplayInfo;
using platform::SoundEvent;
using support::ReelFixture;
using support::ReelOptions;
using support::TwoPayingLines;
using support::Window;

// The colour comes back as a copy, so a tint stored in a Snapshot stays as it was when the button
// later dims or lights. White means lit and Grey means dimmed throughout these tests.
platform::Color Tint(ReelFixture& f, ButtonInfo::FunctionType t) {
    return f.button(t)->GetComponent<platform::SpriteView>()->material->color;
}

// --- refusals -------------------------------------------------------------------------------

struct Snapshot {
    // Without a player the figures read from the profile keep these zeros in both snapshots, so
    // the no-profile case still compares equal.
    float coins = 0, stored = 0, flux = 0, experience = 0, totalPayout = 0;
    size_t sounds = 0;
    // Held only to compare identity and never dereferenced, because a rebuild destroys the reel it
    // points to.
    const platform::SceneObject* reel0 = nullptr;
    std::vector<int> window;
    platform::Color spinTint;
    bool spinning = false;
    int accepted = 0;

    static Snapshot Take(ReelFixture& f) {
        Snapshot s;
        auto& m = f.machine();
        if (auto* u = f.user()) {
            s.coins = u->coins;
            s.flux = u->fluxCoins;
            s.experience = u->experience;
        }
        // A missing key reads as -1, which no balance here can be, so a refused spin that wrote a
        // first "Coins" value of 0 would still show.
        s.stored = f.h->store().GetNumber("Coins").value_or(-1);
        s.totalPayout = m.totalPayout;
        // The event list only grows as sounds play, so an equal count before and after means that
        // nothing was heard in between.
        s.sounds = f.h.audio()->events.size();
        s.reel0 = m.reelInfo[0].reel.get();
        s.window = m.faceIcons;
        s.spinTint = Tint(f, ButtonInfo::FunctionType::Spin);
        s.spinning = m.spinning;
        s.accepted = m.acceptedSpins;
        return s;
    }
    // Called on the later snapshot with the earlier one as the argument. These are EXPECTs, not
    // ASSERTs, so one run reports each field that moved.
    void ExpectSame(const Snapshot& o) const {
        EXPECT_EQ(coins, o.coins);
        EXPECT_EQ(flux, o.flux);
        EXPECT_EQ(stored, o.stored);
        EXPECT_EQ(experience, o.experience);
        EXPECT_EQ(totalPayout, o.totalPayout);
        EXPECT_EQ(sounds, o.sounds) << "a refused spin plays nothing";
        EXPECT_EQ(reel0, o.reel0) << "a refused spin builds no reels";
        EXPECT_EQ(window, o.window);
        EXPECT_EQ(spinTint, o.spinTint) << "a refused spin darkens nothing";
        EXPECT_EQ(spinning, o.spinning);
        EXPECT_EQ(accepted, o.accepted);
    }
};

// Each case brings a fresh machine into a state that must refuse, takes a snapshot, asks for a
// spin and compares. No frame passes between the two snapshots, so reels already turning or a
// balance still counting up cannot cause a difference by themselves.
TEST(Spin, RefusedSpinsChangeNothing) {
    struct Case {
        const char* name;
        ReelOptions options;
        // Returns void because the gtest ASSERT macros need that. A failed ASSERT inside it leaves
        // only the lambda, and the loop carries on with the same case.
        std::function<void(ReelFixture&)> prepare;
        float deduction;
    };
    ReelOptions tenLines;
    tenLines.lines = 10;
    tenLines.coins = 9.99f;
    ReelOptions noPlayer;
    noPlayer.withPlayer = false;
    std::vector<Case> cases = {
        {"balance 9.99 against 10", tenLines, [](ReelFixture&) {}, 10},
        {"no profile", noPlayer, [](ReelFixture&) {}, 0},
        {"reels still turning",
         {},
         [](ReelFixture& f) {
             // The first spin is accepted and one frame turns the reels. The second request, for
             // the same 9, is the one under test, and the default balance could pay both.
             f.machine().Spin(9);
             f.h.Step();
         },
         9},
        {"pick game open",
         {},
         [](ReelFixture& f) {
             Window w = support::NoWinWindow();
             // Cells are numbered 3 * reel + row, so 1, 4 and 7 are the middle row of reels 0 to
             // 2. Three bonus symbols there open the pick game. The refused request then asks for
             // 0 coins, so a short balance cannot be the reason for the refusal.
             w[1] = w[4] = w[7] = support::kBonus;
             f.machine().windows.push_back(w);
             ASSERT_TRUE(f.SpinAndStop(9));
             ASSERT_TRUE(f.machine().inBonusGame);
         },
         0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReelFixture f(c.options);
        f.h.Step();
        c.prepare(f);
        const Snapshot before = Snapshot::Take(f);
        f.machine().Spin(c.deduction);
        Snapshot::Take(f).ExpectSame(before);
    }

    // Through the spin button too: a tap at 9.99 against a total bet of 10 does nothing.
    ReelFixture f(tenLines);
    f.h.Step();
    const Snapshot before = Snapshot::Take(f);
    f.TapButton(ButtonInfo::FunctionType::Spin);
    f.h.Step();
    // Proves that the tap reached the machine and asked for 10 lines at 1 each. Without this check
    // a tap that missed the button would pass as a refusal.
    EXPECT_EQ(f.machine().requests, std::vector<double>{10});
    Snapshot::Take(f).ExpectSame(before);
}

TEST(Spin, WholeBalanceIsAcceptedAndStoredAtOnce) {
    ReelOptions o;
    o.lines = 10;  // total bet 10 at the default bet of 1 per line
    o.coins = 10;
    ReelFixture f(o);
    // A losing window keeps any win out of the balance, so the zeros below can come only from the
    // bet.
    f.machine().windows.push_back(support::NoWinWindow());
    f.h.Step();
    f.TapButton(ButtonInfo::FunctionType::Spin);
    f.h.Step();
    ASSERT_TRUE(f.machine().spinning);
    EXPECT_EQ(f.user()->coins, 0);
    // The shown balance drops together with the real one when a bet is taken; only credits are
    // counted up.
    EXPECT_EQ(f.user()->fluxCoins, 0);
    // Stored before any credit: quitting now must not give the bet back.
    EXPECT_EQ(f.h->store().GetNumber("Coins").value_or(-1), 0);
    EXPECT_EQ(f.h.audio()->CountPlays("spin_start"), 1u);
    EXPECT_EQ(Tint(f, ButtonInfo::FunctionType::Spin), platform::Color::Grey());
    // Only some buttons dim during a spin: the pay table stays lit while the reels turn.
    EXPECT_EQ(Tint(f, ButtonInfo::FunctionType::PayTable), platform::Color::White());
}

TEST(Spin, TwoMachinesInTwoEnginesPlayEachOnItsOwnProfile) {
    ReelOptions o;
    o.coins = 500;
    // Both fixtures are alive at once, with 500 and the default 1000 coins, so a profile or store
    // shared between the engines would show up as a wrong balance on one side.
    ReelFixture a(o), b;
    ASSERT_NE(a.user(), nullptr);
    ASSERT_NE(b.user(), nullptr) << "the second engine's player removed itself";
    a.machine().windows.push_back(support::NoWinWindow());
    a.h.Step();
    b.h.Step();
    a.TapButton(ButtonInfo::FunctionType::Spin);
    a.h.Step();
    ASSERT_TRUE(a.machine().spinning);
    EXPECT_EQ(a.user()->coins, 500 - a.machine().TotalBet());
    EXPECT_EQ(a.h->store().GetNumber("Coins"), a.user()->coins);
    EXPECT_EQ(b.user()->coins, 1000);
    EXPECT_EQ(b.h->store().GetNumber("Coins"), 1000.0);
    EXPECT_FALSE(b.machine().spinning);
}

TEST(Spin, FreeSpinTakesNoCoinsButEarnsTheTotalBetAsExperience) {
    ReelFixture f;
    auto& m = f.machine();
    m.currentBet = 4;  // 2 per line, 9 lines
    const float coins = f.user()->coins;
    const float experience = f.user()->experience;
    m.Spin(0);
    ASSERT_TRUE(m.spinning);
    EXPECT_EQ(f.user()->coins, coins);
    // Experience follows the bet in force, not the coins taken: 2 a line on 9 lines gives 18
    // although the deduction was 0. It is stored within the Spin call itself, as no frame has run
    // yet.
    EXPECT_EQ(f.user()->experience, experience + 18);
    EXPECT_EQ(f.h->store().GetFloat("Experience"), experience + 18);
}

TEST(Spin, EqualStripsStopInOneFrameInReelOrderAndEndTheSpinOnce) {
    ReelOptions o;
    // With no growth from reel to reel all five strips are equally long, so they reach their
    // resting places in the same frame.
    o.iconsPerReelDifference = 0;
    ReelFixture f(o);
    auto& m = f.machine();
    m.windows.push_back(TwoPayingLines());  // 5 + 10 at a line bet of 1
    f.h.Step();
    const float start = f.user()->coins;
    m.Spin(9);
    // Taken after Spin so that the sound of the start is not among the events searched below.
    const size_t from = f.h.audio()->events.size();
    int frames = 0;
    // Until the frame in which reel 0 stops, the other four must still be turning. That frame
    // itself is left to the sound log below, and the cap of 600 frames keeps a reel that never
    // stops from hanging the test.
    while (m.reelInfo[0].spinning && frames < 600) {
        f.h.Step();
        ++frames;
        if (!m.reelInfo[0].spinning) break;
        for (int k = 1; k < 5; ++k)
            ASSERT_TRUE(m.reelInfo[k].spinning);
    }
    ASSERT_FALSE(m.reelInfo[0].spinning);
    std::vector<std::string> stops;
    double at = -1;
    for (size_t i = from; i < f.h.audio()->events.size(); ++i) {
        const SoundEvent& e = f.h.audio()->events[i];
        // rfind with position 0 tests for a prefix, so only one-shot sounds played by the reel
        // objects pass.
        if (e.kind != SoundEvent::PlayOneShot || e.object.rfind("Reel ", 0) != 0) continue;
        stops.push_back(e.object);
        if (at < 0) at = e.time;
        EXPECT_EQ(e.time, at) << "all five in one frame";
    }
    EXPECT_EQ(stops, (std::vector<std::string>{"Reel 0", "Reel 1", "Reel 2", "Reel 3", "Reel 4"}));
    EXPECT_TRUE(m.Settling()) << "the reels spring back before the win is shown";
    EXPECT_EQ(f.user()->coins, start - 9);
    ASSERT_TRUE(f.h.StepUntil([&] { return !m.spinning; }, 2));
    EXPECT_EQ(f.user()->coins, start - 9 + 15) << "credited once";
    EXPECT_EQ(m.totalPayout, 15);
}

TEST(Spin, TheWinIsShownOnceEveryReelRestsAndCountsUpInTheWinDisplay) {
    ReelFixture f;
    auto& m = f.machine();
    // A hundred total bets: the WIN display alone counts it while the celebration is off.
    common::Preferences p = m.aids.Prefs();
    p.bigWins = false;
    m.aids.SetPrefs(p);
    m.currentBet = 5;  // 5 a line, 45 in all
    Window sevens;
    sevens.fill(support::kSeven);  // nine lines of five sevens: 9 x 100 x 5 = 4500
    m.windows.push_back(sevens);
    f.h.Step();
    const float start = f.user()->coins;
    auto* win = f.display(DisplayInfo::FunctionType::TotalWin);
    auto anyLineShown = [&] {
        for (auto& line : m.linesInfo.lineInfo)
            if (line.lineParent && line.lineParent->ActiveSelf()) return true;
        return false;
    };
    // Heights are compared exactly: a reel that is a hair short of its goal still counts as
    // moving, and the win must wait for it.
    auto atRest = [&] {
        for (auto& reel : m.reelInfo)
            if (reel.spinning || reel.reel->Position().y != reel.targetPosition) return false;
        return true;
    };
    f.TapButton(ButtonInfo::FunctionType::Spin);
    f.h.Step();
    ASSERT_TRUE(m.spinning);
    bool sawLastReelBounce = false;
    std::vector<std::string> shown;
    // Runs past the end of the spin until the shown balance has caught up with the real one,
    // because the WIN display is still counting during that time.
    for (int frame = 0; frame < 600 && (m.spinning || f.user()->fluxCoins != f.user()->coins);
         ++frame) {
        f.h.Step();
        // Any one sign counts as showing the win: a drawn line, text in the WIN display, a balance
        // other than the start less the bet of 45, or the winning effects.
        const bool presented = anyLineShown() || !win->text.empty() ||
                               f.user()->coins != start - 45 || m.displayWinningEffects;
        // Reel 4 has stopped turning but some reel is still off its goal: this is the rebound, the
        // stretch in which a win shown too early would appear.
        if (!m.reelInfo[4].spinning && !atRest()) {
            sawLastReelBounce = true;
            ASSERT_FALSE(presented) << "frame " << frame << ": the win shows over bouncing reels";
        }
        if (presented) {
            ASSERT_TRUE(atRest()) << "frame " << frame;
        }
        // Stores a figure only when it differs from the last one, so frames that repeat a text do
        // not break the strictly rising order checked below.
        if (!win->text.empty() && (shown.empty() || shown.back() != win->text))
            shown.push_back(win->text);
    }
    EXPECT_TRUE(sawLastReelBounce) << "reel 4 springs back after its stop";
    EXPECT_FALSE(m.spinning);
    EXPECT_EQ(f.user()->coins, start - 45 + 4500);
    // The WIN display ran up through the figures to the whole win, never down.
    ASSERT_GE(shown.size(), 10u);
    EXPECT_EQ(shown.back(), "4500");
    for (size_t i = 1; i < shown.size(); ++i)
        EXPECT_LT(std::stof(shown[i - 1]), std::stof(shown[i]))
            << shown[i - 1] << " then " << shown[i];
}

TEST(Spin, ReelsBeforeTheLastPlayOnlyTheirStopSound) {
    ReelFixture f;
    auto& m = f.machine();
    m.windows.push_back(TwoPayingLines());
    f.h.Step();
    m.Spin(9);
    const float afterBet = f.user()->coins;
    const size_t from = f.h.audio()->events.size();
    // The default strips grow by one symbol from reel to reel, so reel 3 comes to rest while reel
    // 4 is still turning. The checks below look at that gap.
    ASSERT_TRUE(f.h.StepUntil([&] { return !m.reelInfo[3].spinning; }, 10));
    ASSERT_TRUE(m.reelInfo[4].spinning) << "the longer strip stops later";
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(f.CountSounds("Reel " + std::to_string(k), SoundEvent::PlayOneShot, from), 1u);
    EXPECT_EQ(f.CountSounds("Reel 4", SoundEvent::PlayOneShot, from), 0u);
    // Four events for four stopped reels leave no room for a win, bonus or scatter sound before
    // the last reel has stopped.
    EXPECT_EQ(f.h.audio()->events.size() - from, 4u) << "nothing else was heard";
    EXPECT_TRUE(m.spinning);
    EXPECT_EQ(f.user()->coins, afterBet) << "nothing credited before reel 4";
    EXPECT_EQ(Tint(f, ButtonInfo::FunctionType::Spin), platform::Color::Grey());
    // The stop sounds play at cue 1's volume, heard alike everywhere.
    auto* sound = m.reelInfo[0].reel->GetComponent<platform::SoundOutput>();
    EXPECT_EQ(sound->volume, m.audioInfo[1].audioVolume);
    EXPECT_EQ(sound->rollOff, platform::RollOff::Linear);
    EXPECT_EQ(sound->spatialBlend, 0);
}

TEST(Spin, TwoPayingLinesAreCreditedAsOneSum) {
    ReelFixture f;
    auto& m = f.machine();
    m.currentBet = 1;  // 0.25 per line
    m.windows.push_back(TwoPayingLines());
    f.h.Step();
    const float start = f.user()->coins;
    // The bet is 9 x 0.25 = 2.25. The two lines pay 5 x 0.25 = 1.25 and 10 x 0.25 = 2.5, together
    // 3.75, so a balance of 1000 ends at 1001.5.
    ASSERT_TRUE(f.SpinAndStop(m.TotalBet()));
    ASSERT_TRUE(f.h.StepUntil([&] { return f.user()->fluxCoins == f.user()->coins; }, 2));
    EXPECT_FLOAT_EQ(m.linesInfo.lineInfo[0].winningValue, 1.25f);
    EXPECT_FLOAT_EQ(m.linesInfo.lineInfo[1].winningValue, 2.5f);
    for (size_t i = 2; i < m.linesInfo.lineInfo.size(); ++i)
        EXPECT_FALSE(m.linesInfo.lineInfo[i].winner) << "line " << i + 1;
    EXPECT_FLOAT_EQ(m.totalPayout, 3.75f);
    EXPECT_FLOAT_EQ(f.user()->coins, start - 2.25f + 3.75f);
    EXPECT_EQ(f.h->store().GetNumber("Coins").value_or(0), f.user()->coins);
    EXPECT_EQ(f.display(DisplayInfo::FunctionType::TotalWin)->text, "3.75");
    EXPECT_TRUE(m.displayWinningEffects);
    // The winning symbols are marked, the lists of rows used up.
    for (int r = 0; r < 5; ++r) {
        // The window is the end of the strip: the last symbol is the top row, the one before it
        // the middle and the third from the end the bottom. The two winning lines fill the top and
        // middle rows on all five reels, so only the bottom row stays unmarked.
        const auto& strip = m.reelInfo[r].slotOrder;
        const size_t len = strip.size();
        EXPECT_TRUE(strip[len - 1].canAnimate);
        EXPECT_TRUE(strip[len - 2].canAnimate);
        EXPECT_FALSE(strip[len - 3].canAnimate);
    }
    for (auto& line : m.linesInfo.lineInfo)
        EXPECT_TRUE(line.winningIconIDs.empty());
    // The display counts up to the credit, and the shower runs while it does.
    f.h.Step();
    EXPECT_TRUE(m.coinShower->emission.enabled || f.user()->fluxCoins == f.user()->coins);
    EXPECT_TRUE(f.h.StepUntil([&] { return f.user()->fluxCoins == f.user()->coins; }, 5));
}

TEST(Spin, LosingSpinCreditsNothingAndLightsTheButtons) {
    ReelFixture f;
    auto& m = f.machine();
    m.windows.push_back(support::NoWinWindow());
    f.h.Step();
    const float start = f.user()->coins;
    m.Spin(9);
    // Checked with no frame in between: the buttons dim within the Spin call, not at the next
    // update.
    EXPECT_EQ(Tint(f, ButtonInfo::FunctionType::MaxBet), platform::Color::Grey());
    ASSERT_TRUE(f.h.StepUntil([&] { return !m.spinning; }, 10));
    EXPECT_EQ(f.user()->coins, start - 9);
    EXPECT_EQ(m.totalPayout, 0);
    EXPECT_FALSE(m.displayWinningEffects);
    EXPECT_EQ(f.display(DisplayInfo::FunctionType::TotalWin)->text, "");
    for (auto& b : m.buttonInfo)
        EXPECT_EQ(b.sprite->GetComponent<platform::SpriteView>()->material->color,
                  platform::Color::White());
    EXPECT_EQ(m.curSpinSpeed, 0);
}

TEST(Spin, ReadingFromTheRightMarksReelFourForTheFirstEntry) {
    for (common::PayoutOrder order :
         {common::PayoutOrder::fromLeft, common::PayoutOrder::fromRight}) {
        ReelOptions o;
        o.order = order;
        ReelFixture f(o);
        auto& m = f.machine();
        // Middle row: cherries on reels 2 to 4 only, so only reading from the right pays.
        Window w = support::NoWinWindow();
        w[3 * 2 + 1] = w[3 * 3 + 1] = w[3 * 4 + 1] = support::kCherry;
        // Top row: cherries on reels 0 to 2 only, paying from the left.
        w[0] = w[3] = w[6] = support::kCherry;
        m.windows.push_back(w);
        // With further lines active, a line bending through both rows could pay too and mark cells
        // that this test expects to be unmarked.
        m.lineCount = 2;  // the middle and top lines only
        ASSERT_TRUE(f.SpinAndStop(2));
        auto marked = [&](int r, int row) {
            const auto& strip = m.reelInfo[r].slotOrder;
            // Row 0 is the top of the window and so the last symbol of the strip.
            return strip[strip.size() - 1 - row].canAnimate;
        };
        const bool right = order == common::PayoutOrder::fromRight;
        SCOPED_TRACE(right ? "fromRight" : "fromLeft");
        // Reel 2 carries a cherry in both rows, so only the row tells the two readings apart.
        // Reading from the right must mark the middle row from reel 4 inwards and leave the top
        // row alone; from the left it is the reverse.
        EXPECT_EQ(marked(4, 1), right);
        EXPECT_EQ(marked(2, 1), right);
        EXPECT_EQ(marked(0, 0), !right);
        EXPECT_EQ(marked(2, 0), !right);
        EXPECT_FALSE(marked(4, 0));
        EXPECT_FALSE(marked(0, 1));
    }
}

TEST(Spin, EverySpinEndsWhereverTheMachineStands) {
    // Reels are children of the machine object; read back through an offset parent a height
    // can round away from the goal it was set to.
    ReelFixture f;
    auto& m = f.machine();
    // Neither 3.3 nor 5.3 has an exact float form, which provokes the rounding described above. A
    // stop that waited for exact equality might then never come.
    f.machineObject()->SetPosition({3.3f, 5.3f, -10});
    for (int spin = 0; spin < 30; ++spin) {
        ASSERT_TRUE(f.SpinAndStop(0)) << "spin " << spin;
        // The windows are drawn freely here, so a pick game or free spins may follow; they must be
        // over before the next request is accepted.
        ASSERT_TRUE(f.StepUntilIdle(60));
        for (auto& reel : m.reelInfo)
            EXPECT_FALSE(reel.spinning);
    }
}

TEST(Spin, StoppedReelSpringsBackWithoutPassingItsRestingPlace) {
    ReelOptions o;
    o.reboundAmount = 3;
    o.reboundSpeed = 4;
    ReelFixture f(o);
    auto& m = f.machine();
    // At rest after set-up: nothing moves.
    f.h.Step(5);
    for (auto& reel : m.reelInfo)
        EXPECT_EQ(reel.reel->Position().y, reel.targetPosition);

    m.Spin(9);
    ASSERT_TRUE(f.h.StepUntil([&] { return !m.reelInfo[0].spinning; }, 10));
    const float rest = m.reelInfo[0].targetPosition;
    float y = m.reelInfo[0].reel->Position().y;
    // The strip moves downwards and stops up to reboundAmount below its resting place, then rises.
    // With 3 set, the first height must lie between rest - 3 and rest.
    EXPECT_LT(y, rest);
    EXPECT_GE(y, rest - 3);
    for (int i = 0; i < 600; ++i) {
        f.h.Step();
        const float next = m.reelInfo[0].reel->Position().y;
        // Each frame may only bring the reel closer: never above its resting place, and never back
        // down from the height before.
        ASSERT_LE(next, rest) << "frame " << i;
        ASSERT_GE(next, y) << "frame " << i;
        y = next;
    }
    EXPECT_NEAR(y, rest, 1e-3);
}

TEST(Spin, RewardedVideoCreditArrivesWithinFiftyFrames) {
    ReelFixture f;
    auto& m = f.machine();
    f.h.Step(7);
    const float coins = f.user()->coins;
    f.h->store().SetInt("AdRewaardCredited", 10000);
    int frames = 0;
    // The cap lies above the 50 frames allowed, so a late credit fails the check below and a
    // credit that never comes still ends the loop.
    while (f.user()->coins == coins && frames < 60) {
        f.h.Step();
        ++frames;
    }
    EXPECT_LE(frames, 50);
    EXPECT_EQ(f.user()->coins, coins + 2000);
    EXPECT_EQ(m.totalPayout, 0) << "a reward is no win";
    // The machine sets the key back to 0 once it has paid, which keeps the next look from paying
    // again. The default of -1 tells that zero from a deleted key.
    EXPECT_EQ(f.h->store().GetInt("AdRewaardCredited", -1), 0);
    EXPECT_LT(f.user()->fluxCoins, f.user()->coins) << "counted up, not shown at once";
    f.h.Step(100);
    EXPECT_EQ(f.user()->coins, coins + 2000) << "credited once";
}

TEST(MaxBet, PicksTheLargestAffordableBetAndSpins) {
    struct Case {
        float balance;
        int activeLines;
        int expectedBet;  // -1: unchanged
        bool spins;
    };
    // Bet 6 is 10 a line. MAX BET switches on all nine lines even when only one was active, so 100
    // coins pay 90 in both cases. Half a coin covers no bet on nine lines, and then neither the
    // bet nor the line count may change.
    for (const Case& c : {Case{100, 9, 6, true}, Case{100, 1, 6, true}, Case{0.5f, 9, -1, false}}) {
        SCOPED_TRACE(testing::Message() << c.balance << " on " << c.activeLines << " lines");
        ReelOptions o;
        o.coins = c.balance;
        ReelFixture f(o);
        auto& m = f.machine();
        m.lineCount = c.activeLines;
        m.MaxBet();
        EXPECT_EQ(m.currentBet, c.expectedBet < 0 ? 3 : c.expectedBet);
        EXPECT_EQ(m.lineCount, c.expectedBet < 0 ? c.activeLines : 9);
        EXPECT_EQ(m.spinning, c.spins);
        if (c.spins) {
            EXPECT_EQ(m.requests, std::vector<double>{90});
        }
        EXPECT_EQ(f.user()->coins, c.spins ? c.balance - 90 : c.balance);
    }
}

TEST(MaxBet, RefusesWhileBusy) {
    ReelFixture f;
    auto& m = f.machine();
    m.Spin(9);
    m.MaxBet();
    EXPECT_EQ(m.currentBet, 3);
    // The only request is the first spin's: MAX BET while the reels turn gives up before it
    // changes the bet or asks for a spin.
    EXPECT_EQ(m.requests.size(), 1u);
}

}  // namespace
