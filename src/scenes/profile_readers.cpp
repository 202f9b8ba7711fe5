// Readers of the player profile and of the timed self-removal.
#include "machine/delay_destroy.h"
#include "profile/user_data.h"
#include "scenes/reader_registry.h"
#include "scenes/value_readers.h"

namespace scenes {

namespace {

using common::UserData;
// The three labels and the bar are links to components in the same file, so a player template has
// to contain them itself; it cannot point at those of the lobby scene. The userInstance row gives
// a name without a member, enough to list it among the fields that only the game sets.
const auto kUserData =
    FieldTable<UserData>()
        .Scene("coinText", &UserData::coinText,
               field::Needed(field::Component<platform::TextLabel>("TextLabel")))
        .Scene("levelText", &UserData::levelText,
               field::Needed(field::Component<platform::TextLabel>("TextLabel")))
        .Scene("expText", &UserData::expText,
               field::Needed(field::Component<platform::TextLabel>("TextLabel")))
        .Scene("expBar", &UserData::expBar,
               field::Needed(field::Component<platform::SpriteView>("SpriteView")))
        .Scene("audioInfo", &UserData::audioInfo, field::Optional(field::List(ReadAudioInfo)))
        .Game("coins", &UserData::coins)
        .Game("fluxCoins", &UserData::fluxCoins)
        .Game("level", &UserData::level)
        .Game("experience", &UserData::experience)
        .Game("lastLevelExperience", &UserData::lastLevelExperience)
        .Game("experienceToLevel", &UserData::experienceToLevel)
        .Game("incrementMuliplier", &UserData::incrementMuliplier)
        .Game("userInstance");

// No default delay: an object that should vanish says when.
const auto kDelayDestroy = FieldTable<common::DelayDestroy>().Scene(
    "delay", &common::DelayDestroy::delay, field::Needed(field::Float(AtLeast(0))));

}  // namespace

// ReadPlayerTemplate looks for the type name "UserData" on the template's root, so renaming it
// here means changing that check too.
void AddProfileReaders(ReaderRegistry& r) {
    r["UserData"] = ReaderOf("UserData", kUserData);
    // A delay of 0 is accepted; a negative one is refused.
    r["DelayDestroy"] = ReaderOf("DelayDestroy", kDelayDestroy);
}

}  // namespace scenes
