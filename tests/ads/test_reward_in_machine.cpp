// The reward flag as a machine sees it: the shared machine poll turns a finished video into
// 2000 coins once, and a skipped or failed one into nothing.
#include <gtest/gtest.h>

#include "ads/rewarded_videos_script.h"
#include "platform/local_ads.h"
#include "profile/stored_keys.h"
#include "support/test_machine.h"

namespace {

using platform::ShowResult;

// A machine with the ad script beside it, run up to the moment the earn-credits button is offered.
// The script only sets a flag in the store, and the machine's own poll turns that flag into coins.
struct RewardRig {
    explicit RewardRig(ShowResult outcome) : machine(Options()) {
        auto net = std::make_unique<platform::LocalAdNetwork>();
        net->Options().scriptedOutcome = outcome;
        machine.h->SetAds(std::move(net));
        machine.h->SetDrawing(false);
        button = machine.h->CreateObject("EarnCredits");
        scriptObject = machine.h->CreateObject("RewardedVideos");
        scriptObject->AddComponent<ads::RewardedVideosScript>().earnCreditsButton = button;
        // The button appears after a wait of 420 seconds, and the extra 0.1 covers the frame in
        // which the wait begins.
        machine.h.StepSeconds(420.1);
        EXPECT_TRUE(button->ActiveSelf());
    }
    static support::RigOptions Options() {
        support::RigOptions o;
        // Coins() reads the balance from the machine's user data.
        o.withProfile = true;
        return o;
    }
    float Coins() { return machine.machine->userData->coins; }
    void WatchVideo() {
        scriptObject->SendMessage("ShowRewardBasedAd");
        // At 60 frames a second 50 frames take about 0.83 s, so 16 seconds cover the card and one
        // full poll after it.
        machine.h.StepSeconds(15 + 1);  // the rewarded card lasts 15 s, the poll 50 frames
    }

    support::MachineRig machine;
    platform::ObjectRef button, scriptObject;
};

TEST(RewardInMachine, OnlyAFinishedVideoCreditsAndOnlyOnce) {
    const struct {
        ShowResult outcome;
        float paid;
    } cases[] = {{ShowResult::Finished, 2000}, {ShowResult::Skipped, 0}, {ShowResult::Failed, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.outcome));
        RewardRig rig(c.outcome);
        const float before = rig.Coins();
        rig.WatchVideo();
        EXPECT_FLOAT_EQ(rig.Coins(), before + c.paid);
        // Six more poll periods, in which a flag that was not cleared would pay again.
        rig.machine.h.Step(300);
        EXPECT_FLOAT_EQ(rig.Coins(), before + c.paid);
        EXPECT_EQ(rig.machine.h->store().GetInt(common::keys::AdRewaardCredited.name, 0), 0);
    }
}

TEST(RewardInMachine, ARewardEarnedWithNoMachineRunningIsPaidWithin50FramesOfOneStarting) {
    RewardRig rig(ShowResult::Finished);
    const float before = rig.Coins();
    rig.machine.machineObject->SetActive(false);  // as in the lobby
    rig.WatchVideo();
    rig.machine.h.Step(200);
    EXPECT_EQ(rig.machine.h->store().GetInt(common::keys::AdRewaardCredited.name),
              common::keys::kAdRewardMark);
    EXPECT_FLOAT_EQ(rig.Coins(), before);

    rig.machine.machineObject->SetActive(true);
    rig.machine.h.Step(50);
    EXPECT_FLOAT_EQ(rig.Coins(), before + 2000);
    rig.machine.h.Step(300);
    EXPECT_FLOAT_EQ(rig.Coins(), before + 2000);
}

// The reward is not a win: the WIN display keeps the last spin's win while the balance counts the
// reward up, and the machine says what came in, in its own words.
TEST(RewardInMachine, TheRewardIsSaidInItsOwnWordsAndNotShownAsAWin) {
    RewardRig rig(ShowResult::Finished);
    common::SlotMachine& m = *rig.machine.machine;
    m.totalPayout = 400;  // the last spin's, counted up long ago
    const float before = rig.Coins();
    rig.scriptObject->SendMessage("ShowRewardBasedAd");
    bool told = false;
    for (int frame = 0; frame < 60 * 20; ++frame) {
        rig.machine.h.Step(1);
        ASSERT_EQ(m.deck.ShownWin(), 400) << "frame " << frame << ", balance " << rig.Coins();
        const common::Message said = m.Told();
        told = told || (said.title == "+2,000 coins" && !said.line.empty());
    }
    EXPECT_FLOAT_EQ(rig.Coins(), before + 2000);
    EXPECT_TRUE(told);
}

}  // namespace
