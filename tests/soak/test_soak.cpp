// Long play, in the release build (`./dev soak`): a million paid spins of each shipped machine on
// the shared rules, and tens of thousands on the real components. Every spin must end with the
// books balanced (balance = start - bets + credits), no spin may keep its machine busy for more
// than 30 s of game time, features included, and memory must stay flat.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iomanip>
#include <sstream>

#include "analysis/line_table.h"
#include "analysis/scene_machine.h"
#include "analysis/sim.h"
#include "app/bot_command.h"
#include "machine/slot_machine.h"
#include "platform/audio.h"
#include "platform/headless/headless.h"
#include "platform/log.h"
#include "profile/user_data.h"
#include "scenes/scene_loader.h"
#include "support/support.h"

namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__) || !defined(NDEBUG)
constexpr bool kSoakBuild = false;
#else
constexpr bool kSoakBuild = true;
#endif

#define SKIP_UNLESS_SOAK_BUILD() \
    if (!kSoakBuild) GTEST_SKIP() << "soak tests run in the release build: ./dev soak"

/// Peak resident memory so far, in kB.
long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Memory is flat when the peak at the end is at most 10% above the peak after the first tenth
// (by then every cache and pool has reached its working size).
class MemoryWatch {
  public:
    explicit MemoryWatch(uint64_t total) : tenth_(total / 10) {}
    void At(uint64_t done) {
        if (done == tenth_) early_ = PeakRssKb();
    }
    void ExpectFlat(const std::string& what) const {
        const long end = PeakRssKb();
        ASSERT_GT(early_, 0) << what << ": never reached its first tenth";
        EXPECT_LE(static_cast<double>(end), 1.1 * static_cast<double>(early_))
            << what << ": peak memory " << early_ << " kB after a tenth, " << end
            << " kB at the end";
        std::cout << "[ memory   ] " << what << ": " << early_ << " kB after a tenth, " << end
                  << " kB at the end\n";
    }

  private:
    uint64_t tenth_;
    long early_ = 0;
};

fs::path Scene(const char* name) {
    return support::AssetsDir() / "scenes" / (std::string(name) + ".json");
}

// --- the rules -----------------------------------------------------------------------------------

class RulesSoak : public ::testing::TestWithParam<const char*> {};

TEST_P(RulesSoak, AMillionPaidSpinsBalanceTheirBooks) {
    SKIP_UNLESS_SOAK_BUILD();
    const analysis::MachineModel model = analysis::LoadModel(Scene(GetParam()));
    const analysis::SimTables tables(model);
    constexpr uint64_t kSpins = 1'000'000;
    // One spin per share, so that each spin's books are checked, unless a short strip carries
    // the window from one spin into the next: then a share must be long to keep that.
    const uint64_t share = model.CarriesWindow() ? 1000 : 1;
    MemoryWatch memory(kSpins);
    analysis::Tally all;
    double balance = 0;  // start 0: every bet leaves it, every credit comes back in
    for (uint64_t done = 0; done < kSpins; done += share) {
        const analysis::Tally t = analysis::SimulateShare(model, tables, share, 7 + done);
        ASSERT_EQ(t.paidSpins, share);
        const double credits = t.lineCoins + t.pickCoins + t.freeSpinCoins;
        const double bets = static_cast<double>(share) * model.totalBet;
        ASSERT_TRUE(std::isfinite(credits) && credits >= 0) << "spin " << done << ": " << credits;
        // The win multiple and the coins it was made of tell the same story.
        ASSERT_NEAR(t.sum * model.totalBet, credits, 1e-6 * std::max(1.0, credits))
            << "spin " << done;
        ASSERT_EQ(t.freeSpinsAwarded, t.freeSpinsPlayed) << "spin " << done;
        ASSERT_EQ(t.spinsPlayed, t.paidSpins + t.freeSpinsPlayed) << "spin " << done;
        uint64_t bucketed = 0;
        for (uint64_t b : t.buckets)
            bucketed += b;
        ASSERT_EQ(bucketed, share) << "spin " << done;
        balance += credits - bets;
        all.Add(t);
        memory.At(done + share);
    }
    EXPECT_EQ(all.paidSpins, kSpins);
    const double credits = all.lineCoins + all.pickCoins + all.freeSpinCoins;
    EXPECT_NEAR(balance, credits - kSpins * static_cast<double>(model.totalBet),
                1e-6 * static_cast<double>(kSpins) * model.totalBet);
    std::cout << "[ rules    ] " << GetParam() << ": " << all.paidSpins << " paid spins, "
              << all.freeSpinsPlayed << " free, return " << credits / (kSpins * model.totalBet)
              << "\n";
    memory.ExpectFlat(std::string(GetParam()) + " on the rules");
}

INSTANTIATE_TEST_SUITE_P(Shipped, RulesSoak, ::testing::Values("VegasReels", "GemDrop"),
                         [](const auto& info) { return std::string(info.param); });

// --- the real components -------------------------------------------------------------------------

// Whole hundredths of a coin, the ledger the balance is held against.
int64_t Hundredths(double coins) {
    return std::llround(coins * 100);
}

// The player's profile, counting every credit that goes through it in whole hundredths.
class CountingProfile : public common::UserData {
  public:
    int64_t credited = 0;
    void AddCoins(double amount, bool increment, int32_t speed) override {
        credited += Hundredths(amount);
        common::UserData::AddCoins(amount, increment, speed);
    }
};

class SilentAudio final : public platform::AudioSink {
  public:
    void Submit(const platform::SoundEvent&) override {}
};

struct GameCase {
    const char* scene;
    uint64_t spins;
    double balance;  ///< where the balance is kept: refilled to it when it strays far
};

class GameSoak : public ::testing::TestWithParam<GameCase> {};

TEST_P(GameSoak, EverySpinBalancesItsBooksAndEndsInTime) {
    SKIP_UNLESS_SOAK_BUILD();
    const GameCase c = GetParam();
    platform::log::SetQuiet(true);  // the ad components log every interstitial they plan
    platform::EngineServices services;
    services.assetsRoot = support::AssetsDir();
    services.audio = std::make_unique<SilentAudio>();
    services.seed = 2024;
    platform::Headless h(std::move(services));
    h->SetDrawing(false);
    platform::ObjectRef player = h->CreateObject("Player");
    player->tag = "Player";
    player->AddComponent<platform::SoundOutput>();
    CountingProfile& profile = player->AddComponent<CountingProfile>();
    scenes::InstallSceneFiles(h.engine(), support::AssetsDir());
    ASSERT_TRUE(h->LoadScene(c.scene)) << h->LastSceneError();
    h.Step(1);

    app::PlayBot bot(h, 99);
    ASSERT_TRUE(bot.Machine()) << c.scene << " holds no machine";
    constexpr double kMaxSpinSeconds = 30;
    // Each spin, paid or free, from its start to the next one's start or to the machine's rest:
    // its reels or cascade, its pick game and the pause before the next free spin.
    double spinStart = -1, longest = 0;
    bool wasSpinning = false;
    std::string slowest;
    uint64_t spinsStarted = 0;
    bot.onFrame = [&] {
        const bool spinning = bot.Spinning();
        const double now = h->Time();
        if (spinning && !wasSpinning) {
            if (spinStart >= 0 && now - spinStart > longest) longest = now - spinStart;
            spinStart = now;
            ++spinsStarted;
        }
        wasSpinning = spinning;
    };
    ASSERT_TRUE(bot.StepUntilIdle(60)) << "the opening fill never ended";

    MemoryWatch memory(c.spins);
    double bets = 0, credits = 0;
    for (uint64_t i = 0; i < c.spins; ++i) {
        if (profile.coins < c.balance / 2 || profile.coins > c.balance * 10) {
            profile.coins = c.balance;
            profile.fluxCoins = c.balance;
        }
        ASSERT_TRUE(bot.ChooseBet());
        const double start = profile.coins;
        const float bet = bot.Machine()->TotalBet();
        const int64_t creditedBefore = profile.credited;
        spinStart = -1;
        ASSERT_TRUE(bot.StartSpin()) << "spin " << i << " was refused at a balance of " << start;
        if (spinStart < 0) {  // the tap's frame started it before the watch saw it
            spinStart = h->Time();
            ++spinsStarted;
            wasSpinning = true;
        }
        ASSERT_TRUE(bot.StepUntilIdle(600)) << "spin " << i << " never came to rest";
        longest = std::max(longest, h->Time() - spinStart);
        ASSERT_LE(longest, kMaxSpinSeconds) << "spin " << i << " kept the machine busy";

        // Exact to the hundredth at any balance: every bet costs what it says, every credit adds
        // what it says.
        const int64_t won = profile.credited - creditedBefore;
        const int64_t expected = Hundredths(start) - Hundredths(bet) + won;
        ASSERT_EQ(profile.coins, static_cast<double>(expected) / 100)
            << std::setprecision(17) << "spin " << i << ": start " << start << ", bet " << bet
            << ", credits " << won << " hundredths";
        ASSERT_EQ(h->store().GetNumber("Coins"), profile.coins)
            << "spin " << i << ": the stored balance is not the balance";
        bets += bet;
        credits += static_cast<double>(won) / 100;
        memory.At(i + 1);
    }
    std::cout << "[ game     ] " << c.scene << " at " << c.balance << " coins: " << c.spins
              << " paid spins (" << spinsStarted << " with the free ones), bets " << bets
              << ", credits " << credits << ", longest spin " << longest << " s, " << h->Time()
              << " s of game time\n";
    memory.ExpectFlat(std::string(c.scene) + " on the components");
}

INSTANTIATE_TEST_SUITE_P(Shipped, GameSoak,
                         ::testing::Values(GameCase{"VegasReels", 50'000, 1e3},
                                           GameCase{"VegasReels", 20'000, 1e7},
                                           GameCase{"VegasReels", 20'000, 1e12},
                                           GameCase{"GemDrop", 5'000, 1e3},
                                           GameCase{"GemDrop", 2'000, 1e12}),
                         [](const auto& info) {
                             return std::string(info.param.scene) + "_at_" +
                                    std::to_string(std::llround(std::log10(info.param.balance)));
                         });

}  // namespace
