#pragma once
// What a machine offers the player beyond the plain game, once switched on: turbo, slam stop,
// autoplay and the big-win celebration, with the two deck buttons (TURBO, AUTO) and the autoplay
// menu. Each machine owns one and calls it from its frame update and GUI pass; the presses it
// claims (its own buttons, its menu, a tap that skips a celebration) never reach the machine.
#include <cstdint>
#include <string>

#include "platform/gui.h"
#include "platform/math.h"
#include "profile/preferences.h"
#include "rules/money.h"

namespace common {

class SlotMachine;

enum class WinTier { None, Big, Mega, Epic };

/// Big from 10 times the total bet, Mega from 25 times, Epic from 50 times; None below (and for
/// a spin without a bet).
WinTier TierOf(Coins win, Coins totalBet);
/// "BIG WIN", "MEGA WIN", "EPIC WIN"; empty for None.
const char* TierTitle(WinTier tier);

/// The full-screen celebration of a big win: the amount counts up from 0, then stays a moment
/// and closes by itself. A skip jumps the count to the end; a second skip closes it.
class Celebration {
  public:
    void Start(WinTier tier, Coins amount, bool turbo);
    bool Showing() const { return tier_ != WinTier::None; }
    void Update(float dt);
    void Skip();
    WinTier Tier() const { return tier_; }
    Coins Amount() const { return amount_; }
    /// The amount the count has reached.
    Coins Shown() const;
    bool Counting() const { return Showing() && elapsed_ < duration_; }
    void Draw(platform::Gui& gui, platform::Vec2 screen) const;

  private:
    WinTier tier_ = WinTier::None;
    Coins amount_ = 0;
    float duration_ = 0;  ///< of the count
    float hold_ = 0;      ///< after the count, before closing
    float elapsed_ = 0;
};

/// Why autoplay ended, for the message on the deck.
enum class AutoplayEnd { None, Done, Feature, BigWin, LowBalance, CannotPay, Pressed };

class PlayerAids {
  public:
    explicit PlayerAids(SlotMachine& machine) : m_(machine) {}

    /// The machine's last frame step: tracks the spin, starts a celebration, runs autoplay.
    void FrameStep();
    /// The machine's last GUI step: deck buttons, autoplay menu, celebration.
    void GuiStep();
    /// A routed press (screen point, origin bottom left). True when it was the aids' own: a
    /// celebration skipped, the open menu, or one of the deck buttons.
    bool TakePress(platform::Vec3 position);
    /// A press of spin (the button or Space). True when it meant something else: a celebration
    /// skipped, autoplay stopped, or a slam stop of the turning reels.
    bool TakeSpinPress();

    /// Reads the machine's settings from the store and hands their volumes to the engine, once.
    void EnsureLoaded();
    const Preferences& Prefs();
    /// Stores changed settings (in one commit) and makes them the machine's.
    void SetPrefs(const Preferences& p);
    bool Turbo() { return Prefs().turbo; }

    /// Starts autoplay with the given choice (saved as the player's choice).
    void StartAutoplay(const AutoplayChoice& choice);
    void StopAutoplay(AutoplayEnd why);
    bool AutoplayRunning() const { return autoplayOn_; }
    /// Spins autoplay still has to start; -1 when it plays until stopped.
    int AutoplayLeft() const { return left_; }
    AutoplayEnd LastAutoplayEnd() const { return lastEnd_; }
    bool MenuOpen() const { return menuOpen_; }
    void OpenMenu();

    const Celebration& celebration() const { return celebration_; }

    /// Where the deck buttons stand (GUI pixels), as last drawn.
    platform::Rect TurboRect() const { return turboRect_; }
    platform::Rect AutoRect() const { return autoRect_; }

  private:
    void Settled(Coins win, Coins bet);
    void RunAutoplay(float dt);
    void PlaceButtons(platform::Vec2 screen);
    void DrawDeckButtons(platform::Gui& gui);
    void DrawMenu(platform::Gui& gui, platform::Vec2 screen);
    bool FeatureOpen();

    SlotMachine& m_;
    bool loaded_ = false;

    uint64_t seenSpins_ = 0;
    bool spinOpen_ = false;
    Celebration celebration_;

    bool autoplayOn_ = false;
    int left_ = 0;
    AutoplayChoice running_;
    float rest_ = 0;      ///< pause before autoplay's next spin
    float pickWait_ = 0;  ///< time an autoplayed pick game has waited for its next pick
    AutoplayEnd lastEnd_ = AutoplayEnd::None;

    bool menuOpen_ = false;
    bool pressUsed_ = false;  ///< this frame's press skipped a celebration
    AutoplayChoice menuChoice_;
    platform::Rect turboRect_, autoRect_, menuRect_;
};

}  // namespace common
