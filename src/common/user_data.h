#pragma once
// The player's profile: balance, experience and level, kept in the settings store between runs,
// shown on three labels and an experience bar, with the counting-up of a credited win. It lives
// on the player object (tag "Player"), which survives scene loads and exists once.
#include <cstdint>
#include <vector>

#include "common/records.h"
#include "platform/audio.h"
#include "platform/drawing.h"
#include "platform/object.h"

namespace platform {
class SettingsStore;
}

namespace common {

class UserData : public platform::Component {
  public:
    platform::Ref<platform::TextLabel> coinText;
    platform::Ref<platform::TextLabel> levelText;
    platform::Ref<platform::TextLabel> expText;
    platform::Ref<platform::SpriteView> expBar;
    std::vector<AudioInfo> audioInfo;
    float coins = 0;
    float fluxCoins = 0;
    int32_t level = 0;
    float experience = 0;
    float lastLevelExperience = 0;
    float experienceToLevel = 0;
    int32_t incrementMuliplier = 0;
    /// The one live profile; empty once its object is removed.
    static platform::Ref<UserData> userInstance;

    /// Horizontal scale of a full experience bar.
    static constexpr float kFullBarScale = 148.5f;

    /// Singleton rule, first-run values, loading, first display.
    void SetUp() override;
    /// One step of the count-up and its sound.
    void FrameUpdate() override;
    void OnRemove() override;

    /// Adds to the balance and stores it; counts the display up at (speed + 1) * 1000 coins per
    /// second when `increment`, else shows the new balance at once. A StoreError from the write
    /// leaves the profile as it was.
    virtual void AddCoins(float amount, bool increment, int32_t speed);
    /// Adds experience and levels up once for every threshold reached (thresholds double), so
    /// the level always matches the experience and the bar never shows more than full.
    virtual void AddExperience(float amount);
    virtual void UpdateUserInfo();

    /// Progress within the current level, 0 (empty) to 1 (full).
    float LevelProgress() const;

    const platform::OperationTable& Operations() const override;

  private:
    /// Reads the five keys, replacing (with a warning, and in the store) values that are no
    /// balance, no level or thresholds that do not belong to the level.
    void LoadStoredProfile(platform::SettingsStore& store);
    void SetBar();
    platform::SoundOutput* Sound() const;
};

}  // namespace common
