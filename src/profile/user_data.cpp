#include "profile/user_data.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scene_view.h"
#include "platform/store.h"
#include "profile/stored_keys.h"
#include "rules/math_util.h"
#include "rules/money.h"
#include "rules/text_format.h"

namespace common {

namespace {

constexpr double kFirstThreshold = keys::ExperienceToLevel.initial;

}  // namespace

void UserData::SetUp() {
    object().KeepAcrossLoads();
    if (Of(engine())) {
        // A scene that carries its own player object must not replace the running profile.
        engine().Remove(&object());
        return;
    }
    live_ = true;

    platform::SettingsStore& store = engine().store();
    if (!store.HasKey(keys::Coins.name)) WriteFirstRun(store);
    LoadStoredProfile(store);
    fluxCoins = coins;
    SetBar();
    UpdateUserInfo();
}

void UserData::WriteFirstRun(platform::SettingsStore& store) {
    // One transaction: a run cut short here leaves no keys at all, so the next start is a first
    // run again with a complete set.
    platform::SettingsStore::Transaction first(store);
    Store(store, keys::Level, static_cast<int>(keys::Level.initial));
    Store(store, keys::Experience, keys::Experience.initial);
    Store(store, keys::LastLevelExperience, keys::LastLevelExperience.initial);
    Store(store, keys::ExperienceToLevel, keys::ExperienceToLevel.initial);
    Store(store, keys::Coins, keys::Coins.initial);
    first.Commit();
}

void UserData::ResetProgress() {
    platform::SettingsStore& store = engine().store();
    {
        platform::SettingsStore::Transaction reset(store);
        WriteFirstRun(store);
        // The coin gift is due at once, as on a first run.
        store.DeleteKey(keys::LastCollection.name);
        reset.Commit();
    }
    LoadStoredProfile(store);
    fluxCoins = coins;
    SetBar();
    UpdateUserInfo();
}

namespace {

// The highest level whose thresholds stay exact (money.h): experience beyond its upper threshold
// cannot be reached by play.
constexpr int32_t kMaxLevel = 35;

std::string Shown(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "infinity" : "-infinity";
    return FormatGeneral(static_cast<float>(v));
}

struct Thresholds {
    double last = 0, next = kFirstThreshold;
};

Thresholds ThresholdsOfLevel(int32_t level) {
    Thresholds t;
    for (int32_t l = 1; l < level; ++l) {
        t.last = t.next;
        t.next *= 2;
    }
    return t;
}

// The highest experience play can reach: the top of the highest level.
const double kMaxExperience = ThresholdsOfLevel(kMaxLevel).next;

// The level that a cumulative experience has reached: thresholds double from 1000. For an
// experience from 0 to kMaxExperience.
int32_t LevelForExperience(double experience) {
    int32_t level = 1;
    for (double next = kFirstThreshold; experience >= next && level < kMaxLevel; next *= 2)
        ++level;
    return level;
}

// A level is a whole number from 1 to kMaxLevel, however it was stored (3, 3.0, "3").
std::optional<int32_t> AsLevel(std::optional<double> stored) {
    if (!stored || !(*stored >= 1 && *stored <= kMaxLevel) || *stored != std::floor(*stored))
        return std::nullopt;
    return static_cast<int32_t>(*stored);
}

}  // namespace

// A damaged or hand-edited store must neither crash the game nor show a negative balance. A
// number is read as one however it was stored (INTEGER, REAL or numeric text); only a value that
// is no sound number is replaced, by the nearest sound one, with a warning that shows what the
// store holds as it is. The repair is written back at once: the lobby reads "Level" from the
// store, not from here.
void UserData::LoadStoredProfile(platform::SettingsStore& store) {
    auto warn = [&](const StoredKey& key, const std::string& problem) {
        platform::log::Warning("settings store holds " + std::string(key.name) + " " +
                               store.Shown(key.name) + ", " + problem);
    };
    bool repairCoins = false, repairLevel = false;

    const std::optional<double> storedCoins = store.GetNumber(keys::Coins.name);
    if (storedCoins && *storedCoins > kMaxExactCoins && std::isfinite(*storedCoins)) {
        // Past the cap a double drops hundredths: credits and bets would vanish into it.
        warn(keys::Coins, "more than the " + FormatGrouped(kMaxExactCoins, 0) +
                              " coins a balance holds; it reads as " +
                              FormatGrouped(kMaxExactCoins, 0));
        coins = kMaxExactCoins;
        repairCoins = true;
    } else if (storedCoins && *storedCoins >= 0 && std::isfinite(*storedCoins)) {
        coins = ToHundredths(*storedCoins);
    } else {
        warn(keys::Coins, "not a balance; it reads as 0");
        coins = 0;
        repairCoins = true;
    }

    const std::optional<int32_t> storedLevel = AsLevel(store.GetNumber(keys::Level.name));
    // A missing experience is no experience to rebuild from either.
    const std::optional<double> storedExperience = store.GetNumber(keys::Experience.name);
    if (!storedExperience || !(*storedExperience >= 0) || !(*storedExperience <= kMaxExperience)) {
        // No experience to rebuild from: the level, if it is one, keeps the player's place.
        level = storedLevel.value_or(1);
        experience = ThresholdsOfLevel(level).last;
        warn(keys::Experience, "not an experience total from 0 to " + Shown(kMaxExperience) +
                                   "; it reads as " + Shown(experience) + ", the start of level " +
                                   std::to_string(level));
        repairLevel = true;
    } else {
        experience = ToHundredths(*storedExperience);
        level = LevelForExperience(experience);
        if (storedLevel != level) {
            // The experience is what play added up; a level that disagrees with it would jump at
            // the next spin, or never be left.
            warn(keys::Level,
                 "which disagrees with Experience " + store.Shown(keys::Experience.name) +
                     "; the level is rebuilt from the experience: level " + std::to_string(level));
            repairLevel = true;
        }
    }

    const Thresholds expected = ThresholdsOfLevel(level);
    lastLevelExperience = store.GetNumber(keys::LastLevelExperience.name).value_or(0);
    experienceToLevel = store.GetNumber(keys::ExperienceToLevel.name).value_or(0);
    if (lastLevelExperience != expected.last || experienceToLevel != expected.next) {
        // The thresholds follow from the level; out of order they would divide the bar by zero
        // or never let a level-up end.
        if (!repairLevel) {
            platform::log::Warning(
                "settings store holds LastLevelExperience " +
                store.Shown(keys::LastLevelExperience.name) + " and ExperienceToLevel " +
                store.Shown(keys::ExperienceToLevel.name) + ", not the thresholds of Level " +
                std::to_string(level) + "; rebuilt as " + Shown(expected.last) + " and " +
                Shown(expected.next));
        }
        repairLevel = true;
    }
    lastLevelExperience = expected.last;
    experienceToLevel = expected.next;

    if (!repairCoins && !repairLevel) return;
    platform::SettingsStore::Transaction repair(store);
    if (repairCoins) Store(store, keys::Coins, coins);
    if (repairLevel) WriteProgress(store, CurrentProgress(), true);
    repair.Commit();
}

UserData* UserData::Of(const platform::Engine& engine) {
    for (platform::SceneObject* player : engine.FindAllWithTag("Player"))
        if (auto* profile = player->GetComponent<UserData>(); profile && profile->live_)
            return profile;
    return nullptr;
}

platform::SoundOutput* UserData::Sound() const {
    return object().GetComponent<platform::SoundOutput>();
}

void UserData::FrameUpdate() {
    platform::SoundOutput* sound = Sound();
    if (fluxCoins < coins) {
        fluxCoins = stepToward(fluxCoins, coins,
                               static_cast<double>(engine().DeltaTime()) * incrementMuliplier);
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

void UserData::AddCoins(double amount, bool increment, int32_t speed) {
    double newCoins = ToHundredths(coins + ToHundredths(amount));
    if (newCoins > kMaxExactCoins) {
        platform::log::Warning("a credit of " + FormatGrouped(ToHundredths(amount), 2) +
                               " would take the balance past " + FormatGrouped(kMaxExactCoins, 0) +
                               " coins, the most it holds; the balance stops there");
        newCoins = std::max(coins, kMaxExactCoins);
    }
    Store(engine().store(), keys::Coins, newCoins);
    incrementMuliplier = speed * 1000 + 1000;
    coins = newCoins;
    if (!increment) fluxCoins = coins;
    UpdateUserInfo();
}

void UserData::CreditWith(double amount, bool increment, int32_t speed,
                          const std::function<void(platform::SettingsStore&)>& alongside) {
    platform::SettingsStore& store = engine().store();
    const double oldCoins = coins, oldFlux = fluxCoins;
    const int32_t oldMultiplier = incrementMuliplier;
    platform::SettingsStore::Transaction t(store);
    alongside(store);
    AddCoins(amount, increment, speed);
    try {
        t.Commit();
    } catch (const platform::StoreError&) {
        coins = oldCoins;
        fluxCoins = oldFlux;
        incrementMuliplier = oldMultiplier;
        UpdateUserInfo();
        throw;
    }
}

float UserData::HudBottom(const platform::SceneView& view, float height) const {
    float bottom = 0;
    for (const platform::TextLabel* label : {coinText.get(), levelText.get(), expText.get()}) {
        if (!label || !label->object().ActiveInHierarchy()) continue;
        const platform::Vec3 at = label->object().Position();
        if (height - view.WorldToScreenPoint(at).y > height / 2) continue;  // at the top only
        const platform::Vec3 low =
            view.WorldToScreenPoint(at - platform::Vec3{0, label->fontSize, 0});
        bottom = std::max(bottom, height - low.y);
    }
    return std::min(bottom, height);
}

double UserData::ExperienceFor(int32_t target) const {
    if (target <= level) return experience;
    double threshold = experienceToLevel;
    for (int32_t l = level + 1; l < target && std::isfinite(threshold); ++l)
        threshold *= 2;
    return threshold;
}

UserData::Progress UserData::CurrentProgress() const {
    return {experience, lastLevelExperience, experienceToLevel, level};
}

UserData::Progress UserData::Grown(double amount) const {
    Progress p = CurrentProgress();
    p.experience = ToHundredths(p.experience + ToHundredths(amount));
    // The threshold only grows while it is finite; an infinite one would pass itself forever.
    while (p.experience >= p.next && std::isfinite(p.next) && p.next > p.last) {
        p.last = p.next;
        p.next *= 2;
        ++p.level;
    }
    return p;
}

void UserData::WriteProgress(platform::SettingsStore& store, const Progress& p, bool all) const {
    Store(store, keys::Experience, p.experience);
    if (all || p.level != level) {
        Store(store, keys::Level, p.level);
        Store(store, keys::LastLevelExperience, p.last);
        Store(store, keys::ExperienceToLevel, p.next);
    }
}

void UserData::Apply(const Progress& p) {
    experience = p.experience;
    lastLevelExperience = p.last;
    experienceToLevel = p.next;
    level = p.level;
    UpdateUserInfo();
    SetBar();
}

void UserData::AddExperience(double amount) {
    const Progress grown = Grown(amount);
    platform::SettingsStore& store = engine().store();
    // One transaction: a kill between these writes must not leave a level without its
    // thresholds, or experience past a threshold that was never taken.
    platform::SettingsStore::Transaction levelUp(store);
    WriteProgress(store, grown);
    levelUp.Commit();
    Apply(grown);
}

bool UserData::CanStake(double bet) const {
    const double stake = ToHundredths(bet);
    return stake >= 0 && stake <= coins;
}

bool UserData::Stake(double bet, double experienceGain) {
    if (!CanStake(bet)) return false;
    const double newCoins = ToHundredths(coins - ToHundredths(bet));
    const Progress grown = Grown(experienceGain);
    platform::SettingsStore& store = engine().store();
    platform::SettingsStore::Transaction t(store);
    Store(store, keys::Coins, newCoins);
    WriteProgress(store, grown);
    t.Commit();
    coins = newCoins;
    fluxCoins = coins;
    Apply(grown);
    return true;
}

void UserData::UpdateUserInfo() {
    if (coinText) coinText->text = FormatGrouped(fluxCoins, 2);
    if (levelText) levelText->text = FormatInteger(level);
    if (expText) {
        expText->text = FormatGrouped(experience, 0) + " / " + FormatGrouped(experienceToLevel, 0);
    }
}

double UserData::LevelProgress() const {
    const double span = experienceToLevel - lastLevelExperience;
    if (!(span > 0)) return 0;
    return (experience - lastLevelExperience) / span;
}

void UserData::SetBar() {
    if (!expBar) return;
    expBar->object().transform.localScale.x = static_cast<float>(LevelProgress()) * kFullBarScale;
}

const platform::OperationTable& UserData::Operations() const {
    static const platform::OperationTable table{
        {"UpdateUserInfo", platform::Op(&UserData::UpdateUserInfo)},
        {"AddExperience", platform::Op(&UserData::AddExperience)},
    };
    return table;
}

}  // namespace common
