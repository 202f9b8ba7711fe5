// Readers of the player profile and of the timed self-removal.
#include "machine/delay_destroy.h"
#include "profile/user_data.h"
#include "scenes/reader_registry.h"
#include "scenes/value_readers.h"

namespace scenes {

namespace {

ComponentPlan ReadUserData(const Fields& f, int) {
    auto coinText = f.Get("coinText").Component<platform::TextLabel>("TextLabel");
    auto levelText = f.Get("levelText").Component<platform::TextLabel>("TextLabel");
    auto expText = f.Get("expText").Component<platform::TextLabel>("TextLabel");
    auto expBar = f.Get("expBar").Component<platform::SpriteView>("SpriteView");
    std::vector<common::AudioInfo> audioInfo;
    if (auto a = f.Find("audioInfo")) audioInfo = a->List(ReadAudioInfo);
    return Plan<common::UserData>("UserData", [=](common::UserData& c, const BuildContext& b) {
        c.coinText = b.Get(coinText);
        c.levelText = b.Get(levelText);
        c.expText = b.Get(expText);
        c.expBar = b.Get(expBar);
        c.audioInfo = audioInfo;
    });
}

ComponentPlan ReadDelayDestroy(const Fields& f, int) {
    // No default: an object that should vanish says when.
    float delay = f.Get("delay").Float(AtLeast(0));
    return Plan<common::DelayDestroy>(
        "DelayDestroy", [delay](common::DelayDestroy& c, const BuildContext&) { c.delay = delay; });
}

}  // namespace

void AddProfileReaders(ReaderRegistry& r) {
    r["UserData"] = {{"coinText", "levelText", "expText", "expBar", "audioInfo"},
                     {"coins", "fluxCoins", "level", "experience", "lastLevelExperience",
                      "experienceToLevel", "incrementMuliplier", "userInstance"},
                     ReadUserData};
    r["DelayDestroy"] = {{"delay"}, {}, ReadDelayDestroy};
}

}  // namespace scenes
