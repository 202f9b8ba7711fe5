#pragma once
// A small slot machine for the shared machine code's tests: it fills SlotMachine's hooks with
// recorders, and a rig builds it in code on a headless engine with a machine view, buttons with
// ray-cast colliders, line objects with five segment children and number displays.
#include <map>
#include <memory>
#include <vector>

#include "machine/slot_machine.h"
#include "platform/engine.h"
#include "platform/headless/headless.h"
#include "profile/user_data.h"

namespace support {

using common::ButtonInfo;
using common::LineNumbersInfo;
using common::MachineKind;
using platform::ObjectRef;
using platform::Ref;
using platform::Vec2;
using platform::Vec3;

class TestMachine : public common::SlotMachine {
  public:
    MachineKind kind = MachineKind::Reel;
    bool busy = false;
    bool pickGameOpen = false;
    int tempBonusState = 0;

    /// RequestSpin calls by deduction: spin presses (the total bet) and free spins (0).
    std::vector<double> spinRequests;
    int maxBetCalls = 0;
    int anchorCalls = 0;

    /// The shared frame steps in the machines' order: poll, presses, effects, free spins.
    void FrameUpdate() override;
    /// Line boxes, then the pay-table overlay and the settings panel.
    void GuiPass() override;

    void MaxBet() override { ++maxBetCalls; }
    MachineKind Kind() const override { return kind; }
    bool IsBusy() const override { return busy; }
    void RequestSpin(double deduction) override { spinRequests.push_back(deduction); }
    bool PicksPending() const override { return pickGameOpen; }
    int* BonusState() override { return kind == MachineKind::Reel ? &tempBonusState : nullptr; }
    /// Anchor of cell 3r + k: (2r, 2 − 2k, 0), reels 2 units apart, rows top to bottom.
    void ComputeLineAnchors() override;

    /// "Spin" by name (a scene's own trigger) asks RequestSpin, as in the machines.
    const platform::OperationTable& Operations() const override;
};

/// The classic nine lines: middle, top, bottom, V, inverted V and four zigzags.
std::vector<LineNumbersInfo> NineLines();
LineNumbersInfo Rows(int r0, int r1, int r2, int r3, int r4);

struct RigOptions {
    MachineKind kind = MachineKind::Reel;
    std::vector<LineNumbersInfo> lines = NineLines();
    /// x of each line's box; lines beyond the list stand at x = −3 (drawn from the left).
    std::vector<float> boxX;
    /// Build the lines' objects (the reel machine skips lines without one).
    bool lineObjects = true;
    /// Make the player object first (as the lobby does before any machine scene), so its
    /// count-up runs before the machine's frame update, and hand it to the machine.
    bool withProfile = false;
};

/// A machine on a headless engine. The machine's object carries a scene view at (0, 0, −10)
/// (72 pixels per unit on the default 1280 × 720 screen) and a sound output.
struct MachineRig {
    explicit MachineRig(RigOptions options = {});

    platform::Headless h;
    TestMachine* machine = nullptr;
    ObjectRef machineObject;
    ObjectRef player;  ///< with RigOptions::withProfile
    std::map<ButtonInfo::FunctionType, ObjectRef> buttons;
    std::map<common::DisplayInfo::FunctionType, Ref<platform::TextLabel>> displays;

    /// Adds a button with a 1 × 1 ray-cast box and a sprite view at a scene point.
    ObjectRef AddButton(ButtonInfo::FunctionType type, Vec3 at);
    /// Adds one display of each kind.
    void AddDisplays();
    /// The set-up steps the machines share: line layout, all lines active, displays filled.
    void SetUpLines();
    /// Screen point (origin bottom left) of a scene point, through the machine view.
    Vec2 ScreenPoint(Vec3 world) const;
    /// Taps the centre of a button in the next frame.
    void TapButton(ButtonInfo::FunctionType type);
    common::LineInfo& Line(int i) { return machine->linesInfo.lineInfo.at(i); }
    /// Active flags of every line object, line 1 first.
    std::vector<bool> LinesShown() const;
};

/// The player object as the lobby's template builds it: tag "Player", a sound output, the
/// profile with its three labels (children "CoinText", "LevelText", "ExpText") and the bar
/// ("ExpBar", scale 0 × 1 × 1).
platform::ObjectTemplate PlayerTemplate(std::vector<common::AudioInfo> audio = {});

/// A sound clip of the given length (nothing to decode: sounds are timed by their length).
platform::AudioClipRef Clip(const char* name, double seconds);
/// A picture of 100 × 100 pixels, made in code.
platform::SpriteRef Picture(const char* name);

}  // namespace support
