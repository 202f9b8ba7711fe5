// The player's switches in the settings store: a new player's defaults, kept across runs, and
// odd stored values read as the default with a warning that names the key.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <string>

#include "platform/log.h"
#include "platform/store.h"
#include "profile/preferences.h"
#include "support/support.h"

namespace {

using common::Preferences;
using platform::SettingsStore;

TEST(Preferences, ANewPlayerHasTheCelebrationsAndMusicOnAndTheRestOff) {
    auto store = SettingsStore::OpenMemory();
    const Preferences p = Preferences::Load(*store);
    // Comparing with a default-built Preferences ties Load to the struct's own defaults, and the
    // two checks below pin what those defaults are; without them both could change together
    // unnoticed.
    EXPECT_EQ(p, Preferences{});
    EXPECT_TRUE(p.bigWins && p.levelUpBanner && p.music);
    EXPECT_FALSE(p.turbo || p.slamStop || p.reducedMotion || p.confirmLargeBets);
    EXPECT_FALSE(store->HasKey("Turbo")) << "reading writes nothing";

    // A player who stored a choice keeps it, whatever the default.
    store->SetInt("BigWinCelebration", 0);
    // Each stored value is the opposite of its default, so the checks below can only pass if it
    // was read. Music is left unstored and must still come back on.
    store->SetInt("Turbo", 1);
    const Preferences kept = Preferences::Load(*store);
    EXPECT_FALSE(kept.bigWins);
    EXPECT_TRUE(kept.turbo);
    EXPECT_TRUE(kept.music);
}

TEST(Preferences, SurviveARestart) {
    const support::ScratchDir scratch("prefs");
    const std::filesystem::path& dir = scratch.path();
    Preferences p;
    // Every switch away from its default, so that only a stored value can bring it back.
    p.turbo = p.slamStop = true;
    p.bigWins = p.levelUpBanner = p.music = false;
    p.reducedMotion = p.confirmLargeBets = p.highContrast = true;
    p.musicVolume = 0.3f;
    p.effectsVolume = 0;
    // Zero is a real choice here, meaning until stopped, and must not be mistaken for a missing
    // value, which would bring back 10.
    p.autoplay.spins = 0;
    p.autoplay.stopOnFeature = true;
    p.autoplay.stopWinAbove = 2500;
    p.autoplay.stopBalanceBelow = 100;
    {
        // The inner scope destroys this store before the next one opens the same file, so what is
        // loaded below can only come from disk.
        auto store = SettingsStore::OpenFile(dir / "settings.db");
        p.Save(*store);
    }
    {
        auto store = SettingsStore::OpenFile(dir / "settings.db");
        EXPECT_EQ(Preferences::Load(*store), p);
    }
}

TEST(Preferences, OddStoredValuesReadAsTheDefaultAndStayInTheStore) {
    // One odd value, put under key by write into an otherwise empty store. The setter's type
    // matters as much as the value: text, a fraction and an integer out of range are different
    // ways to be odd.
    struct Case {
        const char* key;
        std::function<void(SettingsStore&)> write;
        const char* said;  ///< what the warning quotes
    };
    const Case cases[] = {
        {"Turbo", [](SettingsStore& s) { s.SetInt("Turbo", 2); }, "holds 2, not 0 (off) or 1"},
        {"SlamStop", [](SettingsStore& s) { s.SetString("SlamStop", "yes"); }, "holds 'yes'"},
        {"BackgroundMusic", [](SettingsStore& s) { s.SetFloat("BackgroundMusic", 0.5f); },
         "holds 0.5"},
        {"AutoplaySpins", [](SettingsStore& s) { s.SetInt("AutoplaySpins", 7); },
         "holds 7, not 10, 25, 50, 100 or 0 (until stopped); it reads as 10"},
        {"AutoplayStopWinAbove", [](SettingsStore& s) { s.SetFloat("AutoplayStopWinAbove", -5); },
         "holds -5"},
        {"MusicVolume", [](SettingsStore& s) { s.SetFloat("MusicVolume", 1.5f); },
         "holds 1.5, not a volume from 0 to 1; it reads as 1"},
        {"EffectsVolume", [](SettingsStore& s) { s.SetFloat("EffectsVolume", -0.1f); },
         "not a volume"},
        {"MusicVolume", [](SettingsStore& s) { s.SetString("MusicVolume", "loud"); },
         "holds 'loud'"},
        {"MusicVolume",
         [](SettingsStore& s) {
             // NaN compares false with every number, so a test for below 0 or above 1 would let it
             // through; only a check that the value lies inside the range refuses it.
             s.SetFloat("MusicVolume", std::numeric_limits<float>::quiet_NaN());
         },
         "not a volume"},
        {"ReducedMotion", [](SettingsStore& s) { s.SetInt("ReducedMotion", 2); },
         "it reads as off"},
        {"ConfirmLargeBets", [](SettingsStore& s) { s.SetString("ConfirmLargeBets", "on"); },
         "holds 'on'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        auto store = SettingsStore::OpenMemory();
        c.write(*store);
        // The capture starts after the write, so the single line expected below comes from Load.
        platform::LogCapture log;
        EXPECT_EQ(Preferences::Load(*store), Preferences{});
        ASSERT_EQ(log.Lines().size(), 1u);
        const std::string& line = log.Lines()[0].text;
        EXPECT_EQ(log.Lines()[0].level, platform::LogLevel::Warning);
        EXPECT_NE(line.find(std::string("\"") + c.key + "\""), std::string::npos) << line;
        EXPECT_NE(line.find(c.said), std::string::npos) << line;
        EXPECT_TRUE(store->HasKey(c.key)) << "nothing is overwritten";
    }
}

TEST(Preferences, NumbersStoredAsTextOrIntegersAreRead) {
    auto store = SettingsStore::OpenMemory();
    // Text that parses as a number counts as one: "0.25" is a volume and "1" below turns a switch
    // on, while words such as "yes" are refused in the test above.
    store->SetString("MusicVolume", "0.25");
    store->SetInt("EffectsVolume", 0);
    store->SetString("Turbo", "1");
    store->SetInt("AutoplayStopWinAbove", 500);
    platform::LogCapture log;
    const Preferences p = Preferences::Load(*store);
    EXPECT_FLOAT_EQ(p.musicVolume, 0.25f);
    EXPECT_FLOAT_EQ(p.effectsVolume, 0);
    EXPECT_TRUE(p.turbo);
    EXPECT_FLOAT_EQ(p.autoplay.stopWinAbove, 500);
    // A value of another stored type is accepted silently as long as it makes a legal number.
    EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
