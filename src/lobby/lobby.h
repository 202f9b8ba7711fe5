#pragma once
// The lobby: makes sure the player object exists, hands out the timed coin gift, and lists the
// machines, each opening once the player's level is high enough.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/assets.h"
#include "platform/clock.h"
#include "platform/gui.h"
#include "platform/math.h"
#include "platform/object.h"
#include "rules/records.h"

namespace common {
class UserData;
}

namespace lobby {

class Lobby : public platform::Component {
  public:
    // --- configured in the lobby scene ----------------------------------------------------------
    platform::GuiSkinRef menuSkin;
    platform::ObjectTemplate userDataTemplate;
    std::vector<common::LevelInfo> slotData;
    platform::Vec2 buttonSize;
    platform::TextureRef lockTexture;
    platform::Vec2 lockSize;
    platform::Vec2 lockOffset;
    float collectionAmount = 0;
    int32_t hoursBetweenCollection = 0;
    platform::TextureRef coinTexture;  // configured, read by nothing
    platform::TextureRef coinBonusTexture;

    // --- run-time -------------------------------------------------------------------------------
    platform::ObjectRef userData;
    int32_t menuNumber = 0;  // the row has no paging: these three stay 0
    float pageOffset = 0;
    float pageNumber = 0;
    bool enabeCollection = false;
    int64_t lastCollection = 0;
    platform::DateTime lastCollectionDT;

    /// Icon name that marks a placeholder entry: shown, never locked, never loads.
    static constexpr const char* kPlaceholderIcon = "ComingSoon Logo";
    /// Room under the tiles for their names and, on a locked one, the level that opens it.
    static constexpr float kCaptionHeight = 58;

    void Start() override;
    void GuiPass() override;

    /// The countdown text for the time elapsed since the last gift: the time left until the next
    /// one, as "0h : mm : ss" (hours with at least two digits). The period is
    /// hoursBetweenCollection; an elapsed time below zero (the clock was set back) shows the
    /// whole period, and one past the period shows 00 : 00 : 00.
    virtual std::string GetTimeStamp(platform::Duration timeDeduction);
    /// Credits the coin gift and stores its moment, in one commit. Nothing happens without a
    /// profile to take it.
    virtual void CollectGift(const platform::DateTime& now);

    /// Width of the room the countdown has at 720 pixels high: the bottom band between the
    /// background's decorative coins. Scaled with the screen's height, as the background is.
    static constexpr float kCountdownRoom = 760;
    /// The countdown's largest font size at 720 pixels high.
    static constexpr int kCountdownFont = 44;

  protected:
    /// The countdown's font size: the largest that fits the whole text into its room.
    int CountdownFontSize(const std::string& text) const;
    /// Where the countdown stands (GUI pixels).
    platform::Rect CountdownBox() const;
    /// Draws the gift button or the countdown; a press on the button credits the gift.
    virtual void DrawCollection();
    /// Draws the row of machine buttons.
    virtual void DrawMachines();
    /// Hands the player's level-up banner the machines and the levels that open them.
    void GiveBannerTheMachines();
    /// The profile on the player object, or nullptr.
    common::UserData* Profile() const;

    std::string highlight_;  ///< scene name of the machine the last level-up opened, shown once
};

}  // namespace lobby
