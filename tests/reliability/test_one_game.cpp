// One game per progress folder: a second copy on the same folder says so in one line and leaves,
// instead of both writing the same balance.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <thread>

#include "app/play_command.h"
#include "platform/instance_lock.h"
#include "platform/store.h"
#include "reliability/child_process.h"

namespace {

namespace fs = std::filesystem;
using reliability::Child;
using reliability::ReadLines;

// The message of a refused second copy: one line that names the folder and says why. The desktop
// game may log a line of its own before it (a missing sound device), so the line is looked for.
void ExpectAlreadyRunning(const reliability::Finished& f, const fs::path& folder, bool onlyLine) {
    EXPECT_EQ(f.code, 1) << f.output;
    std::string message;
    std::istringstream lines(f.output);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count)
        if (line.find("already running") != std::string::npos) message = line;
    ASSERT_FALSE(message.empty()) << f.output;
    EXPECT_NE(message.find(folder.string()), std::string::npos) << message;
    if (onlyLine) {
        EXPECT_EQ(count, 1) << f.output;
    }
}

TEST(OneGame, ASecondBotOnTheSameFolderLeavesAndTheFirstPlaysOn) {
    reliability::ScratchDir scratch("one_game");
    const fs::path data = scratch.path() / "data";
    const fs::path journal = scratch.path() / "journal.txt";
    reliability::ChildOptions first;
    first.args = {"bot",       "--data-dir", data.string(), "--journal", journal.string(),
                  "--seconds", "100000",     "--seed",      "11"};
    Child running(first);
    // Until the first copy has its store open and has played.
    for (int i = 0; i < 600; ++i) {
        const auto lines = ReadLines(journal);
        if (std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.rfind("step", 0) == 0; }) >= 2)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(running.Running()) << "the first bot ended early";
    const size_t before = ReadLines(journal).size();

    const reliability::Finished second = reliability::RunToEnd(
        reliability::WithArgs({"bot", "--data-dir", data.string(), "--journal",
                               (scratch.path() / "second.txt").string(), "--seconds", "10"}),
        scratch.path());
    ExpectAlreadyRunning(second, data, true);
    EXPECT_TRUE(ReadLines(scratch.path() / "second.txt").empty())
        << "the second copy wrote to the store before it gave up";

    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(running.Running()) << "the first copy stopped when the second one came";
    EXPECT_GT(ReadLines(journal).size(), before) << "the first copy stopped playing";
    running.Kill();

    // With the first copy gone the folder is free again.
    const reliability::Finished third =
        reliability::RunToEnd(reliability::WithArgs({"bot", "--data-dir", data.string(),
                                                     "--seconds", "5", "--seed", "12"}),
                              scratch.path());
    EXPECT_EQ(third.code, 0) << third.output;
}

TEST(OneGame, TheDesktopGameRefusesAFolderInUse) {
    reliability::ScratchDir scratch("one_game_play");
    std::string why;
    auto held = platform::InstanceLock::Acquire(scratch.path() / "settings.db", why);
    ASSERT_TRUE(held) << why;
    const reliability::Finished f = reliability::RunToEnd(
        reliability::WithArgs({"play", "--data-dir", scratch.path().string(), "--frames", "1"}),
        scratch.path());
    if (f.code == 2) GTEST_SKIP() << "no desktop window here: " << f.output;
    ExpectAlreadyRunning(f, scratch.path(), false);
    EXPECT_FALSE(fs::exists(scratch.path() / "settings.db")) << "the store was opened anyway";
}

TEST(OneGame, APlayerStartingASecondCopyIsToldInAMessageBox) {
    // From the desktop's menu there is no terminal to read the line: the player's session (no
    // frames, no script) also says it in a box under the game's name.
    reliability::ScratchDir scratch("one_game_box");
    std::string why;
    auto held = platform::InstanceLock::Acquire(scratch.path() / "settings.db", why);
    ASSERT_TRUE(held) << why;
    std::vector<std::pair<std::string, std::string>> told;
    app::PlayOptions o;
    o.dataDir = scratch.path();
    o.tellPlayer = [&](const std::string& title, const std::string& text) {
        told.emplace_back(title, text);
    };
    std::ostringstream out, err;
    const int code = app::RunPlay(o, out, err);
    if (code == 2) GTEST_SKIP() << "no desktop window here: " << err.str();
    EXPECT_EQ(code, 1) << err.str();
    ASSERT_EQ(told.size(), 1u) << err.str();
    EXPECT_EQ(told[0].first, "Golden Reels Casino");
    EXPECT_EQ(told[0].second.rfind("The game is already running", 0), 0u) << told[0].second;
    EXPECT_EQ(told[0].second.find("slots play"), std::string::npos) << told[0].second;

    // A scripted run (tests, screenshots) never blocks on a box.
    told.clear();
    o.frames = 1;
    EXPECT_EQ(app::RunPlay(o, out, err), 1);
    EXPECT_TRUE(told.empty());
}

}  // namespace
