#pragma once
// The reel machine: five reels of drawn symbols spin down and stop left to right on a window of
// three rows. Scatter symbols win free spins; three or more Bonus symbols on a line open the pick
// game. Everything both machines share (pay lines, controls, displays, win presentation, free-spin
// countdown, rewarded-video poll, input routing) lives in common::SlotMachine.
//
// The operations are split by concern: vegas_slots.cpp (set-up, frame update, GUI pass, the
// configuration check), strips.cpp (building the reels), spin_stop.cpp (spin and reel stop),
// pick_game.cpp (the pick game).
#include <string>
#include <vector>

#include "machine/slot_machine.h"
#include "reels/bonus_object_value.h"

namespace reels {

class VegasSlots : public common::SlotMachine {
  public:
    VegasSlots();

    // --- configured in the scene (the shared ones are in SlotMachine) -------------------------
    int iconsPerReel = 0;            ///< symbols on reel 0's strip; at least 3
    int iconsPerReelDifference = 0;  ///< how many more each next reel has; 0 or more
    float spinSpeed = 0;             ///< top reel speed, scene units per second
    int reboundAmount = 0;           ///< whole units a stopping reel overshoots its resting place
    int reboundSpeed = 0;            ///< rate at which a stopped reel springs back up
    common::BonusInfo bonusInfo;
    /// The picture of a picked item (an opened chest); without one a picked item is hidden.
    platform::SpriteRef openedItemSprite;

    // --- run-time -----------------------------------------------------------------------------
    int tempBonusState = 0;  ///< Bonus count of the latest winning bonus line; >0: game pending
    bool inBonusGame = false;
    bool iconsSet = false;  ///< from the end of set-up on, a rebuilt strip repeats the window
    int prevIconCount = 0;  ///< iconsPerReel as of the last strip build
    common::Coins bonusWinnings = 0;
    std::vector<int> prevFaceIcons;
    float curSpinSpeed = 0;
    float fadeValue = 1;  ///< target opacity of the fade objects: 0 during the pick game
    int picks = 0;

    // --- lifecycle ----------------------------------------------------------------------------
    void SetUp() override;
    void FrameUpdate() override;
    void GuiPass() override;

    /// Every broken requirement of the configuration, each naming its field; empty when the
    /// machine can run. Set-up refuses to start on any of them, and the scene loader reports them.
    std::vector<std::string> Validate() const;
    /// Set-up found the configuration broken: the machine shows nothing and takes no spin.
    bool Inert() const { return inert_; }

    // --- controls -----------------------------------------------------------------------------
    virtual void EarnCredits() {}
    void MaxBet() override;
    /// Highest bet index whose total bet on every line the balance covers; 1000 when none does
    /// (or there is no profile).
    virtual int GetLargestBet();
    /// Asks the next frame update to build one empty line object.
    virtual void CreateLine() { generatingLine = true; }

    // --- strips (strips.cpp) ------------------------------------------------------------------
    virtual void GenerateNewReels();
    virtual void StorePreviousFaceIcons();
    virtual void RemovePreviousReels();
    virtual void UpdateAmountOfReels();
    virtual void UpdateIconsPerReel();
    virtual void PopulateFaceIcons();
    virtual void RepositionReel(int ID, float yPos);

    // --- spin and stop (spin_stop.cpp) --------------------------------------------------------
    virtual void Spin(common::Coins Deduction);
    /// A reel's arrival. Reel 4's ends the spin (FinishSpin) once every reel has sprung back to
    /// rest; until then the spin is settling.
    virtual void StopReel(int key);
    /// Reel 4 has arrived and the reels still spring back; the win waits for them.
    bool Settling() const { return settling_; }
    /// Stops every turning reel at once at rest on the decided window, reel 4 last, and shows
    /// the win.
    void SlamStop() override;
    bool CanSlamStop() const override { return spinning; }

    // --- pick game (pick_game.cpp) ------------------------------------------------------------
    virtual platform::Routine BonusFade();
    virtual void RandomArrangement(std::vector<float>& values);
    virtual void ClickBonus(platform::Vec3 position);
    virtual platform::Routine CheckPicks();
    virtual platform::Routine EndBonusGame();
    /// The prize labels of the GUI pass, while the pick game is open: a picked prize large on
    /// its item, the others (shown at the reveal) smaller and dimmed.
    virtual void DrawPrizeLabels();
    /// The pick game's words: "Pick 3 chests" with the picks left while picking, "You won N"
    /// from the reveal until the reels return.
    void DrawPickGameText();
    /// Whether item i was picked in the open game.
    bool Picked(size_t i) const { return i < picked_.size() && picked_[i]; }

    // --- hooks of SlotMachine -----------------------------------------------------------------
    common::MachineKind Kind() const override { return common::MachineKind::Reel; }
    bool IsBusy() const override { return spinning || inBonusGame; }
    void RequestSpin(common::Coins deduction) override { Spin(deduction); }
    /// Free spins wait while the pick game is open (a pending one stops them in the frame loop).
    bool PicksPending() const override { return inBonusGame; }
    /// From the backdrop's coming to its going: the picking and the total won.
    bool DeckCovered() const override { return (inBonusGame || showWon_) && fadeValue == 0; }
    platform::SceneObject* CellSymbol(int cell) override;
    int* BonusState() override { return &tempBonusState; }
    /// Also while the closing pick game still owes its winnings (the second between the end of
    /// the game and the credit): leaving then would drop them.
    bool LobbyBlocked() const override { return SlotMachine::LobbyBlocked() || bonusWinnings > 0; }
    void OnPress(platform::Vec3 position) override;
    void ComputeLineAnchors() override;
    /// Until the pick game's winnings are credited.
    bool SpinInProgress() const override {
        return spinning || inBonusGame || tempBonusState > 0 || bonusWinnings > 0;
    }
    /// An item can be picked: the game is open, picks are left and the items are pickable.
    bool CanAutoPick() const override;
    /// Picks one of the pickable items at random, through a tap at its place.
    void AutoPick() override;
    float BonusMusicLevel() const override;
    std::string LobbyRefusal() const override;

    const platform::OperationTable& Operations() const override;

  protected:
    /// Turbo's top speed and how much faster the reels reach it.
    static constexpr float kTurboTopSpeed = 2.5f;
    static constexpr float kTurboSpeedUp = 4;
    /// One frame of the turning reels: their way down and each one's stop.
    void MoveReels(float dt);
    /// The rebound of the stopped reels; the end of a settling spin once they are at rest.
    void SettleReels(float dt);
    /// Turbo: every turning reel stops where reel 4 arrived (short of rest by the rebound).
    void StopAllAtGoal();
    /// Every reel stopped and back at its resting place (within kRestTolerance).
    bool ReelsAtRest() const;
    /// The end of the spin after reel 4's stop: the credit, free spins, the pick game, the win
    /// presentation.
    void FinishSpin();
    /// How near its resting place a springing reel counts as at rest (scene units; about
    /// two pixels at the shipped scale). The rebound closes in geometrically and never lands
    /// exactly.
    static constexpr float kRestTolerance = 1.0f / 32;
    // --- resumed plays (vegas_slots.cpp) ------------------------------------------------------
    std::string CheckPlay(const common::PlayRecord& p) override;
    /// A decided spin stops at once on its window; an open pick game reopens as it was.
    void ResumePlay() override;
    void ShowWindow(const std::vector<int>& window) override;

    /// Shows or hides every reel object (the pick game hides them).
    void ShowReels(bool shown);
    /// Switches an item's sprite view and ray-cast collider together.
    static void SetItemPickable(platform::SceneObject& item, bool on);
    platform::SoundOutput* BonusMusic() const;

    bool inert_ = false;
    bool settling_ = false;
    // The pick game as the player sees it.
    std::vector<bool> picked_;
    std::vector<platform::SpriteRef> closedItemSprites_;  ///< each item's own picture
    int picksOffered_ = 0;                                ///< the picks the game opened with
    bool pickingOpen_ = false;  ///< the items can be picked (after the opening)
    bool showWon_ = false;      ///< "You won N" is up
    common::Coins won_ = 0;
    /// Shows item i picked: opened (or hidden without an opened picture), no longer hit.
    void ShowPicked(size_t i);
    bool resumeChecked_ = false;    ///< the store was looked at for a play to resume
    bool keepArrangement_ = false;  ///< the next pick game keeps the prizes as they are

  public:
    // --- anticipation (anticipation.cpp) --------------------------------------------------------
    /// The reels still turning after the landed ones show two Scatters, or two Bonus symbols on
    /// an active line: they turn at kAnticipationPace under a highlight, with a rising sound.
    /// Only what is shown: the window was decided before the reels moved. Turbo and slam stop
    /// leave it out.
    bool Anticipating() const { return anticipating_; }
    static constexpr float kAnticipationPace = 0.4f;

  protected:
    /// After reel `landed` stopped: whether the ones still turning are anticipated.
    void CheckAnticipation(int landed);
    /// The highlight over the anticipated reels (GUI pass).
    void DrawAnticipation();
    bool anticipating_ = false;
    bool slamming_ = false;  ///< inside SlamStop: its stops are one
    bool anticipationClipTried_ = false;
    platform::AudioClipRef anticipationClip_;
};

}  // namespace reels
