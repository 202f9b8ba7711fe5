// The advertising code is checked through what it logs, so a capture must see every line with
// its level and its exact text, nest, and survive lines from several threads.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/log.h"

namespace {

using platform::LogCapture;
using platform::LogLevel;
namespace log = platform::log;

// Logs known lines while a LogCapture is alive and compares what it recorded. A capture needs no
// connection to the code that logs: it picks up lines from its construction on, from whichever
// thread writes them, and also while quiet mode is on. Quiet mode is shared by the whole process,
// so each test switches it off again after its last log call.
TEST(Log, CaptureSeesEachLevelAndTextInOrder) {
    log::SetQuiet(true);
    LogCapture capture;
    log::Info("Initialize rewardedVideo AdsViewer");
    log::Warning("The ad was skipped before reaching the end.");
    log::Error("The ad failed to be shown.");
    log::Info("{} {0} %s");  // not a format string
    log::SetQuiet(false);

    const std::vector<std::pair<LogLevel, std::string>> expected = {
        {LogLevel::Info, "Initialize rewardedVideo AdsViewer"},
        {LogLevel::Warning, "The ad was skipped before reaching the end."},
        {LogLevel::Error, "The ad failed to be shown."},
        {LogLevel::Info, "{} {0} %s"},
    };
    // Stops the test on a length mismatch, because the loop indexes the captured lines by the
    // expected size.
    ASSERT_EQ(capture.Lines().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(capture.Lines()[i].level, expected[i].first) << i;
        EXPECT_EQ(capture.Lines()[i].text, expected[i].second) << i;
    }
}

TEST(Log, ContainsMatchesPartOfALineAtItsLevelCountMatchesWholeLines) {
    log::SetQuiet(true);
    LogCapture capture;
    log::Info("PrepareAdButton 12.5");
    log::Info("ShowRewardBasedAd");
    log::Info("ShowRewardBasedAd");
    log::SetQuiet(false);
    EXPECT_TRUE(capture.Contains(LogLevel::Info, "PrepareAdButton "));
    // The text matches but the level does not, which is enough to fail.
    EXPECT_FALSE(capture.Contains(LogLevel::Warning, "PrepareAdButton "));
    EXPECT_FALSE(capture.Contains(LogLevel::Info, "HideEarnCreditsButton"));
    EXPECT_EQ(capture.Count("ShowRewardBasedAd"), 2u);
    // The logged line is "PrepareAdButton 12.5", so the bare word would satisfy Contains but
    // counts as 0 here.
    EXPECT_EQ(capture.Count("PrepareAdButton"), 0u);
    capture.Clear();
    EXPECT_TRUE(capture.Lines().empty());
    EXPECT_EQ(capture.Count("ShowRewardBasedAd"), 0u);
}

TEST(Log, NestedCapturesEachSeeTheLinesOfTheirLifetime) {
    log::SetQuiet(true);
    LogCapture outer;
    log::Info("before");
    {
        LogCapture inner;
        log::Warning("during");
        // Only "during" falls within the inner lifetime; the outer capture receives it as well,
        // which makes its total 3.
        EXPECT_EQ(inner.Lines().size(), 1u);
        EXPECT_TRUE(inner.Contains(LogLevel::Warning, "during"));
    }
    log::Error("after");
    log::SetQuiet(false);
    ASSERT_EQ(outer.Lines().size(), 3u);
    EXPECT_EQ(outer.Lines()[2].text, "after");
    // Starts empty although outer still holds three lines: earlier lines are not replayed to a new
    // capture.
    LogCapture late;
    EXPECT_TRUE(late.Lines().empty());
}

TEST(Log, LinesFromSeveralThreadsAreAllKept) {
    log::SetQuiet(true);
    LogCapture capture;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 500; ++i)
                log::Info("worker line");
        });
    }
    // All writers must have finished before the count is read; 4 threads with 500 lines each give
    // 2000.
    for (std::thread& t : threads)
        t.join();
    log::SetQuiet(false);
    EXPECT_EQ(capture.Count("worker line"), 2000u);
}

}  // namespace
