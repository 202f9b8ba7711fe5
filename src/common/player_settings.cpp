/*
 * Moves the player's settings between the settings store, a plain struct and the engine's sound
 * channels. Load and Save both walk kSettingKeys, where a row's non-null member pointer picks the
 * float or the switch path, so a new row is read and written without a change here. Load starts
 * from the defaults and overwrites a field once its stored value has passed the check. Volumes
 * take effect when Apply is called, not on loading.
 */
#include "common/player_settings.h"

#include <cmath>
#include <limits>
#include <string>

#include "common/text_format.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/store.h"

namespace common {

PlayerSettings PlayerSettings::Load(platform::SettingsStore& store) {
    PlayerSettings s;
    for (const SettingKey& key : kSettingKeys) {
        if (!store.HasKey(key.name)) continue;
        if (key.volume) {
            // A value of another type reads as the fallback, NaN, like one that is no number.
            const float v = store.GetFloat(key.name, std::numeric_limits<float>::quiet_NaN());
            // NaN fails both comparisons, so an unreadable value lands in the warning branch
            // together with 1.5 or -0.2.
            if (v >= 0 && v <= 1) {
                s.*key.volume = v;
            } else {
                platform::log::Warning(std::string("settings store holds ") + key.name + " " +
                                       (std::isnan(v) ? "that is no number" : FormatGeneral(v)) +
                                       ", not a volume from 0 to 1; it reads as " +
                                       FormatGeneral(s.*key.volume));
            }
        } else {
            // Serves as the fallback for a value that is no int; being neither 0 nor 1, it cannot
            // pass for a switch.
            constexpr int kUnreadable = std::numeric_limits<int>::min();
            const int v = store.GetInt(key.name, kUnreadable);
            if (v == 0 || v == 1) {
                s.*key.toggle = v == 1;
            } else {
                platform::log::Warning(
                    std::string("settings store holds ") + key.name + " " +
                    (v == kUnreadable ? "that is no whole number" : std::to_string(v)) +
                    ", not 0 (off) or 1 (on); it reads as " + (s.*key.toggle ? "on" : "off"));
            }
        }
    }
    return s;
}

void PlayerSettings::Save(platform::SettingsStore& store) const {
    // Groups the writes, so that the store does not end up with half of the settings changed.
    platform::SettingsStore::Transaction t(store);
    for (const SettingKey& key : kSettingKeys) {
        if (key.volume)
            store.SetFloat(key.name, this->*key.volume);
        else
            store.SetInt(key.name, this->*key.toggle ? 1 : 0);
    }
    t.Commit();
}

void PlayerSettings::Apply(platform::Engine& engine) const {
    engine.SetChannelVolume(platform::SoundChannel::Music, musicVolume);
    engine.SetChannelVolume(platform::SoundChannel::Effects, effectsVolume);
}

}  // namespace common
