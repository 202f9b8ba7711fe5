/*
 * Builds the sentences spoken to the player from game values, keeping no state. SpinResult joins
 * the win, worded by Amount, to the same Balance sentence that is used alone when no spin caused
 * the change.
 */
#include "overlays/spoken.h"

#include <cmath>

#include "rules/text_format.h"

namespace common::spoken {

namespace {

// Whole coins say no cents ("28 coins"); a win of a small bet keeps them ("2.50 coins").
std::string Amount(Coins coins) {
    // Within half a cent counts as whole: 27.996 is spoken as whole coins, while 2.50 keeps its
    // cents.
    const bool whole = std::fabs(coins - std::round(coins)) < 0.005;
    const std::string n = whole ? FormatGrouped(coins, 0) : FormatCoins(coins);
    // The singular is only for a whole 1; 1.50 takes "coins".
    return n + (whole && std::round(coins) == 1 ? " coin" : " coins");
}

}  // namespace

const char* DeckButton(ButtonInfo::FunctionType f) {
    using F = ButtonInfo::FunctionType;
    switch (f) {
        case F::Spin:
            return "Spin";
        case F::DecreaseLines:
            return "Fewer lines";
        case F::IncreaseLines:
            return "More lines";
        case F::DecreaseBet:
            return "Lower bet";
        case F::IncreaseBet:
            return "Raise bet";
        case F::PayTable:
            return "Pay table";
        case F::MaxBet:
            return "Max bet";
        case F::Settings:
            return "Settings";
        case F::Lobby:
            return "Back to the lobby";
        case F::EarnCredits:
            return "Watch a video for coins";
    }
    // Reached only by a value that none of the cases names.
    return "Button";
}

std::string SpinResult(Coins win, Coins balance) {
    return (win > 0 ? "Won " + Amount(win) + "." : std::string("No win.")) + " " + Balance(balance);
}

std::string Balance(Coins balance) {
    // Two decimals even for a whole balance, unlike the amount won.
    return "Balance " + FormatGrouped(balance, 2);
}

std::string LevelUp(int level) {
    return "Level " + FormatInteger(level) + " reached";
}

std::string Said(const Message& m) {
    // The joining full stop appears only between two non-empty parts; an empty message gives an
    // empty string.
    if (m.line.empty()) return m.title;
    if (m.title.empty()) return m.line;
    return m.title + ". " + m.line;
}

std::string LobbyEntry(const std::string& name, int opensAtLevel, bool open) {
    return open ? name : name + ", opens at level " + FormatInteger(opensAtLevel);
}

const char* CollectGift() {
    return "Collect your free coins";
}

}  // namespace common::spoken
