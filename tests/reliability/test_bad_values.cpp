// Values in the store that the game never writes (a damaged file, a hand edit, an older build):
// the shipped lobby and its player object load them without a crash, show no negative or
// non-numeric balance, warn in the log, and repair what the lobby reads back from the store.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "lobby/lobby.h"
#include "platform/headless/headless.h"
#include "platform/log.h"
#include "platform/store.h"
#include "profile/user_data.h"
#include "scenes/scene_loader.h"
#include "support/support.h"

namespace {

using platform::SettingsStore;

// The NaN rows below expect the warning to print this as NULL, while infinities are printed as inf
// and -inf.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A returning player's sound profile, which each case then spoils in one place.
void SoundProfile(SettingsStore& s) {
    // The numbers fit together: level 3 runs from 2000 to 4000 and 2500 lies between, so a warning
    // about them later comes from what the case spoiled.
    s.SetFloat("Coins", 2500);
    s.SetInt("Level", 3);
    s.SetFloat("Experience", 2500);
    s.SetFloat("LastLevelExperience", 2000);
    s.SetFloat("ExperienceToLevel", 4000);
    s.SetString("LastCollection", "0");
}

// What the player object must hold once the lobby has loaded; last and next are the thresholds
// around the level. The comparison is exact, so a row needs numbers that survive being stored as a
// float, such as 5000.25.
struct Expected {
    double coins;
    int level;
    double experience, last, next;
};

// One way to spoil the profile and what must come of it. spoil runs after SoundProfile and before
// the scene loads, so it writes only the keys it changes. warning has to appear within a single
// line logged at Warning level.
struct BadValueCase {
    const char* what;
    std::function<void(SettingsStore&)> spoil;
    const char* warning;  ///< a piece of the warning's text
    Expected profile;
    bool giftDue = false;  ///< the lobby reads "LastCollection" as never taken
};

// Three repairs recur in the expected profiles. Coins that are no balance become 0 and leave the
// level alone. Experience that is no total falls back to the lower threshold of the stored level,
// 2000 for level 3. Where the experience is usable, level and thresholds follow from it: 10 gives
// level 1 with 0 to 1000, and 9000 gives level 5 with 8000 to 16000. A spoiled LastCollection
// changes none of these numbers and only sets giftDue.
const BadValueCase kCases[] = {
    {"negative Coins",
     [](SettingsStore& s) { s.SetFloat("Coins", -250); },
     "Coins -250",
     {0, 3, 2500, 2000, 4000}},
    {"NaN Coins",
     [](SettingsStore& s) { s.SetFloat("Coins", kNaN); },
     "Coins NULL, not a balance",
     {0, 3, 2500, 2000, 4000}},
    {"infinite Coins",
     [](SettingsStore& s) { s.SetFloat("Coins", kInf); },
     "Coins inf,",
     {0, 3, 2500, 2000, 4000}},
    {"minus infinite Coins",
     [](SettingsStore& s) { s.SetFloat("Coins", -kInf); },
     "Coins -inf,",
     {0, 3, 2500, 2000, 4000}},
    {"Coins as text",
     [](SettingsStore& s) { s.SetString("Coins", "lots"); },
     "Coins 'lots', not a balance",
     {0, 3, 2500, 2000, 4000}},
    {"level 0 with experience of level 3",
     [](SettingsStore& s) { s.SetInt("Level", 0); },
     "Level 0, which disagrees with Experience 2500.0; the level is rebuilt from the "
     "experience: level 3",
     {2500, 3, 2500, 2000, 4000}},
    {"negative level, no experience",
     [](SettingsStore& s) {
         // Experience 0 belongs to level 1, whose thresholds are 0 and 1000, so -4 is the one
         // value out of step and the expected level is 1.
         s.SetInt("Level", -4);
         s.SetFloat("Experience", 0);
         s.SetFloat("LastLevelExperience", 0);
         s.SetFloat("ExperienceToLevel", 1000);
     },
     "Level -4, which disagrees with Experience 0.0",
     {2500, 1, 0, 0, 1000}},
    {"thresholds out of order",
     [](SettingsStore& s) {
         // The lower threshold now lies above the upper one, while level and experience still
         // agree, so only the thresholds are put back, to 2000 and 4000.
         s.SetFloat("LastLevelExperience", 5000);
         s.SetFloat("ExperienceToLevel", 10);
     },
     "not the thresholds of Level 3",
     {2500, 3, 2500, 2000, 4000}},
    {"thresholds equal",
     [](SettingsStore& s) { s.SetFloat("LastLevelExperience", 4000); },
     "not the thresholds of Level 3",
     {2500, 3, 2500, 2000, 4000}},
    {"infinite threshold",
     [](SettingsStore& s) { s.SetFloat("ExperienceToLevel", kInf); },
     "ExperienceToLevel inf,",
     {2500, 3, 2500, 2000, 4000}},
    {"NaN experience",
     [](SettingsStore& s) { s.SetFloat("Experience", kNaN); },
     "Experience NULL, not an experience total",
     {2500, 3, 2000, 2000, 4000}},
    // The experience is what play added up: a level that disagrees with it is rebuilt from it,
    // up or down, with its thresholds.
    {"experience below the level",
     [](SettingsStore& s) { s.SetFloat("Experience", 10); },
     "Level 3, which disagrees with Experience 10.0",
     {2500, 1, 10, 0, 1000}},
    {"experience past the level",
     [](SettingsStore& s) { s.SetFloat("Experience", 9000); },
     "Level 3, which disagrees with Experience 9000.0; the level is rebuilt from the "
     "experience: level 5",
     {2500, 5, 9000, 8000, 16000}},
    {"a level no experience reaches",
     [](SettingsStore& s) { s.SetInt("Level", 99999); },
     "Level 99999, which disagrees",
     {2500, 3, 2500, 2000, 4000}},
    {"the largest 64-bit level",
     [](SettingsStore& s) { s.SetString("Level", "9223372036854775807"); },
     "Level '9223372036854775807', which disagrees",
     {2500, 3, 2500, 2000, 4000}},
    {"a level that is a word",
     [](SettingsStore& s) { s.SetString("Level", "abc"); },
     "Level 'abc', which disagrees",
     {2500, 3, 2500, 2000, 4000}},
    {"a level that is a fraction",
     [](SettingsStore& s) { s.SetDouble("Level", 2.5); },
     "Level 2.5, which disagrees",
     {2500, 3, 2500, 2000, 4000}},
    {"experience past any reachable level",
     [](SettingsStore& s) { s.SetDouble("Experience", 3.3e38); },
     "Experience 3.3e+38, not an experience total",
     {2500, 3, 2000, 2000, 4000}},
    {"infinite experience",
     [](SettingsStore& s) { s.SetDouble("Experience", kInf); },
     "Experience inf, not an experience total",
     {2500, 3, 2000, 2000, 4000}},
    {"experience that is a word",
     [](SettingsStore& s) { s.SetString("Experience", "much"); },
     "Experience 'much', not an experience total",
     {2500, 3, 2000, 2000, 4000}},
    {"LastCollection a word",
     [](SettingsStore& s) { s.SetString("LastCollection", "yesterday"); },
     "\"LastCollection\" holds 'yesterday', not a 64-bit decimal integer",
     {2500, 3, 2500, 2000, 4000},
     true},
    {"LastCollection past 64 bits",
     [](SettingsStore& s) { s.SetString("LastCollection", "99999999999999999999999"); },
     "not a 64-bit decimal integer",
     {2500, 3, 2500, 2000, 4000},
     true},
    {"LastCollection a fraction",
     [](SettingsStore& s) { s.SetString("LastCollection", "-8.5e18"); },
     "not a 64-bit decimal integer",
     {2500, 3, 2500, 2000, 4000},
     true},
    {"LastCollection empty",
     [](SettingsStore& s) { s.SetString("LastCollection", ""); },
     "not a 64-bit decimal integer",
     {2500, 3, 2500, 2000, 4000},
     true},
    {"LastCollection an int",
     [](SettingsStore& s) { s.SetInt("LastCollection", 12); },
     "\"LastCollection\" holds 12, not a 64-bit decimal integer",
     {2500, 3, 2500, 2000, 4000},
     true},
};

// Each case loads the shipped lobby on a store spoiled beforehand, checks the warning, the player
// object, the store, the coin label and the lobby in turn, and ends by levelling up. It builds its
// own engine and writes the whole sound profile anew, so an earlier case's repair does not carry
// over.
TEST(BadStoreValues, EachIsRepairedWithAWarningAndNoNegativeBalanceIsShown) {
    for (const BadValueCase& c : kCases) {
        SCOPED_TRACE(c.what);
        platform::EngineServices services;
        services.assetsRoot = support::AssetsDir();
        platform::Headless h(std::move(services));
        SoundProfile(h->store());
        c.spoil(h->store());
        // Read before the lobby loads, to compare later. Where the value is not text and the
        // default comes back, the later read gives the same default.
        const std::string lastCollection = h->store().GetString("LastCollection", "(not text)");

        // Capturing starts before the scene loads, because the values are read and repaired while
        // it loads and runs its first frames.
        platform::LogCapture log;
        scenes::InstallSceneFiles(h.engine(), support::AssetsDir());
        ASSERT_TRUE(h->LoadScene("Lobby")) << h->LastSceneError();
        h.Step(3);

        platform::SceneObject* player = h->FindWithTag("Player");
        ASSERT_NE(player, nullptr);
        auto* user = player->GetComponent<common::UserData>();
        ASSERT_NE(user, nullptr);
        bool warned = false;
        for (const platform::LogLine& line : log.Lines())
            warned = warned || (line.level == platform::LogLevel::Warning &&
                                line.text.find(c.warning) != std::string::npos);
        EXPECT_TRUE(warned) << "no warning with \"" << c.warning << "\"";

        const Expected& e = c.profile;
        // NaN equals nothing, itself included, so these comparisons also fail if a NaN gets
        // through the repair.
        EXPECT_EQ(user->coins, e.coins);
        EXPECT_EQ(user->fluxCoins, e.coins);
        EXPECT_EQ(user->level, e.level);
        EXPECT_EQ(user->experience, e.experience);
        EXPECT_EQ(user->lastLevelExperience, e.last);
        EXPECT_EQ(user->experienceToLevel, e.next);
        const float progress = user->LevelProgress();
        // Written as a range so that NaN, for which both comparisons are false, fails too.
        EXPECT_TRUE(progress >= 0 && progress <= 1) << progress;
        // The lobby reads the level from the store, so the repair must be there too.
        SettingsStore& store = h->store();
        // None of the expected values is -1, so a missing key fails here instead of passing by its
        // default.
        EXPECT_EQ(store.GetNumber("Coins").value_or(-1), e.coins);
        EXPECT_EQ(store.GetInt("Level", -1), e.level);
        EXPECT_EQ(store.GetFloat("ExperienceToLevel", -1), e.next);

        // What the player sees: a plain, non-negative balance on the coin label.
        ASSERT_TRUE(user->coinText);
        const std::string& shown = user->coinText->text;
        // Digits, comma and point are all the label may contain, which rules out a minus sign as
        // well as words such as nan or inf.
        EXPECT_EQ(shown.find_first_not_of("0123456789,."), std::string::npos) << shown;

        platform::SceneObject* lobbyObject = h->Find("Lobby");
        ASSERT_NE(lobbyObject, nullptr);
        auto* lobby = lobbyObject->GetComponent<lobby::Lobby>();
        ASSERT_NE(lobby, nullptr);
        // An unusable LastCollection counts as 0 in the lobby object only; the store keeps the bad
        // value, unlike the repaired keys above.
        if (c.giftDue) {
            EXPECT_EQ(lobby->lastCollection, 0);
            // Kept for whoever looks into it; the next gift writes over it.
            EXPECT_EQ(store.GetString("LastCollection", "(not text)"), lastCollection);
        }
        // The repaired profile plays on: the next threshold levels up.
        user->AddExperience(e.next - e.experience);
        // The experience added is exactly the gap to the upper threshold: from 2500 to 4000 it is
        // 1500, and reaching 4000 itself must already give level 4, in the store as well.
        EXPECT_EQ(user->level, e.level + 1);
        EXPECT_EQ(store.GetInt("Level", -1), e.level + 1);
    }
}

// Sound values in another type than the game writes (what `UPDATE settings SET value=5000`
// stores, or a number typed as text): read as the numbers they are, kept, and not rewritten.
TEST(BadStoreValues, NumbersStoredAsIntegersOrTextAreReadAsNumbers) {
    const struct {
        const char* what;
        std::function<void(SettingsStore&)> retype;
        Expected profile;
    } cases[] = {
        {"Coins an INTEGER",
         [](SettingsStore& s) { s.SetInt("Coins", 5000); },
         {5000, 3, 2500, 2000, 4000}},
        {"Coins a text",
         [](SettingsStore& s) { s.SetString("Coins", "5000.25"); },
         {5000.25, 3, 2500, 2000, 4000}},
        {"Experience an INTEGER",
         [](SettingsStore& s) { s.SetInt("Experience", 3000); },
         {2500, 3, 3000, 2000, 4000}},
        {"Experience a text",
         [](SettingsStore& s) { s.SetString("Experience", "2500"); },
         {2500, 3, 2500, 2000, 4000}},
        {"Level a REAL",
         [](SettingsStore& s) { s.SetDouble("Level", 3.0); },
         {2500, 3, 2500, 2000, 4000}},
        {"thresholds INTEGERs",
         [](SettingsStore& s) {
             s.SetInt("LastLevelExperience", 2000);
             s.SetInt("ExperienceToLevel", 4000);
         },
         {2500, 3, 2500, 2000, 4000}},
    };
    // The profile keys compared before and after loading; LastCollection is not among them, as no
    // case here retypes it.
    const char* const keys[] = {"Coins", "Level", "Experience", "LastLevelExperience",
                                "ExperienceToLevel"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::EngineServices services;
        services.assetsRoot = support::AssetsDir();
        platform::Headless h(std::move(services));
        SoundProfile(h->store());
        c.retype(h->store());
        // Taken after the retyping, so the last loop compares against the unusual form, not
        // against what SoundProfile wrote.
        std::vector<std::string> before;
        for (const char* key : keys)
            before.push_back(h->store().Shown(key));

        platform::LogCapture log;
        scenes::InstallSceneFiles(h.engine(), support::AssetsDir());
        ASSERT_TRUE(h->LoadScene("Lobby")) << h->LastSceneError();
        h.Step(3);
        // The phrase is looked for at every log level, not only among the warnings, and the log
        // covers the load and the first three frames.
        for (const platform::LogLine& line : log.Lines())
            EXPECT_EQ(line.text.find("settings store holds"), std::string::npos) << line.text;

        auto* user = h->FindWithTag("Player")->GetComponent<common::UserData>();
        const Expected& e = c.profile;
        EXPECT_EQ(user->coins, e.coins);
        EXPECT_EQ(user->level, e.level);
        EXPECT_EQ(user->experience, e.experience);
        EXPECT_EQ(user->lastLevelExperience, e.last);
        EXPECT_EQ(user->experienceToLevel, e.next);
        for (size_t k = 0; k < std::size(keys); ++k)
            EXPECT_EQ(h->store().Shown(keys[k]), before[k]) << keys[k] << " was rewritten";
    }
}

}  // namespace
