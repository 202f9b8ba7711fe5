// The win presentation: crediting, the coin shower, line blinking, symbol animation, and the
// rewarded-video credit that goes the same way.
#include <gtest/gtest.h>

#include "platform/routine.h"
#include "support/test_machine.h"

namespace {

using common::UserData;
using platform::ObjectRef;
using support::MachineRig;
using support::RigOptions;

// Without this option the rig's machine has no user profile, as the second half of the first test
// relies on.
RigOptions WithProfile() {
    RigOptions o;
    o.withProfile = true;
    return o;
}

TEST(Crediting, CoinsGoToTheProfileAtTheBetIndexSpeedAndAlwaysRaiseTheTotalWin) {
    MachineRig rig(WithProfile());
    auto& m = *rig.machine;
    // The bet index picks the counting speed: index 2 gives 3000 here, while the later tests count
    // at index 0, where 100 coins take 0.1 s.
    m.currentBet = 2;
    m.AddCoins(40, true);
    UserData& profile = *m.userData;
    EXPECT_EQ(profile.coins, 1040.0f);
    EXPECT_EQ(profile.fluxCoins, 1000.0f) << "counted up, not shown at once";
    EXPECT_EQ(profile.incrementMuliplier, 3000);
    EXPECT_EQ(m.totalPayout, 40.0f);
    m.AddExperience(1200);
    EXPECT_EQ(profile.level, 2);

    // With no profile to credit, both calls must still return normally, and the win total rises
    // all the same because it belongs to the machine.
    MachineRig alone;
    alone.machine->AddCoins(25, true);
    alone.machine->AddExperience(5000);  // nothing to level
    EXPECT_EQ(alone.machine->totalPayout, 25.0f);
}

TEST(Crediting, ARewardedVideoCreditArrivesOnTheFiftiethFrame) {
    MachineRig rig(WithProfile());
    auto& m = *rig.machine;
    rig.AddDisplays();
    rig.h->store().SetInt("AdRewaardCredited", 10000);
    rig.h.Step(49);
    EXPECT_EQ(m.totalPayout, 0.0f) << "the store is read once in 50 frames";
    rig.h.Step(1);
    EXPECT_EQ(m.userData->coins, 3000.0f);
    EXPECT_LT(m.userData->fluxCoins, 3000.0f) << "counts up";
    EXPECT_EQ(rig.h->store().GetInt("AdRewaardCredited"), 0);
    EXPECT_FALSE(m.adRewardEarned);
    // Another 100 frames take in further reads of the store. The credit does not repeat because
    // the stored value was set back to 0 when it was taken.
    rig.h.Step(100);
    EXPECT_EQ(m.userData->coins, 3000.0f) << "credited once";
    // Not won: the WIN display stays as it was, and the reward is said on its own.
    EXPECT_EQ(m.totalPayout, 0.0f);
    // The displays are refreshed by hand, so an empty text means that the total is still 0 and not
    // that the refresh had yet to run.
    m.deck.UpdateText();
    EXPECT_EQ(rig.displays.at(common::DisplayInfo::FunctionType::TotalWin)->text, "");
}

TEST(CoinShower, RunsWhileTheBalanceCountsUpAndStopsInTheFrameItArrives) {
    MachineRig rig(WithProfile());
    auto& m = *rig.machine;
    auto& shower = rig.h->CreateObject("Shower")->AddComponent<platform::ParticleEmitter>();
    m.coinShower = shower.object().GetRef<platform::ParticleEmitter>();
    rig.SetUpLines();
    rig.Line(0).winner = true;
    m.currentBet = 0;
    m.AddCoins(100, true);  // 0.1 s of counting
    m.displayWinningEffects = true;
    UserData& profile = *m.userData;
    int frames = 0;
    // The cap of 60 frames ends the loop even if the balance never arrives, and the equality check
    // after it then reports the failure.
    while (profile.fluxCoins != profile.coins && frames < 60) {
        rig.h.Step(1);
        ++frames;
        // The arrival frame is left out of the check because the emitter must already be off in
        // it, which is checked after the loop.
        if (profile.fluxCoins != profile.coins) {
            EXPECT_TRUE(shower.emission.enabled) << frames;
        }
    }
    EXPECT_EQ(profile.fluxCoins, profile.coins);
    EXPECT_FALSE(shower.emission.enabled) << "off in the frame the count-up ends";
    // The machine keeps a pointer to the emitter's own emission, so switching it there acts on the
    // shower itself and not on a copy.
    EXPECT_EQ(m.csEmittion, &shower.emission);
    EXPECT_TRUE(m.displayWinningEffects) << "the lines keep blinking";
}

struct Blinking : ::testing::Test {
    MachineRig rig;
    // This reference is initialised from the rig, so the rig has to stay declared before it.
    support::TestMachine& m = *rig.machine;
    void SetUp() override {
        rig.SetUpLines();
        rig.Line(0).winner = true;
        rig.Line(2).winner = true;
        m.displayWinningEffects = true;
    }
    bool Shown(int i) { return rig.Line(i).lineParent->ActiveSelf(); }
};

TEST_F(Blinking, TheResetInsideTheWalkShowsLaterLinesInTheSameFrame) {
    rig.Line(0).lineParent->SetActive(true);
    rig.Line(1).lineParent->SetActive(true);  // no winner: never touched
    m.effectsTimer = 0.99f;
    rig.h.Step(1);
    EXPECT_FALSE(Shown(0)) << "first winner met the timer at 1.0 s";
    EXPECT_TRUE(Shown(2)) << "second winner saw the fresh cycle";
    EXPECT_TRUE(Shown(1));
    rig.h.Step(1);
    EXPECT_TRUE(Shown(0));
    EXPECT_TRUE(Shown(2));
    rig.h.StepSeconds(0.75);
    EXPECT_FALSE(Shown(0));
    EXPECT_FALSE(Shown(2));
    EXPECT_TRUE(Shown(1));
}

TEST_F(Blinking, ATimerOfExactlyThreeQuartersChangesNothing) {
    rig.h.frameTime = 0.25;  // exact in binary: 0.5 + 0.25 is 0.75 exactly
    m.effectsTimer = 0.5f;
    rig.Line(0).lineParent->SetActive(true);
    rig.h.Step(1);
    EXPECT_EQ(m.effectsTimer, 0.75f);
    EXPECT_TRUE(Shown(0));
    EXPECT_FALSE(Shown(2));
}

// Reduced motion, as read from the store at start: the coin shower stays off while the balance
// counts up, and the winning lines stand lit instead of blinking.
TEST(ReducedMotion, NoCoinShowerAndTheWinningLinesStayLit) {
    MachineRig rig(WithProfile());
    auto& m = *rig.machine;
    // The setting has to be stored before the first step, since that is when the machine starts
    // and reads it.
    rig.h->store().SetInt("ReducedMotion", 1);
    auto& shower = rig.h->CreateObject("Shower")->AddComponent<platform::ParticleEmitter>();
    m.coinShower = shower.object().GetRef<platform::ParticleEmitter>();
    rig.SetUpLines();
    rig.h.Step(1);
    ASSERT_TRUE(m.settings.reducedMotion);
    rig.Line(0).winner = true;
    rig.Line(2).winner = true;
    m.currentBet = 0;
    m.AddCoins(1000, true);  // a second of counting
    m.displayWinningEffects = true;
    // These frames run past the second of counting, so the shower and the lines are checked both
    // during the count-up and after it.
    for (int frame = 0; frame < 150; ++frame) {
        rig.h.Step(1);
        ASSERT_FALSE(shower.emission.enabled) << frame;
        ASSERT_TRUE(rig.Line(0).lineParent->ActiveSelf()) << frame;
        ASSERT_TRUE(rig.Line(2).lineParent->ActiveSelf()) << frame;
        ASSERT_FALSE(rig.Line(1).lineParent->ActiveSelf()) << "no winner, not shown";
    }
    EXPECT_EQ(m.userData->fluxCoins, m.userData->coins) << "the count-up itself runs as ever";
}

struct Animation : ::testing::Test {
    MachineRig rig;
    support::TestMachine& m = *rig.machine;
    platform::SpriteRef a = support::Picture("A"), b = support::Picture("B"),
                        c = support::Picture("C"), still = support::Picture("Still");
    ObjectRef symbol;

    void SetUp() override {
        m.iconInfo.resize(2);
        symbol = rig.h->CreateObject("Symbol");
        symbol->AddComponent<platform::SpriteView>().sprite = still;
        m.reelInfo.resize(1);
        // Only the middle slot gets a symbol and a mark. Its kind number stays at the default, so
        // the frames that the helper below puts into kind 0 are the ones it plays.
        m.reelInfo[0].slotOrder.resize(3);
        m.reelInfo[0].slotOrder[1].sprite = symbol;
        m.reelInfo[0].slotOrder[1].canAnimate = true;
    }
    void Frames(std::vector<platform::SpriteRef> frames, float seconds) {
        m.iconInfo[0].spriteAnimation = std::move(frames);
        // Despite the field's name the value works as seconds per frame: 0.5 keeps each frame up
        // for half a second.
        m.iconInfo[0].animatedFramesPerSecond = seconds;
    }
    platform::SpriteRef Showing() { return symbol->GetComponent<platform::SpriteView>()->sprite; }
    bool Marked() { return m.reelInfo[0].slotOrder[1].canAnimate; }
};

TEST_F(Animation, PlaysOnceWithAnEmptyEntryWaitedForButNotShown) {
    Frames({a, nullptr, c}, 0.5f);
    // The entries start at 0, 0.5 and 1.0 s, and the end comes at 1.5 s. The checks at 0.75, 1.25
    // and 1.75 s fall between the changes, so rounding in the frame times cannot tip them.
    platform::Routine r = m.CheckForAnimatedIcons(0, 1);
    EXPECT_EQ(Showing(), a) << "the first frame at once";
    rig.h.StepSeconds(0.75);
    EXPECT_EQ(Showing(), a) << "the empty entry leaves the picture";
    EXPECT_TRUE(Marked());
    rig.h.StepSeconds(0.5);
    EXPECT_EQ(Showing(), c) << "the empty entry still took its half second";
    rig.h.StepSeconds(0.5);
    EXPECT_EQ(Showing(), a) << "back to the first frame";
    EXPECT_FALSE(Marked());
    EXPECT_TRUE(r.Done());
}

// A wait of zero seconds still gives up the rest of the frame. Without that, all three pictures
// would go by inside the first call.
TEST_F(Animation, ZeroSecondsPerFrameAdvancesOneFramePerFrame) {
    Frames({a, b, c}, 0);
    platform::Routine r = m.CheckForAnimatedIcons(0, 1);
    EXPECT_EQ(Showing(), a);
    rig.h.Step(1);
    EXPECT_EQ(Showing(), b);
    rig.h.Step(1);
    EXPECT_EQ(Showing(), c);
    rig.h.Step(1);
    EXPECT_EQ(Showing(), a);
    EXPECT_FALSE(Marked());
    EXPECT_TRUE(r.Done());
}

// A spin skips the closing steps as well as the waits: the picture does not return to the first
// frame, and the mark is not cleared.
TEST_F(Animation, WhileSpinningTheLastFrameStaysAndTheMarkToo) {
    Frames({a, b, c}, 0.5f);
    m.spinning = true;
    platform::Routine r = m.CheckForAnimatedIcons(0, 1);
    EXPECT_TRUE(r.Done()) << "no waits while spinning";
    EXPECT_EQ(Showing(), c);
    EXPECT_TRUE(Marked());
}

TEST_F(Animation, ASpinStartingDuringAWaitRunsThroughTheRest) {
    Frames({a, b, c}, 0.5f);
    platform::Routine r = m.CheckForAnimatedIcons(0, 1);
    rig.h.StepSeconds(0.25);
    m.spinning = true;
    // The wait under way still runs to 0.5 s, then the rest follows without pauses. At 0.75 s an
    // undisturbed animation would be showing the second frame, not the last.
    rig.h.StepSeconds(0.5);
    EXPECT_TRUE(r.Done());
    EXPECT_EQ(Showing(), c);
    EXPECT_TRUE(Marked());
}

TEST_F(Animation, NothingHappensWithoutMarkOrFramesOrSlot) {
    Frames({}, 0.5f);
    EXPECT_TRUE(m.CheckForAnimatedIcons(0, 1).Done());
    Frames({a, b}, 0.5f);
    m.reelInfo[0].slotOrder[1].canAnimate = false;
    EXPECT_TRUE(m.CheckForAnimatedIcons(0, 1).Done());
    // Reel 3 does not exist, as the fixture has one reel, so the indices must be checked before
    // the slot is read.
    EXPECT_TRUE(m.CheckForAnimatedIcons(3, 0).Done());
    EXPECT_EQ(Showing(), still);
}

TEST_F(Animation, ReelsRebuiltDuringAWaitEndTheRoutineQuietly) {
    Frames({a, b, c}, 0.5f);
    platform::Routine r = m.CheckForAnimatedIcons(0, 1);
    // The routine is suspended with indices into these records, so it must check them again on
    // waking before it touches the slot. The symbol object outlives its record, which is why its
    // picture can still be read.
    m.reelInfo.clear();  // a new spin replaced the records
    rig.h.StepSeconds(0.75);
    EXPECT_TRUE(r.Done());
    EXPECT_EQ(Showing(), a);
}

}  // namespace
