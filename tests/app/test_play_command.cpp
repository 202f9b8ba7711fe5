// `slots play` from the outside: its scripts, the one-line refusals (no display, a bad store), a
// scripted run that saves a picture, and the statistics it prints.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/play_command.h"
#if defined(SLOTS_HAVE_SDL)
#include "desktop_fixture.h"
#endif
#include "platform/store.h"

namespace {

using app::ScriptStep;
using platform::Key;

// Tests the play command at two levels: the script parser and the default data folder are called
// directly, while the rest starts the built program in a shell and judges it by exit code, printed
// lines and files left behind. Slots runs the program and gathers its output, and Messages strips
// the log noise so that a test can count the lines that remain. A run that works ends with 0, a
// refused or failed one with 1, and a missing display with 2. Runs that need a window are skipped
// where there is no display.
std::vector<ScriptStep> Parse(const std::string& text) {
    std::istringstream in(text);
    return app::ParseScript(in, "session.txt");
}

TEST(PlayScript, ReadsTapsTouchesKeysAndScreenshotsInFrameOrder) {
    auto steps = Parse(
        "# the lobby, then a spin\n"
        "\n"
        "30 key Space\n"
        "  10 tap 640.5 360\n"
        "20 touch 5 6\n"
        "10 screenshot out/lobby.png\n"
        "40 key Escape\n"
        "45 expect  MEGA WIN \n");
    // Eight lines give six steps, since the comment and the blank line are dropped. The steps are
    // sorted by frame, not by place in the file: 30 10 20 10 40 45 becomes 10 10 20 30 40 45.
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_EQ(steps[0].frame, 10);
    EXPECT_EQ(steps[0].kind, ScriptStep::Tap);
    EXPECT_EQ(steps[0].at, (platform::Vec2{640.5f, 360}));
    EXPECT_EQ(steps[1].kind, ScriptStep::Screenshot) << "same frame: file order";
    EXPECT_EQ(steps[1].file, "out/lobby.png");
    EXPECT_EQ(steps[2].kind, ScriptStep::Touch);
    EXPECT_EQ(steps[3].key, Key::Space);
    EXPECT_EQ(steps[4].key, Key::Escape);
    EXPECT_EQ(steps[5].kind, ScriptStep::Expect);
    EXPECT_EQ(steps[5].text, "MEGA WIN ") << "the rest of the line, after the spaces";
}

TEST(PlayScript, ABadLineIsRefusedWithItsNumber) {
    struct Case {
        const char* line;
        const char* says;
    };
    // The frame must be a whole number from 1 up, so 0, -3 and "ten" are all refused. Too few and
    // too many arguments are both errors, and an expect with nothing but spaces counts as having
    // no text.
    const Case cases[] = {
        {"12 jump 3 4", "unknown command \"jump\""},
        {"12 tap 3", "not two numbers"},
        {"12 tap x 4", "not two numbers"},
        {"12 tap 3 4 5", "unexpected \"5\""},
        {"12 key Home", "unknown key \"Home\""},
        {"12 key", "unknown key"},
        {"12 screenshot", "file is missing"},
        {"0 key Space", "frame"},
        {"-3 key Space", "frame"},
        {"ten key Space", "frame"},
        {"12", "command is missing"},
        {"12 expect   ", "text to expect is missing"},
    };
    for (const Case& c : cases) {
        try {
            Parse("1 key Space\n# fine so far\n" + std::string(c.line) + "\n");
            // Reached only when Parse did not throw.
            ADD_FAILURE() << "accepted: " << c.line;
        } catch (const app::ScriptError& e) {
            std::string what = e.what();
            EXPECT_NE(what.find("session.txt line 3"), std::string::npos) << what;
            EXPECT_NE(what.find(c.says), std::string::npos) << what;
        }
    }
}

// --- the command as a program ------------------------------------------------------------------
#if defined(SLOTS_HAVE_SDL)

struct Outcome {
    // Stays -1 when the program could not be started or did not exit normally, so it matches none
    // of the codes the tests expect.
    int code = -1;
    std::string output;  // stdout and stderr
};

// The environment text is put in front of the command, either as an assignment or as a call of
// env. The shell splits the arguments at spaces, so paths in them must contain none.
Outcome Slots(const std::string& environment, const std::string& args) {
    const std::string cmd =
        environment + " " + SLOTS_BINARY_DIR "/src/slots play " + args + " 2>&1";
    Outcome r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    // Reads to the end before pclose: closing the pipe early would lose output and could stop a
    // program that is still writing. pclose then waits for the program and returns its status.
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        r.output.append(buf.data(), n);
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The game's own messages, without the log lines its scenes write while they start.
std::vector<std::string> Messages(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    std::string line;
    // Drops empty lines, log lines that start with a bracket, and the rules, headings and libdbus
    // rows of a leak suppression table. What is left keeps its order, so tests can address lines
    // by index.
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '[' && line.rfind("---", 0) != 0 &&
            line.find("Suppressions") == std::string::npos &&
            line.find("count      bytes") == std::string::npos &&
            line.find("libdbus") == std::string::npos)
            lines.push_back(line);
    return lines;
}

TEST(PlayCommand, WithoutADisplayItSaysSoInOneLineAndNamesTheHeadlessCommands) {
    support::ScratchDir dir{"app"};
    // Both display variables are removed for the child, so the test means the same on a desktop
    // and on a machine without one.
    Outcome r = Slots("env -u DISPLAY -u WAYLAND_DISPLAY", "--data-dir " + dir.path().string());
    EXPECT_EQ(r.code, 2);
    auto lines = Messages(r.output);
    ASSERT_EQ(lines.size(), 1u) << r.output;
    for (const char* name : {"display", "slots validate", "slots sim", "slots par"})
        EXPECT_NE(lines[0].find(name), std::string::npos) << lines[0];
}

TEST(PlayCommand, ABrokenStoreIsNamedAndLeftAsItWas) {
    SKIP_WITHOUT_DISPLAY();
    support::ScratchDir dir{"app"};
    const std::string junk = "this is not a settings database, and it stays as it is\n";
    // The temporary stream is closed at the end of the statement, so the program finds the whole
    // text on disk.
    std::ofstream(dir.path() / "settings.db") << junk;
    // The dummy audio driver lets the run do without a sound device.
    Outcome r = Slots("SDL_AUDIODRIVER=dummy", "--frames 2 --data-dir " + dir.path().string());
    EXPECT_EQ(r.code, 1);
    auto lines = Messages(r.output);
    ASSERT_EQ(lines.size(), 1u) << r.output;
    EXPECT_NE(lines[0].find("settings.db"), std::string::npos) << lines[0];
    std::ifstream in(dir.path() / "settings.db");
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, junk);
}

TEST(PlayCommand, AScriptedRunSavesItsPicturesAndReportsFrameTimes) {
    SKIP_WITHOUT_DISPLAY();
    support::ScratchDir dir{"app"};
    const auto script = dir.path() / "session.txt";
    std::ofstream(script) << "3 screenshot " << (dir.path() / "early.png").string() << "\n"
                          << "8 key Escape\n";
    // The data folder does not exist yet, so the program has to create it. The picture asked for
    // on the command line belongs to the last of the 20 frames, which this run never reaches.
    Outcome r = Slots("SDL_AUDIODRIVER=dummy",
                      "--data-dir " + (dir.path() / "data").string() + " --frames 20 --script " +
                          script.string() + " --screenshot " + (dir.path() / "last.png").string() +
                          " --stats --seed 3");
    // Fatal, because the picture loaded next exists only if the run succeeded.
    ASSERT_EQ(r.code, 0) << r.output;
    platform::Image early = platform::LoadPng(dir.path() / "early.png");
    ASSERT_EQ(early.width, 1280);
    ASSERT_EQ(early.height, 720);
    EXPECT_GT(apptest::DistinctColours(early, {0, 0, 1280, 720}), 100);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "last.png"))
        << "Escape in the lobby quit at frame 8, before the last frame";
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "data" / "settings.db"))
        << "the data folder is created";

    auto lines = Messages(r.output);
    // Frame times are on the first of three lines and memory use on the third. The count of 8
    // frames shows that the frame with the Escape is included.
    ASSERT_EQ(lines.size(), 3u) << r.output;
    EXPECT_NE(lines[0].find("over 8 frames: p50 "), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(" p99 "), std::string::npos);
    EXPECT_NE(lines[2].find("peak resident memory: "), std::string::npos) << lines[2];
}

// A screenshot script says what its picture shows: a frame that does not show it stops the run.
TEST(PlayCommand, AnExpectationTheFrameDoesNotShowFailsTheRun) {
    SKIP_WITHOUT_DISPLAY();
    support::ScratchDir dir{"app"};
    const auto script = dir.path() / "session.txt";
    std::ofstream(script) << "6 expect MEGA WIN\n";
    Outcome r = Slots("SDL_AUDIODRIVER=dummy", "--data-dir " + (dir.path() / "data").string() +
                                                   " --frames 10 --script " + script.string() +
                                                   " --seed 3");
    // No spin is started, so the lobby is still on show at frame 6. The message names that frame
    // and the text that was not found.
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find("frame 6 shows no \"MEGA WIN\""), std::string::npos) << r.output;
}

TEST(PlayCommand, AnUnknownSceneOrScriptLineStopsItBeforeAnythingRuns) {
    SKIP_WITHOUT_DISPLAY();
    support::ScratchDir dir{"app"};
    Outcome r = Slots("SDL_AUDIODRIVER=dummy",
                      "--frames 2 --scene Nowhere --data-dir " + dir.path().string());
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.output.find("slots play: unknown scene \"Nowhere\""), std::string::npos)
        << r.output;

    const auto script = dir.path() / "bad.txt";
    std::ofstream(script) << "5 key Space\n6 wiggle\n";
    r = Slots("SDL_AUDIODRIVER=dummy",
              "--script " + script.string() + " --data-dir " + dir.path().string());
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.output.find("line 2"), std::string::npos) << r.output;
}

TEST(PlayCommand, AMachineAboveTheProfilesLevelOpensTheLobbyWithALineSayingWhy) {
    SKIP_WITHOUT_DISPLAY();
    support::ScratchDir dir{"app"};
    const auto script = dir.path() / "spin.txt";
    // Both key presses would start spins if the machine had opened; in the lobby they must cost
    // nothing.
    std::ofstream(script) << "10 key Space\n20 key Space\n";
    Outcome r = Slots("SDL_AUDIODRIVER=dummy", "--frames 40 --scene GemDrop --seed 3 --script " +
                                                   script.string() + " --data-dir " +
                                                   (dir.path() / "data").string());
    // Falling back to the lobby is not an error, so the exit code is still 0.
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("\"GemDrop\" opens at level 3 and this profile is at level 1; "
                            "opening the lobby"),
              std::string::npos)
        << r.output;
    auto store = platform::SettingsStore::OpenFile(dir.path() / "data" / "settings.db");
    // A balance that was never stored counts as 1000, so a missing key and a stored 1000 both
    // pass, while a paid spin would show as another number or as a play record.
    EXPECT_EQ(store->GetNumber("Coins").value_or(1000), 1000.0) << "no spin was paid";
    EXPECT_TRUE(store->Records("plays", 10).empty());
}

#endif  // SLOTS_HAVE_SDL

// The progress folder never depends on where the game was started: a relative XDG_DATA_HOME
// is ignored, and without HOME the password database names the home.
TEST(PlayCommand, TheDataFolderIsAbsoluteWhateverTheEnvironment) {
    const passwd* pw = ::getpwuid(::getuid());
    ASSERT_TRUE(pw && pw->pw_dir);
    const std::filesystem::path fromPasswd =
        std::filesystem::path(pw->pw_dir) / ".local" / "share" / "golden-reels";
    struct Case {
        const char* what;
        const char* xdg;   // nullptr: unset
        const char* home;  // nullptr: unset
        std::filesystem::path folder;
    };
    // An absolute XDG_DATA_HOME wins, then an absolute HOME, then the home in the password
    // database. Empty and relative values are treated like unset ones, so "rel" in both variables
    // ends at the password entry.
    const Case cases[] = {
        {"both set", "/data/xdg", "/home/someone", "/data/xdg/golden-reels"},
        {"a relative XDG_DATA_HOME", "rel/xdg", "/home/someone",
         "/home/someone/.local/share/golden-reels"},
        {"no XDG_DATA_HOME", nullptr, "/home/someone", "/home/someone/.local/share/golden-reels"},
        {"no HOME", nullptr, nullptr, fromPasswd},
        {"an empty HOME", "", "", fromPasswd},
        {"a relative HOME", "rel", "rel", fromPasswd},
    };
    const char* savedXdg = std::getenv("XDG_DATA_HOME");
    const char* savedHome = std::getenv("HOME");
    // Copies are needed because setenv and unsetenv may invalidate the text getenv returned. From
    // here on the saved pointers only tell whether a variable was set at all.
    const std::string xdgBefore = savedXdg ? savedXdg : "", homeBefore = savedHome ? savedHome : "";
    // Null removes the variable, which keeps "unset" apart from "set but empty".
    auto put = [](const char* name, const char* value) {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    };
    for (const Case& c : cases) {
        put("XDG_DATA_HOME", c.xdg);
        put("HOME", c.home);
        // EXPECT instead of ASSERT, so a mismatch does not return before the environment is put
        // back.
        EXPECT_EQ(app::DefaultDataDir(), c.folder) << c.what;
    }
    // Other tests in this process, and the programs they start, inherit the environment, so both
    // variables go back to what they were, including unset.
    put("XDG_DATA_HOME", savedXdg ? xdgBefore.c_str() : nullptr);
    put("HOME", savedHome ? homeBefore.c_str() : nullptr);
}

}  // namespace
