#pragma once
// What a kill leaves of a play in the store, and putting it back into the store of a new engine,
// for the tests that resume plays on either machine.
#include <map>
#include <string>

#include "platform/store.h"

namespace support {

struct SavedPlay {
    std::map<std::string, std::string> strings;  ///< the play keys that hold JSON, by name
    double coins = 0, bet = 0;                   ///< the balance, and the open play's bet
};

/// The store's play keys and balance at this moment, as a kill would leave them.
SavedPlay SavePlay(platform::SettingsStore& store);
/// Writes the play keys of `saved` into a store (the balance is the caller's: it belongs to the
/// profile the fixture sets up).
void RestorePlay(platform::SettingsStore& store, const SavedPlay& saved);

}  // namespace support
