#pragma once
// Every key the game keeps in the settings store, in one table: its spelling, the type it is
// written with, its value before the first write, how durably a lone write of it commits, and
// who writes it. Game code names a key through this table only (a house-rule test checks), so a
// key is added here and nowhere else.
//
// The spellings stay as they are, odd ones included ("AdRewaardCredited"): stored files rely on
// them. The settings store itself knows no key; the durability column is what it is told.
#include <string>
#include <string_view>

#include "platform/local_ads.h"
#include "platform/store.h"

namespace common {

enum class StoredType { Int, Number, Text };

struct StoredKey {
    const char* name;
    StoredType type;
    /// What the key stands for while it is not in the store: a number (Int, Number) or a text.
    double initial;
    std::string_view initialText;
    /// A lone write's durability; writes grouped in a Transaction always commit as PowerCut.
    platform::Durability durability;
    /// The one class (or component) that writes it.
    std::string_view owner;
};

namespace keys {

using platform::Durability;

// --- the profile: written only by UserData, always in one Transaction with each other ---------
inline constexpr StoredKey Coins{"Coins", StoredType::Number,   1000,
                                 "",      Durability::PowerCut, "UserData"};
inline constexpr StoredKey Level{"Level", StoredType::Int, 1, "", Durability::PowerCut, "UserData"};
inline constexpr StoredKey Experience{"Experience", StoredType::Number,   0,
                                      "",           Durability::PowerCut, "UserData"};
inline constexpr StoredKey LastLevelExperience{"LastLevelExperience", StoredType::Number, 0, "",
                                               Durability::PowerCut,  "UserData"};
inline constexpr StoredKey ExperienceToLevel{"ExperienceToLevel",  StoredType::Number, 1000, "",
                                             Durability::PowerCut, "UserData"};

// --- the coin gift: the moment of the last collection, written with the gift's coins ---------
inline constexpr StoredKey LastCollection{"LastCollection",     StoredType::Text, 0, "0",
                                          Durability::PowerCut, "Lobby"};

// --- ads -----------------------------------------------------------------------------------
/// The rewarded video's pending reward: RewardedVideosScript sets the mark when a video is
/// watched to the end; a machine clears it in one Transaction with the reward's coins.
inline constexpr StoredKey AdRewaardCredited{"AdRewaardCredited",
                                             StoredType::Int,
                                             0,
                                             "",
                                             Durability::PowerCut,
                                             "RewardedVideosScript (mark), SlotMachine (clear)"};
/// The value of a pending reward's mark.
inline constexpr int kAdRewardMark = 10000;
inline constexpr StoredKey IsGameOver{"isGameOver", StoredType::Int,    0,
                                      "",           Durability::Normal, "GameOverAdsScript"};
inline constexpr StoredKey AdServiceGameId{"AdServiceGameId",  StoredType::Text,     0, "",
                                           Durability::Normal, "the player, by hand"};
// Read by the platform's local ad network, which spells them itself (platform/local_ads.h).
inline constexpr StoredKey AdLoadSeconds{
    platform::kAdLoadSecondsKey, StoredType::Number,   platform::LocalAdOptions{}.loadSeconds, "",
    Durability::Normal,          "the player, by hand"};
inline constexpr StoredKey AdFailMode{platform::kAdFailModeKey, StoredType::Text,     0, "none",
                                      Durability::Normal,       "the player, by hand"};

// --- the player's settings: written only by Preferences, all in one commit ---------------------
inline constexpr StoredKey MusicVolume{"MusicVolume",      StoredType::Number, 1, "",
                                       Durability::Normal, "Preferences"};
inline constexpr StoredKey EffectsVolume{"EffectsVolume",    StoredType::Number, 1, "",
                                         Durability::Normal, "Preferences"};
inline constexpr StoredKey Turbo{"Turbo", StoredType::Int,    0,
                                 "",      Durability::Normal, "Preferences"};
inline constexpr StoredKey SlamStop{"SlamStop", StoredType::Int,    0,
                                    "",         Durability::Normal, "Preferences"};
inline constexpr StoredKey BigWinCelebration{"BigWinCelebration", StoredType::Int, 1, "",
                                             Durability::Normal,  "Preferences"};
inline constexpr StoredKey LevelUpBanner{"LevelUpBanner",    StoredType::Int, 1, "",
                                         Durability::Normal, "Preferences"};
inline constexpr StoredKey BackgroundMusic{"BackgroundMusic",  StoredType::Int, 1, "",
                                           Durability::Normal, "Preferences"};
inline constexpr StoredKey ReducedMotion{"ReducedMotion",    StoredType::Int, 0, "",
                                         Durability::Normal, "Preferences"};
inline constexpr StoredKey ConfirmLargeBets{"ConfirmLargeBets", StoredType::Int, 0, "",
                                            Durability::Normal, "Preferences"};
inline constexpr StoredKey HighContrast{"HighContrast",     StoredType::Int, 0, "",
                                        Durability::Normal, "Preferences"};
inline constexpr StoredKey AutoplaySpins{"AutoplaySpins",    StoredType::Int, 10, "",
                                         Durability::Normal, "Preferences"};
inline constexpr StoredKey AutoplayStopOnFeature{"AutoplayStopOnFeature", StoredType::Int, 0, "",
                                                 Durability::Normal,      "Preferences"};
inline constexpr StoredKey AutoplayStopWinAbove{"AutoplayStopWinAbove", StoredType::Number, 0, "",
                                                Durability::Normal,     "Preferences"};
inline constexpr StoredKey AutoplayStopBalanceBelow{
    "AutoplayStopBalanceBelow", StoredType::Number, 0, "", Durability::Normal, "Preferences"};

// --- plays: written only by the play book (machine/play_book.cpp), with the money they go with
// A lone write of these never moves the balance: it stores where a play stands (a cascade's
// refilled window, the free spins left after a refused request). A power cut may take back such
// a write, and the resume then stands one step earlier, from where it draws the same again.
/// The unsettled play, as the JSON of common::PlayRecord; committed with its bet.
inline constexpr StoredKey PlayOpen{"PlayOpen", StoredType::Text,   0,
                                    "",         Durability::Normal, "SlotMachine"};
/// The unsettled play's bet in coins, kept apart so that a play that no longer parses can still
/// be refunded.
inline constexpr StoredKey PlayOpenBet{"PlayOpenBet",      StoredType::Number, 0, "",
                                       Durability::Normal, "SlotMachine"};
/// Free spins still to come (JSON of common::FreeSpinsState: scene, count left, bet, lines).
inline constexpr StoredKey FreeSpinsOpen{"FreeSpinsOpen",    StoredType::Text, 0, "",
                                         Durability::Normal, "SlotMachine"};
/// What the profile has played since it began (JSON of common::PlayTotals); statistics only.
inline constexpr StoredKey PlayTotals{"PlayTotals", StoredType::Text,   0,
                                      "",           Durability::Normal, "SlotMachine"};

// --- the lobby ------------------------------------------------------------------------------
/// The machine a level-up just opened, for a once-only NEW mark on its lobby button; the lobby
/// deletes it when it has read it.
inline constexpr StoredKey LobbyHighlight{"LobbyHighlight",
                                          StoredType::Text,
                                          0,
                                          "",
                                          Durability::Normal,
                                          "LevelUpBanner (set), Lobby (clear)"};

/// The whole table, for the checks that walk it.
inline constexpr const StoredKey* kAll[] = {
    &Coins,
    &Level,
    &Experience,
    &LastLevelExperience,
    &ExperienceToLevel,
    &LastCollection,
    &AdRewaardCredited,
    &IsGameOver,
    &AdServiceGameId,
    &AdLoadSeconds,
    &AdFailMode,
    &PlayOpen,
    &PlayOpenBet,
    &FreeSpinsOpen,
    &PlayTotals,
    &MusicVolume,
    &EffectsVolume,
    &Turbo,
    &SlamStop,
    &BigWinCelebration,
    &LevelUpBanner,
    &BackgroundMusic,
    &ReducedMotion,
    &ConfirmLargeBets,
    &HighContrast,
    &AutoplaySpins,
    &AutoplayStopOnFeature,
    &AutoplayStopWinAbove,
    &AutoplayStopBalanceBelow,
    &LobbyHighlight,
};

}  // namespace keys

/// Writes by the table: the key's name and durability. Inside a Transaction the write joins it.
inline void Store(platform::SettingsStore& store, const StoredKey& key, int value) {
    store.SetInt(key.name, value, key.durability);
}
inline void Store(platform::SettingsStore& store, const StoredKey& key, double value) {
    store.SetDouble(key.name, value, key.durability);
}
inline void Store(platform::SettingsStore& store, const StoredKey& key, const std::string& value) {
    store.SetString(key.name, value, key.durability);
}

}  // namespace common
