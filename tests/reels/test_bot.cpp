// End to end: a bot plays the machine the way a player does, tapping the spin button through the
// machine view's ray cast and picking items through the bonus camera, and keeps its own books.
// After every spin the balance must equal what the bot paid in and was paid out, and the stored
// balance must equal the balance. The same run also pins the order of the random draws.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/engine.h"
#include "platform/physics.h"
#include "support/reel_fixture.h"

namespace {

using common::ButtonInfo;
using support::ReelFixture;
using support::ReelOptions;

struct BotRun {
    int spins = 0, paidSpins = 0, freeSpins = 0, pickGames = 0, picks = 0, topUps = 0;
    double bets = 0, credits = 0;
    uint64_t hash = 1469598103934665603ULL;  // FNV-1a over every window and outcome

    void Mix(int64_t v) {
        for (int i = 0; i < 8; ++i) {
            hash ^= static_cast<uint64_t>(v >> (8 * i)) & 0xff;
            hash *= 1099511628211ULL;
        }
    }
};

ReelOptions BotOptions(uint64_t seed) {
    ReelOptions o;
    o.seed = seed;
    o.drawing = false;  // the GUI pass still runs
    o.spinSpeed = 2000;
    o.reboundSpeed = 60;
    return o;
}

// Plays `spins` spins, checking the balance against the bot's books at every spin's end.
void Play(ReelFixture& f, int spins, BotRun& run) {
    auto& m = f.machine();
    common::UserData& user = *f.user();
    platform::SettingsStore& store = f.h->store();
    // The bot's taps are spins: a tap that only closes a celebration would spin nothing.
    common::Preferences quiet = m.aids.Prefs();
    quiet.bigWins = false;
    m.aids.SetPrefs(quiet);
    const double start = user.coins;
    bool wasSpinning = false, topUpPending = false;
    float coinsBeforeTopUp = 0, lastBonusWinnings = 0;
    double picked = 0;
    auto checkBooks = [&](const char* when) {
        ASSERT_EQ(static_cast<double>(user.coins), start - run.bets + run.credits)
            << when << " after spin " << run.spins;
        ASSERT_EQ(store.GetNumber("Coins").value_or(-1), user.coins)
            << when << " after spin " << run.spins;
    };

    for (long frame = 0; run.spins < spins; ++frame) {
        ASSERT_LT(frame, 400L * spins) << "the bot got stuck";
        bool tapped = false;
        int pickedItem = -1;
        const int picksBefore = m.picks;
        if (f.Idle() && m.scattersLeft == 0 && !topUpPending) {
            if (user.coins < m.TotalBet()) {
                // Out of coins: watch a rewarded video, which the machine credits by itself.
                store.SetInt("AdRewaardCredited", 10000);
                topUpPending = true;
                coinsBeforeTopUp = user.coins;
            } else {
                f.TapButton(ButtonInfo::FunctionType::Spin);
                tapped = true;
            }
        } else if (m.inBonusGame && m.picks > 0) {
            for (int i = 0; i < static_cast<int>(m.bonusInfo.bonusItemInfo.size()); ++i) {
                if (f.item(i)->GetComponent<platform::BoxCollider3D>()->enabled) {
                    f.TapItem(i);
                    pickedItem = i;
                    break;
                }
            }
        }

        f.h.Step();

        if (topUpPending && user.coins != coinsBeforeTopUp) {
            run.credits += 2000;
            ++run.topUps;
            topUpPending = false;
            checkBooks("top-up");
        }
        if (pickedItem >= 0 && m.picks == picksBefore - 1) {
            picked += f.itemValue(pickedItem)->Value;
            ++run.picks;
            run.Mix(static_cast<int64_t>(f.itemValue(pickedItem)->Value * 100));
        }
        if (lastBonusWinnings > 0 && m.bonusWinnings == 0) {
            // The pick game paid out what the bot picked.
            EXPECT_EQ(lastBonusWinnings, picked);
            run.credits += picked;
            picked = 0;
            ++run.pickGames;
            checkBooks("pick game");
        }
        if (!wasSpinning && m.spinning) {
            ++run.spins;
            if (tapped) {
                run.bets += m.TotalBet();
                ++run.paidSpins;
            } else {
                ++run.freeSpins;
            }
        } else if (tapped) {
            FAIL() << "a tap on the spin button at an affordable bet was refused";
        }
        if (wasSpinning && !m.spinning) {
            for (const auto& line : m.linesInfo.lineInfo)
                if (line.winningValue > 0) run.credits += line.winningValue;
            for (int c : m.faceIcons)
                run.Mix(c);
            run.Mix(static_cast<int64_t>(m.totalPayout * 100));
            run.Mix(m.picks);
            run.Mix(m.scattersLeft);
            checkBooks("spin end");
        }
        if (testing::Test::HasFatalFailure()) return;
        lastBonusWinnings = m.bonusWinnings;
        wasSpinning = m.spinning;
    }
}

TEST(Bot, TwoThousandSpinsKeepTheBooksBalanced) {
    ReelFixture f(BotOptions(20261223));
    BotRun run;
    Play(f, 2000, run);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    EXPECT_EQ(run.spins, 2000);
    // The run went through every feature, so the books cover them all.
    EXPECT_GT(run.freeSpins, 0);
    EXPECT_GT(run.pickGames, 0);
    EXPECT_GE(run.picks, 3 * run.pickGames);
    EXPECT_EQ(run.paidSpins + run.freeSpins, run.spins);
    EXPECT_FLOAT_EQ(f.user()->experience, 9.0f * run.spins) << "every spin earns its total bet";
    RecordProperty("free_spins", run.freeSpins);
    RecordProperty("pick_games", run.pickGames);
    RecordProperty("top_ups", run.topUps);
}

TEST(Bot, FixedSeedGivesTheCommittedOutcomes) {
    // A change in the order or number of random draws (the symbol draw, the shuffle) changes
    // every later window and shows here. Update the value only for an intended change of rules.
    // The coin shower draws its particles from the engine's generator too; without it only the
    // game's own draws are pinned.
    ReelOptions o = BotOptions(7);
    o.configure = [](support::ScriptedReels& m) { m.coinShower = {}; };
    ReelFixture f(o);
    BotRun run;
    Play(f, 300, run);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    EXPECT_EQ(run.hash, 0x717e9fbb025cd59aULL)
        << std::hex << "0x" << run.hash << " after " << std::dec << run.spins << " spins, "
        << run.pickGames << " pick games";
}

}  // namespace
