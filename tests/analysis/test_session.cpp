// How long a balance lasts: the same seed gives the same figures on any number of threads, the
// broke curve and the top-ups behave as the game pays them, and options that make no session are
// refused; the command takes the gift and the video's reward from the game itself.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "analysis/session.h"
#include "analysis_fixture.h"
#include "machine/slot_machine.h"
#include "support/slots_command.h"

namespace analysis_test {
namespace {

using analysis::SessionOptions;
using analysis::SessionReport;

// The model is built once, on the first call, and every test in this file then shares it by
// reference, so a change to the fixture's kinds shifts the figures of all of them.
const analysis::MachineModel& Busy() {
    static const analysis::MachineModel m =
        analysis::BuildModel(ReelConfig(BusyKinds(), PayoutOrder::fromLeft));
    return m;
}

// Sets the sizes of the gift and the video's reward but leaves the switches gift and videos alone;
// a test that wants top-ups turns them on itself.
SessionOptions Options(uint64_t players, double coins, uint64_t spins) {
    SessionOptions o;
    o.players = players;
    o.coins = coins;
    o.spins = spins;
    o.giftCoins = 500;
    o.giftHours = 2;
    o.spinsPerHour = 60;
    o.videoCoins = 2000;
    o.seed = 9;
    return o;
}

// Compares doubles for exact equality: the thread count may not change even the last bit, as
// adding the players up in another order could.
void ExpectSame(const SessionReport& a, const SessionReport& b) {
    EXPECT_EQ(a.brokeBy, b.brokeBy);
    EXPECT_EQ(a.medianSpinsToBroke, b.medianSpinsToBroke);
    EXPECT_EQ(a.endBalance, b.endBalance);
    EXPECT_EQ(a.endBands, b.endBands);
    EXPECT_EQ(a.meanEndBalance, b.meanEndBalance);
    EXPECT_EQ(a.videosPerPlayer, b.videosPerPlayer);
    EXPECT_EQ(a.giftsPerPlayer, b.giftsPerPlayer);
}

TEST(Session, SameSeedSameFiguresOnAnyNumberOfThreads) {
    for (bool topUps : {false, true}) {
        SessionOptions o = Options(40, 60, 400);
        o.gift = o.videos = topUps;
        o.threads = 1;
        const SessionReport one = analysis::SimulateSessions(Busy(), o);
        // 40 players do not divide evenly among 3 threads, so unequal shares are covered too.
        o.threads = 3;
        ExpectSame(one, analysis::SimulateSessions(Busy(), o));
        // Guards against a simulation that ignores its seed, which would pass the comparison
        // above.
        o.seed = 10;
        EXPECT_NE(one.endBalance, analysis::SimulateSessions(Busy(), o).endBalance);
    }
}

TEST(Session, BrokeCurveAndEndBalances) {
    const SessionReport r = analysis::SimulateSessions(Busy(), Options(200, 40, 320));
    // Stops the test on a wrong size, since the lines below read back() and index into the curve.
    ASSERT_EQ(r.brokeBy.size(), 7u);  // 50, 100, ..., 300 and the last spin
    EXPECT_EQ(r.brokeBy.back().first, 320u);
    // Each point counts everyone broke by that spin, so a player in the share at 50 is also in the
    // one at 100 and the curve cannot fall.
    for (size_t i = 1; i < r.brokeBy.size(); ++i)
        EXPECT_LE(r.brokeBy[i - 1].second, r.brokeBy[i].second);
    EXPECT_DOUBLE_EQ(r.brokeBy.back().second, r.brokeAtEnd);  // no top-ups: broke stays broke
    // Without a fair number of broke players, a curve of zeros would satisfy the checks above.
    EXPECT_GT(r.brokeAtEnd, 0.2);
    double bands = 0;
    for (double b : r.endBands)
        bands += b;
    EXPECT_DOUBLE_EQ(bands, 1);
    // The first band holds the broke players and nobody else.
    EXPECT_DOUBLE_EQ(r.endBands[0], r.brokeAtEnd);
    EXPECT_LE(r.endBalance[0], r.endBalance[2]);
    EXPECT_LE(r.endBalance[2], r.endBalance[4]);

    // Nothing to play with: broke before the first spin.
    const SessionReport none = analysis::SimulateSessions(Busy(), Options(5, 0, 100));
    EXPECT_EQ(none.medianSpinsToBroke, 0.0);
    EXPECT_DOUBLE_EQ(none.spinsPerPlayer, 0);
    EXPECT_DOUBLE_EQ(none.brokeBy.front().second, 1);
}

TEST(Session, TopUpsKeepPlayersPlaying) {
    // Starting with 0 coins, each player needs a video before the first spin.
    SessionOptions videos = Options(50, 0, 300);
    videos.videos = true;
    const SessionReport v = analysis::SimulateSessions(Busy(), videos);
    EXPECT_DOUBLE_EQ(v.spinsPerPlayer, 300);
    EXPECT_GE(v.videosPerPlayer, 1);
    // The median takes the first time a player runs out, even though a video then keeps them
    // playing.
    EXPECT_EQ(v.medianSpinsToBroke, 0.0);

    // 60 spins an hour and a gift every 2 hours: one every 120 spins of play at least, more for
    // players who ran out and waited for theirs.
    SessionOptions gift = Options(50, 100, 600);
    gift.gift = true;
    const SessionReport g = analysis::SimulateSessions(Busy(), gift);
    EXPECT_DOUBLE_EQ(g.spinsPerPlayer, 600);
    // 600 spins at one gift per 120 make 5; asking for 4 leaves room for the one due right at the
    // end.
    EXPECT_GE(g.giftsPerPlayer, 4);
    EXPECT_DOUBLE_EQ(g.videosPerPlayer, 0);
}

TEST(Session, OptionsThatMakeNoSessionAreRefused) {
    // Each row spoils otherwise valid options and names a fragment the error must contain. The
    // gift and video rows also turn their switch on, so that the spoilt value matters.
    const std::pair<std::function<void(SessionOptions&)>, const char*> cases[] = {
        {[](SessionOptions& o) { o.players = 0; }, "--players"},
        {[](SessionOptions& o) { o.spins = 0; }, "--spins"},
        {[](SessionOptions& o) { o.coins = -1; }, "--coins"},
        {[](SessionOptions& o) { o.gift = true, o.spinsPerHour = 0; }, "--spins-per-hour"},
        {[](SessionOptions& o) { o.gift = true, o.giftCoins = 0; }, "no gift"},
        {[](SessionOptions& o) { o.videos = true, o.videoCoins = 1; }, "does not pay one bet"},
        {[](SessionOptions& o) { o.threads = 0; }, "--threads"},
    };
    for (const auto& [change, wording] : cases) {
        // Fresh options for each row keep one row's change out of the next.
        SessionOptions o = Options(3, 100, 10);
        change(o);
        try {
            analysis::SimulateSessions(Busy(), o);
            ADD_FAILURE() << "accepted: " << wording;
        } catch (const analysis::AnalysisError& e) {
            EXPECT_NE(std::string(e.what()).find(wording), std::string::npos) << e.what();
        }
    }
}

TEST(SessionCommand, PaysTheGamesOwnGiftAndReward) {
    const support::SlotsRun r =
        support::RunSlots({"session", "VegasReels", "--players", "4", "--coins", "20", "--spins",
                           "60", "--gift", "--videos", "--json", "--threads", "2"});
    // Parsing output that is not JSON would throw, so a failed run stops here and shows its error
    // text.
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["videos"]["coins"].get<double>(), common::kAdRewardCoins);
    EXPECT_EQ(j["gift"]["coins"].get<double>(), 500);  // the shipped lobby's collectionAmount
    EXPECT_EQ(j["gift"]["every_hours"].get<double>(), 2);
    // No --spins-per-hour is passed, so this pins the command's default.
    EXPECT_EQ(j["gift"]["spins_per_hour"].get<double>(), 600);
    EXPECT_EQ(j["broke_by"].back()["spins"].get<int>(), 60);
}

TEST(SessionCommand, RefusesNonsenseWithOneLine) {
    const std::vector<std::vector<std::string>> cases = {
        {"--players", "0", "--coins", "10", "--spins", "10"},
        {"--players", "2", "--coins", "-5", "--spins", "10"},
        {"--players", "2", "--coins", "ten", "--spins", "10"},
        {"--players", "2", "--coins", "10", "--spins", "0"},
        {"--players", "2", "--coins", "10", "--spins", "10", "--gift", "--spins-per-hour", "0"},
    };
    for (const auto& extra : cases) {
        std::vector<std::string> args = {"session", "VegasReels"};
        args.insert(args.end(), extra.begin(), extra.end());
        const support::SlotsRun r = support::RunSlots(args);
        // The label prints the values of the first two flags, so every row needs at least four
        // entries.
        EXPECT_EQ(r.status, 1) << extra[1] << extra[3];
        EXPECT_TRUE(r.out.empty());
        // Exactly one newline means a single finished line of error text.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

}  // namespace
}  // namespace analysis_test
