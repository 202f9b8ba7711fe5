// Money on the reel machine from the bet table to the recall log: every bet, line credit, win and
// balance a play records is the exact hundredth, at the largest line bet and at balances far
// beyond what a float holds, and records written through floats by earlier versions read as the
// hundredths they stood for.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/store.h"
#include "profile/play_record.h"
#include "profile/stored_keys.h"
#include "rules/money.h"
#include "support/reel_fixture.h"

namespace {

using support::ReelFixture;
using support::ReelOptions;
using support::TwoPayingLines;
using support::Window;

// Whole hundredths of an amount, failing the test when it holds a fraction of one.
int64_t Hundredths(double coins) {
    const double h = coins * 100;
    EXPECT_NEAR(h, std::round(h), 1e-3) << coins << " is not a whole number of hundredths";
    return std::llround(h);
}

// Every record balances: before - bet + won = after, each play starts where the one before it
// ended, and the line credits add up to the step's credit.
void ExpectBooksBalance(const std::vector<common::PlayRecord>& newestFirst) {
    for (size_t i = 0; i < newestFirst.size(); ++i) {
        const common::PlayRecord& p = newestFirst[i];
        SCOPED_TRACE("play #" + std::to_string(p.id));
        EXPECT_EQ(Hundredths(p.balanceBefore) - Hundredths(p.bet) + Hundredths(p.won),
                  Hundredths(p.balanceAfter));
        int64_t lines = 0;
        for (const common::PaidLine& l : p.steps[0].lines)
            lines += Hundredths(l.credit);
        EXPECT_EQ(lines, Hundredths(p.steps[0].credit));
        if (i + 1 < newestFirst.size()) {
            EXPECT_EQ(p.balanceBefore, newestFirst[i + 1].balanceAfter);
        }
    }
}

TEST(Money, TheLargestLineBetIsTakenAndPaidToTheHundredth) {
    ReelOptions o;
    o.coins = 1'000'000;
    o.maxBet = 1;
    o.configure = [](support::ScriptedReels& m) {
        m.betAmounts = {1, 9999.99};
        m.currentBet = 1;
    };
    ReelFixture f(o);
    auto& m = f.machine();
    m.currentBet = 1;
    m.windows.push_back(TwoPayingLines());
    f.h.Step();
    EXPECT_EQ(m.TotalBet(), 89'999.91);
    ASSERT_TRUE(f.SpinAndStop(m.TotalBet()));
    ASSERT_TRUE(f.StepUntilIdle());

    EXPECT_EQ(f.user()->coins, 1'059'999.94);  // 1,000,000 - 89,999.91 + 149,999.85
    EXPECT_EQ(f.h->store().GetNumber(common::keys::Coins.name), 1'059'999.94);
    const auto history = common::ReadHistory(f.h->store());
    ASSERT_EQ(history.size(), 1u);
    const common::PlayRecord& p = history[0];
    EXPECT_EQ(p.lineBet, 9999.99);
    EXPECT_EQ(p.bet, 89'999.91);
    ASSERT_EQ(p.steps[0].lines.size(), 2u);
    EXPECT_EQ(p.steps[0].lines[0].credit, 49'999.95);
    EXPECT_EQ(p.steps[0].lines[1].credit, 99'999.9);
    EXPECT_EQ(p.won, 149'999.85);
    EXPECT_EQ(m.book.SpinWin(), 149'999.85);
    EXPECT_EQ(m.totalPayout, 149'999.85);
    ExpectBooksBalance(history);
}

TEST(Money, TheRecallLogBalancesAtATrillionCoins) {
    ReelOptions o;
    o.coins = 1e12 + 0.01;
    ReelFixture f(o);
    auto& m = f.machine();
    m.currentBet = 0;  // 0.1 per line: bets and wins far below the balance's last float digit
    for (int i = 0; i < 12; ++i)
        m.windows.push_back(i % 3 == 0 ? TwoPayingLines() : support::NoWinWindow());
    f.h.Step();
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(f.SpinAndStop(m.TotalBet()) && f.StepUntilIdle());

    const auto history = common::ReadHistory(f.h->store());
    ASSERT_EQ(history.size(), 12u);
    EXPECT_EQ(history.back().balanceBefore, 1e12 + 0.01);
    EXPECT_EQ(history.front().balanceAfter, f.user()->coins);
    // 12 bets of 0.90, four wins of 1.50.
    EXPECT_EQ(Hundredths(f.user()->coins), Hundredths(1e12 + 0.01) - 12 * 90 + 4 * 150);
    ExpectBooksBalance(history);

    // The panel shows the newest play's balances as they are.
    m.History();
    f.h.Step();
    EXPECT_EQ(f.h.GuiWithText("Balance 999,999,999,996.11 to 999,999,999,995.21").size(), 1u);
    const common::PlayTotals totals = common::ReadTotals(f.h->store());
    EXPECT_EQ(totals.bet, 10.8);
    EXPECT_EQ(totals.won, 6.0);
}

// A settled record and an unsettled play as a version that kept amounts in floats wrote them:
// 0.1 per line on 9 lines, the two lines of TwoPayingLines won.
constexpr const char* kFloatEraSettled =
    R"({"id":1,"time":1766500000,"scene":"","machine":"reel","betIndex":0,)"
    R"("lineBet":0.10000000149011612,"lines":9,"bet":0.9000000357627869,"freeSpin":false,)"
    R"("steps":[{"window":[2,2,2,3,3,3,2,2,2,3,3,3,2,2,2],"lines":[],"credit":0.0,"scatters":0}],)"
    R"("paidSteps":1,"freeSpinsAwarded":0,"tempScatter":0,"picks":0,"pickCredit":0.0,)"
    R"("won":526.7999877929688,"balanceBefore":473.1000061035156,)"
    R"("balanceAfter":999.0,"random":"","settled":true})";
constexpr const char* kFloatEraOpen =
    R"({"id":2,"time":1766500010,"scene":"","machine":"reel","betIndex":0,)"
    R"("lineBet":0.10000000149011612,"lines":9,"bet":0.9000000357627869,"freeSpin":false,)"
    R"("steps":[{"window":[1,0,2,1,0,3,1,0,2,1,0,3,1,0,2],"lines":[)"
    R"({"line":0,"cells":[1,4,7,10,13],"run":5,"credit":0.5,"bonus":false},)"
    R"({"line":1,"cells":[0,3,6,9,12],"run":5,"credit":1.0000000149011612,"bonus":false}],)"
    R"("credit":1.5000000223517418,"scatters":0}],)"
    R"("paidSteps":0,"freeSpinsAwarded":0,"tempScatter":0,"picks":0,"pickCredit":0.0,)"
    R"("won":0.0,"balanceBefore":999.0,"balanceAfter":998.0999755859375,"random":"",)"
    R"("settled":false})";

TEST(Money, PlaysStoredThroughFloatsReadAsTheirHundredthsAndPlayOn) {
    ReelOptions o;
    o.coins = 998.1;
    o.configure = [](support::ScriptedReels& m) {
        platform::SettingsStore& store = m.engine().store();
        store.AppendRecord(common::kPlayLog, kFloatEraSettled, common::kPlaysKept);
        store.SetString(common::keys::PlayOpen.name, kFloatEraOpen);
        store.SetFloat(common::keys::PlayOpenBet.name, 0.9f);
        store.SetString(common::keys::PlayTotals.name,
                        R"({"plays":2,"settled":1,"bet":0.9000000357627869,)"
                        R"("won":526.7999877929688,"biggest":526.7999877929688})");
    };
    ReelFixture f(o);
    auto& m = f.machine();
    f.h.Step();
    ASSERT_TRUE(f.StepUntilIdle());
    EXPECT_EQ(f.user()->coins, 999.6);  // its 1.50, once

    m.windows.push_back(support::NoWinWindow());
    m.currentBet = 0;
    ASSERT_TRUE(f.SpinAndStop(m.TotalBet()) && f.StepUntilIdle());
    EXPECT_EQ(f.user()->coins, 998.7);

    const auto history = common::ReadHistory(f.h->store());
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[2].won, 526.8);
    EXPECT_EQ(history[2].bet, 0.9);
    EXPECT_EQ(history[2].lineBet, 0.1);
    EXPECT_EQ(history[1].won, 1.5);
    EXPECT_EQ(history[1].steps[0].lines[1].credit, 1.0);
    ExpectBooksBalance({history[0], history[1]});
    const common::PlayTotals totals = common::ReadTotals(f.h->store());
    EXPECT_EQ(totals.plays, 3);
    EXPECT_EQ(totals.won, 528.3);
    EXPECT_EQ(totals.bet, 2.7);

    m.History();
    f.h.Step();
    EXPECT_EQ(f.h.GuiWithText("This session: 2 spins, bet 1.80, won 1.50, biggest win 1.50, "
                              "return 83.3%")
                  .size(),
              1u);
    // The oldest play's row: its bet and its win in their columns.
    const auto oldest = f.h.GuiWithText("#1");
    ASSERT_EQ(oldest.size(), 1u);
    std::vector<std::string> row;
    for (const platform::GuiCommand& c : f.h->LastDrawList().gui)
        if (c.kind == platform::GuiCommand::Label && c.rect.y >= oldest[0].rect.y &&
            c.rect.y + c.rect.h <= oldest[0].rect.y + oldest[0].rect.h + 1)
            row.push_back(c.text);
    EXPECT_NE(std::find(row.begin(), row.end(), "0.90"), row.end());
    EXPECT_NE(std::find(row.begin(), row.end(), "526.80"), row.end());
}

TEST(Money, WhatTheBalanceCanPayIsDecidedByOneRule) {
    // Autoplay asks the profile as the spin does: 0.30 pays 3 lines of 0.1.
    {
        ReelOptions o;
        o.coins = 0.3;
        ReelFixture f(o);
        auto& m = f.machine();
        m.currentBet = 0;
        m.lineCount = 3;
        m.windows.push_back(support::NoWinWindow());
        f.h.Step();
        ASSERT_TRUE(f.user()->CanStake(m.TotalBet()));
        common::AutoplayChoice choice;
        choice.spins = 1;
        m.aids.StartAutoplay(choice);
        ASSERT_TRUE(f.h.StepUntil([&] { return !m.aids.AutoplayRunning(); }, 30));
        EXPECT_EQ(m.aids.LastAutoplayEnd(), common::AutoplayEnd::Done);
        EXPECT_EQ(m.book.SpinsTaken(), 1u);
        EXPECT_EQ(f.user()->coins, 0);
    }
    // A bet the profile refuses is no spin: nothing of it is booked or stored.
    {
        ReelFixture f;
        auto& m = f.machine();
        f.h.Step();
        platform::SettingsStore& store = f.h->store();
        EXPECT_FALSE(m.book.CommitSpin(*f.user(), 5000));
        EXPECT_EQ(m.book.SpinsTaken(), 0u);
        EXPECT_FALSE(m.book.play);
        EXPECT_FALSE(store.HasKey(common::keys::PlayOpen.name));
        EXPECT_FALSE(store.HasKey(common::keys::PlayOpenBet.name));
        EXPECT_EQ(common::ReadTotals(store).plays, 0);
        EXPECT_EQ(f.user()->coins, 1000);
        // The spin itself stops there: the reels do not turn on an unpaid bet.
        m.currentBet = 3;
        m.Spin(5000);
        EXPECT_FALSE(m.spinning);
        EXPECT_EQ(m.book.SpinsTaken(), 0u);
    }
}

TEST(Money, TheBalanceStopsAtItsCap) {
    // A win that would pass the cap fills it, says so, and its record still adds up.
    {
        ReelOptions o;
        o.coins = common::kMaxExactCoins - 1;
        ReelFixture f(o);
        auto& m = f.machine();
        m.currentBet = 3;
        m.windows.push_back(TwoPayingLines());
        f.h.Step();
        platform::LogCapture log;
        ASSERT_TRUE(f.SpinAndStop(m.TotalBet()) && f.StepUntilIdle());
        EXPECT_EQ(f.user()->coins, common::kMaxExactCoins);
        EXPECT_EQ(f.h->store().GetNumber(common::keys::Coins.name), common::kMaxExactCoins);
        EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "the balance stops there"));
        const auto history = common::ReadHistory(f.h->store());
        ASSERT_EQ(history.size(), 1u);
        EXPECT_EQ(history[0].won, 10) << "what the balance took of the 15";
        EXPECT_EQ(m.book.SpinWin(), 10);
        ExpectBooksBalance(history);
    }
    // A stored balance above it is repaired, with a warning, in the store too.
    for (const double stored : {1e16, common::kMaxExactCoins + 0.01}) {
        SCOPED_TRACE(stored);
        ReelOptions o;
        o.coins = stored;
        platform::LogCapture log;
        ReelFixture f(o);
        f.h.Step();
        EXPECT_EQ(f.user()->coins, common::kMaxExactCoins);
        EXPECT_EQ(f.h->store().GetNumber(common::keys::Coins.name), common::kMaxExactCoins);
        EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "more than the 10,000,000,000,000"));
    }
}

}  // namespace
