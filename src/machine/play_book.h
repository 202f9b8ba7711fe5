#pragma once
// The one owner of a play's money on either machine: the bet taken and the play decided in one
// commit, the credits step by step, the settlement into the recall log, the free spins still to
// come, and, at start, the resumption of a play a kill cut short. Each step that moves money
// writes the play in the same commit, so a kill at any moment leaves the store with the play
// either before or after that step. Each machine owns one (SlotMachine::book).
#include <cstdint>
#include <optional>
#include <string>

#include "profile/play_record.h"
#include "rules/money.h"

namespace platform {
class SettingsStore;
}

namespace common {

class SlotMachine;
class UserData;

class PlayBook {
  public:
    explicit PlayBook(SlotMachine& machine) : m_(machine) {}

    /// The play from its bet to its settlement; empty between plays.
    std::optional<PlayRecord> play;

    /// A spin's bet: UserData::Stake (the bet with the total bet as experience, in one commit),
    /// and the start of the spin's own books. False, changing nothing, when the balance cannot
    /// pay it (UserData::CanStake).
    [[nodiscard]] bool TakeBet(UserData& user, Coins deduction);
    /// The spin's one commit, once its window is evaluated: the bet and its experience (TakeBet),
    /// the decided play and, for a free spin, the free spins still to come. False, storing
    /// nothing, when the balance cannot pay the bet: the spin must not go on.
    [[nodiscard]] bool CommitSpin(UserData& user, Coins deduction);
    /// Credits part of the play's win (inside the caller's commit).
    void Credit(Coins amount);
    /// What a credit of the spin put in the balance (SlotMachine::AddCoins), for SpinWin.
    void Credited(Coins amount) { spinWin_ = ToHundredths(spinWin_ + amount); }
    /// Writes the open play as it stands.
    void StorePlay();
    /// Closes the open play: kept for recall, counted in the totals, the stored play cleared
    /// (inside the caller's commit).
    void Settle();
    /// Writes the free spins still to come, or clears them when none are left.
    void StoreFreeSpins();
    /// At start: takes up free spins and an unsettled play the store holds for this machine's
    /// scene. A play that cannot be resumed is refunded with a warning; the machine then starts
    /// as usual. Calls the machine's ResumePlay with a play that can be.
    void ResumeStored();

    /// The figures of this session (since the game started), kept on the player object so
    /// they outlive the machine; nullptr without a player.
    PlayTotals* SessionTotals();

    /// Spins taken since set-up (free spins too), and the total bet and the win of the last one.
    uint64_t SpinsTaken() const { return spinsTaken_; }
    Coins SpinBet() const { return spinBet_; }
    Coins SpinWin() const { return spinWin_; }

  private:
    /// A stored unfinished play that was settled (its number is in the recall log, or it says
    /// so): cleared with a warning, into the recall log when it is not there, nothing paid.
    void ClearSettled(const PlayRecord& p);
    /// Credits the windows of the resumed play before its last that are stored as unpaid (in
    /// one commit, with a warning): a cascade owes at most its last window.
    void PayPassedWindows();

    SlotMachine& m_;
    int storedFreeSpins_ = -1;  ///< what the store holds, -1 unknown
    uint64_t spinsTaken_ = 0;
    Coins spinBet_ = 0;
    Coins spinWin_ = 0;
};

/// Refunds the unsettled play's bet in one commit (to the live profile when there is one) and
/// clears the play, with a warning that gives `why`. For a stored play that cannot be resumed.
void RefundOpenPlay(platform::SettingsStore& store, const std::string& why, UserData* user);
/// For a machine that cannot be opened: refunds the unsettled play's bet when the play is
/// `scene`'s and drops the free spins still to come there, in one commit, with one warning that
/// gives `why` and what was done. Whatever else the store holds stays as it is.
void AbandonStoredPlays(platform::SettingsStore& store, const std::string& scene,
                        const std::string& why, UserData* user);

}  // namespace common
