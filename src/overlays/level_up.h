#pragma once
// The level-up banner: when the player's level rises, a banner shows the new level and, when the
// level opens a machine, names it ("Gem Drop unlocked"); the lobby then shows that machine
// highlighted on the next visit, once. It lives on the player object, so it goes along into
// every machine; the lobby hands it the machines and the levels that open them.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/object.h"

namespace common {

class UserData;

class LevelUpBanner : public platform::Component {
  public:
    struct Unlock {
        std::string sceneName;
        int levelToUnlock = 0;
    };
    /// The lobby's machines, in its order.
    std::vector<Unlock> unlocks;

    /// Seconds the banner stays.
    static constexpr float kShowSeconds = 3.5f;

    /// Learns the level the profile has now: a level loaded from the store is no level-up.
    void SetUp() override;
    void FrameUpdate() override;
    void GuiPass() override;

    bool Showing() const { return left_ > 0; }
    /// The banner's lines: "LEVEL 3", then "Gem Drop unlocked" for every machine it opened.
    const std::vector<std::string>& Lines() const { return lines_; }

    /// "GemDrop" → "Gem Drop": the name a player reads for a scene's name.
    static std::string DisplayName(const std::string& sceneName);

  private:
    void LevelReached(int from, int to);

    int seenLevel_ = 0;
    float left_ = 0;
    std::vector<std::string> lines_;
};

}  // namespace common
