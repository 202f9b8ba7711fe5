#pragma once
// The player's profile: balance, experience and level, kept in the settings store between runs,
// shown on three labels and an experience bar, with the counting-up of a credited win. It lives
// on the player object (tag "Player"), which survives scene loads and exists once per engine.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/drawing.h"
#include "platform/object.h"
#include "rules/records.h"

namespace platform {
class Engine;
class SceneView;
class SettingsStore;
}  // namespace platform

namespace common {

class UserData : public platform::Component {
  public:
    platform::Ref<platform::TextLabel> coinText;
    platform::Ref<platform::TextLabel> levelText;
    platform::Ref<platform::TextLabel> expText;
    platform::Ref<platform::SpriteView> expBar;
    std::vector<AudioInfo> audioInfo;
    // Whole hundredths of a coin (common/money.h), changed only by AddCoins, AddExperience and
    // Stake. fluxCoins is the shown balance while it counts up.
    double coins = 0;
    double fluxCoins = 0;
    int32_t level = 0;
    double experience = 0;
    double lastLevelExperience = 0;
    double experienceToLevel = 0;
    int32_t incrementMuliplier = 0;
    /// Hours between the lobby's coin gifts, as the lobby last told it; 0 until one has.
    int32_t giftHours = 0;
    /// Where this run restarted the gift's countdown when the stored moment of the last gift lay
    /// ahead of the clock (a clock set back). Kept for the run only: stored, a clock switched
    /// back and forth would make the gift due at every other start.
    std::optional<platform::DateTime> giftCountdownFrom;
    /// The one live profile of `engine` (on its object tagged "Player"), or nullptr. Each engine
    /// has its own, so two engines may live side by side in one process.
    static UserData* Of(const platform::Engine& engine);

    /// Horizontal scale of a full experience bar.
    static constexpr float kFullBarScale = 148.5f;

    /// One profile per engine (a second one removes its own object), first-run values, loading,
    /// first display.
    void SetUp() override;
    /// One step of the count-up and its sound.
    void FrameUpdate() override;
    /// Frees the engine's profile place for a new one.
    void OnRemove() override { live_ = false; }

    /// Adds `amount` (rounded to the hundredth) to the balance and stores it, with a warning and
    /// no further than kMaxExactCoins when it would pass that cap; counts the display
    /// up at (speed + 1) * 1000 coins per second when `increment`, else shows the new balance at
    /// once. A StoreError from the write leaves the profile as it was.
    virtual void AddCoins(double amount, bool increment, int32_t speed);
    /// AddCoins with `alongside` written in the same commit: what a credit settles (a gift's
    /// moment, the clearing of a rewarded video's mark) is kept if and only if the coins are. A
    /// StoreError leaves the profile and the store as they were.
    void CreditWith(double amount, bool increment, int32_t speed,
                    const std::function<void(platform::SettingsStore&)>& alongside);
    /// Adds experience (rounded to the hundredth) and levels up once for every threshold reached
    /// (thresholds double), so the level always matches the experience and the bar never shows
    /// more than full.
    virtual void AddExperience(double amount);
    /// Whether the balance covers `bet` (rounded to the hundredth, as Stake takes it).
    bool CanStake(double bet) const;
    /// A spin's bet: takes `bet` from the balance (the shown balance drops at once) and adds
    /// `experience`, both in one commit, so a kill cannot keep one without the other and quitting
    /// after a losing spin does not give the bet back. Inside a caller's Transaction the writes
    /// join it. Returns false, changing nothing, when the balance does not cover the bet; a
    /// StoreError from the commit leaves the profile as it was.
    bool Stake(double bet, double experience);
    virtual void UpdateUserInfo();

    /// Starts the player again as on a first run (1000 coins, level 1, no experience, the coin
    /// gift due), in one commit; the player's settings stay.
    virtual void ResetProgress();

    /// Progress within the current level, 0 (empty) to 1 (full).
    double LevelProgress() const;
    /// The experience at which `target` is reached (thresholds double from the next one); the
    /// current experience for a level already reached.
    double ExperienceFor(int32_t target) const;
    /// How far down the balance, level and experience labels reach when they stand at the top
    /// of a view `height` pixels high that `view` draws (GUI y); 0 when they do not.
    float HudBottom(const platform::SceneView& view, float height) const;

    const platform::OperationTable& Operations() const override;

  private:
    bool live_ = false;  ///< this is its engine's profile (a copy that removed itself is not)
    /// Experience with its level and thresholds: what a gain changes, written together.
    struct Progress {
        double experience = 0, last = 0, next = 0;
        int32_t level = 1;
    };
    Progress CurrentProgress() const;
    /// The progress after gaining `amount`, levelling up once for every threshold reached.
    Progress Grown(double amount) const;
    /// Writes what differs between the current progress and `p`, or all four keys (inside a
    /// Transaction).
    void WriteProgress(platform::SettingsStore& store, const Progress& p, bool all = false) const;
    void Apply(const Progress& p);
    /// The first-run keys, in one commit.
    static void WriteFirstRun(platform::SettingsStore& store);
    /// Reads the five keys, replacing (with a warning, and in the store) values that are no
    /// balance, no level or thresholds that do not belong to the level.
    void LoadStoredProfile(platform::SettingsStore& store);
    void SetBar();
    platform::SoundOutput* Sound() const;
};

}  // namespace common
