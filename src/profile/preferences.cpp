/*
 * Moves the player's preferences between the settings store and a Preferences object through one
 * table, kFields, which ties each stored key to a shape and to the member it fills. List, Load and
 * Save walk the whole table, while Parse and Write look up a single row by its key. A change given
 * as text goes through Parse, which checks it, and then through Write, which stores it. A stored
 * value that does not fit its shape does not fail a load: the default stands in for it.
 */
#include "profile/preferences.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/charconv.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/store.h"
#include "profile/stored_keys.h"
#include "rules/text_format.h"

namespace common {

namespace {

// How a stored preference is read and written.
enum class Shape {
    Switch,     ///< an int, 0 (off) or 1 (on)
    Volume,     ///< a number from 0 to 1
    Amount,     ///< a number of coins, 0 or more
    SpinCount,  ///< one of kAutoplayCounts
};

// One row of the table: the key, its shape and the field it fills (exactly one of the three).
struct Field {
    const StoredKey* key;
    Shape shape;
    // The accessors return references, so the same pointer serves to read a field and to fill it.
    // The code tests `toggle`, then `amount`, and takes `count` for granted when both are null, so
    // a row without any accessor would call a null pointer.
    bool& (*toggle)(Preferences&) = nullptr;
    float& (*amount)(Preferences&) = nullptr;
    int& (*count)(Preferences&) = nullptr;
};

// The order of the rows is the order of List's result and of the keys named in Parse's error. A
// new preference needs a row here to be loaded, saved and listed; a new shape also needs its cases
// in Expected and Fits.
constexpr Field kFields[] = {
    {&keys::MusicVolume, Shape::Volume, nullptr,
     [](Preferences& p) -> float& { return p.musicVolume; }},
    {&keys::EffectsVolume, Shape::Volume, nullptr,
     [](Preferences& p) -> float& { return p.effectsVolume; }},
    {&keys::Turbo, Shape::Switch, [](Preferences& p) -> bool& { return p.turbo; }},
    {&keys::SlamStop, Shape::Switch, [](Preferences& p) -> bool& { return p.slamStop; }},
    {&keys::BigWinCelebration, Shape::Switch, [](Preferences& p) -> bool& { return p.bigWins; }},
    {&keys::LevelUpBanner, Shape::Switch, [](Preferences& p) -> bool& { return p.levelUpBanner; }},
    {&keys::BackgroundMusic, Shape::Switch, [](Preferences& p) -> bool& { return p.music; }},
    {&keys::ReducedMotion, Shape::Switch, [](Preferences& p) -> bool& { return p.reducedMotion; }},
    {&keys::ConfirmLargeBets, Shape::Switch,
     [](Preferences& p) -> bool& { return p.confirmLargeBets; }},
    {&keys::HighContrast, Shape::Switch, [](Preferences& p) -> bool& { return p.highContrast; }},
    {&keys::AutoplaySpins, Shape::SpinCount, nullptr, nullptr,
     [](Preferences& p) -> int& { return p.autoplay.spins; }},
    {&keys::AutoplayStopOnFeature, Shape::Switch,
     [](Preferences& p) -> bool& { return p.autoplay.stopOnFeature; }},
    {&keys::AutoplayStopWinAbove, Shape::Amount, nullptr,
     [](Preferences& p) -> float& { return p.autoplay.stopWinAbove; }},
    {&keys::AutoplayStopBalanceBelow, Shape::Amount, nullptr,
     [](Preferences& p) -> float& { return p.autoplay.stopBalanceBelow; }},
};

// Amounts past this are no choice a player makes (and stay exact in a float's range).
constexpr double kMostCoins = 1e15;

const char* Expected(Shape shape) {
    switch (shape) {
        case Shape::Switch:
            return "0 (off) or 1 (on)";
        case Shape::Volume:
            return "a volume from 0 to 1";
        case Shape::Amount:
            return "a number of coins, 0 (never) or more";
        case Shape::SpinCount:
            return "10, 25, 50, 100 or 0 (until stopped)";
    }
    return "";
}

// A NaN fails every comparison here and so fits no shape.
bool Fits(Shape shape, double v) {
    switch (shape) {
        case Shape::Switch:
            return v == 0 || v == 1;
        case Shape::Volume:
            return v >= 0 && v <= 1;
        case Shape::Amount:
            return v >= 0 && v <= kMostCoins;
        case Shape::SpinCount:
            // The counts are compared with the number as read, before any cast to int, so 10.5 is
            // refused rather than cut to 10.
            return std::find(kAutoplayCounts.begin(), kAutoplayCounts.end(), v) !=
                   kAutoplayCounts.end();
    }
    return false;
}

// Load passes the object it is still filling. The field read here holds its default, because Load
// asks before setting it and no two rows share a field.
std::string ShownDefault(const Field& f, Preferences& p) {
    if (f.toggle) return f.toggle(p) ? "on" : "off";
    if (f.amount) return FormatGeneral(f.amount(p));
    return std::to_string(f.count(p));
}

// The match is exact, case included. The result points into the constant table and stays valid; it
// is null for an unknown key.
const Field* FieldOf(const std::string& key) {
    for (const Field& f : kFields)
        if (key == f.key->name) return &f;
    return nullptr;
}

std::string KeyList() {
    std::string list;
    for (const Field& f : kFields) {
        if (!list.empty()) list += ", ";
        list += f.key->name;
    }
    return list;
}

std::optional<double> NumberIn(const std::string& text) {
    double v = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, v);
    // The number must take up the whole text, so "0.5x" and " 1" are both refused, and the finite
    // test turns away "inf" and "nan", which from_chars accepts.
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(v)) return {};
    return v;
}

std::string Shown(const Field& f, double v) {
    if (f.shape == Shape::Switch) return v == 1 ? "on" : "off";
    if (f.shape == Shape::SpinCount) return std::to_string(static_cast<int>(v));
    // Shown through float, the type these values are stored in, so that the digits a double would
    // add to a value such as 0.8 do not appear.
    return FormatGeneral(static_cast<float>(v));
}

}  // namespace

std::vector<Preferences::Row> Preferences::List(platform::SettingsStore& store) {
    std::vector<Row> rows;
    Preferences defaults;
    for (const Field& f : kFields) {
        Row row;
        row.key = f.key->name;
        row.isSwitch = f.shape == Shape::Switch;
        row.value = f.toggle ? (f.toggle(defaults) ? 1 : 0)
                             : (f.amount ? f.amount(defaults) : f.count(defaults));
        row.stored = store.HasKey(row.key);
        // A stored value that is no number or does not fit leaves the default in `value` and puts
        // the store's own rendering in `odd`, while `stored` stays true. The row thus shows the
        // value Load would use.
        if (row.stored) {
            const std::optional<double> v = store.GetNumber(row.key);
            if (v && std::isfinite(*v) && Fits(f.shape, *v))
                row.value = *v;
            else
                row.odd = store.Shown(row.key);
        }
        row.shown = Shown(f, row.value);
        rows.push_back(std::move(row));
    }
    return rows;
}

Preferences::Change Preferences::Parse(const std::string& key, const std::string& text) {
    const Field* f = FieldOf(key);
    if (!f) {
        throw std::invalid_argument("no setting \"" + key + "\"; the settings are " + KeyList());
    }
    std::optional<double> v;
    // The words are tried for switches only. For other shapes "on" goes on to NumberIn and fails
    // there, while a switch given as "1" or "0" is read as a number.
    if (f->shape == Shape::Switch) {
        if (text == "on" || text == "true") v = 1;
        if (text == "off" || text == "false") v = 0;
    }
    if (!v) v = NumberIn(text);
    if (!v || !Fits(f->shape, *v)) {
        std::string expected = Expected(f->shape);
        if (f->shape == Shape::Switch) expected = "on, off, 1 or 0";
        throw std::invalid_argument("setting " + key + " takes " + expected + ", not \"" + text +
                                    "\"");
    }
    return {key, *v};
}

void Preferences::Write(platform::SettingsStore& store, const Change& change) {
    const Field* f = FieldOf(change.key);
    // Checked again because a Change is plain data that need not come from Parse; the exception
    // leaves the store untouched.
    if (!f || !Fits(f->shape, change.value)) {
        throw std::invalid_argument("setting " + change.key + " was not checked before writing");
    }
    // Switches and spin counts go in as ints. The cast loses nothing, as Fits has already refused
    // fractions for both.
    if (f->shape == Shape::Volume || f->shape == Shape::Amount)
        store.SetFloat(f->key->name, static_cast<float>(change.value), f->key->durability);
    else
        Store(store, *f->key, static_cast<int>(change.value));
}

Preferences Preferences::Load(platform::SettingsStore& store) {
    Preferences p;
    for (const Field& f : kFields) {
        const std::string key = f.key->name;
        // A missing key is the normal case of a preference never set, so it keeps its default
        // without a warning.
        if (!store.HasKey(key)) continue;
        const std::optional<double> v = store.GetNumber(key);
        if (!v || !std::isfinite(*v) || !Fits(f.shape, *v)) {
            platform::log::Warning("settings store key \"" + key + "\" holds " + store.Shown(key) +
                                   ", not " + Expected(f.shape) + "; it reads as " +
                                   ShownDefault(f, p));
            continue;
        }
        if (f.toggle)
            f.toggle(p) = *v == 1;
        else if (f.amount)
            f.amount(p) = static_cast<float>(*v);
        else
            f.count(p) = static_cast<int>(*v);
    }
    return p;
}

bool Preferences::Music(platform::SettingsStore& store) {
    // As Load reads it: a stored 0 or 1, else the default.
    const std::optional<double> v = store.GetNumber(keys::BackgroundMusic.name);
    // Reads its one key without walking the table, and stays silent about an odd value, which Load
    // reports.
    if (v && (*v == 0 || *v == 1)) return *v == 1;
    return Preferences{}.music;
}

void Preferences::Save(platform::SettingsStore& store) const {
    // The accessors take a non-const Preferences, so this const method works on a copy.
    Preferences p = *this;
    platform::SettingsStore::Transaction t(store);
    for (const Field& f : kFields) {
        if (f.toggle)
            Store(store, *f.key, f.toggle(p) ? 1 : 0);
        else if (f.amount)
            store.SetFloat(f.key->name, f.amount(p), f.key->durability);
        else
            Store(store, *f.key, f.count(p));
    }
    t.Commit();
}

// Hands over the volumes held in this object, not those in the store: after Write, load again
// before calling this, or the engine gets the old ones.
void Preferences::Apply(platform::Engine& engine) const {
    engine.SetChannelVolume(platform::SoundChannel::Music, musicVolume);
    engine.SetChannelVolume(platform::SoundChannel::Effects, effectsVolume);
}

}  // namespace common
