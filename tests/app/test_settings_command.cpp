// `slots settings`: a data folder's settings listed with the defaults of a new player, one set
// with the panel's checks, and every refusal a single line that leaves the store as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/settings_command.h"
#include "platform/instance_lock.h"
#include "platform/store.h"
#include "profile/preferences.h"

namespace {

namespace fs = std::filesystem;
using platform::SettingsStore;

// Runs the settings command in process against a settings.db in a folder of its own for each test,
// and keeps the exit code, output and error text for checking. Tests prepare the file through
// SettingsStore, close it, call Run and then open the store again to see what was really written.
// An empty set text lists the settings, while KEY=VALUE changes one.
class SettingsCommand : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test's name together keep tests that run at the same time out of
        // each other's folders.
        dir_ = fs::temp_directory_path() /
               ("slots_settings_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an earlier run with the same process id would bring in old settings.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Each call replaces out_ and err_, so they have to be checked before the next run.
    int Run(const std::string& set, bool json = false) {
        app::SettingsOptions o;
        o.dataDir = dir_;
        o.json = json;
        o.set = set;
        std::ostringstream o1, e1;
        const int code = app::RunSettings(o, o1, e1);
        out_ = o1.str();
        err_ = e1.str();
        return code;
    }
    // Works on the output of the last Run, which must have asked for JSON, and turns its array of
    // rows into an object looked up by key.
    nlohmann::json ByKey() const {
        nlohmann::json byKey;
        for (const auto& row : nlohmann::json::parse(out_))
            byKey[row["key"].get<std::string>()] = row;
        return byKey;
    }

    fs::path dir_;
    std::string out_, err_;
};

TEST_F(SettingsCommand, ANewPlayerHasTheCelebrationsAndMusicOnAndAStoredChoiceIsKept) {
    {
        auto store = SettingsStore::OpenFile(dir_ / "settings.db");
        store->SetInt("Turbo", 1);            // a choice an existing player made
        store->SetInt("BackgroundMusic", 0);  // and one turned off before the default changed
        store->SetString("SlamStop", "yes");  // a hand edit that fits no switch
    }
    ASSERT_EQ(Run("", true), 0) << err_;
    const nlohmann::json s = ByKey();
    struct Expect {
        const char* key;
        nlohmann::json value;
        bool stored;
    };
    // Three kinds of row are covered: a key never stored shows its default, a stored value that
    // fits is used, and SlamStop with its unusable text reads as off but still counts as stored.
    for (const Expect& e :
         {Expect{"BigWinCelebration", true, false}, Expect{"LevelUpBanner", true, false},
          Expect{"BackgroundMusic", false, true}, Expect{"Turbo", true, true},
          Expect{"SlamStop", false, true}, Expect{"ReducedMotion", false, false},
          Expect{"ConfirmLargeBets", false, false}, Expect{"MusicVolume", 1.0, false},
          Expect{"AutoplaySpins", 10.0, false}}) {
        SCOPED_TRACE(e.key);
        ASSERT_TRUE(s.contains(e.key));
        EXPECT_EQ(s[e.key]["value"], e.value);
        EXPECT_EQ(s[e.key]["stored"], e.stored);
    }
    // The original text is reported in quotes, so the user can see why the switch is off.
    EXPECT_EQ(s["SlamStop"]["storedValue"], "'yes'");

    ASSERT_EQ(Run(""), 0) << err_;
    EXPECT_NE(out_.find("BigWinCelebration         on  (default)\n"), std::string::npos) << out_;
    EXPECT_NE(out_.find("SlamStop                  off  (stored 'yes'"), std::string::npos) << out_;
}

TEST_F(SettingsCommand, SetWritesOneCheckedValueThatTheGameReads) {
    { SettingsStore::OpenFile(dir_ / "settings.db"); }
    // The empty store made above is needed, because the command refuses to work without one. The
    // values cover a switch given as a word and as a digit, and 0 as a valid number of spins.
    for (const char* set : {"ReducedMotion=on", "MusicVolume=0.4", "AutoplaySpins=0",
                            "AutoplayStopWinAbove=2500", "BigWinCelebration=0"})
        ASSERT_EQ(Run(set), 0) << set << ": " << err_;
    auto store = SettingsStore::OpenFile(dir_ / "settings.db");
    const common::Preferences p = common::Preferences::Load(*store);
    EXPECT_TRUE(p.reducedMotion);
    EXPECT_FLOAT_EQ(p.musicVolume, 0.4f);
    EXPECT_EQ(p.autoplay.spins, 0);
    EXPECT_FLOAT_EQ(p.autoplay.stopWinAbove, 2500);
    EXPECT_FALSE(p.bigWins);
    EXPECT_FALSE(store->HasKey("Turbo")) << "only the key named is written";
}

TEST_F(SettingsCommand, BadInputIsOneLineNamingTheFaultAndWritesNothing) {
    {
        auto store = SettingsStore::OpenFile(dir_ / "settings.db");
        // Known values to compare with at the end, so a refused change that was written anyway
        // would show.
        store->SetInt("Turbo", 1);
        store->SetFloat("MusicVolume", 0.5f);
    }
    struct Case {
        const char* set;
        const char* said;
    };
    // A number can be refused for its range, as 1.5 is for a volume, or for not being in the list,
    // as 7 is for spins. A missing equals sign and an empty key get the same message about the
    // form.
    const Case cases[] = {
        {"Turbos=on", "no setting \"Turbos\"; the settings are MusicVolume, EffectsVolume"},
        {"Coins=1000000", "no setting \"Coins\""},
        {"Turbo=yes", "setting Turbo takes on, off, 1 or 0, not \"yes\""},
        {"Turbo=2", "not \"2\""},
        {"Turbo=", "not \"\""},
        {"MusicVolume=1.5", "MusicVolume takes a volume from 0 to 1, not \"1.5\""},
        {"MusicVolume=loud", "not \"loud\""},
        {"MusicVolume=nan", "not \"nan\""},
        {"AutoplaySpins=7", "AutoplaySpins takes 10, 25, 50, 100 or 0"},
        {"AutoplayStopBalanceBelow=-1", "a number of coins"},
        {"Turbo", "--set takes KEY=VALUE"},
        {"=1", "--set takes KEY=VALUE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        EXPECT_EQ(Run(c.set), 1);
        EXPECT_NE(err_.find(c.said), std::string::npos) << err_;
        // The first line break must also be the last character, which allows exactly one line.
        EXPECT_EQ(err_.find('\n'), err_.size() - 1) << "one line: " << err_;
        EXPECT_TRUE(out_.empty()) << out_;
    }
    auto store = SettingsStore::OpenFile(dir_ / "settings.db");
    EXPECT_EQ(store->GetInt("Turbo"), 1);
    EXPECT_FLOAT_EQ(store->GetFloat("MusicVolume"), 0.5f);
    EXPECT_FALSE(store->HasKey("Coins"));
}

TEST_F(SettingsCommand, AStoreHeldElsewhereOrMissingIsRefused) {
    // No store: named, and not made.
    EXPECT_EQ(Run("Turbo=on"), 1);
    EXPECT_NE(err_.find("no settings store at " + (dir_ / "settings.db").string()),
              std::string::npos)
        << err_;
    EXPECT_FALSE(fs::exists(dir_ / "settings.db"));

    { SettingsStore::OpenFile(dir_ / "settings.db"); }
    {
        // A running game holds the folder.
        std::string why;
        // The lock is held until the end of this block, so both runs below meet a folder in use.
        auto game = platform::InstanceLock::Acquire(dir_ / "settings.db", why);
        ASSERT_TRUE(game) << why;
        EXPECT_EQ(Run("Turbo=on"), 1);
        EXPECT_NE(err_.find("already running"), std::string::npos) << err_;
        EXPECT_EQ(Run(""), 0) << "listing only reads: " << err_;
    }
    {
        // Another program is in the middle of writing it.
        auto other = SettingsStore::OpenFile(dir_ / "settings.db");
        // The transaction stays open with a write in it while the command runs, so the command has
        // to report the lock instead of changing the file.
        SettingsStore::Transaction t(*other);
        other->SetInt("SlamStop", 1);
        EXPECT_EQ(Run("Turbo=on"), 1);
        EXPECT_NE(err_.find("locked"), std::string::npos) << err_;
        EXPECT_EQ(err_.find('\n'), err_.size() - 1) << err_;
    }
    auto store = SettingsStore::OpenFile(dir_ / "settings.db");
    // Turbo=on was tried three times, with no store, a running game and a locked file, and none of
    // them may have left the key behind.
    EXPECT_FALSE(store->HasKey("Turbo"));
}

}  // namespace
