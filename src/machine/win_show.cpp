// The win show: the winning symbols pulse while the others dim, first with every winning line at
// once, then line by line with each line's pay, so that a player sees what paid and how much.
#include <cmath>
#include <numbers>

#include "machine/slot_machine.h"
#include "platform/engine.h"
#include "platform/gui.h"
#include "rules/text_format.h"

namespace common {

namespace {

const platform::Color kDimmed{0.42f, 0.42f, 0.48f, 1};
// How much larger a symbol grows at the top of its pulse.
constexpr float kPulseGrowth = 0.1f;

}  // namespace

// Returns the cells of line i that formed its win, in the order the run was counted. A positive
// runLength cuts the line short; without one the whole line counts. With cells {1, 4, 7, 10, 13}
// and a run of 3, fromLeft gives 1, 4, 7 and any other payout order gives 13, 10, 7. An index past
// the end gives an empty list.
std::vector<int> SlotMachine::RunCells(size_t i) const {
    std::vector<int> cells;
    if (i >= linesInfo.lineInfo.size()) return cells;
    const std::vector<int>& all = linesInfo.lineInfo[i].lineNumbers;
    int run = static_cast<int>(all.size());
    if (i < payout_.lines.size() && payout_.lines[i].runLength > 0)
        run = std::min(run, payout_.lines[i].runLength);
    const int n = static_cast<int>(all.size());
    for (int j = 0; j < run; ++j)
        cells.push_back(payoutOrder == PayoutOrder::fromLeft ? all[j] : all[n - 1 - j]);
    return cells;
}

// Advances the show by one frame. It works out showLine_, which DrawWinShow reads for the pay
// label, and records each symbol it alters in winShowTouched_ so that EndWinShow can put it back.
void SlotMachine::WinShowStep() {
    // Switching the effects off or starting a spin ends the show here; winShowOn_ keeps the
    // restore from running again on later idle frames.
    if (!displayWinningEffects || spinning) {
        if (winShowOn_) EndWinShow();
        return;
    }
    if (!winShowOn_) {
        winShowOn_ = true;
        winShowTime_ = 0;
    }
    winShowTime_ += engine().DeltaTime();
    // With reduced motion showLine_ stays at -1 and the pulse at 1, so all winning lines keep the
    // focus together, without growth or a pay label.
    const bool still = settings.reducedMotion;

    std::vector<size_t> winners;
    for (size_t i = 0; i < linesInfo.lineInfo.size(); ++i)
        if (linesInfo.lineInfo[i].winner) winners.push_back(i);
    showLine_ = -1;
    if (!still && !winners.empty() && winShowTime_ >= kAllLinesSeconds) {
        // The turns wrap around the winners: with three of them, turn 4 shows winners[1].
        const auto turn = static_cast<size_t>((winShowTime_ - kAllLinesSeconds) / kLineSeconds);
        showLine_ = static_cast<int>(winners[turn % winners.size()]);
    }

    std::array<bool, kMaxWindowCells> focus{};
    bool any = false;
    for (size_t i : winners) {
        if (showLine_ >= 0 && static_cast<int>(i) != showLine_) continue;
        for (int c : RunCells(i))
            if (c >= 0 && static_cast<size_t>(c) < focus.size()) focus[c] = any = true;
    }
    if (!any) return;  // nothing on the reels to point at (a bonus line without a run)
    const float phase = std::fmod(winShowTime_, kPulseSeconds) / kPulseSeconds;
    // The cosine starts and ends each period at exactly 1, so the pulse repeats without a jump:
    // phase 0.25 gives 1.05 and phase 0.5 the full 1.1.
    const float pulse =
        still ? 1 : 1 + kPulseGrowth * 0.5f * (1 - std::cos(2 * std::numbers::pi_v<float> * phase));
    for (int c = 0; c < static_cast<int>(focus.size()); ++c) {
        platform::SceneObject* symbol = CellSymbol(c);
        if (!symbol) continue;
        auto* view = symbol->GetComponent<platform::SpriteView>();
        if (!view) continue;
        // Colour and scale are saved only the first time a symbol is met. Saving them again each
        // frame would take the dimmed or enlarged state for the original, and the growth would
        // pile up.
        Touched* before = nullptr;
        for (Touched& t : winShowTouched_)
            if (t.symbol.get() == symbol) before = &t;
        if (!before) {
            winShowTouched_.push_back({symbol->ref(), symbol->transform.localScale, view->color});
            before = &winShowTouched_.back();
        }
        view->color = focus[c] ? before->color : kDimmed;
        symbol->SetLocalScale(focus[c] ? before->scale * pulse : before->scale);
    }
}

void SlotMachine::EndWinShow() {
    for (const Touched& t : winShowTouched_) {
        // A symbol may have gone since it was touched; then there is nothing to restore.
        platform::SceneObject* symbol = t.symbol.get();
        if (!symbol) continue;
        symbol->SetLocalScale(t.scale);
        if (auto* view = symbol->GetComponent<platform::SpriteView>()) view->color = t.color;
    }
    winShowTouched_.clear();
    winShowOn_ = false;
    showLine_ = -1;
}

void SlotMachine::DrawWinShow() {
    if (showLine_ < 0 || static_cast<size_t>(showLine_) >= linesInfo.lineInfo.size()) return;
    const LineInfo& line = linesInfo.lineInfo[showLine_];
    // A winning line without a pay of its own gets no label.
    if (!(line.winningValue > 0)) return;
    const platform::Vec2 screen = engine().ScreenSize();
    const float s = screen.y / 720;
    // On the middle symbol of the run, where the eye already is.
    platform::Vec2 at{screen.x / 2, screen.y / 2};
    // For a run of three this picks the second cell, for four the third. Without a run, view or
    // symbol the label stays at the screen centre.
    const std::vector<int> cells = RunCells(static_cast<size_t>(showLine_));
    platform::SceneView* view = MachineView();
    if (!cells.empty() && view)
        if (platform::SceneObject* symbol = CellSymbol(cells[cells.size() / 2])) {
            const platform::Vec3 p = view->WorldToScreenPoint(symbol->Position());
            // Screen points count y from the bottom and the GUI from the top, hence the flip.
            at = {p.x, screen.y - p.y};
        }
    platform::Gui& gui = engine().gui();
    const platform::Color previous = gui.color;
    gui.color = platform::Color::White();
    platform::GuiStyle pill;
    pill.name = "line pay";
    pill.alignment = platform::GuiAlign::MiddleCenter;
    pill.fontSize = static_cast<int>(std::lround(30 * s));
    pill.textColor = {1, 0.88f, 0.3f, 1};
    pill.backgroundColor = {0.06f, 0.02f, 0.12f, 0.85f};
    const float w = 300 * s, h = 48 * s;
    gui.Label({at.x - w / 2, at.y - h / 2, w, h},
              "LINE " + std::to_string(showLine_ + 1) + " PAYS " + FormatGeneral(line.winningValue),
              pill);
    gui.color = previous;
}

}  // namespace common
