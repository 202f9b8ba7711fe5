#pragma once
// What the game says to a player who cannot see it: the names of the deck's buttons and the
// lines a screen reader announces. Plain texts, all in this one place, so that a translation
// finds them together.
#include <string>

#include "overlays/message_panel.h"
#include "rules/money.h"
#include "rules/records.h"

namespace common::spoken {

/// A deck button's name ("Spin", "Raise bet", ...).
const char* DeckButton(ButtonInfo::FunctionType f);
/// The end of a spin: "Won 28 coins. Balance 1,010.00", or "No win. Balance 990.00".
std::string SpinResult(Coins win, Coins balance);
/// "Balance 3,000.00": the balance changed by something other than a spin.
std::string Balance(Coins balance);
/// "Level 5 reached".
std::string LevelUp(int level);
/// A message of the machine or the lobby as one line: its title and its line.
std::string Said(const Message& m);
/// A lobby entry: its name, and what keeps it closed.
std::string LobbyEntry(const std::string& name, int opensAtLevel, bool open);
/// The lobby's coin gift, when it can be collected.
const char* CollectGift();

}  // namespace common::spoken
