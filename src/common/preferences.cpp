/*
 * Moves the player's optional choices between a Preferences value and the settings store. Load
 * starts from a default-constructed value and passes each field through a checking reader, which
 * gives back either the stored value or that field's default. Save writes the same keys back
 * inside one transaction. Music reads a single key by itself and skips the warnings, so it suits
 * frequent calls.
 */
#include "common/preferences.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/log.h"
#include "platform/store.h"

namespace common {

namespace {

constexpr const char* kTurbo = "Turbo";
constexpr const char* kSlamStop = "SlamStop";
constexpr const char* kBigWins = "BigWinCelebration";
constexpr const char* kLevelUpBanner = "LevelUpBanner";
constexpr const char* kMusic = "BackgroundMusic";
constexpr const char* kAutoplaySpins = "AutoplaySpins";
constexpr const char* kAutoplayStopOnFeature = "AutoplayStopOnFeature";
constexpr const char* kAutoplayStopWinAbove = "AutoplayStopWinAbove";
constexpr const char* kAutoplayStopBalanceBelow = "AutoplayStopBalanceBelow";

// Far outside any int a player could store: tells "stored as another type" from a real value.
constexpr int kNoInt = -2147483647;

void Odd(const char* key, const std::string& what) {
    platform::log::Warning(std::string("settings store key \"") + key + "\": expected " + what +
                           "; the default is used");
}

// An absent key returns before any warning, so a first run logs nothing. A stored 2 matches
// neither 0 nor 1, so it is reported and the fallback returned.
bool ReadSwitch(platform::SettingsStore& store, const char* key, bool fallback) {
    if (!store.HasKey(key)) return fallback;
    const int v = store.GetInt(key, kNoInt);
    if (v == 0 || v == 1) return v == 1;
    Odd(key, "an int, 0 (off) or 1 (on)");
    return fallback;
}

float ReadAmount(platform::SettingsStore& store, const char* key, float fallback, float most,
                 const std::string& what) {
    if (!store.HasKey(key)) return fallback;
    // NaN as the fallback cannot pass the isfinite test below, so an unreadable value ends in the
    // warning instead of passing for a real amount such as 0.
    const float v = store.GetFloat(key, std::nanf(""));
    if (std::isfinite(v) && v >= 0 && v <= most) return v;
    Odd(key, what);
    return fallback;
}

}  // namespace

Preferences Preferences::Load(platform::SettingsStore& store) {
    // The member initialisers supply the defaults: each field is handed in as its own fallback.
    Preferences p;
    p.turbo = ReadSwitch(store, kTurbo, p.turbo);
    p.slamStop = ReadSwitch(store, kSlamStop, p.slamStop);
    p.bigWins = ReadSwitch(store, kBigWins, p.bigWins);
    p.levelUpBanner = ReadSwitch(store, kLevelUpBanner, p.levelUpBanner);
    p.music = ReadSwitch(store, kMusic, p.music);

    AutoplayChoice& a = p.autoplay;
    if (store.HasKey(kAutoplaySpins)) {
        const int v = store.GetInt(kAutoplaySpins, kNoInt);
        // Only listed counts pass: 25 is taken, while 30 is warned about and leaves spins at 10. 0
        // is in the list, so it is a valid choice here.
        if (std::find(kAutoplayCounts.begin(), kAutoplayCounts.end(), v) != kAutoplayCounts.end())
            a.spins = v;
        else
            Odd(kAutoplaySpins, "an int, 10, 25, 50, 100 or 0 (until stopped)");
    }
    a.stopOnFeature = ReadSwitch(store, kAutoplayStopOnFeature, a.stopOnFeature);
    const float huge = 1e15f;
    a.stopWinAbove = ReadAmount(store, kAutoplayStopWinAbove, a.stopWinAbove, huge,
                                "a float of coins, 0 (never) or more");
    a.stopBalanceBelow = ReadAmount(store, kAutoplayStopBalanceBelow, a.stopBalanceBelow, huge,
                                    "a float of coins, 0 (never) or more");
    return p;
}

bool Preferences::Music(platform::SettingsStore& store) {
    // A missing key reads as 0, hence off, which matches the default Load would keep.
    return store.GetInt(kMusic, 0) == 1;
}

void Preferences::Save(platform::SettingsStore& store) const {
    // Opened before the first write so that all nine values belong to the one Commit at the end.
    platform::SettingsStore::Transaction t(store);
    store.SetInt(kTurbo, turbo ? 1 : 0);
    store.SetInt(kSlamStop, slamStop ? 1 : 0);
    store.SetInt(kBigWins, bigWins ? 1 : 0);
    store.SetInt(kLevelUpBanner, levelUpBanner ? 1 : 0);
    store.SetInt(kMusic, music ? 1 : 0);
    store.SetInt(kAutoplaySpins, autoplay.spins);
    store.SetInt(kAutoplayStopOnFeature, autoplay.stopOnFeature ? 1 : 0);
    store.SetFloat(kAutoplayStopWinAbove, autoplay.stopWinAbove);
    store.SetFloat(kAutoplayStopBalanceBelow, autoplay.stopBalanceBelow);
    t.Commit();
}

}  // namespace common
