// Pay-line layout, line strips, the line-object builder, line boxes and the evaluation wrapper.
#include <gtest/gtest.h>

#include <set>

#include "support/test_machine.h"

namespace {

using common::LineInfo;
using common::MachineKind;
using platform::GuiCommand;
using platform::LineStrip;
using platform::ObjectRef;
using platform::Vec3;
using support::MachineRig;
using support::RigOptions;
using support::Rows;

// Compares each component within 1e-5, because the expected points come from float sums and
// divisions that need not match bit for bit. The text in `what` names the strip end that missed.
void ExpectNear(Vec3 actual, Vec3 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

// A line's six strips are the one on its parent object, read here, and one on each of the parent's
// five children, read by Segment. Both helpers need a line with an object, so they don't suit a
// rig built with `lineObjects = false`.
LineStrip& Lead(const LineInfo& line) {
    return *line.lineParent->GetComponent<LineStrip>();
}
LineStrip& Segment(const LineInfo& line, int s) {
    return *line.lineParent->Child(s)->GetComponent<LineStrip>();
}

TEST(PayLines, CellIndicesFollowTheRowOfEachReel) {
    struct Case {
        common::LineNumbersInfo rows;
        std::vector<int> cells;
    };
    // Cells are numbered down each reel, three to a reel, so a cell is reel * 3 + row with both
    // counted from 0. Rows 2, 1, 0, 1, 2 give 0+2, 3+1, 6+0, 9+1 and 12+2, that is 2, 4, 6, 10,
    // 14.
    const Case cases[] = {
        {Rows(1, 1, 1, 1, 1), {1, 4, 7, 10, 13}},
        {Rows(0, 0, 0, 0, 0), {0, 3, 6, 9, 12}},
        {Rows(2, 1, 0, 1, 2), {2, 4, 6, 10, 14}},
        {Rows(0, 1, 2, 1, 0), {0, 4, 8, 10, 12}},
    };
    for (MachineKind kind : {MachineKind::Reel, MachineKind::Drop}) {
        RigOptions options;
        options.kind = kind;
        // The rig's default lines go first, so that line i of the machine is case i of the table.
        options.lines.clear();
        for (const Case& c : cases)
            options.lines.push_back(c.rows);
        MachineRig rig(options);
        rig.machine->linesInfo.lineInfo[0].lineNumbers = {7, 7, 7};  // stale: replaced
        rig.SetUpLines();
        for (size_t i = 0; i < std::size(cases); ++i) {
            EXPECT_EQ(rig.Line(static_cast<int>(i)).lineNumbers, cases[i].cells)
                << "line " << i + 1 << (kind == MachineKind::Reel ? " reel" : " drop");
        }
    }
}

TEST(PayLines, SetUpHidesEveryLineAndTakesTheAnchorsOnce) {
    MachineRig rig;
    // Shown beforehand, so that finding them hidden afterwards is the work of SetUpLines and not
    // just the state they were built in.
    for (auto& line : rig.machine->linesInfo.lineInfo)
        line.lineParent->SetActive(true);
    rig.SetUpLines();
    EXPECT_EQ(rig.machine->anchorCalls, 1);
    EXPECT_EQ(rig.LinesShown(), std::vector<bool>(9, false));
}

// A line runs inside the reel window only: from the window's edge (half a reel beyond the first
// cell's centre) through its cells to the other edge, clear of the line numbers beside it.
TEST(PayLines, ABoxAtZeroDrawsFromTheLeftAndJustRightOfItFromTheRight) {
    RigOptions options;
    // Both lines take the same rows and differ only in their box's x, so any difference in drawing
    // direction comes from that x. Zero is the boundary and still counts as left.
    options.lines = {Rows(0, 1, 2, 1, 0), Rows(0, 1, 2, 1, 0)};
    options.boxX = {0.0f, 0.01f};
    MachineRig rig(options);
    rig.SetUpLines();
    const auto& anchors = rig.machine->linePositions;
    const LineInfo& forward = rig.Line(0);
    const LineInfo& reversed = rig.Line(1);
    // The anchors are indexed by cell, so rows 0, 1, 2, 1, 0 pick 0, 4, 8, 10 and 12. In `a` the
    // index is the reel.
    const Vec3 a[5] = {anchors[0], anchors[4], anchors[8], anchors[10], anchors[12]};

    // From the first reel's centre to the fifth's is four reel spacings, so an eighth of it is
    // half a spacing. With reels 2 units apart that is 8 / 8 = 1.
    const Vec3 edge{(a[4].x - a[0].x) / 8, 0, 0};
    ExpectNear(Lead(forward).GetPosition(0), a[0] - edge, "forward lead from the left edge");
    ExpectNear(Lead(forward).GetPosition(1), a[0], "forward lead to reel 1");
    // Drawn forward, segment s runs from reel s to reel s + 1 counted from 0, which leaves segment
    // 4 as the tail out to the right edge.
    for (int s = 0; s < 4; ++s) {
        ExpectNear(Segment(forward, s).GetPosition(0), a[s], "forward segment from");
        ExpectNear(Segment(forward, s).GetPosition(1), a[s + 1], "forward segment to");
    }
    ExpectNear(Segment(forward, 4).GetPosition(0), a[4], "forward tail from");
    ExpectNear(Segment(forward, 4).GetPosition(1), a[4] + edge, "forward tail to the right edge");

    ExpectNear(Lead(reversed).GetPosition(0), a[4] + edge, "reversed lead from the right edge");
    ExpectNear(Lead(reversed).GetPosition(1), a[4], "reversed lead to reel 5");
    // Drawn in reverse, a segment still starts at the reel of its own index but runs to the one
    // before it, so the tail is now segment 0.
    for (int s = 4; s > 0; --s) {
        ExpectNear(Segment(reversed, s).GetPosition(0), a[s], "reversed segment from");
        ExpectNear(Segment(reversed, s).GetPosition(1), a[s - 1], "reversed segment to");
    }
    ExpectNear(Segment(reversed, 0).GetPosition(0), a[0], "reversed tail from");
    ExpectNear(Segment(reversed, 0).GetPosition(1), a[0] - edge, "reversed tail to the left edge");
}

TEST(PayLines, AllSixStripsOfALineShareItsOwnMaterialAndWidth) {
    MachineRig rig;
    rig.SetUpLines();
    const auto& lines = rig.machine->linesInfo;
    // Holds addresses, not colours: two lines sharing one material would collapse into one entry
    // and make the final count too small, even if their colours matched.
    std::set<const platform::Material*> perLine;
    for (const LineInfo& line : lines.lineInfo) {
        const platform::MaterialRef material = Lead(line).material;
        ASSERT_TRUE(material);
        EXPECT_EQ(material->color, line.thisColor);
        EXPECT_EQ(material->shader, lines.lineShader);
        EXPECT_EQ(Lead(line).startWidth, 0.1f);
        for (int s = 0; s < 5; ++s) {
            EXPECT_EQ(Segment(line, s).material, material);
            EXPECT_EQ(Segment(line, s).startWidth, 0.1f);
            EXPECT_EQ(Segment(line, s).endWidth, 0.1f);
        }
        perLine.insert(material.get());
    }
    EXPECT_EQ(perLine.size(), lines.lineInfo.size()) << "each line has a material of its own";
}

TEST(PayLines, TheReelMachineSkipsALineWithoutObjectTheDropMachineDoesNot) {
    for (MachineKind kind : {MachineKind::Reel, MachineKind::Drop}) {
        RigOptions options;
        options.kind = kind;
        options.lineObjects = false;
        options.lines = {Rows(1, 1, 1, 1, 1)};
        MachineRig rig(options);
        // Emptied so that the check below can tell a line that SetUpLines skipped from one it
        // filled in.
        rig.Line(0).lineNumbers = {};
        rig.SetUpLines();
        const std::vector<int> expected =
            kind == MachineKind::Reel ? std::vector<int>{} : std::vector<int>{1, 4, 7, 10, 13};
        EXPECT_EQ(rig.Line(0).lineNumbers, expected);
        // Such a reel line is still read by its rows rather than failing the evaluation.
        rig.machine->iconInfo.resize(2);
        // Icon 0 fills all fifteen cells, so the line matches whichever row it reads. A payout for
        // three is the only one set here.
        rig.machine->iconInfo[0].xThree = 1;
        rig.machine->faceIcons.assign(15, 0);
        rig.machine->CalculatePayout();
        EXPECT_TRUE(rig.Line(0).winner);
    }
}

TEST(PayLines, SetVisualsShowsTheActiveLinesAndStopsThePresentation) {
    MachineRig rig;
    rig.SetUpLines();
    // Raised first, so that the false expected at the end can only come from SetVisuals.
    rig.machine->displayWinningEffects = true;
    rig.machine->lineCount = 3;
    rig.machine->SetVisuals();
    EXPECT_EQ(rig.LinesShown(),
              (std::vector<bool>{true, true, true, false, false, false, false, false, false}));
    EXPECT_FALSE(rig.machine->displayWinningEffects);
}

TEST(PayLines, TwoBuildRequestsMakeOneManagerWithTwoHiddenLineObjects) {
    MachineRig rig;
    // The first call has to build the manager and clear this flag. The second finds the manager
    // already in `machine->lines` and only adds a child to it.
    rig.machine->generatingLine = true;
    rig.machine->GenerateNewLine();
    EXPECT_FALSE(rig.machine->generatingLine);
    rig.machine->GenerateNewLine();

    // Counts over the whole scene, since `machine->lines` shows one manager only and would not
    // reveal a second one left behind.
    int managers = 0;
    for (platform::SceneObject* o : rig.h->AllObjects())
        managers += o->name == "LineManager";
    EXPECT_EQ(managers, 1);
    platform::SceneObject* manager = rig.machine->lines.get();
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->name, "LineManager");
    ASSERT_EQ(manager->Children().size(), 2u);
    for (const auto& newLine : manager->Children()) {
        EXPECT_EQ(newLine->name, "NewLine");
        EXPECT_FALSE(newLine->ActiveSelf());
        // The built object has the same shape that Lead and Segment read: a strip on the parent
        // and one on each of its five children.
        EXPECT_TRUE(newLine->GetComponent<LineStrip>());
        ASSERT_EQ(newLine->Children().size(), 5u);
        for (int s = 0; s < 5; ++s) {
            EXPECT_EQ(newLine->Child(s)->name, "Segment " + std::to_string(s));
            EXPECT_TRUE(newLine->Child(s)->GetComponent<LineStrip>());
        }
    }
}

TEST(PayLines, AConfiguredManagerIsReused) {
    MachineRig rig;
    // Named differently from the built manager, so the search for "LineManager" at the end proves
    // that none was made beside it.
    ObjectRef own = rig.h->CreateObject("Lines");
    rig.machine->lines = own;
    rig.machine->GenerateNewLine();
    EXPECT_EQ(own->Children().size(), 1u);
    EXPECT_EQ(rig.h->Find("LineManager"), nullptr);
}

// Filters the last frame's GUI commands by kind and keeps their drawing order, which is why box i
// and label i can be matched with line i. A frame must have been stepped first.
std::vector<GuiCommand> Commands(MachineRig& rig, GuiCommand::Kind kind) {
    std::vector<GuiCommand> out;
    for (const GuiCommand& c : rig.h->LastDrawList().gui)
        if (c.kind == kind) out.push_back(c);
    return out;
}

TEST(LineBoxes, EveryConfiguredLineGetsANumberedBoxWhateverTheLineCount) {
    for (MachineKind kind : {MachineKind::Reel, MachineKind::Drop}) {
        RigOptions options;
        options.kind = kind;
        MachineRig rig(options);
        rig.SetUpLines();
        // One line in play, yet nine boxes are expected below: the boxes depend on the configured
        // lines, not on the active ones.
        rig.machine->lineCount = 1;
        rig.h.Step(1);
        const auto boxes = Commands(rig, GuiCommand::Texture);
        const auto labels = Commands(rig, GuiCommand::Label);
        ASSERT_EQ(boxes.size(), 9u);
        ASSERT_EQ(labels.size(), 9u);
        for (int i = 0; i < 9; ++i) {
            const LineInfo& line = rig.Line(i);
            // Scene to screen: 72 pixels per unit around the centre of 1280 × 720, y flipped.
            const float gx = line.lineBoxPosition.x * 72 + 640;
            const float gy = 720 - (line.lineBoxPosition.y * 72 + 360);
            // A 40 by 30 box centred on the line's box position. A position of (0, 0) gives gx 640
            // and gy 360, so the box is {620, 345, 40, 30}.
            const platform::Rect box{gx - 20, gy - 15, 40, 30};
            EXPECT_EQ(boxes[i].rect, box);
            EXPECT_EQ(boxes[i].texture, rig.machine->linesInfo.lineBlock);
            EXPECT_EQ(boxes[i].color, line.thisColor);
            EXPECT_EQ(labels[i].text, std::to_string(i + 1));
            EXPECT_EQ(labels[i].color, platform::Color::Black());
            EXPECT_EQ(labels[i].fontSize, 20) << "20.7 truncated";
            EXPECT_EQ(labels[i].style.alignment, platform::GuiAlign::MiddleCenter);
            // The reel machine centres a larger 50 by 50 label on the same point, {615, 335, 50,
            // 50} for a position of (0, 0). The drop machine reuses the box's own rectangle.
            const platform::Rect expected =
                kind == MachineKind::Reel ? platform::Rect{gx - 25, gy - 25, 50, 50} : box;
            EXPECT_EQ(labels[i].rect, expected);
        }
        EXPECT_EQ(rig.h->gui().skin->Style("label").fontSize, 0)
            << "the skin's own label style is left alone";
    }
}

TEST(CalculatePayout, HidesEveryLineAndWritesTheResultsIntoTheRecords) {
    MachineRig rig;
    rig.SetUpLines();
    auto& m = *rig.machine;
    // Icon 3 keeps its defaults and serves as filler between the symbols that matter.
    m.iconInfo.resize(4);
    m.iconInfo[0].xThree = 5;
    m.iconInfo[1].iconType = common::IconType::Bonus;
    m.iconInfo[2].iconType = common::IconType::Scatter;
    // Middle row: 0 0 0 on reels 1-3; bonus symbols on the top row of reels 1, 3, 5; two
    // scatters at the bottom (too few to count).
    m.faceIcons = {1, 0, 2, 3, 0, 3, 1, 0, 2, 3, 3, 3, 1, 3, 3};
    m.currentBet = 2;  // 0.5 per line
    // A value left from before, so that an evaluation which wrote its own count of two would show.
    m.tempScatter = 6;
    m.lineCount = 2;
    for (auto& line : m.linesInfo.lineInfo)
        line.lineParent->SetActive(true);
    rig.Line(8).winner = true;
    m.CalculatePayout();

    EXPECT_EQ(rig.LinesShown(), std::vector<bool>(9, false));
    EXPECT_TRUE(rig.Line(0).winner);
    // The payout of 5 for three times the 0.5 staked on the line.
    EXPECT_FLOAT_EQ(rig.Line(0).winningValue, 2.5f);
    // One entry for each of the three matching reels. The values are not the icon's index, which
    // is 0 here.
    EXPECT_EQ(rig.Line(0).winningIconIDs, (std::vector<int>{1, 1, 1}));
    EXPECT_TRUE(rig.Line(1).winner) << "three Bonus symbols on line 2";
    // The three symbols stand on reels 1, 3 and 5, so Bonus symbols on a line count without being
    // next to each other.
    EXPECT_EQ(m.tempBonusState, 3);
    EXPECT_FALSE(rig.Line(8).winner) << "every line is cleared, evaluated or not";
    EXPECT_EQ(m.tempScatter, 6) << "two scatters leave it as it was";
}

}  // namespace
