#pragma once
// What the player has switched on beyond the plain game: turbo, slam stop, the big-win
// celebration, the level-up banner, background music and the autoplay choices. Every one of them
// is off until the player turns it on, so a player who never does gets the game exactly as it
// always played. They live in the settings store, read and written here only.
#include <array>

namespace platform {
class SettingsStore;
}

namespace common {

struct AutoplayChoice {
    /// Spins to play: one of kAutoplayCounts, 0 meaning "until stopped".
    int spins = 10;
    bool stopOnFeature = false;  ///< stop when free spins or a pick game are won
    float stopWinAbove = 0;      ///< stop after a single spin's win above this; 0: never
    float stopBalanceBelow = 0;  ///< stop once the balance falls below this; 0: never

    bool operator==(const AutoplayChoice&) const = default;
};

/// The spin counts a player can choose; 0 plays until stopped.
inline constexpr std::array<int, 5> kAutoplayCounts = {10, 25, 50, 100, 0};

struct Preferences {
    bool turbo = false;
    bool slamStop = false;
    bool bigWins = false;
    bool levelUpBanner = false;
    bool music = false;  ///< the scenes' background music
    AutoplayChoice autoplay;

    /// Reads every preference; a missing key keeps its default. A stored value of the wrong
    /// kind or out of range is logged as a warning naming its key and read as the default (the
    /// store keeps it untouched).
    static Preferences Load(platform::SettingsStore& store);
    /// The music switch alone, read quietly (it is polled): an odd value reads as off.
    static bool Music(platform::SettingsStore& store);
    /// Writes every preference in one commit.
    void Save(platform::SettingsStore& store) const;

    bool operator==(const Preferences&) const = default;
};

}  // namespace common
