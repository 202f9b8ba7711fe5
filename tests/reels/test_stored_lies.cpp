// Stored plays that do not tell the truth, on the reel machine: each is checked against the recall
// log and the scene when the game starts, and repaired or refunded in one commit with one warning.
// Never is a play paid twice, nor a prize paid that the machine does not have.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/log.h"
#include "platform/store.h"
#include "profile/play_record.h"
#include "profile/stored_keys.h"
#include "support/reel_fixture.h"

namespace {

using nlohmann::json;
using support::ReelFixture;
using support::ReelOptions;
using support::TwoPayingLines;
using support::Window;

// One settled spin of 9 (1 a line) that won 15: its record, and the balance it left.
struct Settled {
    // Kept as parsed JSON so that each case can alter a copy of a genuine record and leave the
    // rest of it valid.
    json record;
    double coins = 0;
};
// Starts from the default 1000 coins, so the balance left is 1000 - 9 + 15 = 1006. It runs until
// idle because the record is read from the recall log, where the play must already be settled. The
// checks are EXPECTs since ASSERT cannot be used in a function that returns a value.
Settled OneSettledSpin() {
    ReelFixture f;
    auto& m = f.machine();
    m.currentBet = 3;
    m.windows.push_back(TwoPayingLines());
    f.h.Step();
    EXPECT_TRUE(f.SpinAndStop(m.TotalBet()) && f.StepUntilIdle());
    const auto records = f.h->store().Records(common::kPlayLog, 1);
    EXPECT_EQ(records.size(), 1u);
    return {json::parse(records.at(0)), f.user()->coins};
}

size_t Warnings(const platform::LogCapture& log) {
    size_t n = 0;
    for (const platform::LogLine& l : log.Lines())
        if (l.level == platform::LogLevel::Warning) ++n;
    return n;
}

// Each case alters the genuine record, stores it as the open play with its bet of 9 and starts a
// new game on that store. A play that was already paid leaves the 1006 coins alone; one that
// cannot be believed gives back its bet, 1006 + 9 = 1015, and stays out of the recall log.
TEST(StoredLies, EachIsRepairedOrRefundedOnceAndNothingIsPaidTwice) {
    const Settled spin = OneSettledSpin();
    // The balances in the table are written out from this figure, so nothing below would mean
    // anything if it differed.
    ASSERT_EQ(spin.coins, 1006);
    struct Case {
        const char* what;
        std::function<void(json&)> lie;  // on the settled record, stored as the open play
        bool inLog;                      // the recall log holds the settled record too
        double coins;                    // the balance once the game has started
        size_t logged;                   // plays in the recall log then
        const char* warning;
    };
    const json machinePrizes = {5, 10, 15, 20, 25};
    const Case cases[] = {
        {"a settled play put back as unsettled",
         [](json& p) {
             // With no steps marked as paid, the record asks for its win of 15 again. The same
             // play in the recall log shows that it was paid, so the balance must stay at 1006.
             p["settled"] = false;
             p["paidSteps"] = 0;
         },
         true, 1006, 1, "is already in the recall log"},
        {"an open play marked settled", [](json& p) { p["settled"] = true; }, false, 1006, 1,
         "is marked settled"},
        {"pick prizes the machine does not have",
         [](json& p) {
             p["settled"] = false;
             // The number of picks agrees in the record and in the pick game, so the prizes are
             // the only lie here.
             p["picks"] = 3;
             p["pickGame"] = {{"arrangement", {1e30, 1e30, 1e30, 1e30, 1e30}},
                              {"picked", json::array()},
                              {"picks", 3},
                              {"owed", 0}};
         },
         false, 1006 + 9, 0, "prizes are not the machine's"},
        {"more picks than items",
         [&](json& p) {
             p["settled"] = false;
             p["picks"] = 7;
             p["pickGame"] = {{"arrangement", machinePrizes},
                              {"picked", json::array()},
                              {"picks", 7},
                              {"owed", 0}};
         },
         false, 1006 + 9, 0, "7 picks for 5 items"},
        {"owing more than its picks won",
         [&](json& p) {
             // One item picked, number 0, has won 5, so any larger debt cannot be true.
             p["settled"] = false;
             p["picks"] = 3;
             p["pickGame"] = {
                 {"arrangement", machinePrizes}, {"picked", {0}}, {"picks", 3}, {"owed", 1e30}};
         },
         false, 1006 + 9, 0, "its picks won 5"},
        {"an item picked twice",
         [&](json& p) {
             // Item 1 is worth 10, and two picks of it would make the 20 owed. The sum therefore
             // agrees, and only the repeated item gives the lie away.
             p["settled"] = false;
             p["picks"] = 3;
             p["pickGame"] = {
                 {"arrangement", machinePrizes}, {"picked", {1, 1}}, {"picks", 3}, {"owed", 20}};
         },
         false, 1006 + 9, 0, "picked an item twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json open = spin.record;
        // The next play's number, unless the record itself is the lie.
        if (!c.inLog && std::string(c.warning) != "is marked settled") open["id"] = 2;
        c.lie(open);
        ReelOptions o;
        o.coins = spin.coins;
        // The store is filled while the machine is being configured, before the game starts and
        // looks for an open play.
        o.configure = [&](support::ScriptedReels& m) {
            platform::SettingsStore& store = m.engine().store();
            if (c.inLog) store.AppendRecord(common::kPlayLog, spin.record.dump(), 100);
            store.SetString(common::keys::PlayOpen.name, open.dump());
            store.SetDouble(common::keys::PlayOpenBet.name, 9);
        };
        // Created before the fixture, so that a warning written while the game starts is captured
        // too.
        platform::LogCapture log;
        ReelFixture f(o);
        f.h.Step();
        ASSERT_TRUE(f.StepUntilIdle());
        EXPECT_EQ(f.user()->coins, c.coins);
        // The balance in memory and the stored one must agree, or the repair would be lost or
        // repeated at the next start.
        EXPECT_EQ(f.h->store().GetNumber(common::keys::Coins.name), c.coins);
        // Both keys must go: an open play or an open bet left behind would be found again at the
        // next start.
        EXPECT_FALSE(f.h->store().HasKey(common::keys::PlayOpen.name));
        EXPECT_FALSE(f.h->store().HasKey(common::keys::PlayOpenBet.name));
        EXPECT_EQ(common::ReadHistory(f.h->store()).size(), c.logged);
        EXPECT_EQ(Warnings(log), 1u);
        EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, c.warning));
    }
}

// Counting on from INT64_MAX would overflow. The totals are dropped in favour of the recall log,
// whose newest play is number 1, so the next spin becomes number 2 and both counts end at 2.
TEST(StoredLies, PlayTotalsPastAnyCountNumberOnFromTheRecallLog) {
    const Settled spin = OneSettledSpin();
    ReelOptions o;
    o.coins = spin.coins;
    o.configure = [&](support::ScriptedReels& m) {
        platform::SettingsStore& store = m.engine().store();
        store.AppendRecord(common::kPlayLog, spin.record.dump(), 100);
        store.SetString(common::keys::PlayTotals.name, json{{"plays", INT64_MAX},
                                                            {"settled", INT64_MAX},
                                                            {"bet", 9},
                                                            {"won", 15},
                                                            {"biggest", 15}}
                                                           .dump());
    };
    platform::LogCapture log;
    ReelFixture f(o);
    auto& m = f.machine();
    m.currentBet = 3;
    m.windows.push_back(support::NoWinWindow());
    f.h.Step();
    ASSERT_TRUE(f.SpinAndStop(m.TotalBet()) && f.StepUntilIdle());
    const auto history = common::ReadHistory(f.h->store());
    ASSERT_EQ(history.size(), 2u);
    // The history lists the newest play first, so index 0 is the spin just made.
    EXPECT_EQ(history[0].id, 2) << "numbered on from the newest play kept";
    const common::PlayTotals totals = common::ReadTotals(f.h->store());
    EXPECT_EQ(totals.plays, 2);
    EXPECT_EQ(totals.settled, 2);
    EXPECT_EQ(Warnings(log), 1u);
    EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "play numbers from #2"));
}

}  // namespace
