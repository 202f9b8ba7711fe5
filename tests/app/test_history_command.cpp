// `slots history`: the recall log of a data folder, as text and as JSON, newest first.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/history_command.h"
#include "platform/store.h"
#include "profile/play_record.h"
#include "support/slots_command.h"
#include "support/support.h"

namespace {

namespace fs = std::filesystem;

// Fills a scratch data folder with play records and checks what the history command makes of them.
// A test appends its records through a SettingsStore in an inner block, so its handle is gone
// before Run reads the same folder; Run then returns the exit status and both output streams as
// strings. Bad counts take another path: they go through the slots command line, since RunHistory
// receives options that are already parsed.
class HistoryCommand : public ::testing::Test {
  protected:
    // The options come by value, so the folder can be filled in without touching the caller's
    // copy. Both strings are overwritten rather than appended to, which lets a test call this
    // twice with the same pair.
    int Run(app::HistoryOptions o, std::string& out, std::string& err) {
        o.dataDir = dir_.path();
        std::ostringstream o1, e1;
        const int code = app::RunHistory(o, o1, e1);
        out = o1.str();
        err = e1.str();
        return code;
    }

    support::ScratchDir dir_{"history"};
};

// The amounts agree with one another: 1 a line on 9 lines is a bet of 9, and a win of 30 takes the
// balance from 100 to 121. The time grows with the id, so a higher id is also a later play.
common::PlayRecord Play(int64_t id, double won) {
    common::PlayRecord p;
    p.id = id;
    p.time = 1'700'000'000 + id;
    p.scene = "VegasReels";
    p.betIndex = 3;
    p.lineBet = 1;
    p.lines = 9;
    p.bet = 9;
    common::PlayStep step;
    step.window.assign(15, 2);
    step.lines.push_back({0, {0, 3, 6, 9, 12}, 5, won, false});
    step.credit = won;
    p.steps.push_back(step);
    p.paidSteps = 1;
    p.won = won;
    p.balanceBefore = 100;
    p.balanceAfter = 100 - 9 + won;
    p.settled = true;
    return p;
}

TEST_F(HistoryCommand, JsonListsThePlaysNewestFirstWithTheirFields) {
    {
        auto store = platform::SettingsStore::OpenFile(dir_ / "settings.db");
        // Appended oldest first with wins of 10, 20 and 30, so a limit of 2 must leave out play 1
        // and put play 3 on top.
        for (int i = 1; i <= 3; ++i)
            store->AppendRecord(common::kPlayLog, common::ToJson(Play(i, 10.0f * i)).dump(),
                                common::kPlaysKept);
    }
    std::string out, err;
    app::HistoryOptions o;
    o.json = true;
    o.last = 2;
    ASSERT_EQ(Run(o, out, err), 0) << err;
    const nlohmann::json list = nlohmann::json::parse(out);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["id"], 3);
    EXPECT_EQ(list[1]["id"], 2);
    const nlohmann::json& p = list[0];
    for (const char* field :
         {"time", "scene", "machine", "lineBet", "lines", "bet", "steps", "won", "balanceBefore",
          "balanceAfter", "freeSpinsAwarded", "picks", "pickCredit", "freeSpin"})
        EXPECT_TRUE(p.contains(field)) << field;
    EXPECT_EQ(p["won"], 30.0);
    EXPECT_EQ(p["balanceAfter"], 121.0);
    EXPECT_EQ(p["steps"][0]["lines"][0]["cells"], nlohmann::json({0, 3, 6, 9, 12}));

    o.json = false;
    o.last = 100;
    ASSERT_EQ(Run(o, out, err), 0) << err;
    // Play 3 happened at 1,700,000,003 seconds, which is 22:13:23 UTC.
    EXPECT_EQ(out.substr(0, out.find('\n')),
              "#3  2023-11-14 22:13:23 UTC  VegasReels  1.00 x 9 lines  bet 9.00  won 30.00  "
              "balance 100.00 -> 121.00");
}

TEST_F(HistoryCommand, CountsSayOneCascadeAndOneFreeSpin) {
    struct Case {
        int cascades, freeSpins;
        const char* text;
    };
    const Case cases[] = {
        {1, 1, "  +1 free spin  1 cascade"},
        {2, 3, "  +3 free spins  2 cascades"},
    };
    for (const Case& c : cases) {
        common::PlayRecord p = Play(7, 10);
        // The record starts with one step, and each cascade adds another: 2 cascades make 3 steps.
        for (int i = 0; i < c.cascades; ++i)
            p.steps.push_back(p.steps.back());
        p.freeSpinsAwarded = c.freeSpins;
        // Both cases store id 7, so the folder is emptied to keep the first record out of the
        // second case's log.
        fs::remove_all(dir_.path());
        fs::create_directories(dir_.path());
        {
            auto store = platform::SettingsStore::OpenFile(dir_ / "settings.db");
            store->AppendRecord(common::kPlayLog, common::ToJson(p).dump(), common::kPlaysKept);
        }
        std::string out, err;
        ASSERT_EQ(Run({}, out, err), 0) << err;
        const std::string line = out.substr(0, out.find('\n'));
        // Matching the end of the line catches a wrong plural as well as a wrong count.
        EXPECT_TRUE(line.ends_with(c.text)) << line;
    }
}

TEST_F(HistoryCommand, AmountsAreListedAsTheirHundredths) {
    {
        auto store = platform::SettingsStore::OpenFile(dir_ / "settings.db");
        store->AppendRecord(common::kPlayLog, common::ToJson(Play(1, 526.8)).dump(),
                            common::kPlaysKept);
        // As a version that kept amounts in floats wrote it.
        nlohmann::json old = common::ToJson(Play(2, 0));
        old["won"] = 526.7999877929688;
        old["lineBet"] = 0.10000000149011612;
        store->AppendRecord(common::kPlayLog, old.dump(), common::kPlaysKept);
    }
    std::string out, err;
    app::HistoryOptions o;
    o.json = true;
    ASSERT_EQ(Run(o, out, err), 0) << err;
    EXPECT_EQ(out.find("526.79"), std::string::npos) << out;
    const nlohmann::json list = nlohmann::json::parse(out);
    ASSERT_EQ(list.size(), 2u);
    // Comparing the printed digits is stricter than comparing within a tolerance, which could let
    // a float's leftover digits through.
    for (const nlohmann::json& p : list)
        EXPECT_EQ(p["won"].dump(), "526.8") << p["id"];
    EXPECT_EQ(list[0]["lineBet"].dump(), "0.1");
    // The older play comes second: 100 - 9 + 526.8.
    EXPECT_EQ(list[1]["balanceAfter"].dump(), "617.8");
}

TEST_F(HistoryCommand, AMissingStoreIsNamedAndNotCreated) {
    std::string out, err;
    EXPECT_EQ(Run({}, out, err), 1);
    EXPECT_NE(err.find((dir_ / "settings.db").string()), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir_ / "settings.db"));
}

// --last is checked as every number of the command line is: one line, exit status 1, and only
// plain decimal digits.
TEST(HistoryOptions, ABadCountIsOneLineAndExitStatusOne) {
    // 0 and 101 sit just outside the range, while 0x10 and 1e1 would fall inside it if read as 16
    // and 10.
    for (const char* given : {"0", "101", "-1", "0x10", "1e1", "", "ten"}) {
        SCOPED_TRACE(given);
        const support::SlotsRun r =
            support::RunSlots({"history", "--data-dir", "nowhere", "--last", given});
        EXPECT_EQ(r.status, 1);
        // The whole error output is compared, so a further complaint about the folder would fail
        // too.
        EXPECT_EQ(r.err, "slots history: --last must be a whole number from 1 to 100, got \"" +
                             std::string(given) + "\"\n");
    }
}

}  // namespace
