#pragma once
// The settings panel of the machines: the two volumes, the switches and the reset of progress.
// It changes a copy of the player's preferences; the machine stores what changed at once, so it
// holds after a restart, and does the reset the player confirmed.
#include "platform/gui.h"
#include "platform/math.h"
#include "profile/preferences.h"

namespace common {

class SettingsPanel {
  public:
    bool IsOpen() const { return open_; }
    /// Opens the panel, or closes it when open (the deck's settings button, key S).
    void Toggle();
    void Close();

    /// What the player asked for in this frame's drawing.
    enum class Choice { None, Closed, Reset };
    /// Draws the open panel between `hudBottom` (the balance at the top of the view) and
    /// `deckTop`; its rows change `prefs`. While `canReset` is false the reset waits, dimmed
    /// (a spin or a feature would be lost). Draws nothing and returns None while closed.
    Choice Draw(platform::Gui& gui, platform::Vec2 screen, float hudBottom, float deckTop,
                Preferences& prefs, bool canReset);

  private:
    bool open_ = false;
    bool confirmReset_ = false;  ///< the panel asks whether to reset progress
};

}  // namespace common
