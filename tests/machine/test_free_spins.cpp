// Scatter free spins: the award, the panel's counter and the countdown that requests each spin.
#include <gtest/gtest.h>
#include <algorithm>

#include "support/test_machine.h"

namespace {

using platform::SoundEvent;
using support::MachineRig;

// Gives the machine a panel with its counter as a child, and a separate sound output for the award
// cue. The raw pointers refer to components of objects in the rig's engine and are valid as long
// as the rig is.
struct FreeSpins : ::testing::Test {
    MachineRig rig;
    support::TestMachine& m = *rig.machine;
    platform::ObjectRef panel;
    platform::TextLabel* counter = nullptr;
    platform::SoundOutput* special = nullptr;

    void SetUp() override {
        panel = rig.h->CreateObject("FreeSpinPanel");
        platform::ObjectRef count = rig.h->CreateObject("Count");
        count->SetParent(panel.get());
        counter = &count->AddComponent<platform::TextLabel>();
        m.scatterObject = panel;
        m.scatterCountObject = count->GetRef<platform::TextLabel>();
        // Starting hidden means that a test finding the panel active has seen the countdown show
        // it.
        panel->SetActive(false);  // hidden at set-up
        platform::ObjectRef audio = rig.h->CreateObject("Special");
        special = &audio->AddComponent<platform::SoundOutput>();
        m.specialAudio = audio->GetRef<platform::SoundOutput>();
        // The award cue is read from index 2, so the list needs at least three entries; the first
        // two stay at their defaults.
        m.audioInfo.resize(3);
        m.audioInfo[2].audioClip = support::Clip("FreeSpins", 1.5);
        m.audioInfo[2].audioVolume = 0.7f;
    }
    // Copies the matching events in the order they were played, so the result does not change when
    // more sounds follow.
    std::vector<SoundEvent> OneShots() {
        std::vector<SoundEvent> out;
        for (const SoundEvent& e : rig.h.audio()->events)
            if (e.kind == SoundEvent::PlayOneShot) out.push_back(e);
        return out;
    }
    double Now() { return rig.h->Time(); }
};

TEST_F(FreeSpins, AnAwardAddsTheSpinsRestartsTheWaitAndPlaysTheCue) {
    special->clip = support::Clip("Music", 10);
    special->Play();
    // Holds the spins just won. The award adds them to scattersLeft and clears it, so the same win
    // cannot be added twice.
    m.tempScatter = 3;
    m.AwardFreeSpins(true);
    EXPECT_EQ(m.scattersLeft, 3);
    EXPECT_EQ(m.scatterTimer, 2.0f);
    EXPECT_EQ(m.tempScatter, 0);
    const auto& events = rig.h.audio()->events;
    auto at = [&](SoundEvent::Kind k) {
        return std::find_if(events.begin(), events.end(), [&](auto& e) { return e.kind == k; });
    };
    ASSERT_NE(at(SoundEvent::Stop), events.end()) << "what it played was stopped first";
    EXPECT_LT(at(SoundEvent::Stop), at(SoundEvent::PlayOneShot));
    const auto shots = OneShots();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].clip->name, "FreeSpins");
    EXPECT_FLOAT_EQ(shots[0].volume, 0.7f);
    EXPECT_EQ(shots[0].object, "Special");

    m.scatterTimer = 0.4f;
    // Added to the three spins still left, which gives 11; the wait goes back from 0.4 to 2
    // seconds.
    m.tempScatter = 8;  // four scatters during the run
    m.AwardFreeSpins(false);
    EXPECT_EQ(m.scattersLeft, 11);
    EXPECT_EQ(m.scatterTimer, 2.0f);
    EXPECT_EQ(OneShots().size(), 1u) << "no cue when the pick game was won too";

    // The previous award cleared tempScatter, so even with the cue asked for there is nothing to
    // add and nothing to play.
    m.AwardFreeSpins(true);  // nothing won
    EXPECT_EQ(m.scattersLeft, 11);
    EXPECT_EQ(OneShots().size(), 1u);
}

TEST_F(FreeSpins, ThreeSpinsAreRequestedTwoThenThreeSecondsApartEvenWhenRefused) {
    m.tempScatter = 3;
    m.AwardFreeSpins(true);
    const double awarded = Now();
    std::vector<double> requestedAt;
    std::vector<std::string> counts;
    // Requests come at about 2, 5 and 8 seconds. Running on to 15 leaves room for a wrong fourth
    // one at about 11 to show up.
    while (requestedAt.size() < 4 && Now() - awarded < 15) {
        rig.h.Step(1);
        if (m.spinRequests.size() > requestedAt.size()) requestedAt.push_back(Now() - awarded);
        // Notes the text only when it changes. The list ends at "1" because the panel is hidden as
        // the last spin is requested, so no "0" is shown.
        if (counts.empty() || counts.back() != counter->text) counts.push_back(counter->text);
        if (m.scattersLeft > 0) {
            EXPECT_TRUE(panel->ActiveSelf());
        }
    }
    // The test machine never starts a spin, so each request is a refused one: it still counts.
    ASSERT_EQ(requestedAt.size(), 3u) << "no fourth request";
    EXPECT_NEAR(requestedAt[0], 2.0, 2.0 / 60);
    EXPECT_NEAR(requestedAt[1] - requestedAt[0], 3.0, 2.0 / 60);
    EXPECT_NEAR(requestedAt[2] - requestedAt[1], 3.0, 2.0 / 60);
    EXPECT_EQ(m.spinRequests, (std::vector<double>{0, 0, 0})) << "free spins cost nothing";
    EXPECT_EQ(counts, (std::vector<std::string>{"3", "2", "1"}));
    EXPECT_EQ(m.scattersLeft, 0);
    EXPECT_FALSE(panel->ActiveSelf());
}

TEST_F(FreeSpins, TheCountdownIsHeldAtThreeWhileASpinRuns) {
    m.scattersLeft = 2;
    m.scatterTimer = 2;
    m.spinning = true;
    rig.h.StepSeconds(5);
    EXPECT_TRUE(m.spinRequests.empty());
    EXPECT_EQ(m.scatterTimer, 3.0f);
    EXPECT_TRUE(panel->ActiveSelf());
    m.spinning = false;
    // A running spin pins the timer at 3, so the full wait starts when it ends: nothing at 2.9
    // seconds, one request by 3.1.
    rig.h.StepSeconds(2.9);
    EXPECT_TRUE(m.spinRequests.empty());
    rig.h.StepSeconds(0.2);
    EXPECT_EQ(m.spinRequests.size(), 1u);
}

TEST_F(FreeSpins, ACountdownOfExactlyZeroRequestsNothing) {
    rig.h.frameTime = 0.25;  // exact in binary
    m.scattersLeft = 1;
    m.scatterTimer = 0.5f;
    // Two frames of 0.25 take 0.5 to exactly 0, and the request needs a value below zero. The
    // third frame goes under, requests the spin and sets the timer to 3.
    rig.h.Step(2);
    EXPECT_EQ(m.scatterTimer, 0.0f);
    EXPECT_TRUE(m.spinRequests.empty());
    rig.h.Step(1);
    EXPECT_EQ(m.spinRequests.size(), 1u);
    EXPECT_EQ(m.scatterTimer, 3.0f);
    EXPECT_FALSE(panel->ActiveSelf()) << "hidden as the last one is requested";
}

TEST_F(FreeSpins, TheCountdownStandsStillWhileThePickGameIsOpen) {
    m.scattersLeft = 3;
    m.scatterTimer = 1;
    m.pickGameOpen = true;
    rig.h.StepSeconds(4);
    // Unlike a running spin, which holds the timer at 3, the open pick game freezes it where it
    // was, so only the remaining second is waited out afterwards.
    EXPECT_EQ(m.scatterTimer, 1.0f);
    EXPECT_TRUE(m.spinRequests.empty());
    EXPECT_TRUE(panel->ActiveSelf());
    m.pickGameOpen = false;
    rig.h.StepSeconds(1.05);
    EXPECT_EQ(m.spinRequests.size(), 1u);
}

}  // namespace
