#include "common/user_data.h"

#include <cmath>
#include <limits>
#include <string>

#include "common/math_util.h"
#include "common/text_format.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/store.h"

namespace common {

using platform::Ref;

Ref<UserData> UserData::userInstance;

namespace {

constexpr float kFirstThreshold = 1000;

}  // namespace

void UserData::SetUp() {
    object().KeepAcrossLoads();
    if (userInstance) {
        // A scene that carries its own player object must not replace the running profile.
        engine().Remove(&object());
        return;
    }
    userInstance = RefTo(this);

    platform::SettingsStore& store = engine().store();
    if (!store.HasKey("Coins")) {
        // One transaction: a run cut short here leaves no keys at all, so the next start is a
        // first run again with a complete set.
        platform::SettingsStore::Transaction first(store);
        store.SetInt("Level", 1);
        store.SetFloat("Experience", 0);
        store.SetFloat("LastLevelExperience", 0);
        store.SetFloat("ExperienceToLevel", kFirstThreshold);
        store.SetFloat("Coins", 1000);
        first.Commit();
    }
    LoadStoredProfile(store);
    fluxCoins = coins;
    SetBar();
    UpdateUserInfo();
}

namespace {

std::string Shown(float v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "infinity" : "-infinity";
    return FormatGeneral(v);
}

// The level that a cumulative experience has reached: thresholds double from 1000.
int32_t LevelForExperience(float experience) {
    int32_t level = 1;
    for (float next = kFirstThreshold; experience >= next && std::isfinite(next); next *= 2)
        ++level;
    return level;
}

struct Thresholds {
    float last = 0, next = kFirstThreshold;
};

Thresholds ThresholdsOfLevel(int32_t level) {
    Thresholds t;
    for (int32_t l = 1; l < level && std::isfinite(t.next); ++l) {
        t.last = t.next;
        t.next *= 2;
    }
    return t;
}

}  // namespace

// A damaged or hand-edited store must neither crash the game nor show a negative balance. Bad
// values are replaced by the nearest sound ones, each with a warning naming what was found, and
// the repair is written back at once: the lobby reads "Level" from the store, not from here.
void UserData::LoadStoredProfile(platform::SettingsStore& store) {
    constexpr float kUnreadable = std::numeric_limits<float>::quiet_NaN();
    // A NaN is kept as NULL and a value of another type reads as the fallback, so both show up
    // here as NaN.
    coins = store.GetFloat("Coins", kUnreadable);
    level = store.GetInt("Level");
    experience = store.GetFloat("Experience", store.HasKey("Experience") ? kUnreadable : 0.0f);
    lastLevelExperience = store.GetFloat("LastLevelExperience");
    experienceToLevel = store.GetFloat("ExperienceToLevel");

    bool repairCoins = false, repairLevel = false;
    if (!(coins >= 0) || !std::isfinite(coins)) {
        platform::log::Warning("settings store holds Coins " + Shown(coins) +
                               ", not a balance; it reads as 0");
        coins = 0;
        repairCoins = true;
    }
    const bool badExperience = !(experience >= 0) || !std::isfinite(experience);
    const float storedExperience = experience;
    if (badExperience) {
        experience = 0;
        repairLevel = true;
    }
    if (level < 1) {
        const int32_t derived = LevelForExperience(experience);
        platform::log::Warning("settings store holds Level " + std::to_string(level) +
                               ", below 1; level " + std::to_string(derived) +
                               " follows from Experience " + Shown(experience));
        level = derived;
        repairLevel = true;
    }
    const Thresholds expected = ThresholdsOfLevel(level);
    if (lastLevelExperience != expected.last || experienceToLevel != expected.next) {
        // The thresholds follow from the level; out of order they would divide the bar by zero
        // or never let a level-up end.
        platform::log::Warning("settings store holds LastLevelExperience " +
                               Shown(lastLevelExperience) + " and ExperienceToLevel " +
                               Shown(experienceToLevel) + ", not the thresholds of Level " +
                               std::to_string(level) + "; rebuilt as " + Shown(expected.last) +
                               " and " + Shown(expected.next));
        lastLevelExperience = expected.last;
        experienceToLevel = expected.next;
        repairLevel = true;
    }
    if (badExperience || experience < lastLevelExperience) {
        // Experience below the level's own threshold would draw the bar backwards.
        platform::log::Warning("settings store holds Experience " + Shown(storedExperience) +
                               ", not an experience total of Level " + std::to_string(level) +
                               "; it reads as " + Shown(lastLevelExperience));
        experience = lastLevelExperience;
        repairLevel = true;
    }
    if (!repairCoins && !repairLevel) return;
    platform::SettingsStore::Transaction repair(store);
    if (repairCoins) store.SetFloat("Coins", coins);
    if (repairLevel) {
        store.SetFloat("Experience", experience);
        store.SetInt("Level", level);
        store.SetFloat("LastLevelExperience", lastLevelExperience);
        store.SetFloat("ExperienceToLevel", experienceToLevel);
    }
    repair.Commit();
}

void UserData::OnRemove() {
    if (userInstance.weak().lock().get() == this) userInstance.reset();
}

platform::SoundOutput* UserData::Sound() const {
    return object().GetComponent<platform::SoundOutput>();
}

void UserData::FrameUpdate() {
    platform::SoundOutput* sound = Sound();
    if (fluxCoins < coins) {
        fluxCoins = stepToward(fluxCoins, coins,
                               engine().DeltaTime() * static_cast<float>(incrementMuliplier));
        if (coinText) coinText->text = FormatGrouped(fluxCoins, 2);
        if (sound && !sound->IsPlaying()) {
            if (!audioInfo.empty() && sound->clip != audioInfo[0].audioClip) {
                sound->clip = audioInfo[0].audioClip;
                sound->SetVolume(audioInfo[0].audioVolume);
            }
            sound->Play();
        }
    }
    if (fluxCoins > coins) fluxCoins = coins;
    if (fluxCoins == coins && sound && sound->loop) sound->loop = false;
}

void UserData::AddCoins(float amount, bool increment, int32_t speed) {
    const float newCoins = coins + amount;
    engine().store().SetFloat("Coins", newCoins);
    incrementMuliplier = speed * 1000 + 1000;
    coins = newCoins;
    if (!increment) fluxCoins = coins;
    UpdateUserInfo();
}

void UserData::AddExperience(float amount) {
    const float newExperience = experience + amount;
    float newLast = lastLevelExperience;
    float newToLevel = experienceToLevel;
    int32_t newLevel = level;
    // The threshold only grows while it is finite; an infinite one would pass itself forever.
    while (newExperience >= newToLevel && std::isfinite(newToLevel) && newToLevel > newLast) {
        newLast = newToLevel;
        newToLevel *= 2;
        ++newLevel;
    }
    platform::SettingsStore& store = engine().store();
    // One transaction: a kill between these writes must not leave a level without its
    // thresholds, or experience past a threshold that was never taken.
    platform::SettingsStore::Transaction levelUp(store);
    store.SetFloat("Experience", newExperience);
    if (newLevel != level) {
        store.SetInt("Level", newLevel);
        store.SetFloat("LastLevelExperience", newLast);
        store.SetFloat("ExperienceToLevel", newToLevel);
    }
    levelUp.Commit();
    experience = newExperience;
    lastLevelExperience = newLast;
    experienceToLevel = newToLevel;
    level = newLevel;
    UpdateUserInfo();
    SetBar();
}

void UserData::UpdateUserInfo() {
    if (coinText) coinText->text = FormatGrouped(fluxCoins, 2);
    if (levelText) levelText->text = FormatInteger(level);
    if (expText) {
        expText->text = FormatGrouped(experience, 0) + " / " + FormatGrouped(experienceToLevel, 0);
    }
}

float UserData::LevelProgress() const {
    const float span = experienceToLevel - lastLevelExperience;
    if (!(span > 0)) return 0;
    return (experience - lastLevelExperience) / span;
}

void UserData::SetBar() {
    if (!expBar) return;
    expBar->object().transform.localScale.x = LevelProgress() * kFullBarScale;
}

const platform::OperationTable& UserData::Operations() const {
    static const platform::OperationTable table{
        {"UpdateUserInfo", platform::Op(&UserData::UpdateUserInfo)},
        {"AddExperience", platform::Op(&UserData::AddExperience)},
    };
    return table;
}

}  // namespace common
