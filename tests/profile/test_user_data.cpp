// The player profile: first run, loading, level-ups, crediting and the counting-up with its sound.
#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <memory>

#include "platform/headless/headless.h"
#include "platform/store.h"
#include "profile/user_data.h"
#include "rules/text_format.h"
#include "support/failing_store.h"
#include "support/test_machine.h"

namespace {

using common::UserData;
using platform::ObjectRef;

// A headless engine with one player object, built in two steps so that a test can fill or replace
// the store before Make: the profile reads its values while it is being instantiated. Text and Bar
// follow the player reference, so they need Make first.
struct Profile {
    explicit Profile(std::vector<common::AudioInfo> audio = {}) : audio(std::move(audio)) {}
    std::vector<common::AudioInfo> audio;
    platform::Headless h;
    // Declared after the engine, so it is destroyed before it: members go in reverse order.
    ObjectRef player;

    // The returned reference points into the player object and is good only while that object
    // lives. A second call replaces player, which works only once the first object has been
    // removed, since a second profile in the same engine removes itself.
    UserData& Make() {
        player = h->Instantiate(support::PlayerTemplate(audio));
        return *player->GetComponent<UserData>();
    }
    std::string Text(const char* label) const {
        return player->FindChild(label)->GetComponent<platform::TextLabel>()->text;
    }
    float Bar() const { return player->FindChild("ExpBar")->transform.localScale.x; }
};

std::vector<common::AudioInfo> CountUpSound() {
    common::AudioInfo cue;
    cue.audioClip = support::Clip("CountUp", 0.25);
    cue.audioVolume = 0.4f;
    return {cue};
}

TEST(UserData, FirstRunWritesTheFiveKeysAndShowsTheStartingProfile) {
    Profile p;
    UserData& u = p.Make();
    EXPECT_EQ(p.Text("CoinText"), "1,000.00");
    EXPECT_EQ(p.Text("LevelText"), "1");
    EXPECT_EQ(p.Text("ExpText"), "0 / 1,000");
    EXPECT_EQ(p.Bar(), 0.0f);
    EXPECT_EQ(u.fluxCoins, 1000.0f);
    EXPECT_EQ(u.incrementMuliplier, 0);
    auto& store = p.h->store();
    for (const char* key :
         {"Coins", "Level", "Experience", "LastLevelExperience", "ExperienceToLevel"}) {
        EXPECT_TRUE(store.HasKey(key)) << key;
    }
    EXPECT_EQ(store.GetNumber("Coins").value_or(0), 1000.0f);
    EXPECT_EQ(store.GetInt("Level"), 1);
    EXPECT_EQ(store.GetFloat("ExperienceToLevel"), 1000.0f);
    EXPECT_EQ(UserData::Of(p.h.engine()), &u);
    EXPECT_TRUE(p.player->KeptAcrossLoads());
}

TEST(UserData, LoadsAStoredProfileWithoutTouchingIt) {
    Profile p;
    auto& store = p.h->store();
    store.SetFloat("Coins", 1234567.5f);
    store.SetInt("Level", 3);
    store.SetFloat("Experience", 2500);
    store.SetFloat("LastLevelExperience", 2000);
    store.SetFloat("ExperienceToLevel", 4000);
    UserData& u = p.Make();
    EXPECT_EQ(u.coins, 1234567.5f);
    EXPECT_EQ(u.fluxCoins, u.coins);
    EXPECT_EQ(p.Text("CoinText"), "1,234,567.50");
    EXPECT_EQ(p.Text("LevelText"), "3");
    EXPECT_EQ(p.Text("ExpText"), "2,500 / 4,000");
    // The bar measures progress within the level: (2500 - 2000) / (4000 - 2000) = 0.25 of the full
    // width, 148.5.
    EXPECT_FLOAT_EQ(p.Bar(), 0.25f * 148.5f);
    EXPECT_EQ(store.GetNumber("Coins").value_or(0), 1234567.5f);
}

TEST(UserData, AThresholdMissingFromTheStoreIsRebuiltFromTheLevel) {
    // Only "Coins" decides the first run; the rest reads 0 when missing. A zero threshold must
    // neither hang a level-up nor divide the bar by zero.
    Profile p;
    p.h->store().SetFloat("Coins", 50);
    p.h->store().SetInt("Level", 3);
    UserData& u = p.Make();
    // Thresholds double from 1000 with each level, so level 3 spans 2000 to 4000. The 4500 added
    // below passes 4000 but not 8000, giving one level-up.
    EXPECT_EQ(u.lastLevelExperience, 2000.0f);
    EXPECT_EQ(u.experienceToLevel, 4000.0f);
    u.AddExperience(4500);
    EXPECT_EQ(u.level, 4);
    EXPECT_EQ(u.experienceToLevel, 8000.0f);
}

// The state expected after a new profile receives gain in one call; last and next are the
// thresholds around it. For 7000 the thresholds 1000, 2000 and 4000 are passed, so the level is 1
// + 3 = 4 and the next threshold 8000.
struct LevelCase {
    float gain;
    int level;
    float last, next;
};

TEST(UserData, LevelsUpOnceForEveryThresholdReached) {
    const LevelCase cases[] = {
        {999, 1, 0, 1000},         // just short
        {1000, 2, 1000, 2000},     // exactly the threshold: greater-or-equal
        {2000, 3, 2000, 4000},     // lands on the second threshold
        {7000, 4, 4000, 8000},     // passes three thresholds at once
        {16000, 6, 16000, 32000},  // five thresholds, the last one exactly
    };
    for (const LevelCase& c : cases) {
        Profile p;
        UserData& u = p.Make();
        u.AddExperience(c.gain);
        SCOPED_TRACE(c.gain);
        EXPECT_EQ(u.level, c.level);
        EXPECT_EQ(u.lastLevelExperience, c.last);
        EXPECT_EQ(u.experienceToLevel, c.next);
        EXPECT_EQ(u.experience, c.gain);
        auto& store = p.h->store();
        EXPECT_EQ(store.GetInt("Level"), c.level);
        EXPECT_EQ(store.GetFloat("Experience"), c.gain);
        EXPECT_EQ(store.GetFloat("LastLevelExperience"), c.last);
        EXPECT_EQ(store.GetFloat("ExperienceToLevel"), c.next);
        EXPECT_EQ(p.Text("LevelText"), std::to_string(c.level));
        EXPECT_GE(p.Bar(), 0.0f);
        // Strictly below full width: experience that reaches the threshold has already moved on to
        // the next level, where the bar starts again. A gain of 2000 therefore shows an empty bar.
        EXPECT_LT(p.Bar(), 148.5f);
        EXPECT_FLOAT_EQ(p.Bar(), (c.gain - c.last) / (c.next - c.last) * 148.5f);
    }
}

TEST(UserData, ExperienceAddsUpAcrossCalls) {
    Profile p;
    UserData& u = p.Make();
    u.AddExperience(600);
    u.AddExperience(600);
    EXPECT_EQ(u.level, 2);
    EXPECT_EQ(p.Text("ExpText"), "1,200 / 2,000");
    EXPECT_FLOAT_EQ(p.Bar(), 0.2f * 148.5f);
}

// Every debit and credit lands on the exact hundredth, whatever the balance: at 10^12 coins a
// float (or an unrounded double) would make small bets free or let credits drift.
TEST(UserData, MoneyStaysExactToTheHundredthAtAnyBalance) {
    struct Step {
        double stake;   // a bet, taken by Stake
        double credit;  // a win, given by AddCoins
    };
    // Bets as the machines compute them (a float bet per line times the lines), and credits
    // that are no binary fraction.
    const Step steps[] = {{0.1f, 0},    {0.1f * 9, 0.05}, {0.01, 0.3},  {0.25f * 7, 0},
                          {0, 1234.56}, {1.1f * 3, 0.1f}, {0.01, 0.01}, {500, 499.99}};
    for (const double balance : {1e3, 1e7, 1e12}) {
        SCOPED_TRACE(balance);
        Profile p;
        p.h->store().SetDouble("Coins", balance);
        UserData& u = p.Make();
        // The expected balance is kept in whole hundredths, where integer sums cannot drift.
        // Rounding each amount as it comes in is the rule under test: 0.1f is slightly more than
        // 0.1, but counts as exactly 10 hundredths.
        int64_t hundredths = std::llround(balance * 100);
        int64_t gained = 0;
        for (int round = 0; round < 50; ++round) {
            for (const Step& s : steps) {
                ASSERT_TRUE(u.Stake(s.stake, s.stake));
                hundredths -= std::llround(s.stake * 100);
                gained += std::llround(s.stake * 100);
                if (s.credit > 0) u.AddCoins(s.credit, false, 0);
                hundredths += std::llround(s.credit * 100);
                // Exact equality is meant: the balance must be the double nearest to its
                // hundredth. Even at 10^12 neighbouring doubles are about 0.0001 apart, so each
                // hundredth has its own, whereas floats there are 65,536 apart.
                ASSERT_EQ(u.coins, static_cast<double>(hundredths) / 100)
                    << std::setprecision(17) << u.coins;
            }
        }
        EXPECT_EQ(p.h->store().GetNumber("Coins"), u.coins);
        EXPECT_EQ(u.experience, static_cast<double>(gained) / 100);
        EXPECT_EQ(p.h->store().GetNumber("Experience"), u.experience);
    }
}

TEST(UserData, TheBalanceShowsTheHundredthsItHolds) {
    Profile p;
    p.h->store().SetDouble("Coins", 1000000.10);
    UserData& u = p.Make();
    EXPECT_EQ(p.Text("CoinText"), "1,000,000.10");
    // 0.1f must count as 0.10 to land on the round million. A float just below a million moves in
    // steps of 0.0625 and could not show the single hundredth added next.
    ASSERT_TRUE(u.Stake(0.1f, 0));
    EXPECT_EQ(p.Text("CoinText"), "1,000,000.00");
    u.AddCoins(0.01, false, 0);
    EXPECT_EQ(p.Text("CoinText"), "1,000,000.01");
}

TEST(UserData, AStakeTakesTheBetAndItsExperienceOrNothing) {
    Profile p;
    UserData& u = p.Make();
    // Short by a hundredth: refused, nothing written.
    EXPECT_FALSE(u.CanStake(1000.01));
    EXPECT_FALSE(u.Stake(1000.01, 1000.01));
    EXPECT_EQ(u.coins, 1000);
    EXPECT_EQ(u.experience, 0);
    // All of it: taken, with the level-up its experience reaches, shown at once.
    ASSERT_TRUE(u.Stake(1000, 1000));
    EXPECT_EQ(u.coins, 0);
    EXPECT_EQ(u.fluxCoins, 0);
    EXPECT_EQ(u.level, 2);
    EXPECT_EQ(p.Text("CoinText"), "0.00");
    auto& store = p.h->store();
    EXPECT_EQ(store.GetNumber("Coins"), 0.0);
    EXPECT_EQ(store.GetNumber("Experience"), 1000.0);
    EXPECT_EQ(store.GetInt("Level"), 2);
    EXPECT_EQ(store.GetNumber("ExperienceToLevel"), 2000.0);
}

TEST(UserData, AddCoinsWithoutIncrementShowsAtOnceAndPlaysNothing) {
    Profile p(CountUpSound());
    UserData& u = p.Make();
    u.AddCoins(250.25f, false, 0);
    EXPECT_EQ(u.fluxCoins, 1250.25f);
    EXPECT_EQ(p.Text("CoinText"), "1,250.25");
    EXPECT_EQ(p.h->store().GetNumber("Coins").value_or(0), 1250.25f);
    // Thirty frames are half a second, twice the clip's length: time enough for a count-up sound
    // to start if one were wrongly set off.
    p.h.Step(30);
    EXPECT_EQ(p.h.audio()->CountPlays("CountUp"), 0u);
}

TEST(UserData, CountUpRunsAtTheBetIndexSpeedWithItsSoundRepeating) {
    Profile p(CountUpSound());
    UserData& u = p.Make();
    auto* sound = p.player->GetComponent<platform::SoundOutput>();
    sound->loop = true;
    u.AddCoins(1000, true, 1);  // bet index 1: 2000 coins per second
    EXPECT_EQ(u.incrementMuliplier, 2000);
    // The balance and the store take the win at once; only the shown amount lags behind, so
    // stopping mid-count loses nothing.
    EXPECT_EQ(u.coins, 2000.0f);
    EXPECT_EQ(u.fluxCoins, 1000.0f);
    EXPECT_EQ(p.h->store().GetNumber("Coins").value_or(0), 2000.0f);

    p.h.Step(15);  // a quarter second
    // 2000 coins per second for 15 of 60 frames is 500, from 1000 to 1500. The tolerance allows
    // for rounding in the frame times, and the label is compared with the amount actually reached.
    EXPECT_NEAR(u.fluxCoins, 1500.0f, 0.5f);
    EXPECT_EQ(p.Text("CoinText"), common::FormatGrouped(u.fluxCoins, 2));
    ASSERT_TRUE(sound->clip);
    EXPECT_EQ(sound->clip->name, "CountUp");
    EXPECT_FLOAT_EQ(sound->volume, 0.4f);
    EXPECT_TRUE(sound->loop) << "looping stays on while the count runs";

    ASSERT_TRUE(p.h.StepUntil([&] { return u.fluxCoins == u.coins; }, 1.0));
    EXPECT_EQ(p.Text("CoinText"), "2,000.00");
    // The loop flag is checked one frame after the count lands, so it need not be cleared in the
    // landing frame itself.
    p.h.Step(1);
    EXPECT_FALSE(sound->loop) << "the sound ends after its current play";
    EXPECT_GE(p.h.audio()->CountPlays("CountUp"), 1u);
}

TEST(UserData, ANonLoopingCountUpSoundIsRestartedWhileTheCountLasts) {
    Profile p(CountUpSound());  // 0.25 s clip
    UserData& u = p.Make();
    u.AddCoins(1000, true, 0);  // one second of counting
    p.h.StepSeconds(1.1);
    EXPECT_EQ(u.fluxCoins, u.coins);
    // Restarted every quarter second of the count: four or five starts, depending on the frame
    // in which the last coin lands.
    EXPECT_GE(p.h.audio()->CountPlays("CountUp"), 4u);
    EXPECT_LE(p.h.audio()->CountPlays("CountUp"), 5u);
}

TEST(UserData, ACountUpEndsAtOnceWhenTheBalanceDrops) {
    Profile p;
    UserData& u = p.Make();
    u.AddCoins(500, true, 0);
    // Six frames at 1000 coins per second bring the shown amount to about 1100, on its way to 1500
    // but already above the 1010 set next.
    p.h.Step(6);
    ASSERT_GT(u.fluxCoins, 1000.0f);
    u.coins = 1010;  // a spin deducts below what is shown
    p.h.Step(1);
    // A shown amount above the balance snaps down to it in one frame instead of counting
    // backwards.
    EXPECT_EQ(u.fluxCoins, 1010.0f);
}

TEST(UserData, ASecondProfileRemovesItsOwnObject) {
    Profile p;
    UserData& first = p.Make();
    // Moving the balance off the starting 1000 lets the checks below tell whether the copy wrote a
    // starting profile over the first one's.
    first.AddCoins(-400, false, 0);
    ObjectRef second = p.h->Instantiate(support::PlayerTemplate());
    EXPECT_FALSE(second) << "the copy removed itself at its set-up";
    EXPECT_EQ(UserData::Of(p.h.engine()), &first);
    EXPECT_EQ(first.coins, 600.0f);
    EXPECT_EQ(p.h->store().GetNumber("Coins").value_or(0), 600.0f);
    EXPECT_EQ(p.h->FindWithTag("Player"), p.player.get());
}

TEST(UserData, RemovingTheProfileFreesTheSlotForANewOne) {
    Profile p;
    p.Make().AddCoins(5, false, 0);
    p.h->Remove(p.player);
    // The slot must be empty before Make runs again, or the new profile would take itself for a
    // copy and remove itself.
    EXPECT_EQ(UserData::Of(p.h.engine()), nullptr);
    UserData& again = p.Make();
    EXPECT_EQ(UserData::Of(p.h.engine()), &again);
    EXPECT_EQ(again.coins, 1005.0f) << "the new profile loads the stored balance";
}

// One profile per engine, not per process: two engines (two games in one test) each keep their
// own, on their own stores.
TEST(UserData, TwoEnginesKeepAProfileEach) {
    Profile a, b;
    UserData& first = a.Make();
    UserData& second = b.Make();
    EXPECT_EQ(UserData::Of(a.h.engine()), &first);
    EXPECT_EQ(UserData::Of(b.h.engine()), &second);
    // Each change goes to one engine only: 1000 - 250 = 750 in the first, 1000 + 0.5 = 1000.5 in
    // the second. A slot or store shared between them would mix the two.
    ASSERT_TRUE(first.Stake(250, 250));
    second.AddCoins(0.5, false, 0);
    EXPECT_EQ(first.coins, 750);
    EXPECT_EQ(second.coins, 1000.5);
    EXPECT_EQ(a.h->store().GetNumber("Coins"), 750.0);
    EXPECT_EQ(b.h->store().GetNumber("Coins"), 1000.5);
    // The one-profile rule still holds within each engine.
    EXPECT_FALSE(b.h->Instantiate(support::PlayerTemplate()));
    EXPECT_EQ(UserData::Of(b.h.engine()), &second);
}

TEST(UserData, TheProfileSurvivesASceneLoad) {
    Profile p;
    UserData& u = p.Make();
    p.h->RegisterScene("Lobby", [](platform::Engine& e) { e.CreateObject("Menu"); });
    ASSERT_TRUE(p.h->LoadScene("Lobby"));
    p.h.Step(1);
    EXPECT_TRUE(p.player);
    EXPECT_EQ(UserData::Of(p.h.engine()), &u);
}

TEST(UserData, AFailedWriteLeavesTheProfileAsItWas) {
    Profile p;
    auto store = std::make_unique<support::FailingStore>();
    // The engine takes over the store, so a plain pointer is kept to arm the failure later.
    // SetStore comes before Make because the profile loads, and on a first run writes, during its
    // set-up.
    support::FailingStore* failing = store.get();
    p.h->SetStore(std::move(store));
    UserData& u = p.Make();

    // From here the next write fails; set any earlier, it would hit the first-run writes in Make
    // instead.
    failing->writesLeft = 0;
    EXPECT_THROW(u.AddCoins(500, true, 4), platform::StoreError);
    EXPECT_EQ(u.coins, 1000.0f);
    EXPECT_EQ(u.incrementMuliplier, 0);
    // 1500 would reach level 2, so a change made to the level or label ahead of the failed write
    // would show below.
    EXPECT_THROW(u.AddExperience(1500), platform::StoreError);
    EXPECT_EQ(u.experience, 0.0f);
    EXPECT_EQ(u.level, 1);
    EXPECT_EQ(p.Text("ExpText"), "0 / 1,000");
}

TEST(UserData, AStakeWhoseExperienceCannotBeWrittenKeepsItsBetToo) {
    Profile p;
    auto store = std::make_unique<support::FailingStore>();
    support::FailingStore* failing = store.get();
    p.h->SetStore(std::move(store));
    UserData& u = p.Make();

    failing->writesLeft = 1;  // the balance goes through, the experience does not
    // Taken apart, the bet would leave 800 coins and the 1500 experience would reach level 2. Both
    // writes must stand or fall together, so the first is undone when the second throws.
    EXPECT_THROW(u.Stake(200, 1500), platform::StoreError);
    EXPECT_EQ(u.coins, 1000);
    EXPECT_EQ(u.fluxCoins, 1000);
    EXPECT_EQ(u.level, 1);
    EXPECT_EQ(failing->inner().GetNumber("Coins"), 1000.0)
        << "the bet stayed without its experience";
    EXPECT_EQ(failing->inner().GetNumber("Experience"), 0.0);
    EXPECT_EQ(p.Text("CoinText"), "1,000.00");
}

}  // namespace
