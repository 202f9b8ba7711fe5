// Autoplay on the reel machine: the menu, each way it ends, and the features it plays on its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/local_ads.h"
#include "support/reel_fixture.h"

namespace {

using common::AutoplayChoice;
using common::AutoplayEnd;
using common::ButtonInfo;
using support::ReelFixture;
using support::ReelOptions;
using support::Window;

Window NoWin() {
    return support::NoWinWindow();
}
Window ThreeScatters() {
    Window w = NoWin();
    // A window is stored reel by reel, three cells each, so cell 3 * reel + row. These are row 0
    // of reel 0, row 1 of reel 1 and row 2 of reel 2: scatters off any straight row.
    w[0] = w[4] = w[8] = support::kScatter;
    return w;
}
Window BonusOnTheMiddleLine() {
    Window w = NoWin();
    // Row 1 of the first three reels, at 3 * 0 + 1, 3 * 1 + 1 and 3 * 2 + 1.
    w[1] = w[4] = w[7] = support::kBonus;
    return w;
}
Window AllCherries() {  // 9 lines of 5: 45 at a total bet of 9
    Window w;
    w.fill(support::kCherry);
    return w;
}
Window MiddleCherries() {  // one line of 5
    Window w = NoWin();
    for (int r = 0; r < 5; ++r)
        w[3 * r + 1] = support::kCherry;
    return w;
}

// Counts the requests that carried a bet above zero, so free spins that run on after autoplay has
// ended do not raise the number.
int PaidSpins(const support::ScriptedReels& m) {
    return static_cast<int>(
        std::count_if(m.requests.begin(), m.requests.end(), [](float d) { return d > 0; }));
}

TEST(Autoplay, EndsOnEachOfItsConditions) {
    struct Case {
        const char* name;
        AutoplayChoice choice;
        std::vector<Window> windows;
        std::optional<float> coins;
        /// Something the player does once autoplay has started its n-th spin.
        int pressAtSpin = 0;
        int paidSpins;
        AutoplayEnd end;
    };
    // A spin count of 0 sets no limit, so those cases run until another condition ends them.
    auto choice = [](int spins, bool feature, float winAbove, float balanceBelow) {
        AutoplayChoice c;
        c.spins = spins;
        c.stopOnFeature = feature;
        c.stopWinAbove = winAbove;
        c.stopBalanceBelow = balanceBelow;
        return c;
    };
    // Twelve windows are more than the ten spins of the longest case, so a spin too many has a
    // window to land on and shows in the count.
    const std::vector<Window> tenLosses(12, NoWin());
    // A spin costs 9. From 1000 coins, three losses leave 973 and the fourth 964, below 970. From
    // 20 coins, two spins leave 2, too little for a third. For the win limit of 40, the win of 5
    // goes on and the 45 on the third spin stops; a limit of 45 is not exceeded by 45.
    const Case cases[] = {
        {"its spins are played", choice(10, false, 0, 0), tenLosses, {}, 0, 10, AutoplayEnd::Done},
        {"free spins won",
         choice(0, true, 0, 0),
         {NoWin(), NoWin(), ThreeScatters()},
         {},
         0,
         3,
         AutoplayEnd::Feature},
        {"a pick game won",
         choice(25, true, 0, 0),
         {NoWin(), BonusOnTheMiddleLine()},
         {},
         0,
         2,
         AutoplayEnd::Feature},
        {"one win above 40",
         choice(50, false, 40, 0),
         {NoWin(), MiddleCherries(), AllCherries(), NoWin()},
         {},
         0,
         3,
         AutoplayEnd::BigWin},
        {"a win of exactly the limit goes on",
         choice(3, false, 45, 0),
         {AllCherries(), AllCherries(), AllCherries()},
         {},
         0,
         3,
         AutoplayEnd::Done},
        {"the balance below 970",
         choice(100, false, 0, 970),
         tenLosses,
         {},
         0,
         4,
         AutoplayEnd::LowBalance},
        {"the balance cannot pay the bet", choice(0, false, 0, 0), tenLosses, 20, 0, 2,
         AutoplayEnd::CannotPay},
        {"a press of spin", choice(0, false, 0, 0), tenLosses, {}, 2, 2, AutoplayEnd::Pressed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReelOptions o;
        o.coins = c.coins;
        ReelFixture f(o);
        auto& m = f.machine();
        for (const Window& w : c.windows)
            m.windows.push_back(w);
        m.aids.StartAutoplay(c.choice);
        bool pressed = false;
        const bool ended = f.h.StepUntil(
            [&] {
                // The condition runs again and again while the second spin turns, and `pressed`
                // limits it to one tap. Requiring a turning spin makes the press fall within that
                // spin.
                if (c.pressAtSpin > 0 && !pressed && PaidSpins(m) == c.pressAtSpin && m.spinning) {
                    f.TapButton(ButtonInfo::FunctionType::Spin);
                    pressed = true;
                }
                return !m.aids.AutoplayRunning();
            },
            120);
        // The wait gives up after 120 seconds, so an autoplay that never ends fails here and does
        // not hang.
        ASSERT_TRUE(ended);
        EXPECT_EQ(m.aids.LastAutoplayEnd(), c.end);
        // Free spins won go on by themselves; a pick game waits for the player.
        f.h.StepSeconds(8);
        EXPECT_EQ(PaidSpins(m), c.paidSpins) << "and none after it ended";
    }
}

TEST(Autoplay, PlaysAPickGameOnItsOwnPickingAfterTwoSeconds) {
    ReelFixture f;
    auto& m = f.machine();
    m.windows = {BonusOnTheMiddleLine(), NoWin()};
    AutoplayChoice c;
    c.spins = 2;
    m.aids.StartAutoplay(c);
    ASSERT_TRUE(f.h.StepUntil([&] { return m.CanAutoPick(); }, 20));
    const double pickable = f.h->Time();
    const int picks = m.picks;
    ASSERT_EQ(picks, 3);
    std::vector<double> pickTimes;
    ASSERT_TRUE(f.h.StepUntil(
        [&] {
            // A time is noted when fewer picks are left than the times so far explain: with 3
            // picks and none noted, 2 left adds the first, and the next waits for 1 left.
            if (m.picks < picks - static_cast<int>(pickTimes.size()))
                pickTimes.push_back(f.h->Time());
            return m.picks == 0;
        },
        20));
    ASSERT_EQ(pickTimes.size(), 3u);
    // The small allowance covers rounding in the summed step times.
    EXPECT_GE(pickTimes[0] - pickable, 2.0 - 1e-6);
    EXPECT_GE(pickTimes[1] - pickTimes[0], 2.0 - 1e-6);
    ASSERT_TRUE(f.h.StepUntil([&] { return !m.aids.AutoplayRunning(); }, 60));
    EXPECT_EQ(m.aids.LastAutoplayEnd(), AutoplayEnd::Done);
    EXPECT_EQ(PaidSpins(m), 2) << "the second spin followed the pick game";
    // Two bets of 9 leave 982 from 1000, and the second window wins nothing, so anything above
    // that came from the pick game.
    EXPECT_GT(f.user()->coins, 1000 - 2 * 9) << "the picked prizes were credited";
}

TEST(Autoplay, StartsFromItsMenuAndShowsWhatIsLeft) {
    ReelFixture f;
    auto& m = f.machine();
    f.machine().windows.assign(30, NoWin());
    // The panel needs a step to be drawn before a button on it can be pressed; the same holds
    // after each press below.
    f.h.Step();
    ASSERT_TRUE(f.h.PressGuiButton("AUTO"));
    f.h.Step();
    ASSERT_TRUE(m.aids.MenuOpen());
    // While the menu is open the machine's own buttons take no press.
    f.TapButton(ButtonInfo::FunctionType::Spin);
    f.h.Step();
    EXPECT_FALSE(m.spinning);
    ASSERT_TRUE(f.h.PressGuiButton("25"));
    f.h.Step();
    ASSERT_TRUE(f.h.PressGuiButton("START"));
    f.h.Step(2);
    EXPECT_TRUE(m.aids.AutoplayRunning());
    EXPECT_FALSE(m.aids.MenuOpen());
    EXPECT_TRUE(m.spinning);
    // The first of the 25 spins has already started, so 24 are left.
    EXPECT_FALSE(f.h.GuiWithText("STOP 24").empty());
    EXPECT_EQ(f.h->store().GetInt("AutoplaySpins"), 25) << "the choice is kept for next time";
    // The deck button stops it as well.
    ASSERT_TRUE(f.h.PressGuiButton("STOP 24"));
    f.h.Step();
    EXPECT_FALSE(m.aids.AutoplayRunning());
    EXPECT_EQ(m.aids.LastAutoplayEnd(), AutoplayEnd::Pressed);
}

TEST(Autoplay, StartsNoSpinWhileAnAdCardCoversTheMachine) {
    ReelFixture f;
    auto& m = f.machine();
    platform::LocalAdOptions options;
    options.loadSeconds = 0;
    auto network = std::make_unique<platform::LocalAdNetwork>(options);
    // The reference is taken before the pointer is moved away. The move hands over ownership and
    // leaves the object where it is, so `ads` stays usable while the engine keeps the network.
    platform::LocalAdNetwork& ads = *network;
    f.h->SetAds(std::move(network));
    ads.Initialize("autoplay-test", true);
    f.h.Step();
    auto showCard = [&] {
        ads.Show(ads.GetPlacementContent(platform::LocalAdNetwork::kInterstitialPlacement), {});
    };
    m.windows.assign(10, NoWin());
    AutoplayChoice c;
    c.spins = 3;

    // A card up when autoplay starts: the first spin waits for its end (5 s).
    showCard();
    f.h.Step();
    ASSERT_TRUE(m.AdShowing());
    m.aids.StartAutoplay(c);
    // After 4.5 of the card's 5 seconds no spin may have started; the next wait allows 2 seconds
    // for the card to end and the spin to follow.
    f.h.StepSeconds(4.5);
    EXPECT_EQ(PaidSpins(m), 0);
    ASSERT_TRUE(f.h.StepUntil([&] { return PaidSpins(m) == 1; }, 2));
    EXPECT_FALSE(m.AdShowing());

    // A card that comes while a spin turns: that spin ends, the next waits for the card.
    ASSERT_TRUE(f.h.StepUntil([&] { return ads.IsReady("video"); }, 1));
    showCard();
    ASSERT_TRUE(m.spinning);
    // The spin ends under the card, but the paid count stays at 1 until the card is gone.
    f.h.StepSeconds(4.5);
    EXPECT_FALSE(m.spinning);
    EXPECT_EQ(PaidSpins(m), 1);
    ASSERT_TRUE(f.h.StepUntil([&] { return !m.aids.AutoplayRunning(); }, 30));
    EXPECT_EQ(m.aids.LastAutoplayEnd(), AutoplayEnd::Done);
    // The spins held back were delayed and not lost: all three are still played.
    EXPECT_EQ(PaidSpins(m), 3);
}

}  // namespace
