#pragma once
// What a machine offers the player beyond the plain game, once switched on: turbo, slam stop,
// autoplay and the big-win celebration, with the two deck buttons (TURBO, AUTO) and the autoplay
// menu. Each machine owns one and calls it from its frame update and GUI pass; the presses it
// claims (its own buttons, its menu, a tap that skips a celebration) never reach the machine.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/drawing.h"
#include "platform/gui.h"
#include "platform/math.h"
#include "profile/preferences.h"
#include "rules/money.h"

namespace common {

class SlotMachine;

enum class WinTier { None, Big, Super, Mega };

/// Big from 10 times the total bet, Super from 25 times, Mega from 50 times; None below (and
/// for a spin without a bet).
WinTier TierOf(Coins win, Coins totalBet);
/// "BIG WIN", "SUPER WIN", "MEGA WIN"; empty for None.
const char* TierTitle(WinTier tier);

/// The short sounds of the machines: a button's click and the wins below the celebration's.
enum class Cue { Click, SmallWin, MediumWin };
/// The sound a settled spin's win plays when no celebration does: none for no win, SmallWin
/// below twice the total bet, MediumWin from there (a big win without its celebration too).
std::optional<Cue> WinCue(Coins win, Coins totalBet);

/// The full-screen celebration: of a big win, whose amount counts up from 0 under a title that
/// climbs from BIG to SUPER to MEGA as the count passes each one's threshold, over a fountain of
/// coins; or of a feature's moment (free spins won, the pick game's total, the free spins'
/// total), with the same title and fountain. It stays a moment after the count and closes by
/// itself; a skip jumps the count to the end, a second skip closes it. Still (reduced motion):
/// the amount and the title stand at once, no fountain, nothing scales.
class Celebration {
  public:
    /// What is celebrated.
    enum class Moment { Win, FreeSpinsWon, PickTotal, FreeSpinsTotal };

    void Start(WinTier tier, Coins amount, Coins totalBet, bool turbo, bool still = false);
    /// A feature's moment: `amount` is the spins won (FreeSpinsWon) or the coins won.
    void StartMoment(Moment moment, Coins amount, bool turbo, bool still = false);
    bool Showing() const { return showing_; }
    void Update(float dt);
    void Skip();
    WinTier Tier() const { return tier_; }
    Moment What() const { return moment_; }
    Coins Amount() const { return amount_; }
    /// The amount the count has reached.
    Coins Shown() const;
    bool Counting() const { return Showing() && elapsed_ < duration_; }
    /// The title in view: a win's climbs with the count; a moment's stands.
    std::string Title() const;
    /// The tier the count has reached (a win; None for a moment).
    WinTier ShownTier() const;
    /// The title's size against its full size: it grows in after each climb, 1 when still.
    float TitleScale() const;
    /// Draws it over the whole screen; the coins of `fountain` (positions in units of 1/12 of
    /// the screen's height from its bottom centre) as `coin` when both are given.
    void Draw(platform::Gui& gui, platform::Vec2 screen, const platform::ParticleEmitter* fountain,
              const platform::TextureRef& coin) const;

    static constexpr float kTitleGrowSeconds = 0.35f;

  private:
    /// When the count passes `share` of the amount, in seconds from the start.
    float TimeOfShare(float share) const;

    bool showing_ = false;
    Moment moment_ = Moment::Win;
    WinTier tier_ = WinTier::None;
    Coins amount_ = 0;
    Coins bet_ = 0;
    bool still_ = false;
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
    void CloseMenu() { menuOpen_ = false; }

    const Celebration& celebration() const { return celebration_; }
    /// A feature's moment in the celebration's style (when the celebration is switched on).
    void CelebrateMoment(Celebration::Moment moment, Coins amount);

    /// Where the deck buttons stand (GUI pixels), as last drawn.
    platform::Rect TurboRect() const { return turboRect_; }
    platform::Rect AutoRect() const { return autoRect_; }

    /// Plays one of the short sounds on the machine's own output; a sound of the set that
    /// cannot be loaded is said once and left out.
    void Play(Cue cue);

  private:
    /// A deck button of the scene where it stands on the screen (GUI pixels).
    struct DeckTarget {
        platform::Rect rect;
        size_t button;  ///< index into the machine's buttonInfo
    };
    std::vector<DeckTarget> DeckTargets(platform::Vec2 screen) const;
    /// The deck's buttons for the keyboard and screen readers, those before TURBO and AUTO or
    /// those after them.
    void DrawDeckTargets(platform::Gui& gui, const std::vector<DeckTarget>& targets,
                         bool beforeTurbo);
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
    /// The celebration's coin fountain and its coin picture, made at the first celebration.
    platform::Ref<platform::ParticleEmitter> fountain_;
    platform::TextureRef coin_;
    platform::AudioClipRef fanfare_;
    std::array<platform::AudioClipRef, 3> cues_;
    bool cuesTried_ = false;
    bool fountainTried_ = false;
    Coins freeSpinsTotal_ = 0;  ///< won by the free spins of the run under way
    bool spinIsFree_ = false;   ///< the spin under way is a free spin
    /// The fountain (made at the first call), and the fanfare when asked.
    void StartFountain(bool fanfare);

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
