// The player's switches in the settings store: off at first, kept across runs, and odd stored
// values read as the default with a warning that names the key.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "common/preferences.h"
#include "platform/log.h"
#include "platform/store.h"

namespace {

using common::Preferences;
using platform::SettingsStore;

TEST(Preferences, AllOffForANewPlayer) {
    auto store = SettingsStore::OpenMemory();
    const Preferences p = Preferences::Load(*store);
    EXPECT_EQ(p, Preferences{});
    // Spelled out as well as compared with Preferences{}, since the comparison alone would still
    // pass if a switch's default became true.
    EXPECT_FALSE(p.turbo || p.slamStop || p.bigWins || p.levelUpBanner || p.music);
    EXPECT_FALSE(store->HasKey("Turbo")) << "reading writes nothing";
}

TEST(Preferences, SurviveARestart) {
    // The process id in the name keeps test processes running side by side out of each other's
    // directory.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("slots-prefs-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    Preferences p;
    // Each switch is set to the opposite of its default, so one that Save or Load skipped would
    // come back false and fail the comparison.
    p.turbo = p.slamStop = p.bigWins = p.levelUpBanner = p.music = true;
    p.autoplay.spins = 0;
    p.autoplay.stopOnFeature = true;
    p.autoplay.stopWinAbove = 2500;
    p.autoplay.stopBalanceBelow = 100;
    {
        auto store = SettingsStore::OpenFile(dir / "settings.db");
        p.Save(*store);
    }
    {
        // The first store went out of scope with its block, so these values have to come from the
        // file.
        auto store = SettingsStore::OpenFile(dir / "settings.db");
        EXPECT_EQ(Preferences::Load(*store), p);
    }
    // EXPECT_EQ does not leave the test, so a mismatch above still reaches this removal.
    std::filesystem::remove_all(dir);
}

TEST(Preferences, OddStoredValuesReadAsTheDefaultAndStayInTheStore) {
    struct Case {
        const char* key;
        std::function<void(SettingsStore&)> write;
    };
    const Case cases[] = {
        {"Turbo", [](SettingsStore& s) { s.SetInt("Turbo", 2); }},
        {"SlamStop", [](SettingsStore& s) { s.SetString("SlamStop", "yes"); }},
        {"BackgroundMusic", [](SettingsStore& s) { s.SetFloat("BackgroundMusic", 0.5f); }},
        {"AutoplaySpins", [](SettingsStore& s) { s.SetInt("AutoplaySpins", 7); }},
        {"AutoplayStopWinAbove", [](SettingsStore& s) { s.SetFloat("AutoplayStopWinAbove", -5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // A new store per case leaves one odd value in each, which is why exactly one warning is
        // expected.
        auto store = SettingsStore::OpenMemory();
        c.write(*store);
        platform::LogCapture log;
        EXPECT_EQ(Preferences::Load(*store), Preferences{});
        // Fatal because Lines()[0] is read next; a failure also skips the remaining cases.
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, platform::LogLevel::Warning);
        EXPECT_NE(log.Lines()[0].text.find(std::string("\"") + c.key + "\""), std::string::npos)
            << log.Lines()[0].text;
        EXPECT_TRUE(store->HasKey(c.key)) << "nothing is overwritten";
    }
}

}  // namespace
