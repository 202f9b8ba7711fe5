#pragma once
// The machine's deck: the scene's buttons and the bet and line steppers they work, the number
// displays (lines, bet per line, total bet, win), the spin button's light and the large-bet
// question. Each machine owns one (SlotMachine::deck); a scene's buttons and delayed calls reach
// its steppers and displays through the machine's operation table, by name.
#include "platform/drawing.h"
#include "platform/math.h"
#include "platform/object.h"
#include "rules/money.h"

namespace common {

class SlotMachine;

class Deck {
  public:
    explicit Deck(SlotMachine& machine) : m_(machine) {}

    /// A routed press on the machine's view: every button whose object the tap ray hits fires,
    /// in list order; the spin button presses spin (SlotMachine::PressSpin).
    void Click(platform::Vec3 position);
    /// The steppers: refused while the machine is busy. The bet wraps from maxBet to 0 and back.
    void IncreaseBet();
    void DecreaseBet();
    void IncreaseLines();
    void DecreaseLines();
    /// Greys every button but pay table, settings and lobby (they stay usable in a spin).
    void DarkenButtons();
    void LightenButtons();
    /// At rest the spin button is lit exactly when the balance covers the total bet.
    void UpdateSpinLight();

    /// Writes every display.
    void UpdateText();
    void UpdateLineCount(platform::TextLabel* label);
    void UpdateBetAmount(platform::TextLabel* label);
    void UpdateTotalBet(platform::TextLabel* label);
    /// The WIN display: the spin's win as far as it has counted up (see ShownWin).
    void UpdateTotalWin(platform::TextLabel* label);
    /// totalPayout less what the balance still has to count up: the WIN display counts up with
    /// the balance and shows totalPayout once the count ends.
    Coins ShownWin() const;
    /// Refreshes the WIN display in each frame of a count-up (the machines' frame updates).
    void CountWinUp();
    /// A credit that is no win (the video's reward): the WIN display does not count it up.
    void CreditedNotWon(Coins amount) { creditNotWon_ += amount; }

    /// With "Confirm large bets" on, a MAX BET stake above half the balance goes ahead only when
    /// asked for twice within kConfirmSeconds of game time; the first ask says "Bet 900? Tap MAX
    /// BET again". True: go ahead (always with the setting off).
    bool ConfirmLargeBet(Coins stake);
    static constexpr double kConfirmSeconds = 3;

    /// The top of the deck on the screen (GUI y of its highest button or display): panels stand
    /// above it. The view's height when the machine has no view or no deck.
    float Top() const;

  private:
    SlotMachine& m_;
    double creditNotWon_ = 0;
    bool winCounting_ = false;     ///< the WIN display was counting up in the last frame
    double largeBetAskedAt_ = -1;  ///< game time of the MAX BET that asked for a second tap
    Coins largeBetAsked_ = 0;      ///< the stake it asked about
};

/// Tints a deck button's picture (its material made its own first, so that buttons built from
/// one template are tinted apart).
void TintButton(platform::SceneObject& button, platform::Color tint);

}  // namespace common
