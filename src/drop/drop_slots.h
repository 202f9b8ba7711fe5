#pragma once
// The cascading machine: five columns of three symbol bodies that fall onto trap doors. A paid
// spin opens the doors, decides and evaluates the new window, closes the doors and drops fifteen
// new bodies in; once they settle, every winning symbol explodes and the gaps refill from above,
// until a settled window wins nothing.
//
// Its state is the three flags generatingSymbols, dropping and spinning:
//   initial fill  generatingSymbols                        (set-up, until the fill is complete)
//   idle          none                                     (EndSpin)
//   doors open    generatingSymbols, dropping              (a spin was accepted)
//   filling       generatingSymbols, dropping              (1.0 s after acceptance)
//   settling      spinning (+ dropping after a paid spin)  (fill complete, or re-evaluation)
//   resolving     dropping or nothing                      (the settle test started a step)
// A spin is accepted only when idle.
#include <string>
#include <vector>

#include "drop/cascade_rule.h"
#include "machine/slot_machine.h"
#include "platform/drawing.h"
#include "platform/routine.h"
#include "rules/symbol_draw.h"

namespace drop {

class DropSlots : public common::SlotMachine {
  public:
    DropSlots();

    // --- configured in the scene (the shared fields live in SlotMachine) -----------------------
    /// Copied at each exploding symbol; the copy removes itself (its own DelayDestroy).
    platform::ObjectTemplate explosionParticle;
    /// The floors of the columns, door 0 on the left. Door 0's height also fixes the spawn height.
    std::vector<platform::Ref<platform::SpriteView>> trapDoors;
    /// Anchor points of the pay-line drawing, entry i for cell i.
    std::vector<platform::Vec2> elbowPositions;

    // --- run-time ------------------------------------------------------------------------------
    bool dropping = false;
    platform::ObjectRef
        currentSymbolBundle;  ///< "Symbols": parent of every symbol of the current fill
    bool generatingSymbols = false;

    /// Configuration errors, each naming its field; empty when the machine can run.
    std::vector<std::string> Validate() const;
    /// Set-up found configuration errors and left the machine inert.
    bool Inert() const { return inert_; }

    // --- operations, in the machine's order ----------------------------------------------------
    void SetUp() override;
    void FrameUpdate() override;
    virtual platform::Routine GenerateNewColumns();
    virtual void DisableAllVisuals();
    virtual platform::Routine Spin(common::Coins Deduction);
    virtual void PopulateFaceIcons(bool Repopulate);
    virtual int GenerateNewID();
    virtual platform::Routine ExplodeSymbol(int r, int n);
    virtual platform::Routine CheckForWinningSymbols();
    virtual void SpawnSymbol(int r, int s);
    virtual void EndSpin();
    void MaxBet() override;
    void GuiPass() override;

    // --- hooks of the shared machine -----------------------------------------------------------
    common::MachineKind Kind() const override { return common::MachineKind::Drop; }
    bool IsBusy() const override { return spinning || dropping || scattersLeft > 0; }
    void RequestSpin(common::Coins deduction) override { (void)Spin(deduction); }
    bool SpinInProgress() const override { return spinning || dropping || generatingSymbols; }
    void ComputeLineAnchors() override;

    const platform::OperationTable& Operations() const override;

    /// Cascade steps started since set-up (one per settle); read by tests and the benchmark.
    int CascadeSteps() const { return cascadeSteps_; }

  protected:
    /// The cascade goes on from its stored window, with the draws it would have had.
    void ResumePlay() override;
    void ShowWindow(const std::vector<int>& window) override;

  private:
    /// Landing watch and settle test, the part of the frame update that runs while settling.
    void WatchLandings();
    platform::SoundOutput* ClipOutput(int cue) const;
    void PlayCue(int cue);
    bool SlotEmpty(const common::SlotInfo& slot) const { return !slot.sprite; }

    bool inert_ = false;
    int cascadeSteps_ = 0;
    bool resumedPaid_ = false;  ///< the window being resumed has had its credit
};

}  // namespace drop
