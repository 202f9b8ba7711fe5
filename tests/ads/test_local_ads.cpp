// The local ad network on its own: readiness, the card, outcomes, failure modes and settings.
#include "platform/local_ads.h"

#include <gtest/gtest.h>

#include "platform/log.h"
#include "platform/store.h"

namespace {

using platform::AdFailMode;
using platform::LocalAdNetwork;
using platform::LocalAdOptions;
using platform::ShowResult;

// A network that has loaded serves these two ids. Another id, such as "banner", is never ready and
// gets null content.
constexpr const char* kVideo = "video";
constexpr const char* kRewarded = "rewardedVideo";

/// Counts the outcomes a handler hears.
struct Heard {
    std::vector<ShowResult> results;
    // The returned function captures this object by address, so a Heard must stay alive and in
    // place until the network has reported the outcome of its show.
    std::function<void(ShowResult)> Handler() {
        return [this](ShowResult r) { results.push_back(r); };
    }
};

// Returns a network whose load has just completed. Initialisation happens at time 1 and the clock
// then moves to 1 + loadSeconds, which is 4 with the default load of 3 s. The absolute times in
// the tests below are counted from there.
LocalAdNetwork Ready(LocalAdOptions options = {}) {
    LocalAdNetwork net(options);
    // Update takes an absolute time, not a step. Setting the clock before Initialize fixes the
    // moment from which the load is measured.
    net.Update(1);
    net.Initialize("local-test-game", true);
    net.Update(1 + options.loadSeconds);
    return net;
}

TEST(LocalAdNetwork, NothingIsReadyBeforeInitialisationNorBeforeTheLoadTime) {
    LocalAdNetwork net;
    net.Update(100);
    EXPECT_FALSE(net.IsReady(kVideo));
    EXPECT_EQ(net.GetPlacementContent(kVideo), nullptr);

    net.Initialize("g", false);
    EXPECT_TRUE(net.Initialized());
    // The load began at 100, the clock's value when Initialize was called, so 102.99 is just short
    // of the 3 seconds and 103 is the first ready moment.
    net.Update(102.99);
    EXPECT_FALSE(net.IsReady(kVideo));
    EXPECT_FALSE(net.IsReady(kRewarded));
    EXPECT_EQ(net.GetPlacementContent(kRewarded), nullptr);
    net.Update(103);
    EXPECT_TRUE(net.IsReady(kVideo));
    EXPECT_TRUE(net.IsReady(kRewarded));
    EXPECT_FALSE(net.IsReady("banner"));
    EXPECT_EQ(net.GetPlacementContent("banner"), nullptr);
}

TEST(LocalAdNetwork, ContentDescribesThePlacement) {
    LocalAdNetwork net = Ready();
    auto video = net.GetPlacementContent(kVideo);
    auto rewarded = net.GetPlacementContent(kRewarded);
    // Stops the test when either offer is null, because the lines below dereference both.
    ASSERT_TRUE(video && rewarded);
    EXPECT_EQ(video->placementId, kVideo);
    EXPECT_TRUE(video->isVideo);
    EXPECT_FALSE(video->rewarded);
    EXPECT_DOUBLE_EQ(video->durationSeconds, 5);
    EXPECT_TRUE(rewarded->rewarded);
    EXPECT_DOUBLE_EQ(rewarded->durationSeconds, 15);
    EXPECT_EQ(net.GetPlacementContent(kVideo), video);  // the same offer until it is shown
}

TEST(LocalAdNetwork, ACardCountsDownAndFinishesOnceThenThePlacementReloads) {
    LocalAdNetwork net = Ready();  // now = 4
    Heard heard;
    net.Show(net.GetPlacementContent(kVideo), heard.Handler());
    EXPECT_TRUE(net.Showing());
    EXPECT_EQ(net.ShowingPlacement(), kVideo);
    EXPECT_FALSE(net.Skippable());
    EXPECT_DOUBLE_EQ(net.RemainingSeconds(), 5);
    EXPECT_FALSE(net.IsReady(kRewarded));  // one card at a time
    EXPECT_FALSE(net.Skip());              // interstitials cannot be skipped

    // The card went up at 4 and lasts 5 seconds, so it is due at 9 and 2 seconds remain at 7.
    net.Update(7);
    EXPECT_DOUBLE_EQ(net.RemainingSeconds(), 2);
    EXPECT_TRUE(heard.results.empty());
    net.Update(9);
    EXPECT_FALSE(net.Showing());
    EXPECT_EQ(heard.results, std::vector<ShowResult>{ShowResult::Finished});
    // The shown placement reloads for 3 seconds from the card's end at 9, so it is ready at 12 and
    // not at 11.9. The rewarded placement was never used and is ready as soon as the card is gone.
    net.Update(11.9);
    EXPECT_FALSE(net.IsReady(kVideo));
    EXPECT_TRUE(net.IsReady(kRewarded));
    net.Update(12);
    EXPECT_TRUE(net.IsReady(kVideo));
    // A late update must not report the finished card to the handler a second time.
    net.Update(100);
    EXPECT_EQ(heard.results.size(), 1u);
    ASSERT_EQ(net.History().size(), 1u);
    EXPECT_DOUBLE_EQ(net.History()[0].startedAt, 4);
    EXPECT_EQ(net.History()[0].result, ShowResult::Finished);
}

TEST(LocalAdNetwork, SkipAndFailEndTheCardOnce) {
    struct Case {
        const char* placement;
        // A pointer to member lets one loop drive both Skip and Fail. Each returns true when it
        // ended a card and false when there was none to end.
        bool (LocalAdNetwork::*action)();
        ShowResult expected;
    };
    const Case cases[] = {
        {kRewarded, &LocalAdNetwork::Skip, ShowResult::Skipped},
        {kRewarded, &LocalAdNetwork::Fail, ShowResult::Failed},
        {kVideo, &LocalAdNetwork::Fail, ShowResult::Failed},
    };
    for (const Case& c : cases) {
        LocalAdNetwork net = Ready();
        Heard heard;
        net.Show(net.GetPlacementContent(c.placement), heard.Handler());
        EXPECT_EQ(net.Skippable(), std::string(c.placement) == kRewarded);
        // At 6 both kinds of card are still up, since a video card runs from 4 to 9 and a rewarded
        // one from 4 to 19. The outcome heard below therefore comes from the action and not from
        // the card running out.
        net.Update(6);
        EXPECT_TRUE((net.*c.action)());
        EXPECT_FALSE(net.Showing());
        EXPECT_FALSE((net.*c.action)());  // nothing left to end
        // Time 60 is past the natural end of either card and past the reload, so a second outcome
        // would have appeared by now and the placement must be on offer again.
        net.Update(60);
        EXPECT_EQ(heard.results, std::vector<ShowResult>{c.expected}) << c.placement;
        EXPECT_TRUE(net.IsReady(c.placement));
    }
}

TEST(LocalAdNetwork, ScriptedOutcomesResolveAtOnceOrAfterTheDuration) {
    for (ShowResult outcome : {ShowResult::Finished, ShowResult::Skipped, ShowResult::Failed}) {
        LocalAdOptions atOnce;
        atOnce.scriptedOutcome = outcome;
        atOnce.resolveAtOnce = true;
        LocalAdNetwork now = Ready(atOnce);
        Heard heard;
        // With resolveAtOnce the handler runs inside Show itself, so the outcome is checked
        // without any Update in between.
        now.Show(now.GetPlacementContent(kRewarded), heard.Handler());
        EXPECT_EQ(heard.results, std::vector<ShowResult>{outcome});
        EXPECT_FALSE(now.Showing());
        EXPECT_FALSE(now.IsReady(kRewarded));  // reloading
        now.Update(100);
        EXPECT_EQ(heard.results.size(), 1u);

        LocalAdOptions later;
        later.scriptedOutcome = outcome;
        LocalAdNetwork net = Ready(later);
        Heard heard2;
        net.Show(net.GetPlacementContent(kRewarded), heard2.Handler());
        // Without resolveAtOnce the scripted outcome waits for the full card: it starts at 4,
        // lasts 15 seconds and is due at 19. The extra update at 20 shows that it is delivered
        // once.
        net.Update(18.9);
        EXPECT_TRUE(heard2.results.empty());
        net.Update(19);
        net.Update(20);
        EXPECT_EQ(heard2.results, std::vector<ShowResult>{outcome});
    }
}

TEST(LocalAdNetwork, FailModeIsReadyButEveryShowFailsAfterShowReturns) {
    LocalAdOptions options;
    options.failMode = AdFailMode::Fail;
    LocalAdNetwork net = Ready(options);
    ASSERT_TRUE(net.IsReady(kRewarded));
    Heard heard;
    net.Show(net.GetPlacementContent(kRewarded), heard.Handler());
    // The failure is held back until the next Update, so a caller can finish its own work after
    // Show before its handler runs. No card goes up in the meantime.
    EXPECT_TRUE(heard.results.empty());
    EXPECT_FALSE(net.Showing());
    net.Update(4.1);
    EXPECT_EQ(heard.results, std::vector<ShowResult>{ShowResult::Failed});
    net.Update(50);
    EXPECT_EQ(heard.results.size(), 1u);
}

TEST(LocalAdNetwork, NeverReadyModeNeverOffersContent) {
    LocalAdOptions options;
    options.failMode = AdFailMode::NeverReady;
    LocalAdNetwork net(options);
    net.Initialize("g", false);
    // The times cover the start, the exact end of the 3-second load and long after it, so it is
    // the mode and not the load that withholds content.
    for (double t : {0.0, 3.0, 10.0, 1e6}) {
        net.Update(t);
        EXPECT_FALSE(net.IsReady(kVideo));
        EXPECT_FALSE(net.IsReady(kRewarded));
        EXPECT_EQ(net.GetPlacementContent(kRewarded), nullptr);
    }
    // The mode can be lifted at run time; the load had long finished.
    net.Options().failMode = AdFailMode::None;
    // No Update comes between lifting the mode and this query, so the mode is read when readiness
    // is asked for and not fixed when the load ends.
    EXPECT_TRUE(net.IsReady(kVideo));
}

TEST(LocalAdNetwork, StaleMissingOrOverlappingShowsFail) {
    LocalAdNetwork net = Ready();
    // Kept so that the same offer can be presented again after it has been used up.
    auto first = net.GetPlacementContent(kVideo);
    Heard a, b, c, d;
    net.Show(first, a.Handler());
    net.Show(net.GetPlacementContent(kRewarded), b.Handler());  // nothing while a card is up
    net.Update(10);                                             // first finished
    net.Update(14);                                             // reloaded
    // The placement has a fresh offer by now, but this object is the spent one. A show is judged
    // by the offer it is handed, not by whether its placement is ready.
    net.Show(first, c.Handler());                               // already shown once
    net.Show(nullptr, d.Handler());
    EXPECT_FALSE(net.Showing());
    // Refused shows report on a later Update, so a small step is enough to deliver the last two
    // failures.
    net.Update(14.1);
    EXPECT_EQ(a.results, std::vector<ShowResult>{ShowResult::Finished});
    EXPECT_EQ(b.results, std::vector<ShowResult>{ShowResult::Failed});
    EXPECT_EQ(c.results, std::vector<ShowResult>{ShowResult::Failed});
    EXPECT_EQ(d.results, std::vector<ShowResult>{ShowResult::Failed});
    EXPECT_TRUE(net.IsReady(kVideo));  // failed shows do not use up the offer
}

TEST(LocalAdNetwork, AShowWithoutHandlerRunsAndAHandlerMayShowAgain) {
    LocalAdOptions options;
    // With no load time a placement is on offer again as soon as its card ends, which the nested
    // show below depends on.
    options.loadSeconds = 0;
    LocalAdNetwork net = Ready(options);
    net.Show(net.GetPlacementContent(kVideo), {});
    net.Update(10);
    EXPECT_FALSE(net.Showing());
    Heard second;
    // The rewarded card starts at 10 and runs out by 25, so Update(30) calls this handler, which
    // shows a video from inside that call. The old card has to be cleared before the handler runs,
    // or the nested show would be refused.
    net.Show(net.GetPlacementContent(kRewarded),
             [&](ShowResult) { net.Show(net.GetPlacementContent(kVideo), second.Handler()); });
    net.Update(30);
    EXPECT_TRUE(net.Showing());
    EXPECT_EQ(net.ShowingPlacement(), kVideo);
    net.Update(40);
    EXPECT_EQ(second.results, std::vector<ShowResult>{ShowResult::Finished});
}

TEST(LocalAdNetwork, ASecondInitialisationKeepsTheFirstGame) {
    platform::LogCapture log;
    LocalAdNetwork net;
    net.Initialize("first", true);
    // Repeating the same game id is silent even with a different test flag, and the first flag
    // stays in force, as the TestMode check below confirms.
    net.Initialize("first", false);
    EXPECT_TRUE(log.Lines().empty());
    net.Initialize("second", false);
    EXPECT_EQ(net.GameId(), "first");
    EXPECT_TRUE(net.TestMode());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, platform::LogLevel::Warning);
}

TEST(LocalAdOptions, ReadFromTheStore) {
    struct Case {
        std::function<void(platform::SettingsStore&)> write;
        double loadSeconds;
        AdFailMode mode;
        bool warns;
    };
    // A load time may be stored as a float, an integer or a string that is a number in full, and 0
    // is valid. A negative value or trailing text, as in "4s", gives the default 3 and a warning.
    // The fail mode must be a string in exact lower case, so "Fail" and the integer 1 both give
    // None and a warning.
    const Case cases[] = {
        {[](auto&) {}, 3, AdFailMode::None, false},
        {[](auto& s) { s.SetFloat("AdLoadSeconds", 0.5f); }, 0.5, AdFailMode::None, false},
        {[](auto& s) { s.SetInt("AdLoadSeconds", 7); }, 7, AdFailMode::None, false},
        {[](auto& s) { s.SetString("AdLoadSeconds", "12.25"); }, 12.25, AdFailMode::None, false},
        {[](auto& s) { s.SetInt("AdLoadSeconds", 0); }, 0, AdFailMode::None, false},
        {[](auto& s) { s.SetFloat("AdLoadSeconds", -1); }, 3, AdFailMode::None, true},
        {[](auto& s) { s.SetString("AdLoadSeconds", "soon"); }, 3, AdFailMode::None, true},
        {[](auto& s) { s.SetString("AdLoadSeconds", "4s"); }, 3, AdFailMode::None, true},
        {[](auto& s) { s.SetString("AdFailMode", "none"); }, 3, AdFailMode::None, false},
        {[](auto& s) { s.SetString("AdFailMode", "fail"); }, 3, AdFailMode::Fail, false},
        {[](auto& s) { s.SetString("AdFailMode", "never-ready"); }, 3, AdFailMode::NeverReady,
         false},
        {[](auto& s) { s.SetString("AdFailMode", "Fail"); }, 3, AdFailMode::None, true},
        {[](auto& s) { s.SetInt("AdFailMode", 1); }, 3, AdFailMode::None, true},
    };
    int i = 0;
    for (const Case& c : cases) {
        // The rows hold functions, which cannot be printed usefully, so a failure is traced by the
        // row's index.
        SCOPED_TRACE(i++);
        auto store = platform::SettingsStore::OpenMemory();
        c.write(*store);
        // Opened after the write, so that only lines logged while reading the options are counted.
        platform::LogCapture log;
        const LocalAdOptions o = LocalAdOptions::FromStore(*store);
        EXPECT_DOUBLE_EQ(o.loadSeconds, c.loadSeconds);
        EXPECT_EQ(o.failMode, c.mode);
        EXPECT_EQ(!log.Lines().empty(), c.warns);
        for (const auto& line : log.Lines()) {
            EXPECT_EQ(line.level, platform::LogLevel::Warning);
            // A warning has to name the setting it is about, in quotes, so the user can find it.
            EXPECT_TRUE(line.text.find("\"AdLoadSeconds\"") != std::string::npos ||
                        line.text.find("\"AdFailMode\"") != std::string::npos)
                << line.text;
        }
    }
}

}  // namespace
