#pragma once
// The player's own settings, one table of them: the volumes, turbo, slam stop, the big-win
// celebration, the level-up banner, background music, reduced motion, the confirmation of large
// bets and the autoplay choices. A new player starts with the celebration, the banner and the
// music on and the rest off; a stored value always wins over the default, so a player who chose
// keeps the choice. They live in the settings store under the keys of profile/stored_keys.h, read
// and written here only.
#include <array>
#include <string>
#include <vector>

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
    bool bigWins = true;
    bool levelUpBanner = true;
    bool music = true;  ///< the scenes' background music
    /// No coin shower, no particle effects and no blinking: winning lines stand still, lit.
    bool reducedMotion = false;
    /// MAX BET asks again before staking more than half the balance.
    bool confirmLargeBets = false;
    /// Panels and buttons in black, white and yellow, with no half-tones behind their text.
    bool highContrast = false;
    AutoplayChoice autoplay;

    /// Reads every preference; a missing key keeps its default. A stored value of the wrong
    /// kind or out of range is logged as a warning naming its key and what it holds, and is read
    /// as the default (the store keeps it untouched until the player changes the setting).
    static Preferences Load(platform::SettingsStore& store);
    /// The music switch alone, read quietly (it is polled): an odd or missing value reads as
    /// the default.
    static bool Music(platform::SettingsStore& store);
    /// Writes every preference in one commit.
    void Save(platform::SettingsStore& store) const;
    /// Hands the volumes to the engine's sound channels.
    void Apply(platform::Engine& engine) const;

    bool operator==(const Preferences&) const = default;

    /// One stored preference as a support tool lists it.
    struct Row {
        std::string key;    ///< the stored key's spelling
        std::string shown;  ///< the value the game reads: "on", "off", "0.5", "25", ...
        double value = 0;   ///< the same as a number (a switch: 0 or 1)
        bool isSwitch = false;
        bool stored = false;  ///< false: the key is not in the store and reads as the default
        std::string odd;      ///< the stored value when it does not fit and reads as the default
    };
    /// Every preference in the table's order, as Load reads them (quietly: no warnings).
    static std::vector<Row> List(platform::SettingsStore& store);

    /// A preference checked as the settings panel checks it, ready to be written.
    struct Change {
        std::string key;
        double value = 0;
    };
    /// Reads `text` as the value of the preference `key` ("on"/"off"/"1"/"0" for a switch, a
    /// volume from 0 to 1, a number of coins, a spin count). Throws std::invalid_argument with a
    /// one-line message naming the key (or the keys there are) and what it takes.
    static Change Parse(const std::string& key, const std::string& text);
    /// Writes one checked change. Throws platform::StoreError when the store refuses the write;
    /// the key then keeps its old value.
    static void Write(platform::SettingsStore& store, const Change& change);
};

}  // namespace common
