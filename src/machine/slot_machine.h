#pragma once
// What the reel machine and the drop machine share: their common fields, the pay-line layout and
// line boxes, the pay-line evaluation wrapper, the controls and displays, the win presentation,
// the free-spin countdown, the rewarded-video poll and the input routing. Each machine derives
// from SlotMachine and fills the hooks where the two differ. The parts it owns have headers of
// their own: the play book (a play's money), the player aids, and the panels in overlays/.
#include <optional>
#include <string>
#include <vector>

#include "machine/deck.h"
#include "machine/play_book.h"
#include "machine/player_aids.h"
#include "overlays/coin_offer.h"
#include "overlays/history_panel.h"
#include "overlays/message_panel.h"
#include "overlays/settings_panel.h"
#include "platform/audio.h"
#include "platform/drawing.h"
#include "platform/object.h"
#include "platform/routine.h"
#include "platform/scene_view.h"
#include "profile/play_record.h"
#include "rules/machine_check.h"
#include "rules/payout.h"
#include "rules/records.h"

namespace platform {
class SettingsStore;
}

namespace common {

/// Coins a rewarded video credits in a machine (the tools' sessions pay the same).
inline constexpr Coins kAdRewardCoins = 2000;

class UserData;

class SlotMachine : public platform::Component {
  public:
    SlotMachine();

    // --- configured in the scene ---------------------------------------------------------------
    platform::Ref<platform::ParticleEmitter> coinShower;
    platform::Ref<platform::SoundOutput> specialAudio;
    platform::ObjectRef scatterObject;
    platform::Ref<platform::TextLabel> scatterCountObject;
    platform::TextureRef payTableImage;
    PayoutOrder payoutOrder = PayoutOrder::fromLeft;
    float iconSize = 0;
    int scatterSize = 0;  // configured, read by nothing
    int maxBet = 0;
    std::vector<Coins> betAmounts;  // the default bet table at construction
    std::vector<IconInfo> iconInfo;
    std::vector<AudioInfo> audioInfo;
    LinesInfo linesInfo;
    std::vector<ButtonInfo> buttonInfo;
    std::vector<DisplayInfo> displayInfo;
    platform::ObjectRef lines;
    std::vector<ReelInfo> reelInfo;

    // --- run-time ------------------------------------------------------------------------------
    int tempScatter = 0;
    bool spinning = false;
    bool adRewardEarned = false;
    platform::Ref<UserData> userData;
    std::vector<platform::Vec3> linePositions = std::vector<platform::Vec3>(15);
    bool displayWinningEffects = false;
    bool generatingLine = false;
    bool showPayTable = false;
    SettingsPanel settingsPanel;
    /// The player's settings, read from the store at Start (or at the aids' first use) and written
    /// by the settings panel and the deck's switches.
    Preferences settings;
    int scattersLeft = 0;
    int lineCount = 0;
    std::vector<int> faceIcons;
    float scatterTimer = 0;
    float effectsTimer = 0;
    Coins totalPayout = 0;  ///< what the spin has credited so far
    int currentBet = 3;
    bool touching = false;
    /// The coin shower's emission switch; taken from coinShower whenever it is touched.
    platform::ParticleEmitter::Emission* csEmittion = nullptr;
    int AdCreditCheck = 0;

    // --- pay lines -----------------------------------------------------------------------------
    /// Anchor points first (ComputeLineAnchors), then per line: hidden, given its material,
    /// cell indices built, strips placed from the side its box stands on.
    void GenerateLineInfo();
    void LineVisuals(int ID);
    void ReverseLineVisuals(int ID);
    void SetVisuals();
    void GenerateNewLine();
    /// The numbered box of every configured line (first thing of each GUI pass). Leaves the GUI
    /// colour as it found it.
    void DrawLineBoxes();
    /// Hides every line, evaluates the window with the shared rule and writes the results.
    virtual void CalculatePayout();

    // --- controls and displays -----------------------------------------------------------------
    /// The player's spin press (spin button, Space, bots, the simulator): stops autoplay, slams
    /// the reels or skips a celebration when one of those is on; otherwise asks RequestSpin for
    /// the total bet, unless free spins run (they spin by themselves).
    void PressSpin();
    virtual void MaxBet() = 0;
    /// The buttons, the steppers and the displays (deck.*).
    Deck deck{*this};
    /// Loads "Lobby", unless LobbyBlocked(); then the machine says why for a few seconds.
    void Lobby();
    void PayTable();
    /// Sets the GUI colour to opaque white, then, while showPayTable is set, draws the pay-table
    /// overlay (group "PayTable" with the picture and the "X" close button).
    void DrawPayTable();
    /// Opens the settings panel, or closes it when open (the deck's settings button, key S).
    void Settings();
    /// The settings panel, while open (after the pay table in the GUI pass); stores what the
    /// player changed there, and resets progress when asked to.
    void DrawSettings();
    /// The pay table or the settings panel is up: presses on the machine and its keys do
    /// nothing then but close it, since the player cannot see what they would hit.
    bool OverlayOpen() const { return showPayTable || settingsPanel.IsOpen(); }
    void CloseOverlays();
    /// Reads the player's settings and hands their volumes to the engine.
    void Start() override;

    // --- win presentation ----------------------------------------------------------------------
    virtual void AddCoins(Coins amount, bool increment);
    void AddExperience(double amount);
    platform::Routine CheckForAnimatedIcons(int r, int s);
    /// The effect block of the frame update: coin shower, line blinking.
    void RunWinningEffects();

    // --- the win show (win_show.cpp) ----------------------------------------------------------
    /// Every frame update: while a win is shown, the symbols of the lines in view pulse and the
    /// other symbols dim; after kAllLinesSeconds of every winning line blinking together, the
    /// lines are shown one at a time, each with its pay. Reduced motion: every winning line lit,
    /// nothing pulsing, no turn. A spin (or the end of the show) gives the symbols back as they
    /// were.
    void WinShowStep();
    /// The pay of the line in view, on the line (GUI pass).
    void DrawWinShow();
    /// The line shown alone now; -1 while the winners show together, or no win is shown.
    int WinShowLine() const { return showLine_; }
    /// The symbol object at a cell of the window (3 × reel + row); nullptr where there is none.
    virtual platform::SceneObject* CellSymbol(int /*cell*/) { return nullptr; }
    static constexpr float kAllLinesSeconds = 2.0f;
    static constexpr float kLineSeconds = 1.5f;
    static constexpr float kPulseSeconds = 0.6f;

    // --- free spins ----------------------------------------------------------------------------
    void EngageScatters();
    /// The award at the end of a spin when tempScatter > 0 (cue 2 when playCue).
    void AwardFreeSpins(bool playCue);
    /// Counter text of the free-spin panel, every frame while scattersLeft > 0.
    void UpdateScatterCounter();
    /// What the free-spin banner says now: "3 FREE SPINS" for a while after an award (the count
    /// the rule gave), then "FREE SPIN 2 OF 3" while they run; empty otherwise.
    std::string FreeSpinBanner();
    /// The banner across the top of the machine (the machines' GUI passes).
    void DrawFreeSpinBanner();

    // --- shared frame steps --------------------------------------------------------------------
    /// Rewarded-video poll every 50 frames and the 2000-coin credit.
    void PollRewardedVideo();
    /// Pointer and touch presses to OnPress; the touch latch re-arms when no touch is present.
    void RouteInput();

    /// What both machines hand the configuration check (common::CheckMachine): the kind, the
    /// symbol kinds, the lines, the bets and the highest bet index; each machine adds its own.
    /// The spans point into this machine.
    MachineSettings SharedSettings() const;

    // --- hooks where the machines differ ------------------------------------------------------
    virtual MachineKind Kind() const = 0;
    /// Bet, line and maximum-bet controls refuse while busy.
    virtual bool IsBusy() const = 0;
    /// Lobby refuses while this holds: a decided win, an open pick game or free spins left would
    /// be lost by leaving. Default: busy or free spins left.
    virtual bool LobbyBlocked() const { return IsBusy() || scattersLeft > 0; }
    /// What the machine shows when Lobby refuses ("Finish your free spins first").
    virtual std::string LobbyRefusal() const;
    /// The free-spin countdown stands still while this holds (the reel machine's open pick game).
    virtual bool PicksPending() const { return false; }
    /// A feature's own screen stands over the deck (the reel machine's pick game): the deck's
    /// buttons, the line numbers and the History button are dimmed there and take no press.
    virtual bool DeckCovered() const { return false; }
    /// Tints the deck's buttons while DeckCovered, and gives them back their colour after (lit at
    /// rest, dimmed while a spin or free spins still run); call it in every frame update.
    void ShowDeckCover();
    /// Where CalculatePayout writes the bonus state (the reel machine's tempBonusState); nullptr
    /// for a machine without bonus lines.
    virtual int* BonusState() { return nullptr; }
    /// The spin request of a spin press, MaxBet and free spins.
    virtual void RequestSpin(Coins deduction) = 0;
    /// A routed press (pointer or touch). Default: the deck's buttons.
    virtual void OnPress(platform::Vec3 position) { deck.Click(position); }
    /// Anchor points of the pay lines (reel: resting symbols; drop: elbow positions).
    virtual void ComputeLineAnchors() = 0;

    // --- what the player switched on (player_aids.*) -------------------------------------------
    PlayerAids aids{*this};
    /// A wait of a spin or its presentation, shortened while turbo is on.
    float Pace(float seconds) { return aids.Turbo() ? seconds * kTurboPace : seconds; }
    static constexpr float kTurboPace = 0.35f;
    /// From the bet until every credit of the spin is made (its features included).
    virtual bool SpinInProgress() const { return IsBusy(); }
    /// Slam stop: whether there is something turning to stop, and stopping it on the decided
    /// window. Machines without a slam stop keep the defaults.
    virtual bool CanSlamStop() const { return false; }
    virtual void SlamStop() {}
    /// Autoplay's picks: whether an open pick game can take a pick now, and taking one at random.
    virtual bool CanAutoPick() const { return false; }
    virtual void AutoPick() {}
    /// How loud the machine's own bonus music plays now (0 to 1); background music ducks under it.
    virtual float BonusMusicLevel() const { return 0; }
    /// The balance cannot pay the total bet (and no free spin would pay it instead).
    bool ShortOfCoins() const;
    /// Says "Not enough coins" over the machine for a few seconds, with the ways to get coins:
    /// the rewarded video when one is ready, and when the lobby's gift comes.
    void OfferCoins();
    /// The offer is up.
    bool OfferingCoins() const;
    CoinOffer coinOffer;

    /// Nothing of a play is under way: no spin, no win counting up, no free spins left, no pick
    /// game pending or open, no winnings still owed; and nothing the player is reading: no
    /// panel (pay table, settings, History, the autoplay menu, the coin offer) and no
    /// celebration. Interstitials wait for this, so under autoplay they come in the pause
    /// between two spins.
    bool Idle() const;
    /// An ad card covers the game (an interstitial or a rewarded video): the player sees nothing
    /// of the machine, so autoplay starts no spin and makes no pick until it is gone.
    bool AdShowing() const;

    /// Total bet: bet per line times active lines.
    Coins TotalBet() const;
    /// betAmounts[currentBet]; 0 when currentBet lies outside the table (the machines refuse such
    /// a configuration at set-up, this only keeps the displays from reading past the end).
    Coins LineBet() const;
    /// The machine view: the scene view on the machine's own object.
    platform::SceneView* MachineView() const;
    platform::SoundOutput* OwnSound() const;

    // --- plays (play_book.*) and their recall (overlays/history_panel.*) ------------------------
    /// The play's money: bet, credits, settlement, stored free spins, resumption.
    PlayBook book{*this};
    /// The window just evaluated, as a step of the play.
    PlayStep CurrentStep() const;
    /// The recall panel: the last plays, one chosen, and the session's and profile's figures.
    HistoryPanel historyPanel;
    /// Opens (reading the stored plays) or closes the recall panel.
    void History();
    /// The History button, the panel and the message panel; the end of each GUI pass.
    void DrawPlayOverlay();

    // --- messages (messages.cpp) ---------------------------------------------------------------
    /// Shows `m` in the message panel over the reel window for `seconds` of game time, in place
    /// of the one shown (the refused lobby, a large bet to confirm, why autoplay stopped).
    void Tell(Message m, double seconds);
    /// The message up now; empty when none is.
    Message Told() const;
    /// The reel window on the screen (GUI coordinates), from the cells' centres; the middle of
    /// the view while the machine has no view or no cells.
    platform::Rect WindowOnScreen() const;
    /// The bottom of the player's balance and level at the top of the view (GUI y); 0 without.
    float HudBottom() const;
    /// Where the History button stands (GUI coordinates).
    platform::Rect HistoryButtonRect() const;

    const platform::OperationTable& Operations() const override;

  protected:
    // The play book resumes a stored play through the hooks below and keeps the free-spin run's
    // counts.
    friend class PlayBook;
    /// Why this machine cannot finish `p` (its configuration changed); empty when it can.
    virtual std::string CheckPlay(const PlayRecord& p);
    /// Finishes a stored play from where it stood (play is set, the bet and lines restored).
    virtual void ResumePlay() {}
    /// Shows a step's window on the machine at rest.
    virtual void ShowWindow(const std::vector<int>& /*window*/) {}
    Message notice_;
    double noticeUntil_ = 0;
    bool deckCovered_ = false;  ///< the deck was last tinted as covered
    bool winShowOn_ = false;
    float winShowTime_ = 0;
    int showLine_ = -1;
    /// The symbols the show changed, with their scale and colour before, given back after.
    struct Touched {
        platform::ObjectRef symbol;
        platform::Vec3 scale;
        platform::Color color;
    };
    std::vector<Touched> winShowTouched_;
    void EndWinShow();
    /// The cells of line i's winning run, in reading order.
    std::vector<int> RunCells(size_t i) const;
    platform::ParticleEmitter::Emission* Emission();
    int freeSpinRun_ = 0;      ///< free spins awarded since the run began
    int freeSpinsPlayed_ = 0;  ///< of those, requested so far
    int lastAward_ = 0;        ///< the last award, shown until awardUntil_
    double awardUntil_ = -1;
    /// The slot record at reel r, slot s, or nullptr when either index is outside the records
    /// (reels are rebuilt while animation routines wait).
    SlotInfo* SlotAt(int r, int s);
    /// The evaluation's tables (kinds and line cells) from the configuration.
    void BuildLineTables();
    std::vector<KindRule> kindRules_;
    std::vector<LineCells> lineCells_;
    PayoutOutcome payout_;
};

/// Every machine of the scene is Idle (true in the lobby, which has none).
bool SceneIdle(platform::Engine& engine);

}  // namespace common
