/*
 * Implements a recording slot machine and the rig that sets one up in code. The rig's constructor
 * creates the optional player, then the machine object and its line table; a test then adds
 * buttons and displays, calls SetUpLines and drives the machine with taps. Each added button or
 * display is registered twice: in the machine's own list, and in a map of the rig by which the
 * test finds it again.
 */
#include "support/test_machine.h"

#include <string>

#include "platform/physics.h"

namespace support {

using FunctionType = ButtonInfo::FunctionType;
using DisplayType = common::DisplayInfo::FunctionType;

// Both conditions are read after RouteInput, so a press that changes them counts in the same
// frame.
void TestMachine::FrameUpdate() {
    PollRewardedVideo();
    RouteInput();
    if (displayWinningEffects) RunWinningEffects();
    if (scattersLeft > 0) {
        UpdateScatterCounter();
        EngageScatters();
    }
}

void TestMachine::GuiPass() {
    DrawLineBoxes();
    DrawPayTable();
    DrawSettings();
}

const platform::OperationTable& TestMachine::Operations() const {
    // Built once, on the first call, on top of the base class's table. The base call must stay
    // qualified: a plain Operations() would re-enter this override while the static is still being
    // initialised.
    static const platform::OperationTable table(
        SlotMachine::Operations(), {{"Spin", platform::Op(&TestMachine::RequestSpin)}});
    return table;
}

void TestMachine::ComputeLineAnchors() {
    ++anchorCalls;
    // Cells are numbered reel by reel: the bottom cell of the last reel is 4 * 3 + 2 = 14, at (8,
    // -2, 0).
    for (int r = 0; r < 5; ++r)
        for (int k = 0; k < 3; ++k)
            linePositions[r * 3 + k] = {2.0f * r, 2.0f - 2.0f * k, 0};
}

// Each argument is the row the line crosses on that reel, from 0 at the top to 2 at the bottom.
// The casts check nothing, so callers must keep to that range.
LineNumbersInfo Rows(int r0, int r1, int r2, int r3, int r4) {
    using S = LineNumbersInfo::slot;
    LineNumbersInfo rows;
    rows.firstReel = static_cast<S>(r0);
    rows.secondReel = static_cast<S>(r1);
    rows.thirdReel = static_cast<S>(r2);
    rows.forthReel = static_cast<S>(r3);
    rows.fifthReel = static_cast<S>(r4);
    return rows;
}

std::vector<LineNumbersInfo> NineLines() {
    return {Rows(1, 1, 1, 1, 1), Rows(0, 0, 0, 0, 0), Rows(2, 2, 2, 2, 2),
            Rows(0, 1, 2, 1, 0), Rows(2, 1, 0, 1, 2), Rows(1, 0, 0, 0, 1),
            Rows(1, 2, 2, 2, 1), Rows(0, 0, 1, 2, 2), Rows(2, 2, 1, 0, 0)};
}

platform::AudioClipRef Clip(const char* name, double seconds) {
    auto clip = std::make_shared<platform::AudioClip>();
    clip->name = name;
    clip->length = seconds;
    return clip;
}

platform::SpriteRef Picture(const char* name) {
    auto t = std::make_shared<platform::Texture>();
    t->name = name;
    t->width = 100;
    t->height = 100;
    return t;
}

MachineRig::MachineRig(RigOptions options) {
    if (options.withProfile) player = h->Instantiate(PlayerTemplate());
    machineObject = h->CreateObject("Machine");
    machineObject->SetPosition({0, 0, -10});
    machineObject->AddComponent<platform::SceneView>();
    machineObject->AddComponent<platform::SoundOutput>();
    machine = &machineObject->AddComponent<TestMachine>();
    machine->kind = options.kind;
    if (player) machine->userData = player->GetRef<common::UserData>();
    machine->linesInfo.lineBlock = Picture("LineBlock");
    machine->linesInfo.lineBoxSize = {40, 30};
    machine->linesInfo.lineNumberSize = 20.7f;
    machine->linesInfo.lineShader = std::make_shared<platform::Shader>(platform::Shader{"Line"});
    machine->linesInfo.lineWidth = 0.1f;
    for (size_t i = 0; i < options.lines.size(); ++i) {
        common::LineInfo line;
        line.LineNumbers = options.lines[i];
        const float x = i < options.boxX.size() ? options.boxX[i] : -3.0f;
        // Boxes step down half a unit per line: the ninth (i = 8) stands at y = 2 - 4 = -2.
        line.lineBoxPosition = {x, 2.0f - 0.5f * static_cast<float>(i), 0};
        line.thisColor = {0.1f * static_cast<float>(i), 0.5f, 1, 1};
        if (options.lineObjects) {
            ObjectRef parent = h->CreateObject("Line " + std::to_string(i + 1));
            parent->AddComponent<platform::LineStrip>();
            for (int s = 0; s < 5; ++s) {
                ObjectRef child = h->CreateObject("Segment " + std::to_string(s));
                child->AddComponent<platform::LineStrip>();
                child->SetParent(parent.get());
            }
            // Without line objects this stays empty, and LinesShown reports the line as not shown.
            line.lineParent = parent;
        }
        machine->linesInfo.lineInfo.push_back(std::move(line));
    }
}

// A second button of the same type joins the machine's list but replaces the first in the map, so
// TapButton reaches only the newer one.
ObjectRef MachineRig::AddButton(FunctionType type, Vec3 at) {
    ObjectRef button = h->CreateObject(std::string(common::Name(type)) + " Button");
    button->SetPosition(at);
    button->AddComponent<platform::SpriteView>().sprite = Picture("Button");
    button->AddComponent<platform::BoxCollider3D>().size = {1, 1, 0.2f};
    common::ButtonInfo info;
    info.sprite = button;
    info.functionType = type;
    machine->buttonInfo.push_back(info);
    buttons[type] = button;
    return button;
}

void MachineRig::AddDisplays() {
    for (DisplayType type : {DisplayType::LineCount, DisplayType::BetAmount, DisplayType::TotalBet,
                             DisplayType::TotalWin}) {
        ObjectRef o = h->CreateObject(std::string(common::Name(type)) + " Display");
        auto& label = o->AddComponent<platform::TextLabel>();
        // A label that still reads this has not been written since it was made.
        label.text = "unset";
        common::DisplayInfo info;
        info.textObject = o->GetRef<platform::TextLabel>();
        info.functionType = type;
        machine->displayInfo.push_back(info);
        displays[type] = info.textObject;
    }
}

void MachineRig::SetUpLines() {
    // Add displays before this call, since the last step fills them. The line count is set ahead
    // of it so that the text is made from the full count.
    machine->GenerateLineInfo();
    machine->lineCount = static_cast<int>(machine->linesInfo.lineInfo.size());
    machine->deck.UpdateText();
}

Vec2 MachineRig::ScreenPoint(Vec3 world) const {
    const Vec3 s = machineObject->GetComponent<platform::SceneView>()->WorldToScreenPoint(world);
    return {s.x, s.y};
}

void MachineRig::TapButton(FunctionType type) {
    // A type that was never added makes at() throw. A button at (1, 2, 0) on the default screen is
    // tapped at (640 + 72, 360 + 144) = (712, 504).
    h.Tap(ScreenPoint(buttons.at(type)->Position()));
}

std::vector<bool> MachineRig::LinesShown() const {
    std::vector<bool> shown;
    for (const common::LineInfo& line : machine->linesInfo.lineInfo)
        shown.push_back(line.lineParent && line.lineParent->ActiveSelf());
    return shown;
}

platform::ObjectTemplate PlayerTemplate(std::vector<common::AudioInfo> audio) {
    // The clips are captured by value because the template outlives this call; each player it
    // builds gets its own copy of the list.
    return [audio](platform::Engine& engine) {
        ObjectRef player = engine.CreateObject("Player");
        player->tag = "Player";
        player->AddComponent<platform::SoundOutput>();
        auto& profile = player->AddComponent<common::UserData>();
        auto label = [&](const char* name) {
            ObjectRef o = engine.CreateObject(name);
            o->AddComponent<platform::TextLabel>();
            o->SetParent(player.get());
            return o->GetRef<platform::TextLabel>();
        };
        profile.coinText = label("CoinText");
        profile.levelText = label("LevelText");
        profile.expText = label("ExpText");
        ObjectRef bar = engine.CreateObject("ExpBar");
        bar->AddComponent<platform::SpriteView>().sprite = Picture("Bar");
        bar->transform.localScale = {0, 1, 1};
        bar->SetParent(player.get());
        profile.expBar = bar->GetRef<platform::SpriteView>();
        profile.audioInfo = audio;
        return player;
    };
}

}  // namespace support
