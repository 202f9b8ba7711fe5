// The real game, killed with SIGKILL in every phase of a play (bet taken and reels turning, free
// spins under way, a pick game open before, between and after its picks, a cascade half way)
// and started again on the same data folder, where it resumes the play. The bot journals each
// decided play and each settled one after its commit; over all the kills, every decided play
// must be settled exactly once, and the balance must be the start less every bet plus every win.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <set>

#include "platform/store.h"
#include "reliability/child_process.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using reliability::Child;
using reliability::ChildOptions;

constexpr float kStartCoins = 20000;
constexpr const char* kDecided = "done PlayOpen ";
constexpr const char* kSettled = "done record plays ";
constexpr const char* kSettling = "want record plays ";

// The phase a play stood in when the journal last recorded it.
std::string PhaseOf(const json& play) {
    if (play.contains("pickGame")) {
        const size_t picked = play["pickGame"]["picked"].size();
        const size_t picks = play["pickGame"]["picks"].get<size_t>();
        if (picked == 0) return "pick game open, before its picks";
        return picked < picks ? "pick game between picks" : "pick game after its picks";
    }
    if (play["machine"] == "drop" && (play["steps"].size() > 1 || play["paidSteps"] > 0))
        return "cascade half way";
    if (play["freeSpin"].get<bool>()) return "free spin";
    return "bet taken, before the stop";
}

// Reads the journal as it grows: only the lines added since the last look are parsed.
class Journal {
  public:
    explicit Journal(fs::path file) : file_(std::move(file)) {}

    std::set<int64_t> decided;
    std::map<int64_t, int> settledTimes;
    double bets = 0, wins = 0;
    std::string lastPhase;  ///< of the last play decided or changed since Mark()
    std::string lastMachine;
    int playsSinceMark = 0;

    void Mark() {
        lastPhase.clear();
        playsSinceMark = 0;
    }
    /// Skips what the journal holds so far.
    void SkipToEnd() {
        Update();
        decided.clear();
        settledTimes.clear();
        bets = wins = 0;
        Mark();
    }

    void Update() {
        // Kept open: the test looks after every frame the bot plays.
        if (!in_.is_open()) in_.open(file_, std::ios::binary);
        if (!in_.is_open()) return;
        std::istream& in = in_;
        in.clear();
        in.seekg(static_cast<std::streamoff>(offset_));
        std::string line;
        while (std::getline(in, line)) {
            if (in.eof()) break;  // a line still being written: read it next time
            offset_ += line.size() + 1;
            Parse(line);
        }
    }

  private:
    void Parse(const std::string& line) {
        if (line.rfind(kDecided, 0) == 0) {
            const json play = json::parse(line.substr(std::strlen(kDecided)), nullptr, false);
            if (play.is_discarded()) return;
            decided.insert(play["id"].get<int64_t>());
            lastPhase = PhaseOf(play);
            lastMachine = play["machine"].get<std::string>();
            ++playsSinceMark;
        } else if (line.rfind(kSettling, 0) == 0) {
            const json play = json::parse(line.substr(std::strlen(kSettling)), nullptr, false);
            if (!play.is_discarded()) inFlight_.insert(play["id"].get<int64_t>());
        } else if (line.rfind(kSettled, 0) == 0) {
            const json play = json::parse(line.substr(std::strlen(kSettled)), nullptr, false);
            if (play.is_discarded()) return;
            Settled(play);
        }
    }

  public:
    /// After a kill: a settlement asked for but not journalled as done may have committed just
    /// before the kill; the store says whether it did.
    void ResolveInFlight(platform::SettingsStore& store) {
        if (inFlight_.empty()) return;
        for (const std::string& text : store.Records("plays", 100)) {
            const json play = json::parse(text, nullptr, false);
            if (!play.is_discarded() && inFlight_.count(play["id"].get<int64_t>())) Settled(play);
        }
        inFlight_.clear();
    }

  private:
    void Settled(const json& play) {
        const int64_t id = play["id"].get<int64_t>();
        inFlight_.erase(id);
        ++settledTimes[id];
        bets += play["bet"].get<double>();
        wins += play["won"].get<double>();
    }

    std::set<int64_t> inFlight_;

    fs::path file_;
    std::ifstream in_;
    size_t offset_ = 0;
};

// The bot, run with --frame-lines, prints a line after each frame it plays, that frame's journal
// lines already on disk. Waiting on those lines counts the bot's frames, whatever the machine's
// load: no clock is read.
constexpr const char* kFrameLine = "frame ";
// Game time a phase may take to come: ten minutes of play reach every phase many times over
// (the rarest, a pick game, comes every few minutes of play).
constexpr int kFramesToWaitForAPhase = 60 * 600;

// Reads the bot's frame lines one by one (blocking) until the journal shows a play of this run
// on `machine` in `phase` (any phase when empty; a run that starts by finishing the other
// machine's play goes on to its own machine after it); when the phase does not come within its
// bound, the wait ends anyway and the kill lands wherever the bot stands. False when the bot ended
// by itself.
bool WaitForPhase(Child& bot, Journal& journal, const std::string& machine,
                  const std::string& phase) {
    for (int frames = 0; frames < kFramesToWaitForAPhase;) {
        const std::optional<std::string> line = bot.ReadLine();
        if (!line) return false;
        if (line->rfind(kFrameLine, 0) != 0) continue;
        ++frames;
        journal.Update();
        if (journal.playsSinceMark > 0 && journal.lastMachine == machine &&
            (phase.empty() || journal.lastPhase == phase))
            return true;
    }
    return true;
}

// Lets the bot play `frames` more frames (fewer if it ends); false when it ended by itself.
bool LetFramesPass(Child& bot, int frames) {
    while (frames > 0) {
        const std::optional<std::string> line = bot.ReadLine();
        if (!line) return false;
        if (line->rfind(kFrameLine, 0) == 0) --frames;
    }
    return true;
}

TEST(InterruptedPlays, EveryPlayIsSettledExactlyOnceWhereverTheKillsLand) {
    reliability::ScratchDir scratch("interrupted");
    const fs::path data = scratch.path() / "data";
    const fs::path journal = scratch.path() / "journal.txt";
    const unsigned seed = std::random_device{}();
    std::mt19937 rng(seed);
    SCOPED_TRACE("kill moments from seed " + std::to_string(seed));

    // A profile to start from, then a balance no run can spend: bets of 1 and 2 per line keep
    // every amount a whole number, so the sums below are exact.
    const reliability::Finished first = reliability::RunToEnd(
        reliability::WithArgs({"bot", "--data-dir", data.string(), "--seconds", "1"}),
        scratch.path());
    ASSERT_EQ(first.code, 0) << first.output;
    platform::SettingsStore::OpenFile(data / "settings.db")->SetFloat("Coins", kStartCoins);
    Journal j(journal);
    j.SkipToEnd();

    const std::vector<std::string> reelPhases = {"",
                                                 "bet taken, before the stop",
                                                 "free spin",
                                                 "pick game open, before its picks",
                                                 "pick game between picks",
                                                 "pick game after its picks"};
    const std::vector<std::string> dropPhases = {"", "bet taken, before the stop",
                                                 "cascade half way", "free spin"};
    constexpr int kKillsPerMachine = 50;
    std::map<std::string, int> killedIn;
    for (int run = 0; run < 2 * kKillsPerMachine; ++run) {
        const bool reel = run % 2 == 0;
        const std::vector<std::string>& phases = reel ? reelPhases : dropPhases;
        const std::string phase = phases[rng() % phases.size()];
        ChildOptions o;
        o.args = {"bot",
                  "--data-dir",
                  data.string(),
                  "--journal",
                  journal.string(),
                  "--scene",
                  reel ? "VegasReels" : "GemDrop",
                  "--seconds",
                  "100000",
                  "--seed",
                  std::to_string(rng()),
                  "--lowest-bet",
                  "3",
                  "--highest-bet",
                  "4",
                  "--frame-lines"};
        o.output = scratch.path() / "bot_output.txt";
        o.readStdout = true;
        j.Mark();
        Child bot(o);
        ASSERT_TRUE(WaitForPhase(bot, j, reel ? "reel" : "drop", phase))
            << "run " << run << ": the bot ended by itself:\n"
            << reliability::ReadFile(o.output);
        // Somewhere in the next two seconds of play; the kill itself lands wherever the bot is
        // when it arrives, between two frames or inside one.
        ASSERT_TRUE(LetFramesPass(bot, static_cast<int>(rng() % 120)))
            << "run " << run << ": the bot ended by itself:\n"
            << reliability::ReadFile(o.output);
        ASSERT_TRUE(bot.Kill()) << "run " << run << ": the bot ended by itself:\n"
                                << reliability::ReadFile(o.output);
        j.Update();
        if (!j.lastPhase.empty()) ++killedIn[j.lastMachine + ": " + j.lastPhase];
        std::unique_ptr<platform::SettingsStore> store;
        ASSERT_NO_THROW(store = platform::SettingsStore::OpenFile(data / "settings.db"))
            << "run " << run << ": the store did not open";
        j.ResolveInFlight(*store);
    }

    // A last run that ends by itself finishes whatever the last kill left open.
    const reliability::Finished last = reliability::RunToEnd(
        reliability::WithArgs({"bot", "--data-dir", data.string(), "--journal", journal.string(),
                               "--seconds", "5", "--lowest-bet", "3", "--highest-bet", "4"}),
        scratch.path());
    ASSERT_EQ(last.code, 0) << last.output;
    EXPECT_EQ(last.output.find("refunded"), std::string::npos) << last.output;

    j.Update();
    for (int64_t id : j.decided) {
        const auto it = j.settledTimes.find(id);
        EXPECT_TRUE(it != j.settledTimes.end()) << "play #" << id << " was never settled";
        if (it != j.settledTimes.end()) {
            EXPECT_EQ(it->second, 1) << "play #" << id << " was settled " << it->second << " times";
        }
    }
    auto store = platform::SettingsStore::OpenFile(data / "settings.db");
    EXPECT_FALSE(store->HasKey("PlayOpen"));
    EXPECT_NEAR(store->GetFloat("Coins"), kStartCoins - j.bets + j.wins, 0.005)
        << j.decided.size() << " plays, bets " << j.bets << ", wins " << j.wins;
    std::cout << "[ resumed  ] " << j.decided.size() << " plays over " << 2 * kKillsPerMachine
              << " kills; last play of each kill:";
    for (const auto& [where, n] : killedIn)
        std::cout << " " << where << " " << n << ";";
    std::cout << "\n";
    EXPECT_GT(killedIn["reel: bet taken, before the stop"], 0);
    EXPECT_GT(killedIn["drop: cascade half way"], 0);
}

}  // namespace
