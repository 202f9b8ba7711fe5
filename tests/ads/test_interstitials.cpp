// Interstitials: the 93-second timer with at most one request waiting, the game-over signals,
// and the one "myAdObject".
#include <gtest/gtest.h>

#include "ads/ad_mob.h"
#include "ads/ads_viewer.h"
#include "ads/game_over_ads_script.h"
#include "platform/headless/headless.h"
#include "platform/local_ads.h"
#include "platform/log.h"
#include "platform/scheduler.h"
#include "support/test_machine.h"

namespace {

// One frame at 60 frames per second. Expected times below add it to whole seconds because the
// waits begin in the first frame, at 1/60 s, and not at zero.
constexpr double kFrame = 1.0 / 60;

struct AdsRig {
    // The raw pointer is taken before the move because the engine owns the network afterwards. The
    // members, the log capture included, exist before this body runs, so lines logged from here on
    // are caught.
    explicit AdsRig(platform::LocalAdOptions options = {}) {
        auto net = std::make_unique<platform::LocalAdNetwork>(options);
        network = net.get();
        h->SetAds(std::move(net));
        h->SetDrawing(false);
    }
    /// Start times of the interstitials shown so far.
    std::vector<double> Shows() const {
        std::vector<double> r;
        // The history holds every placement, so it is filtered on "video"; times keep the
        // history's order, which lets tests index them by round.
        for (const auto& s : network->History())
            if (s.placementId == "video") r.push_back(s.startedAt);
        return r;
    }

    platform::Headless h;
    platform::LocalAdNetwork* network = nullptr;
    platform::LogCapture log;
};

// With a start position of 0, rfind can match at the beginning and nowhere else, so this is a
// starts-with test whose bool adds 0 or 1. Exact counting would not work for messages that end in
// a time.
size_t CountPrefix(const platform::LogCapture& log, const std::string& prefix) {
    size_t n = 0;
    for (const auto& line : log.Lines())
        n += line.text.rfind(prefix, 0) == 0;
    return n;
}

TEST(AdsViewer, AsksEvery93SecondsAndShowsAtOnceWhenReady) {
    AdsRig rig;
    rig.h->CreateObject("Ads")->AddComponent<ads::AdsViewer>();
    rig.h.Step();
    ASSERT_GE(rig.log.Lines().size(), 2u);
    EXPECT_EQ(rig.log.Lines()[0].text, "Start Main AdsViewer");
    EXPECT_EQ(rig.log.Lines()[1].text, "Initialize video AdsViewer");
    EXPECT_TRUE(rig.network->Initialized());

    // 280 s cover the requests near 93, 186 and 279 s and stop well short of the fourth at 372 s.
    rig.h.StepSeconds(93 * 3 + 1);
    const std::vector<double> shows = rig.Shows();
    ASSERT_EQ(shows.size(), 3u);
    // The expected times are 93.017, 186.017 and 279.017 s, measured from the first frame and not
    // from the previous show. Delay that added up from round to round would leave the tolerance of
    // a frame and a half.
    for (size_t i = 0; i < shows.size(); ++i)
        EXPECT_NEAR(shows[i], kFrame + 93.0 * static_cast<double>(i + 1), 1.5 * kFrame) << i;
    EXPECT_EQ(CountPrefix(rig.log, "WaitAndDisplayInterstatialAd "), 3u);
    EXPECT_TRUE(rig.log.Contains(platform::LogLevel::Info, "WaitAndDisplayInterstatialAd 93.0"));
}

// An interstitial never cuts into a play: a ready one waits while the machine spins, counts a
// win up, has free spins left or a pick game open, or shows a panel, and comes once it is idle.
TEST(AdsViewer, AReadyInterstitialWaitsUntilTheMachineIsIdle) {
    struct Case {
        const char* what;
        std::function<void(support::TestMachine&, bool)> set;
    };
    // Each setter must both raise and clear its condition, since the test calls it with true and
    // later with false on the same machine.
    const Case cases[] = {
        {"a spin", [](auto& m, bool on) { m.busy = on; }},
        {"free spins", [](auto& m, bool on) { m.scattersLeft = on ? 1000 : 0; }},
        {"a pick game", [](auto& m, bool on) { m.pickGameOpen = on; }},
        {"a win counting up",
         [](auto& m, bool on) {
             // Clearing sets the counted-up balance equal to the real one, which ends the count at
             // once instead of running frames until a million coins have gone by.
             if (on)
                 m.userData->AddCoins(1e6f, true, 0);
             else
                 m.userData->fluxCoins = m.userData->coins;
         }},
        // A panel the player is reading is never covered either.
        {"the pay table", [](auto& m, bool on) { m.showPayTable = on; }},
        {"the settings panel",
         [](auto& m, bool on) {
             // Settings() works as a toggle here, so it is called when the panel is not yet in the
             // wanted state; an unconditional call could open what should be closed.
             if (m.settingsPanel.IsOpen() != on) m.Settings();
         }},
        {"the History panel",
         [](auto& m, bool on) {
             if (m.historyPanel.IsOpen() != on) m.History();
         }},
        {"the autoplay menu",
         [](auto& m, bool on) {
             if (on)
                 m.aids.OpenMenu();
             else
                 m.aids.CloseMenu();
         }},
    };
    // A new rig for each case keeps the history empty at its start, so the single show expected at
    // the end belongs to this case.
    for (const Case& c : cases) {
        support::RigOptions options;
        options.withProfile = true;
        support::MachineRig rig(options);
        auto net = std::make_unique<platform::LocalAdNetwork>(platform::LocalAdOptions{});
        platform::LocalAdNetwork* network = net.get();
        rig.h->SetAds(std::move(net));
        rig.SetUpLines();
        auto& viewer = rig.h->CreateObject("Ads")->AddComponent<ads::AdsViewer>();
        rig.h.StepSeconds(5);  // the placement is ready
        c.set(*rig.machine, true);
        // The request is made directly instead of waiting for the timer. A case lasts about 15.5 s
        // in all, far less than 93 s, so the timer adds no request of its own.
        viewer.ShowAd();
        rig.h.StepSeconds(10);
        EXPECT_TRUE(network->History().empty()) << c.what;
        c.set(*rig.machine, false);
        // Half a second is 30 frames, the time the waiting request has to notice that the machine
        // is idle again.
        rig.h.StepSeconds(0.5);
        ASSERT_EQ(network->History().size(), 1u) << c.what;
        EXPECT_EQ(network->History()[0].placementId, "video");
    }
}

TEST(AdsViewer, KeepsAtMostOneRequestWaitingSoTheNetworkComingBackGivesNoBurst) {
    // Zero load time lets the placement serve as soon as the outage ends, and one-second cards
    // leave room for a whole queue of them to play inside the 60 s checked afterwards.
    platform::LocalAdOptions outage;
    outage.failMode = platform::AdFailMode::NeverReady;
    outage.loadSeconds = 0;
    outage.videoSeconds = 1;
    AdsRig rig(outage);
    rig.h->CreateObject("Ads")->AddComponent<ads::AdsViewer>();
    // 480 / 93 is a little over 5, so requests fall near 93, 186, 279, 372 and 465 s, all during
    // the outage.
    rig.h.StepSeconds(480);
    EXPECT_EQ(CountPrefix(rig.log, "WaitAndDisplayInterstatialAd "), 5u);
    EXPECT_TRUE(rig.Shows().empty());

    // Back at 480 s: the five requests give one interstitial, then the timer goes on as before.
    rig.network->Options().failMode = platform::AdFailMode::None;
    // This runs to 540 s, before the sixth request at 558 s, so a second show here could come from
    // nothing but a leftover request.
    rig.h.StepSeconds(60);
    ASSERT_EQ(rig.Shows().size(), 1u);
    EXPECT_NEAR(rig.Shows()[0], 480, 0.3);
    rig.h.StepSeconds(30);
    ASSERT_EQ(rig.Shows().size(), 2u);
    // 93 * 6 = 558 s: the sixth request keeps its place on the original grid, so neither the
    // outage nor the late show moved the timer.
    EXPECT_NEAR(rig.Shows()[1], kFrame + 93 * 6, 1.5 * kFrame);
}

TEST(AdsViewer, ALongLoadStillGivesOneInterstitial) {
    platform::LocalAdOptions slow;
    // Five timer rounds, the last near 465 s, pass before this load ends, and together they must
    // give one show.
    slow.loadSeconds = 500;
    AdsRig rig(slow);
    rig.h->CreateObject("Ads")->AddComponent<ads::AdsViewer>();
    rig.h.StepSeconds(499);
    EXPECT_TRUE(rig.Shows().empty());
    rig.h.StepSeconds(2);
    ASSERT_EQ(rig.Shows().size(), 1u);
    EXPECT_NEAR(rig.Shows()[0], 500, 0.3);
}

TEST(AdsViewer, NeverReadyPlacementShowsNothing) {
    platform::LocalAdOptions never;
    never.failMode = platform::AdFailMode::NeverReady;
    AdsRig rig(never);
    rig.h->CreateObject("Ads")->AddComponent<ads::AdsViewer>();
    rig.h.StepSeconds(93 * 4);
    EXPECT_TRUE(rig.network->History().empty());
    // By 372 s at least three requests have been made. Had each kept its own waiting routine,
    // there would be four or more with the timer.
    EXPECT_LE(rig.h->scheduler().WaitingRoutines(), 2u);  // the timer and one request
}

TEST(AdsViewer, TheTimerEndsWithItsObject) {
    AdsRig rig;
    platform::ObjectRef ads = rig.h->CreateObject("Ads");
    ads->AddComponent<ads::AdsViewer>();
    rig.h.StepSeconds(100);
    ASSERT_EQ(rig.Shows().size(), 1u);
    rig.h->Remove(ads);
    // This runs to 300 s, past the rounds at 186 and 279 s that a surviving timer would have used.
    rig.h.StepSeconds(200);
    EXPECT_EQ(rig.Shows().size(), 1u);
}

// --- GameOverAdsScript -------------------------------------------------------------------------

/// Short cards and loads so that the placement is ready whenever a signal asks for it.
platform::LocalAdOptions Quick() {
    platform::LocalAdOptions o;
    o.loadSeconds = 0.5;
    o.videoSeconds = 0.5;
    return o;
}

struct GameOverRig : AdsRig {
    // The base class is built first, so the quick network is already in place when the script is
    // added.
    GameOverRig() : AdsRig(Quick()) {
        script = &h->CreateObject("GameOver")->AddComponent<ads::GameOverAdsScript>();
    }
    /// Writes a signal and runs frames until the script takes it (writes 0 back).
    double Signal() {
        h->store().SetInt("isGameOver", 1);
        // Three seconds are 180 frames, more than the 151 between polls, so even a signal written
        // just after a poll is taken in time. A non-fatal EXPECT is needed because gtest's ASSERT
        // macros cannot be used in a function that returns a value.
        EXPECT_TRUE(h.StepUntil([&] { return h->store().GetInt("isGameOver") == 0; }, 3));
        return h->Time();
    }
    ads::GameOverAdsScript* script = nullptr;
};

TEST(GameOverAdsScript, ShowsOne2SecondsAfterStart) {
    GameOverRig rig;
    EXPECT_TRUE(rig.log.Contains(platform::LogLevel::Info, "AdmobInterstatials Awake Entry"));
    EXPECT_EQ(rig.script->adFreeGamesRemain, 3);
    EXPECT_TRUE(rig.script->isGameOver);
    // The show is due at about 2.017 s, so 1.9 s falls before it and the next step, to 2.1 s,
    // falls after.
    rig.h.StepSeconds(1.9);
    EXPECT_TRUE(rig.Shows().empty());
    rig.h.StepSeconds(0.2);
    ASSERT_EQ(rig.Shows().size(), 1u);
    EXPECT_NEAR(rig.Shows()[0], kFrame + 2, 1.5 * kFrame);
    rig.h.StepSeconds(60);
    EXPECT_EQ(rig.Shows().size(), 1u);  // no signal, no more
}

TEST(GameOverAdsScript, EveryFourthSignalShowsOneASecondLater) {
    GameOverRig rig;
    // Lets the interstitial that follows the start come first, so the counts below begin at 1.
    rig.h.StepSeconds(3);
    ASSERT_EQ(rig.Shows().size(), 1u);

    // The second round proves that the allowance of three is refilled after a show: the total goes
    // from 1 to 2, then from 2 to 3.
    for (int round = 1; round <= 2; ++round) {
        for (int i = 0; i < 3; ++i)
            rig.Signal();
        // Longer than the one-second delay, so a show wrongly caused by the third signal would be
        // seen here.
        rig.h.StepSeconds(3);
        EXPECT_EQ(rig.Shows().size(), static_cast<size_t>(round)) << "three signals pass";
        const double fourth = rig.Signal();
        rig.h.StepSeconds(0.9);
        EXPECT_EQ(rig.Shows().size(), static_cast<size_t>(round));
        rig.h.StepSeconds(0.2);
        ASSERT_EQ(rig.Shows().size(), static_cast<size_t>(round + 1));
        EXPECT_NEAR(rig.Shows().back(), fourth + 1, 1.5 * kFrame);
    }
}

TEST(GameOverAdsScript, StoreIsPolledEvery151Frames) {
    GameOverRig rig;
    rig.h.Step();  // the first frame polls
    rig.h->store().SetInt("isGameOver", 1);
    // Writing just after a poll is the longest case: the value is still there after 150 frames and
    // gone after the 151st, about 2.5 s later.
    rig.h.Step(150);
    EXPECT_EQ(rig.h->store().GetInt("isGameOver"), 1);
    rig.h.Step();
    EXPECT_EQ(rig.h->store().GetInt("isGameOver"), 0);
    EXPECT_EQ(rig.script->adFreeGamesRemain, 2);
}

TEST(GameOverAdsScript, SeveralWritesWithinOnePollCountOnceAndNonPositiveValuesAreNoSignal) {
    GameOverRig rig;
    rig.h.Step();
    // The writes come at frames 0, 40 and 80 after a poll. The next poll, at frame 151, finds just
    // the last value, so the allowance drops by one, from 3 to 2.
    for (int value : {1, 5, 1}) {
        rig.h->store().SetInt("isGameOver", value);
        rig.h.Step(40);
    }
    rig.h.Step(40);
    EXPECT_EQ(rig.script->adFreeGamesRemain, 2);

    for (int value : {0, -3}) {
        rig.h->store().SetInt("isGameOver", value);
        // A full interval holds one poll wherever the cycle stands. The value being left as
        // written shows that the script resets positive values alone.
        rig.h.Step(151);
        EXPECT_EQ(rig.script->adFreeGamesRemain, 2) << value;
        EXPECT_EQ(rig.h->store().GetInt("isGameOver"), value);
    }
}

TEST(GameOverAdsScript, CountingStartsOverInANewScene) {
    GameOverRig rig;
    rig.h->RegisterScene("Machine", [](platform::Engine& e) {
        e.CreateObject("GameOver")->AddComponent<ads::GameOverAdsScript>();
    });
    rig.h.Step();
    // Uses up the old script's three free games, so one more signal would show an interstitial if
    // the count were carried over.
    for (int i = 0; i < 3; ++i)
        rig.Signal();
    rig.h->LoadScene("Machine");
    // Gives the new script time for its own interstitial two seconds after its start, so that one
    // is already in `before`.
    rig.h.StepSeconds(3);
    const size_t before = rig.Shows().size();
    rig.Signal();
    rig.h.StepSeconds(2);
    EXPECT_EQ(rig.Shows().size(), before);  // the new scene has three to pass again
}

// --- AdMob -------------------------------------------------------------------------------------

TEST(AdMob, MakesOneAdObjectThatOutlivesSceneLoads) {
    AdsRig rig;
    rig.h->RegisterScene(
        "A", [](platform::Engine& e) { e.CreateObject("AdMob")->AddComponent<ads::AdMob>(); });
    rig.h->RegisterScene("B", [](platform::Engine& e) {
        e.CreateObject("AdMob")->AddComponent<ads::AdMob>();
        e.CreateObject("AdMob 2")->AddComponent<ads::AdMob>();
    });
    // Counts over all objects because Find returns one object and would hide a duplicate.
    auto adObjects = [&] {
        size_t n = 0;
        for (auto* o : rig.h->AllObjects())
            n += o->name == "myAdObject";
        return n;
    };
    // The order covers the first creation, a scene with two AdMob components, and a return to a
    // scene seen before.
    for (const char* scene : {"A", "B", "A"}) {
        rig.h->LoadScene(scene);
        rig.h.Step(2);
        EXPECT_EQ(adObjects(), 1u) << scene;
        ASSERT_NE(rig.h->Find("myAdObject"), nullptr);
        EXPECT_TRUE(rig.h->Find("myAdObject")->KeptAcrossLoads());
    }
    EXPECT_EQ(rig.log.Count("create myAdObject"), 1u);
    // One start in A, two in B and one in A again make four, yet just one of them created the
    // object.
    EXPECT_EQ(rig.log.Count("Start Main AdMob"), 4u);
    EXPECT_EQ(CountPrefix(rig.log, "AdMob Start() "), 4u);
}

TEST(AdMob, ScheduleNormalNotificationOnlyLogs) {
    AdsRig rig;
    platform::ObjectRef o = rig.h->CreateObject("AdMob");
    o->AddComponent<ads::AdMob>();
    rig.h.Step();
    // Drops the lines written at the start, so the single line left must come from the message.
    rig.log.Clear();
    o->SendMessage("ScheduleNormalNotification");
    ASSERT_EQ(rig.log.Lines().size(), 1u);
    EXPECT_EQ(rig.log.Lines()[0].text, "AdMob ScheduleNormalNotification() 0.01666667");
    EXPECT_TRUE(rig.network->History().empty());
}

}  // namespace
