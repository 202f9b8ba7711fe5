// Pay-line layout, line strips, line boxes and the evaluation wrapper of both machines.
#include <string>

#include "machine/slot_machine.h"
#include "overlays/style.h"
#include "platform/engine.h"
#include "platform/gui.h"
#include "platform/text_metrics.h"

namespace common {

using platform::ObjectRef;
using platform::Vec2;
using platform::Vec3;

namespace {

// Accepts null, so callers can pass a missing parent or child directly and test only the result.
platform::LineStrip* StripOf(platform::SceneObject* o) {
    return o ? o->GetComponent<platform::LineStrip>() : nullptr;
}

void PlaceStrip(platform::LineStrip& strip, Vec3 from, Vec3 to, float width) {
    strip.SetPosition(0, from);
    strip.SetPosition(1, to);
    strip.startWidth = width;
    strip.endWidth = width;
}

// Half a reel's width, the run from the first or last cell's centre to the window's edge: a line
// starts and ends there, inside the window, and leaves the line numbers beside it clear.
Vec3 ToWindowEdge(Vec3 first, Vec3 last) {
    // The two centres lie four reel spacings apart, so an eighth of their distance is half a
    // spacing: centres at x = -4 and 4 give an offset of 1. Y stays 0, so the end pieces run
    // level.
    return {(last.x - first.x) / 8, 0, 0};
}

}  // namespace

// Prepares each line once its anchors are computed: hides its object, colours its lead strip,
// expands its cells and lays its strips. The cells must be assigned before the visuals, which look
// up their positions through lineNumbers.
void SlotMachine::GenerateLineInfo() {
    ComputeLineAnchors();
    for (size_t i = 0; i < linesInfo.lineInfo.size(); ++i) {
        LineInfo& line = linesInfo.lineInfo[i];
        platform::SceneObject* parent = line.lineParent.get();
        // Only a reel machine skips a line without an object. Otherwise the line still gets its
        // cells below, and the visuals return early for want of a lead strip.
        if (Kind() == MachineKind::Reel && !parent) continue;
        if (parent) parent->SetActive(false);
        if (platform::LineStrip* strip = StripOf(parent)) {
            // A material of its own for each line, because the colour is set on the material; the
            // visuals then hand this one on to the line's segments.
            strip->material = std::make_shared<platform::Material>();
            strip->material->shader = linesInfo.lineShader;
            strip->material->color = line.thisColor;
        }
        const std::array<int, 5> cells = BuildLineNumbers(line.LineNumbers);
        line.lineNumbers.assign(cells.begin(), cells.end());
        // A box at positive x has its lead strip at the last cell's end, any other box at the
        // first cell's end.
        if (line.lineBoxPosition.x > 0) {
            ReverseLineVisuals(static_cast<int>(i));
        } else {
            LineVisuals(static_cast<int>(i));
        }
    }
}

// Lays a line as six strips: the lead runs from the window's edge to cell 0, children 0 to 3 each
// join cell s to cell s + 1, and child 4 runs from cell 4 out to the other edge.
void SlotMachine::LineVisuals(int ID) {
    if (ID < 0 || static_cast<size_t>(ID) >= linesInfo.lineInfo.size()) return;
    const LineInfo& line = linesInfo.lineInfo[ID];
    platform::SceneObject* parent = line.lineParent.get();
    platform::LineStrip* lead = StripOf(parent);
    // The anchors below index cells 0 to 4 without a check of their own, so a shorter list must
    // stop here.
    if (!lead || line.lineNumbers.size() < 5) return;
    auto anchor = [&](int n) { return linePositions.at(line.lineNumbers[n]); };
    const float width = linesInfo.lineWidth;

    const Vec3 edge = ToWindowEdge(anchor(0), anchor(4));
    PlaceStrip(*lead, anchor(0) - edge, anchor(0), width);
    platform::MaterialRef material = lead->material;
    for (int s = 0; s < 5; ++s) {
        platform::LineStrip* strip = StripOf(parent->Child(s));
        // A missing segment leaves a gap, but the material still passes on to the next one.
        if (!strip) continue;
        strip->material = material;
        const Vec3 end = s < 4 ? anchor(s + 1) : anchor(4) + edge;
        PlaceStrip(*strip, anchor(s), end, width);
        material = strip->material;
    }
}

// The mirror of LineVisuals: the lead enters at cell 4 and the segments run back towards cell 0.
// Child s still starts at cell s, so child 4 joins cells 4 and 3, and child 0 runs out to the
// edge.
void SlotMachine::ReverseLineVisuals(int ID) {
    if (ID < 0 || static_cast<size_t>(ID) >= linesInfo.lineInfo.size()) return;
    const LineInfo& line = linesInfo.lineInfo[ID];
    platform::SceneObject* parent = line.lineParent.get();
    platform::LineStrip* lead = StripOf(parent);
    if (!lead || line.lineNumbers.size() < 5) return;
    auto anchor = [&](int n) { return linePositions.at(line.lineNumbers[n]); };
    const float width = linesInfo.lineWidth;

    const Vec3 edge = ToWindowEdge(anchor(0), anchor(4));
    PlaceStrip(*lead, anchor(4) + edge, anchor(4), width);
    platform::MaterialRef material = lead->material;
    for (int s = 4; s >= 0; --s) {
        platform::LineStrip* strip = StripOf(parent->Child(s));
        if (!strip) continue;
        strip->material = material;
        const Vec3 end = s > 0 ? anchor(s - 1) : anchor(0) - edge;
        PlaceStrip(*strip, anchor(s), end, width);
        material = strip->material;
    }
}

// Shows the lines in play and hides the rest: a lineCount of 9 shows indexes 0 to 8. Lines without
// an object are passed over.
void SlotMachine::SetVisuals() {
    displayWinningEffects = false;
    for (size_t i = 0; i < linesInfo.lineInfo.size(); ++i) {
        if (platform::SceneObject* parent = linesInfo.lineInfo[i].lineParent.get()) {
            parent->SetActive(static_cast<int>(i) < lineCount);
        }
    }
}

// Builds a hidden line in the shape the visuals rely on: a strip on the parent and five child
// segments, added in order because they are fetched by index. The manager object is created once
// and reused.
void SlotMachine::GenerateNewLine() {
    if (!lines) lines = engine().CreateObject("LineManager");
    ObjectRef newLine = engine().CreateObject("NewLine");
    newLine->AddComponent<platform::LineStrip>();
    for (int k = 0; k < 5; ++k) {
        ObjectRef segment = engine().CreateObject("Segment " + std::to_string(k));
        segment->AddComponent<platform::LineStrip>();
        segment->SetParent(newLine.get());
    }
    newLine->SetParent(lines.get());
    newLine->SetActive(false);
    generatingLine = false;
}

// Draws every line's numbered box, played or not, then the banner naming the winners. The GUI
// colour is shared state, so it is saved here and put back at the end.
void SlotMachine::DrawLineBoxes() {
    platform::SceneView* view = MachineView();
    if (!view) return;
    platform::Gui& gui = engine().gui();
    const platform::Color previous = gui.color;
    const float screenHeight = engine().ScreenSize().y;
    // The scene gives the boxes' size at 720 lines; they scale with the view as the reels do.
    const float s = style::Scale(engine().ScreenSize());
    const Vec2 boxSize = linesInfo.lineBoxSize * s;
    // A copy: the numbers' size and centring must not leak into other labels of the skin.
    platform::GuiStyle numberStyle = gui.skin->Style("label");
    numberStyle.alignment = platform::GuiAlign::MiddleCenter;

    for (size_t i = 0; i < linesInfo.lineInfo.size(); ++i) {
        const LineInfo& line = linesInfo.lineInfo[i];
        const Vec3 screen = view->WorldToScreenPoint(line.lineBoxPosition);
        const float gx = screen.x;
        // Screen points count y from the bottom, the GUI from the top.
        const float gy = screenHeight - screen.y;
        const platform::Rect box{gx - boxSize.x / 2, gy - boxSize.y / 2, boxSize.x, boxSize.y};
        // A winning line's box stands in a white outline, a larger box behind its own: its
        // colour alone would not tell it.
        if (line.winner && !IsBusy()) {
            // At least 2 pixels, so the outline survives a small view: at a scale of 0.25, 4 * s
            // would be only 1.
            const float w = std::max(2.0f, 4 * s);
            gui.color = platform::Color::White();
            gui.DrawTexture({box.x - w, box.y - w, box.w + 2 * w, box.h + 2 * w},
                            linesInfo.lineBlock);
        }
        gui.color = line.thisColor;
        gui.DrawTexture(box, linesInfo.lineBlock);
        gui.color = platform::Color::Black();
        // The cast cuts off the fraction, so a tiny scale could give 0; the size is kept at 1 or
        // more.
        numberStyle.fontSize = std::max(1, static_cast<int>(linesInfo.lineNumberSize * s));
        const std::string number = std::to_string(i + 1);
        if (Kind() == MachineKind::Reel) {
            // The number gets a square of its own around the box's centre, so its room does not
            // depend on the box's size.
            gui.Label({gx - 25 * s, gy - 25 * s, 50 * s, 50 * s}, number, numberStyle);
        } else {
            gui.Label(box, number, numberStyle);
        }
    }
    // And the window says which lines won, by number.
    std::string winners;
    int count = 0;
    for (size_t i = 0; i < linesInfo.lineInfo.size(); ++i) {
        if (!linesInfo.lineInfo[i].winner) continue;
        // The comma goes before each number but the first, and numbers count from 1: winners at
        // indexes 0 and 4 read "1, 5".
        winners += (count++ ? ", " : "") + std::to_string(i + 1);
    }
    if (count > 0 && !IsBusy() && !OverlayOpen()) {
        const platform::Rect window = WindowOnScreen();
        const std::string text = (count == 1 ? "WINNING LINE " : "WINNING LINES ") + winners;
        const int size = style::Px(24, engine().ScreenSize());
        // Measured at the size it is drawn in, plus 12 scaled units either side. The label is 36
        // units high and starts 18 above the window, so it straddles the top edge.
        const float w = platform::TextWidth(text, size, true) + 24 * s;
        gui.color = platform::Color::White();
        gui.Label({window.x + (window.w - w) / 2, window.y - 18 * s, w, 36 * s}, text,
                  style::Banner(size));
    }
    gui.color = previous;
}

// Rebuilds the evaluator's tables from the current icons and lines. lineCells_ keeps the order of
// lineInfo, so one index means the same line in both.
void SlotMachine::BuildLineTables() {
    kindRules_ = BuildKindRules(iconInfo);
    lineCells_.resize(linesInfo.lineInfo.size());
    for (size_t j = 0; j < linesInfo.lineInfo.size(); ++j) {
        // A reel-machine line without a line object is skipped at set-up and keeps its
        // configured lineNumbers (checked by the machine's Validate).
        lineCells_[j] = BuildLineCells(linesInfo.lineInfo[j]);
    }
}

// Hides all lines, evaluates those in play and applies the result. payout_ carries it through the
// three last calls, whose order matters: the pays are rounded before they are applied.
void SlotMachine::CalculatePayout() {
    for (LineInfo& line : linesInfo.lineInfo) {
        if (platform::SceneObject* parent = line.lineParent.get()) parent->SetActive(false);
    }
    BuildLineTables();
    // Negative counts become 0 before the unsigned comparison, where -1 would turn into a huge
    // number and evaluate every line. A count above the table's size is cut to it: 20 with 9 lines
    // gives 9.
    int evaluated = lineCount < 0 ? 0 : lineCount;
    if (static_cast<size_t>(evaluated) > lineCells_.size()) {
        evaluated = static_cast<int>(lineCells_.size());
    }
    EvaluatePayout(faceIcons, kindRules_, lineCells_, evaluated, payoutOrder, LineBet(), Kind(),
                   payout_);
    RoundPays(payout_);
    ApplyPayout(payout_, linesInfo, tempScatter, BonusState());
}

}  // namespace common
