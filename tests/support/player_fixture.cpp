#include "support/player_fixture.h"

#include <memory>

#include "common/user_data.h"
#include "platform/audio.h"
#include "platform/drawing.h"

namespace support {

platform::ObjectTemplate PlayerObjectTemplate() {
    return [](platform::Engine& engine) {
        platform::ObjectRef player = engine.CreateObject("Player");
        player->tag = "Player";

        auto label = [&](const char* name) {
            platform::ObjectRef child = engine.CreateObject(name);
            child->SetParent(player.get(), false);
            auto& text = child->AddComponent<platform::TextLabel>();
            return text.RefTo(&text);
        };
        platform::ObjectRef bar = engine.CreateObject("ExpBar");
        bar->SetParent(player.get(), false);
        auto& barView = bar->AddComponent<platform::SpriteView>();

        auto& sound = player->AddComponent<platform::SoundOutput>();
        sound.loop = true;
        auto clip = std::make_shared<platform::AudioClip>();
        clip->name = "CoinCount";
        clip->length = 0.5;

        auto& profile = player->AddComponent<common::UserData>();
        profile.coinText = label("CoinText");
        profile.levelText = label("LevelText");
        profile.expText = label("ExpText");
        profile.expBar = barView.RefTo(&barView);
        profile.audioInfo.push_back({clip->name, 0.8f, clip});
        return player;
    };
}

}  // namespace support
