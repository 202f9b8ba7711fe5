#include "common/user_data.h"

#include <cmath>

#include "common/math_util.h"
#include "common/text_format.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace common {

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
        // "Coins" goes last: it alone marks the first run as done, so a run cut short in the
        // middle of these writes starts over with a complete set next time.
        store.SetInt("Level", 1);
        store.SetFloat("Experience", 0);
        store.SetFloat("LastLevelExperience", 0);
        store.SetFloat("ExperienceToLevel", kFirstThreshold);
        store.SetFloat("Coins", 1000);
    }
    coins = store.GetFloat("Coins");
    level = store.GetInt("Level");
    experience = store.GetFloat("Experience");
    lastLevelExperience = store.GetFloat("LastLevelExperience");
    experienceToLevel = store.GetFloat("ExperienceToLevel");
    if (!(experienceToLevel > lastLevelExperience) || !std::isfinite(experienceToLevel)) {
        // A threshold that does not lie above the last one would divide the bar by zero and
        // never let a level-up end; the thresholds follow from the level, so rebuild them.
        platform::log::Warning(
            "settings store holds ExperienceToLevel " + std::to_string(experienceToLevel) +
            " not above LastLevelExperience " + std::to_string(lastLevelExperience) +
            "; thresholds rebuilt from Level " + std::to_string(level));
        if (level < 1) level = 1;
        experienceToLevel = kFirstThreshold;
        lastLevelExperience = 0;
        for (int l = 1; l < level && std::isfinite(experienceToLevel); ++l) {
            lastLevelExperience = experienceToLevel;
            experienceToLevel *= 2;
        }
    }
    fluxCoins = coins;
    SetBar();
    UpdateUserInfo();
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
    store.SetFloat("Experience", newExperience);
    if (newLevel != level) {
        store.SetInt("Level", newLevel);
        store.SetFloat("LastLevelExperience", newLast);
        store.SetFloat("ExperienceToLevel", newToLevel);
    }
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
