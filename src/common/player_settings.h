#pragma once
// The player's own settings: the music and effects volumes, turbo when a machine opens, reduced
// motion and the confirmation of large bets. They live in the settings store under the keys of
// kSettingKeys, the one place that names them.
#include <array>

namespace platform {
class Engine;
class SettingsStore;
}  // namespace platform

namespace common {

struct PlayerSettings {
    float musicVolume = 1;    ///< 0..1, times every music output's own volume
    float effectsVolume = 1;  ///< 0..1, times every other output's own volume
    bool turboByDefault = false;
    /// No coin shower, no particle effects and no blinking: winning lines stand still, lit.
    bool reducedMotion = false;
    /// MAX BET asks again before staking more than half the balance.
    bool confirmLargeBets = false;

    /// Every setting from the store. A missing key keeps the default; a value of the wrong kind
    /// (a volume outside 0..1 or no number, a switch other than 0 or 1) keeps the default too,
    /// with a warning naming the key, and stays in the store until the player changes it.
    static PlayerSettings Load(platform::SettingsStore& store);
    /// Writes every setting in one commit.
    void Save(platform::SettingsStore& store) const;
    /// Hands the volumes to the engine's sound channels.
    void Apply(platform::Engine& engine) const;

    friend bool operator==(const PlayerSettings&, const PlayerSettings&) = default;
};

/// A stored setting: its key, and the field it fills (a volume or a switch).
struct SettingKey {
    const char* name;
    float PlayerSettings::*volume = nullptr;
    bool PlayerSettings::*toggle = nullptr;
};

/// The keys of the player's settings (volumes as floats, switches as ints 0 or 1).
inline constexpr std::array<SettingKey, 5> kSettingKeys{{
    {"MusicVolume", &PlayerSettings::musicVolume, nullptr},
    {"EffectsVolume", &PlayerSettings::effectsVolume, nullptr},
    {"TurboByDefault", nullptr, &PlayerSettings::turboByDefault},
    {"ReducedMotion", nullptr, &PlayerSettings::reducedMotion},
    {"ConfirmLargeBets", nullptr, &PlayerSettings::confirmLargeBets},
}};

}  // namespace common
