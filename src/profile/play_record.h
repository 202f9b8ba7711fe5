#pragma once
// A play is a record: decided at the spin and committed with its bet, settled when all it won is
// in the balance. While it is open the record lives under one stored key, so that a game killed
// half way can finish it on its next start; once settled it joins the last plays kept for
// recall. The record is plain data with a JSON form; reading one back checks every field and
// names the first that is wrong.
#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "rules/money.h"
#include "rules/payout.h"

namespace platform {
class SettingsStore;
}

namespace common {

// The stored keys of plays are in the table of stored keys (profile/stored_keys.h).
/// The record log of the settled plays, and how many of them are kept.
inline constexpr const char* kPlayLog = "plays";
inline constexpr int kPlaysKept = 100;

/// More plays than any profile plays (a thousand a second for 30,000 years): a play number or a
/// count beyond it is no count of plays, and adding to it could not overflow.
inline constexpr int64_t kMaxPlayCount = 1'000'000'000'000'000;

/// A stored play or free-spin state that cannot be used: the message names the field.
class PlayRecordError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// One paying line of a window: its number (from 0), its five cells, how many of them won
/// (from the reading side), and its credit. A bonus line pays nothing itself but opens the
/// pick game.
struct PaidLine {
    int line = 0;
    std::array<int, 5> cells{};
    int runLength = 0;
    Coins credit = 0;
    bool bonus = false;
};

/// One evaluated window: the spin's, or one a cascade step refilled.
struct PlayStep {
    std::vector<int> window;  ///< kind per cell, 15 cells, reel by reel from the top row
    std::vector<PaidLine> lines;
    Coins credit = 0;
    int scatters = 0;
};

/// An open pick game: the prizes (multipliers of the line bet) in item order, the items picked
/// so far, the picks the game had and what the picks won.
struct PickGame {
    std::vector<float> arrangement;
    std::vector<int> picked;
    int picks = 0;
    Coins owed = 0;
};

struct PlayRecord {
    int64_t id = 0;    ///< the profile's play number, from 1
    int64_t time = 0;  ///< Unix seconds (UTC) of the bet
    std::string scene;
    MachineKind kind = MachineKind::Reel;
    int betIndex = 0;
    Coins lineBet = 0;
    int lines = 0;
    Coins bet = 0;  ///< what the spin took from the balance; 0 for a free spin
    bool freeSpin = false;
    std::vector<PlayStep> steps;  ///< the reel machine has one; a cascade one per window
    int paidSteps = 0;            ///< steps whose credit is already in the balance
    int freeSpinsAwarded = 0;     ///< free spins the play won
    int tempScatter = 0;          ///< cascade: free spins to award at its end
    int picks = 0;                ///< picks of the pick game it opened, 0 for none
    std::optional<PickGame> pickGame;
    Coins pickCredit = 0;  ///< what the pick game paid
    Coins won = 0;         ///< everything credited so far
    Coins balanceBefore = 0, balanceAfter = 0;
    std::string random;  ///< cascade: the random source's state where the cascade stands
    bool settled = false;
};

nlohmann::json ToJson(const PlayRecord& play);
/// Throws PlayRecordError naming the field ("steps[1].window[4]: ...") that is missing or wrong.
PlayRecord PlayFromJson(const nlohmann::json& j);
/// Parses and checks a stored text; the error says what is wrong with it.
PlayRecord ParsePlay(const std::string& text);

/// Free spins still to come: their number, the bet they are played at, and how many the run
/// awarded in all (what "FREE SPIN 2 OF 3" counts to).
struct FreeSpinsState {
    std::string scene;
    int left = 0;
    int betIndex = 0;
    int lines = 0;
    int run = 0;  ///< at least `left`; stores of earlier versions lack it and read it as `left`
};
nlohmann::json ToJson(const FreeSpinsState& s);
FreeSpinsState ParseFreeSpins(const std::string& text);

/// What the profile has played since it began.
struct PlayTotals {
    int64_t plays = 0;  ///< plays decided, so also the last play number given
    int64_t settled = 0;
    Coins bet = 0, won = 0, biggest = 0;
};
/// Reads the totals; a missing or unreadable value reads as zeros (with a warning when it was
/// there but unreadable): they are statistics, not money. The count of plays, which numbers the
/// next play, never reads below the newest play of the recall log, so no number is given twice.
PlayTotals ReadTotals(platform::SettingsStore& store);
void WriteTotals(platform::SettingsStore& store, const PlayTotals& totals);

/// The settled plays kept for recall, newest first, at most `count`; records that do not parse
/// are left out with a warning naming them.
std::vector<PlayRecord> ReadHistory(platform::SettingsStore& store, int count = kPlaysKept);
/// The number of the newest play of the recall log that parses; 0 for none.
int64_t NewestSettledPlay(platform::SettingsStore& store);

/// The machine scene of an unsettled play or of free spins still to come, if the store holds
/// one that can be read; the game opens there instead of the scene asked for.
std::optional<std::string> PendingPlayScene(platform::SettingsStore& store);

/// "2026-12-23 21:59:59" (UTC) for a Unix time, before 1970 too; "@<seconds>" for one whose year
/// the calendar cannot hold.
std::string FormatUtc(int64_t unixSeconds);

}  // namespace common
