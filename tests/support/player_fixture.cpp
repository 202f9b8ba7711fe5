#include "support/player_fixture.h"

#include <memory>

#include "platform/audio.h"
#include "support/test_machine.h"

namespace support {

// The shared player template, with a looping count-up sound as the shipped player has.
platform::ObjectTemplate PlayerObjectTemplate() {
    auto clip = std::make_shared<platform::AudioClip>();
    clip->name = "CoinCount";
    clip->length = 0.5;
    platform::ObjectTemplate base = PlayerTemplate({{clip->name, 0.8f, clip}});
    return [base](platform::Engine& engine) {
        platform::ObjectRef player = base(engine);
        player->GetComponent<platform::SoundOutput>()->loop = true;
        return player;
    };
}

}  // namespace support
