// "Confirm large bets": with the setting on, MAX BET asks before staking more than half the
// balance ("Bet 900? Tap MAX BET again") and a second tap within 3 s of game time confirms; with
// it off (as by default) MAX BET spins at once. Through real taps on the reel machine.
#include <gtest/gtest.h>

#include "platform/engine.h"
#include "support/reel_fixture.h"

namespace {

using common::ButtonInfo;
using support::ReelFixture;
using support::ReelOptions;

TEST(ConfirmLargeBets, MaxBetAsksOnceAboveHalfTheBalanceAndASecondTapWithin3sConfirms) {
    struct Case {
        const char* what;
        float balance;
        bool confirm;
        double secondTapAfter;  // < 0: no second tap
        bool spinsAtFirst, spinsAtSecond;
    };
    const Case cases[] = {
        {"off, as by default: at once", 999, false, -1, true, true},
        {"on, 900 of 999: asks, then the second tap spins", 999, true, 1, false, true},
        {"on, the second tap too late: asks again", 999, true, 3.5, false, false},
        {"on, 9000 of 100000: no need to ask", 100000, true, -1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReelOptions o;
        o.coins = c.balance;
        ReelFixture f(o);
        auto& m = f.machine();
        f.h.Step();
        EXPECT_FALSE(m.settings.confirmLargeBets) << "off by default";
        m.settings.confirmLargeBets = c.confirm;  // as the settings panel sets it
        f.TapButton(ButtonInfo::FunctionType::MaxBet);
        f.h.Step();
        EXPECT_EQ(m.spinning, c.spinsAtFirst);
        if (!c.spinsAtFirst) {
            EXPECT_FLOAT_EQ(f.user()->coins, c.balance) << "nothing staked yet";
            EXPECT_EQ(m.TotalBet(), 900) << "the deck shows what it asks about";
            EXPECT_EQ(f.h.GuiWithText("Bet 900?").size(), 1u);
            EXPECT_EQ(f.h.GuiWithText("Tap MAX BET again to confirm").size(), 1u);
        }
        if (c.secondTapAfter < 0) continue;
        f.h.StepSeconds(c.secondTapAfter);
        f.TapButton(ButtonInfo::FunctionType::MaxBet);
        f.h.Step();
        EXPECT_EQ(m.spinning, c.spinsAtSecond);
        if (c.spinsAtSecond) {
            EXPECT_FLOAT_EQ(f.user()->coins, c.balance - 900);
        }
    }
}

TEST(ConfirmLargeBets, MaxBetOnFewerLinesShowsAsksAndStakesOneAmount) {
    // The largest bet the balance covers on all nine lines, whatever the deck showed before.
    struct Case {
        int lines;
        double balance;
        const char *lineBet, *total;
        double stake;
    };
    for (const Case& c : {Case{6, 1594, "150", "1350", 1350}, Case{3, 1000, "100", "900", 900}}) {
        SCOPED_TRACE(c.total);
        ReelOptions o;
        o.coins = c.balance;
        ReelFixture f(o);
        auto& m = f.machine();
        m.lineCount = c.lines;
        f.h.Step();
        m.settings.confirmLargeBets = true;
        f.TapButton(ButtonInfo::FunctionType::MaxBet);
        f.h.Step();
        ASSERT_FALSE(m.spinning) << "asks first";
        EXPECT_EQ(f.display(common::DisplayInfo::FunctionType::LineCount)->text, "9");
        EXPECT_EQ(f.display(common::DisplayInfo::FunctionType::BetAmount)->text, c.lineBet);
        EXPECT_EQ(f.display(common::DisplayInfo::FunctionType::TotalBet)->text, c.total);
        EXPECT_EQ(f.h.GuiWithText(std::string("Bet ") + c.total + "?").size(), 1u);
        f.TapButton(ButtonInfo::FunctionType::MaxBet);
        f.h.Step();
        ASSERT_TRUE(m.spinning);
        EXPECT_EQ(m.requests.back(), c.stake);
        EXPECT_EQ(f.user()->coins, c.balance - c.stake);
        EXPECT_EQ(f.display(common::DisplayInfo::FunctionType::TotalBet)->text, c.total);
    }
}

}  // namespace
