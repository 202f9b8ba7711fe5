#pragma once
// The player's own settings, one table of them: the volumes, turbo, slam stop, the big-win
// celebration, the level-up banner, background music, reduced motion, the confirmation of large
// bets and the autoplay choices. Every switch is off until the player turns it on, so a player
// who never does gets the game exactly as it always played. They live in the settings store
// under the keys of common/stored_keys.h, read and written here only.
#include <array>

namespace platform {
class Engine;
class SettingsStore;
}  // namespace platform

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
    float musicVolume = 1;    ///< 0..1, times every music output's own volume
    float effectsVolume = 1;  ///< 0..1, times every other output's own volume
    bool turbo = false;
    bool slamStop = false;
    bool bigWins = false;
    bool levelUpBanner = false;
    bool music = false;  ///< the scenes' background music
    /// No coin shower, no particle effects and no blinking: winning lines stand still, lit.
    bool reducedMotion = false;
    /// MAX BET asks again before staking more than half the balance.
    bool confirmLargeBets = false;
    AutoplayChoice autoplay;

    /// Reads every preference; a missing key keeps its default. A stored value of the wrong
    /// kind or out of range is logged as a warning naming its key and what it holds, and is read
    /// as the default (the store keeps it untouched until the player changes the setting).
    static Preferences Load(platform::SettingsStore& store);
    /// The music switch alone, read quietly (it is polled): an odd value reads as off.
    static bool Music(platform::SettingsStore& store);
    /// Writes every preference in one commit.
    void Save(platform::SettingsStore& store) const;
    /// Hands the volumes to the engine's sound channels.
    void Apply(platform::Engine& engine) const;

    bool operator==(const Preferences&) const = default;
};

}  // namespace common
