/*
 * Snapshots the play keys into a plain struct and replays them into another store. A key absent at
 * the snapshot gets no map entry, so it is not written back.
 */
#include "support/saved_play.h"

#include "profile/stored_keys.h"

namespace support {

namespace keys = common::keys;

SavedPlay SavePlay(platform::SettingsStore& store) {
    SavedPlay out;
    for (const char* key : {keys::PlayOpen.name, keys::FreeSpinsOpen.name, keys::PlayTotals.name})
        if (store.HasKey(key)) out.strings[key] = store.GetString(key);
    out.coins = store.GetNumber(keys::Coins.name).value_or(0);
    out.bet = store.GetNumber(keys::PlayOpenBet.name).value_or(0);
    return out;
}

void RestorePlay(platform::SettingsStore& store, const SavedPlay& saved) {
    for (const auto& [key, value] : saved.strings)
        store.SetString(key, value);
    // Written even when no bet was stored; the key then exists with 0.
    store.SetDouble(keys::PlayOpenBet.name, saved.bet);
}

}  // namespace support
