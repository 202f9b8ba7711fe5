#pragma once
// `slots bot` (hidden): the real game, headless, played by a bot on a data folder, for the crash
// and fault tests. Every write of the profile's keys is journalled around its commit:
//   want <key> <value>   before the store is asked to write it
//   done <key> <value>   after the store has committed it
//   drop <key> <value>   the write failed or its transaction was taken back
//   step <n> <coins>     a paid spin (with its free spins and pick games) has ended
// The unsettled play ("PlayOpen", its JSON) is journalled the same way, and so is each settled
// play kept for recall, as "record plays <JSON>".
//   kill <key> <value>   --kill-after: the bot dies right after this write
// so that whoever kills the bot at any moment knows which balances may be on disk.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include "platform/headless/headless.h"

namespace CLI {
class App;
}
namespace common {
class SlotMachine;
class UserData;
}  // namespace common

namespace app {

struct BotOptions {
    std::filesystem::path dataDir;
    std::filesystem::path journal;  ///< empty: no journal
    std::string scene = "VegasReels";
    double seconds = 600;          ///< game time to play, then finish the running spin and exit
    std::optional<uint64_t> seed;  ///< empty: from the clock and the process id
    std::filesystem::path assetsRoot = platform::DefaultAssetsRoot();
    /// The bets the bot chooses from, as indices of the bet table (a narrow range keeps every
    /// amount a whole number of coins, for tests that add them up).
    int lowestBet = 0, highestBet = 1000;
    /// The crash tests' stop: the bot kills itself (SIGKILL) right after the store took the
    /// `killAfterCount`-th write of `killAfterKey`, before anything else is written or committed.
    std::string killAfterKey;
    int killAfterCount = 0;
    /// Collects the lobby's coin gift when it is due, before going to the machine.
    bool collectGift = false;
    /// Prints "frame <n>" on stdout after each frame the bot plays, its journal lines for that
    /// frame already on disk: a test that follows the bot blocks on reading these and counts the
    /// bot's own frames, not the time.
    bool frameLines = false;
};

/// Plays a machine of a loaded game through its buttons, as a player would: taps the spin button
/// through the machine view, picks items in a pick game, changes the bet now and then, and asks
/// for a rewarded video's coins when the balance runs short.
class PlayBot {
  public:
    /// The machine and the profile are looked up on every step (scene loads replace them).
    PlayBot(platform::Headless& h, uint64_t seed);

    /// The active machine and the profile, or nullptr.
    common::SlotMachine* Machine() const;
    common::UserData* Profile() const;

    /// Nothing running, pending or owed: a new paid spin may start.
    bool Idle() const;
    /// Whether a spin (paid or free) is under way, from its start to the end of its reels or
    /// cascade.
    bool Spinning() const;

    /// Sets the bet (index) and the line count the next spin is played at.
    void SetBet(int betIndex, int lines);
    /// Chooses a random affordable bet; false when not even the smallest bet is affordable.
    bool ChooseBet();
    /// Limits ChooseBet to these indices of the bet table.
    void LimitBets(int lowest, int highest) {
        lowestBet_ = lowest;
        highestBet_ = highest;
    }
    /// Taps the spin button (the named message if the tap cannot reach it); returns whether a
    /// spin started. Call when Idle().
    bool StartSpin();
    /// Runs one frame, taking the picks a pick game asks for; `onFrame` runs after it.
    void Frame();
    /// Steps until Idle() or `maxSeconds` of game time pass; returns whether it became idle.
    bool StepUntilIdle(double maxSeconds);
    /// Writes a rewarded video's reward, as the ad component does, and steps until the machine
    /// has credited it (at most 5 s of game time). Returns whether it did.
    bool EarnCredits();

    std::function<void()> onFrame;

  private:
    void Pick();
    platform::Headless& h_;
    platform::Random rng_;
    int lowestBet_ = 0, highestBet_ = 1000;
};

/// Runs `slots bot`; returns the exit code (0 done, 1 the data folder, lock, store or scene, or a
/// write that failed while playing; every message is one line on `err`).
int RunBot(const BotOptions& options, std::ostream& out, std::ostream& err);

/// Adds the hidden "bot" subcommand.
void AddBotCommand(CLI::App& cli);

}  // namespace app
