// Rewarded videos: the earn-credits button's timing, and the reward flag written only for a
// finished video.
#include <gtest/gtest.h>

#include <cstdlib>

#include "ads/ad_service.h"
#include "ads/rewarded_videos_script.h"
#include "platform/headless/headless.h"
#include "platform/local_ads.h"
#include "platform/log.h"
#include "profile/stored_keys.h"
#include "support/recording_store.h"

namespace {

using platform::LogLevel;
using platform::ShowResult;

/// Lines that begin with `prefix` (messages that carry a time).
size_t CountPrefix(const platform::LogCapture& log, const std::string& prefix) {
    size_t n = 0;
    for (const auto& line : log.Lines())
        n += line.text.rfind(prefix, 0) == 0;
    return n;
}

/// A headless engine with the local ad network, an earn-credits button and the script.
struct RewardedRig {
    // The script's button is assigned before any frame runs, because the script already hides it
    // in the first frame. The network pointer is borrowed; the engine owns the network after
    // SetAds.
    RewardedRig() {
        auto net = std::make_unique<platform::LocalAdNetwork>();
        network = net.get();
        h->SetAds(std::move(net));
        button = h->CreateObject("EarnCredits");
        scriptObject = h->CreateObject("RewardedVideos");
        script = &scriptObject->AddComponent<ads::RewardedVideosScript>();
        script->earnCreditsButton = button;
    }

    bool Shown() { return button->ActiveSelf(); }
    /// Presses the button the way a machine's EarnCredits button does: by operation name.
    void Press() { scriptObject->SendMessage("ShowRewardBasedAd"); }
    // HasKey tells a flag that was never written from one that was reset to 0; Flag() makes the
    // same distinction by returning -1 when the key is absent.
    bool Flagged() { return h->store().HasKey(common::keys::AdRewaardCredited.name); }
    int Flag() { return h->store().GetInt(common::keys::AdRewaardCredited.name, -1); }
    // The offer is due at 420 s plus the first frame, 420.017 s. A failed ASSERT here ends this
    // helper and not the test that called it.
    void StartAndOffer() {
        h.StepSeconds(420.1);
        ASSERT_TRUE(Shown());
    }

    // Declared first and so destroyed last, after the object references and the log capture.
    platform::Headless h;
    platform::LocalAdNetwork* network = nullptr;
    platform::ObjectRef button, scriptObject;
    ads::RewardedVideosScript* script = nullptr;
    platform::LogCapture log;
};

// Inheriting the rig gives tests its members directly. Tests that loop over cases build their own
// RewardedRig instead, to start from a new engine.
class RewardedTest : public testing::Test, public RewardedRig {};

TEST_F(RewardedTest, ButtonIsHiddenAtStartShownAt420HiddenAtAPressAndBack900Later) {
    h.Step();
    EXPECT_FALSE(Shown());
    // Checked with ASSERT because the next lines index the log, and their order is part of what is
    // tested.
    ASSERT_GE(log.Lines().size(), 3u);
    EXPECT_EQ(log.Lines()[0].text, "HideEarnCreditsButton");
    EXPECT_EQ(log.Lines()[1].text, "Initialize rewardedVideo AdsViewer");
    EXPECT_EQ(log.Lines()[2].text, "PrepareAdButton 0.01666667");
    EXPECT_TRUE(network->Initialized());
    EXPECT_EQ(network->GameId(), ads::kDefaultAdServiceGameId);
    EXPECT_FALSE(network->TestMode());

    // With the frame already run this reaches 419.967 s, just before the button is due at 420.017
    // s; the next 0.1 s passes that moment.
    h.StepSeconds(419.95);  // the wait began in the first frame, at 1/60 s
    EXPECT_FALSE(Shown());
    h.StepSeconds(0.1);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(log.Count("WaitAndDisplayRewordButon"), 1u);

    log.Clear();
    Press();
    EXPECT_FALSE(Shown());
    EXPECT_EQ(log.Count("ShowRewardBasedAd"), 2u);
    EXPECT_EQ(log.Count("HideEarnCreditsButton"), 1u);
    // The field is true right after the press and cleared by the next frame, so it has to be read
    // before stepping.
    EXPECT_TRUE(script->AdWatched);
    h.Step();
    EXPECT_FALSE(script->AdWatched);

    // The 900 s count from the press and not from the end of the 15-second video: 899.9 s is still
    // too early, and 0.2 s more is enough.
    h.StepSeconds(899.9);
    EXPECT_FALSE(Shown());
    h.StepSeconds(0.2);
    EXPECT_TRUE(Shown());
}

TEST_F(RewardedTest, OnlyAFinishedVideoWritesTheFlagAndOnlyOnce) {
    // Pairs each outcome with the log level and text it must produce, so a mix-up between outcomes
    // fails even where neither writes the flag.
    struct Case {
        ShowResult outcome;
        LogLevel level;
        const char* text;
    };
    const Case cases[] = {
        {ShowResult::Finished, LogLevel::Info, "HandleShowResult - Reward the player"},
        {ShowResult::Skipped, LogLevel::Warning, "The player skipped the video - DO NOT REWARD!"},
        {ShowResult::Failed, LogLevel::Error, "Video failed to show"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.outcome));
        RewardedRig t;  // a fresh engine and store for each outcome
        // Set before the press so that the video started by it ends in this way.
        t.network->Options().scriptedOutcome = c.outcome;
        t.StartAndOffer();
        t.Press();
        // Pressing alone never pays, at the next frame update or later.
        t.h.Step();
        EXPECT_FALSE(t.Flagged());
        t.h.StepSeconds(20);  // the 15-second video is over
        EXPECT_FALSE(t.network->Showing());
        EXPECT_TRUE(t.log.Contains(c.level, c.text));
        if (c.outcome == ShowResult::Finished) {
            EXPECT_EQ(t.Flag(), common::keys::kAdRewardMark);
            t.h->store().SetInt(common::keys::AdRewaardCredited.name, 0);  // a machine took it
            // The flag now holds 0, so a second write of the mark in the following minute would be
            // visible.
            t.h.StepSeconds(60);
            EXPECT_EQ(t.Flag(), 0);
            EXPECT_EQ(t.log.Count(c.text), 1u);
        } else {
            EXPECT_FALSE(t.Flagged());
        }
    }
}

TEST_F(RewardedTest, PlayerSkipOnTheCardPaysNothing) {
    StartAndOffer();
    Press();
    // Three seconds into a 15-second video the card can be skipped and is far from ending by
    // itself.
    h.StepSeconds(3);
    ASSERT_TRUE(network->Skippable());
    ASSERT_TRUE(network->Skip());
    // Runs past the video's natural end, so a reward paid late despite the skip would be caught.
    h.StepSeconds(30);
    EXPECT_FALSE(Flagged());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "The player skipped the video - DO NOT REWARD!"));
}

TEST_F(RewardedTest, WithoutContentThePressEndsAfterItsTwoLogLinesAndTheButtonStays) {
    // Set before the offer: the button still appears at 420 s, so its timing does not depend on an
    // ad being ready.
    network->Options().failMode = platform::AdFailMode::NeverReady;
    StartAndOffer();
    log.Clear();
    Press();
    // Exactly two lines also means that the button was not hidden, which would have logged a line
    // of its own.
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0].text, "ShowRewardBasedAd");
    EXPECT_EQ(log.Lines()[1].text, "ShowRewardBasedAd");
    EXPECT_FALSE(script->AdWatched);
    EXPECT_TRUE(Shown());
    // Longer than the 900 s wait, so a wait started by the failed press would have run its course
    // by now.
    h.StepSeconds(1000);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(CountPrefix(log, "PrepareAdButton"), 0u);  // no new wait began
    EXPECT_TRUE(network->History().empty());

    // Once the network serves again, the same button plays.
    network->Options().failMode = platform::AdFailMode::None;
    // No frame runs between the end of the outage and this press, so readiness has to be judged at
    // the press itself.
    Press();
    EXPECT_FALSE(Shown());
    EXPECT_TRUE(network->Showing());
}

TEST_F(RewardedTest, WithoutAnAdNetworkThePressDoesNothingButLog) {
    // The engine owned the network, so the rig's borrowed pointer is cleared along with it.
    h->SetAds(nullptr);
    network = nullptr;
    StartAndOffer();
    log.Clear();
    Press();
    EXPECT_EQ(log.Count("ShowRewardBasedAd"), 2u);
    EXPECT_EQ(log.Lines().size(), 2u);
    EXPECT_TRUE(Shown());
}

TEST_F(RewardedTest, AVideoFinishedAfterTheSceneWentAwayStillPays) {
    StartAndOffer();
    Press();
    // The script goes away while the video is playing, so the result has to reach the store
    // without it.
    h->Remove(scriptObject);
    h.StepSeconds(20);
    EXPECT_EQ(Flag(), common::keys::kAdRewardMark);
}

// The mark is money owed: a power cut after the video must not take it back, whether the script
// that showed the video is still there or not.
TEST(RewardedVideoMark, IsWrittenToSurviveAPowerCut) {
    for (const bool sceneGone : {false, true}) {
        SCOPED_TRACE(sceneGone ? "the scene went away during the video" : "the script is there");
        RewardedRig t;
        auto owned = std::make_unique<support::RecordingStore>();
        support::RecordingStore& store = *owned;
        // Replaced before the first frame, so that writes made by the script from its start on are
        // recorded. The reference stays usable because the engine keeps the store.
        t.h->SetStore(std::move(owned));
        t.network->Options().scriptedOutcome = ShowResult::Finished;
        t.StartAndOffer();
        t.Press();
        if (sceneGone) t.h->Remove(t.scriptObject);
        t.h.StepSeconds(20);
        // One write is required as well as the right value, so a plain write followed by a durable
        // one would fail too.
        const auto writes = store.WritesOf(common::keys::AdRewaardCredited.name);
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0].durability, platform::Durability::PowerCut);
        EXPECT_EQ(store.GetInt(common::keys::AdRewaardCredited.name, 0),
                  common::keys::kAdRewardMark);
    }
}

// Each step adds a source of higher rank and checks that it wins. An empty value, in the
// environment or in the store, counts as unset and lets the next source decide. The variable
// belongs to the whole process, so it is removed at both ends of the test.
TEST(AdServiceGameId, StoreThenEnvironmentThenTheNeutralDefault) {
    auto store = platform::SettingsStore::OpenMemory();
    ::unsetenv("SLOTS_AD_GAME_ID");
    EXPECT_EQ(ads::AdServiceGameId(*store), "local-test-game");
    ::setenv("SLOTS_AD_GAME_ID", "", 1);
    EXPECT_EQ(ads::AdServiceGameId(*store), "local-test-game");
    ::setenv("SLOTS_AD_GAME_ID", "from-env", 1);
    EXPECT_EQ(ads::AdServiceGameId(*store), "from-env");
    store->SetString("AdServiceGameId", "");
    EXPECT_EQ(ads::AdServiceGameId(*store), "from-env");
    store->SetString("AdServiceGameId", "from-store");
    EXPECT_EQ(ads::AdServiceGameId(*store), "from-store");
    ::unsetenv("SLOTS_AD_GAME_ID");
}

TEST_F(RewardedTest, AConfiguredGameIdAndTestFlagReachTheNetwork) {
    // The store holds an id as well, which shows that the one set on the script takes precedence.
    // Both fields are set before the first frame, in which the network is initialized.
    h->store().SetString("AdServiceGameId", "from-store");
    script->gameId = "configured";
    script->testMode = true;
    h.Step();
    EXPECT_EQ(network->GameId(), "configured");
    EXPECT_TRUE(network->TestMode());
}

}  // namespace
