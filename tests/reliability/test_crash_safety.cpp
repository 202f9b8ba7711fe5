// The real game, killed with SIGKILL at random moments and started again on the same data folder:
// the balance on disk must always be one the game had committed (or was committing when it
// died), never a mix of two, never one older than the last commit, and the level must always go
// with its thresholds. The bot journals each profile write before and after its commit, which is
// what this test holds the store against.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "platform/store.h"
#include "reliability/child_process.h"

namespace {

namespace fs = std::filesystem;
using reliability::Child;
using reliability::ChildOptions;

const char* const kProfileKeys[] = {"Coins", "Level", "Experience", "LastLevelExperience",
                                    "ExperienceToLevel"};
constexpr const char* kAbsent = "absent";

// As the bot journals a double: all its digits.
std::string DoubleText(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return buffer;
}

// What the journal says may be on disk for each key: the last committed value, and the values
// asked for since then that were neither committed nor taken back.
struct KeyState {
    std::string committed = kAbsent;
    std::set<std::string> inFlight;
};

struct JournalState {
    std::map<std::string, KeyState> keys;
    int commits = 0, steps = 0, starts = 0;
};

JournalState ReadJournal(const fs::path& file) {
    JournalState state;
    for (const std::string& line : reliability::ReadLines(file)) {
        std::istringstream words(line);
        std::string kind, key, value;
        words >> kind >> key >> value;
        if (kind == "begin") ++state.starts;
        if (kind == "step") ++state.steps;
        if (kind == "want") state.keys[key].inFlight.insert(value);
        if (kind == "drop") state.keys[key].inFlight.erase(value);
        if (kind == "done" || kind == "seen") {
            KeyState& k = state.keys[key];
            k.committed = value;
            k.inFlight.clear();
            state.commits += kind == "done";
        }
    }
    return state;
}

struct Stored {
    std::map<std::string, std::string> text;
    bool present = false;
    int level = 0;
    double experience = 0, last = 0, next = 0;
};

Stored ReadStore(const fs::path& file) {
    Stored s;
    auto store = platform::SettingsStore::OpenFile(file);  // throws when it cannot open
    s.present = store->HasKey("Coins");
    for (const char* key : kProfileKeys) {
        if (!store->HasKey(key))
            s.text[key] = kAbsent;
        else if (std::string(key) == "Level")
            s.text[key] = std::to_string(store->GetInt(key));
        else
            s.text[key] = DoubleText(store->GetNumber(key).value_or(NAN));
    }
    s.level = store->GetInt("Level");
    s.experience = store->GetNumber("Experience").value_or(NAN);
    s.last = store->GetNumber("LastLevelExperience").value_or(NAN);
    s.next = store->GetNumber("ExperienceToLevel").value_or(NAN);
    return s;
}

TEST(CrashSafety, KilledAtRandomMomentsTheStoreHoldsOnlyCommittedProgress) {
    reliability::ScratchDir scratch("crash");
    const fs::path data = scratch.path() / "data";
    const fs::path journal = scratch.path() / "journal.txt";
    const fs::path storeFile = data / "settings.db";
    const unsigned seed = std::random_device{}();
    std::mt19937 rng(seed);
    SCOPED_TRACE("kill moments from seed " + std::to_string(seed));

    constexpr int kRuns = 60;
    int kills = 0, killsMidWrite = 0, mixedMachines = 0;
    for (int run = 0; run < kRuns; ++run) {
        // Both machines: the drop machine's bet leaves the store inside a timed routine.
        const char* scene = run % 3 == 2 ? "GemDrop" : "VegasReels";
        ChildOptions o;
        o.args = {"bot", "--data-dir", data.string(), "--journal", journal.string(),     "--scene",
                  scene, "--seconds",  "100000",      "--seed",    std::to_string(rng())};
        o.output = scratch.path() / "bot_output.txt";
        {
            const size_t linesBefore = reliability::ReadLines(journal).size();
            Child bot(o);
            if (run >= 5) {
                // From the moment the store is open, whatever the machine's load: the kills are
                // to land in play, not in a start-up that is slow under the sanitizers.
                for (int i = 0; i < 3000 && reliability::ReadLines(journal).size() == linesBefore &&
                                bot.Running();
                     ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            // The first runs are killed at any moment of their start, the first-run values
            // included.
            std::uniform_int_distribution<int> ms(0, run < 5 ? 600 : 1200);
            std::this_thread::sleep_for(std::chrono::milliseconds(ms(rng)));
            if (!bot.Kill()) {
                ADD_FAILURE() << "run " << run << ": the bot ended by itself:\n"
                              << reliability::ReadFile(o.output);
                break;
            }
        }
        ++kills;
        mixedMachines += scene[0] == 'G';

        JournalState j = ReadJournal(journal);
        Stored s;
        ASSERT_NO_THROW(s = ReadStore(storeFile)) << "run " << run << ": the store did not open";
        std::ofstream seen(journal, std::ios::app);
        bool midWrite = false;
        for (const char* key : kProfileKeys) {
            const KeyState& k = j.keys[key];
            const std::string& now = s.text[key];
            const bool committed = now == k.committed;
            EXPECT_TRUE(committed || k.inFlight.count(now))
                << "run " << run << ": " << key << " is " << now << ", last committed "
                << k.committed << ", " << k.inFlight.size() << " in flight";
            midWrite = midWrite || !k.inFlight.empty();
            // What is on disk now is where the next run starts.
            seen << "seen " << key << " " << now << "\n";
        }
        killsMidWrite += midWrite;
        if (s.present) {
            // The five keys go together: a level always comes with its thresholds, and the
            // experience lies between them.
            for (const char* key : kProfileKeys)
                EXPECT_NE(s.text[key], kAbsent) << "run " << run << ": " << key << " is missing";
            double last = 0, next = 1000;
            for (int l = 1; l < s.level; ++l)
                last = next, next *= 2;
            EXPECT_GE(s.level, 1) << "run " << run;
            EXPECT_EQ(s.last, last) << "run " << run << " at level " << s.level;
            EXPECT_EQ(s.next, next) << "run " << run << " at level " << s.level;
            EXPECT_GE(s.experience, s.last) << "run " << run;
            EXPECT_LT(s.experience, s.next) << "run " << run;
        } else {
            for (const char* key : kProfileKeys)
                EXPECT_EQ(s.text[key], kAbsent) << "run " << run << ": half a first run";
        }
        if (::testing::Test::HasFailure()) break;
    }

    const JournalState j = ReadJournal(journal);
    EXPECT_EQ(kills, kRuns);
    EXPECT_GE(j.starts, kRuns - 5) << "runs that got as far as opening their store";
    // Enough play between the kills that they land on writes, not only on start-ups.
    EXPECT_GT(j.steps, 2 * kRuns) << "spins played in all runs";
    EXPECT_GT(killsMidWrite, 0) << "no kill landed between a write and its commit";
    std::cout << "[ crash    ] " << kills << " kills survived (" << mixedMachines
              << " in the drop machine), " << killsMidWrite << " of them during a write; "
              << j.steps << " spins and " << j.commits << " commits in all\n";
    // A last run that ends by itself starts from what the kills left.
    reliability::ScratchDir out("crash_out");
    const reliability::Finished last =
        reliability::RunToEnd(reliability::WithArgs({"bot", "--data-dir", data.string(),
                                                     "--seconds", "20", "--seed", "7"}),
                              out.path());
    EXPECT_EQ(last.code, 0) << last.output;
}

}  // namespace

namespace {

// --- a kill between two writes that belong together ----------------------------------------------

// A complete profile at level 1, as a store left by an earlier run. "1" is a gift moment long
// past: the gift is due, and the lobby has no reason to write its key at the start.
void StoreProfile(platform::SettingsStore& s, double coins, double experience) {
    s.SetString("LastCollection", "1");
    s.SetDouble("Coins", coins);
    s.SetInt("Level", 1);
    s.SetDouble("Experience", experience);
    s.SetDouble("LastLevelExperience", 0);
    s.SetDouble("ExperienceToLevel", 1000);
}

struct TwoWriteCase {
    const char* name;
    std::function<void(platform::SettingsStore&)> prepare;
    std::vector<std::string> botArgs;                 ///< the kill, and what leads to it
    std::map<std::string, std::string> changed = {};  ///< keys the bot may change before the pair
};

// The bot dies right after the first write of a pair; the second is never asked for. Whatever
// the pair is, the store must then hold all of it old: nothing of it was committed.
TEST(CrashSafety, AKillBetweenTwoWritesThatBelongTogetherKeepsNeither) {
    const TwoWriteCase cases[] = {
        // The gift's moment and its coins.
        {"the gift",
         [](platform::SettingsStore& s) { StoreProfile(s, 700, 0); },
         {"--collect-gift", "--kill-after", "LastCollection", "--kill-count", "1"}},
        // The rewarded video's mark cleared and its coins: the bot, short of coins, earns a
        // reward (the first write of the key is its mark, the second the machine's clearing).
        {"the rewarded video",
         [](platform::SettingsStore& s) { StoreProfile(s, 0, 0); },
         {"--kill-after", "AdRewaardCredited", "--kill-count", "2"},
         {{"AdRewaardCredited", "10000"}}},  // the mark stays: the reward is still owed
        // A bet and its experience.
        {"a bet",
         [](platform::SettingsStore& s) { StoreProfile(s, 700, 10); },
         {"--kill-after", "Coins", "--kill-count", "1"}},
        // A bet whose experience reaches a level: the level and its thresholds with it.
        {"a level-up",
         [](platform::SettingsStore& s) { StoreProfile(s, 700, 999.99); },
         {"--kill-after", "Level", "--kill-count", "1"}},
    };
    const char* const keys[] = {"Coins",
                                "Level",
                                "Experience",
                                "LastLevelExperience",
                                "ExperienceToLevel",
                                "LastCollection",
                                "AdRewaardCredited"};
    for (const TwoWriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        reliability::ScratchDir scratch("two_writes");
        const fs::path data = scratch.path() / "data";
        const fs::path journal = scratch.path() / "journal.txt";
        fs::create_directories(data);
        std::map<std::string, std::string> before;
        {
            auto store = platform::SettingsStore::OpenFile(data / "settings.db");
            c.prepare(*store);
            for (const char* key : keys)
                before[key] = store->Shown(key);
        }
        for (const auto& [key, value] : c.changed)
            before[key] = value;
        ChildOptions o;
        o.args = {"bot",    "--data-dir", data.string(), "--journal", journal.string(),
                  "--seed", "5",          "--seconds",   "60"};
        o.args.insert(o.args.end(), c.botArgs.begin(), c.botArgs.end());
        o.output = scratch.path() / "bot_output.txt";
        int code = 0;
        {
            Child bot(o);
            code = bot.Wait();
        }
        ASSERT_EQ(code, 128 + SIGKILL) << "the bot was not stopped between the two writes:\n"
                                       << reliability::ReadFile(o.output);
        auto store = platform::SettingsStore::OpenFile(data / "settings.db");
        for (const char* key : keys)
            EXPECT_EQ(store->Shown(key), before[key]) << key << " changed without its partner";
    }
}

}  // namespace
