// Game recall: the History button, the panel of the last plays (newest first) with the chosen
// play's window and paying lines, the session's and the profile's figures, and the notice a
// refused trip to the lobby shows.
#include <algorithm>
#include <cmath>

#include "machine/slot_machine.h"
#include "platform/engine.h"
#include "platform/gui.h"
#include "platform/log.h"
#include "platform/store.h"
#include "profile/user_data.h"
#include "rules/text_format.h"

namespace common {

using platform::Color;
using platform::Vec2;

namespace {

constexpr double kNoticeSeconds = 2.5;
constexpr int kRowsPerPage = 10;
constexpr float kCell = 64;  // a symbol of the recalled window, in pixels

std::string Amount(double v) {
    return FormatGrouped(v, 2);
}

// Joins the play's extras with commas, or returns an empty string when it had none. The first step
// is the spin's own window, so three steps read as "2 cascades".
std::string Features(const PlayRecord& p) {
    std::string f;
    auto add = [&f](const std::string& s) { f += (f.empty() ? "" : ", ") + s; };
    if (p.freeSpin) add("free spin");
    if (p.freeSpinsAwarded > 0) add(std::to_string(p.freeSpinsAwarded) + " free spins won");
    if (p.picks > 0) add("pick game " + Amount(p.pickCredit));
    if (p.steps.size() > 1) add(std::to_string(p.steps.size() - 1) + " cascades");
    return f;
}

std::string Figures(const char* since, const PlayTotals& t) {
    std::string text = std::string(since) + ": " + std::to_string(t.settled) + " spins, bet " +
                       Amount(t.bet) + ", won " + Amount(t.won) + ", biggest win " +
                       Amount(t.biggest) + ", return ";
    // With nothing bet there is no return to divide out, so a dash stands in. Winning 95 on bets
    // of 100 gives 95 percent.
    text += t.bet > 0 ? FormatGrouped(100 * t.won / t.bet, 1) + "%" : "-";
    return text;
}

// Works on a copy of the skin's label style, so the fill does not leak into other labels.
platform::GuiStyle Filled(const platform::Gui& gui, Color fill) {
    platform::GuiStyle s = gui.skin->Style("label");
    s.backgroundColor = fill;
    return s;
}

}  // namespace

// A refusal only stores the text and its end time; DrawPlayOverlay shows it until game time passes
// that point.
void SlotMachine::Lobby() {
    if (LobbyBlocked()) {
        notice_ = LobbyRefusal();
        noticeUntil_ = engine().Time() + kNoticeSeconds;
        return;
    }
    engine().LoadScene("Lobby");
}

void SlotMachine::History() {
    showHistory = !showHistory;
    if (!showHistory) return;
    // The log is read once per opening, so plays stored while the panel is up appear only after it
    // is reopened. The three vectors must keep equal lengths, because HistoryPlay indexes them all
    // with the same number.
    historyText_ = engine().store().Records(kPlayLog, kPlaysKept);
    history_.assign(historyText_.size(), std::nullopt);
    historyParsed_.assign(historyText_.size(), false);
    // With an empty log the choice is -1, which HistoryPlay turns into null, so no play is drawn
    // on the right.
    historyChoice_ = historyText_.empty() ? -1 : 0;
    historyPage_ = 0;
}

// Parses a record the first time it is asked for and keeps the result. Returns null for an index
// out of range or an unreadable record. The pointer leads into history_, so it must not be held
// across a new opening.
const PlayRecord* SlotMachine::HistoryPlay(int i) {
    if (i < 0 || static_cast<size_t>(i) >= historyText_.size()) return nullptr;
    if (!historyParsed_[i]) {
        // Marked before parsing, so a record that throws is tried and logged once instead of on
        // every draw.
        historyParsed_[i] = true;
        try {
            history_[i] = ParsePlay(historyText_[i]);
        } catch (const PlayRecordError& e) {
            platform::log::Warning(std::string("settings store: record ") + std::to_string(i + 1) +
                                   " of '" + kPlayLog + "' is no play (" + e.what() +
                                   "); it is not shown");
        }
    }
    return history_[i] ? &*history_[i] : nullptr;
}

void SlotMachine::DrawPlayOverlay() {
    platform::Gui& gui = engine().gui();
    const Vec2 screen = engine().ScreenSize();
    gui.color = platform::Color::White();
    if (!showHistory && gui.Button({screen.x - 130, 10, 120, 36}, "History")) History();
    if (!notice_.empty() && engine().Time() < noticeUntil_) {
        platform::GuiStyle style = Filled(gui, {0, 0, 0, 0.8f});
        style.alignment = platform::GuiAlign::MiddleCenter;
        style.fontSize = 26;
        gui.Label({screen.x / 2 - 260, 90, 520, 48}, notice_, style);
    }
    DrawCoinOffer();
    if (showHistory) DrawHistoryPanel();
}

void SlotMachine::DrawHistoryPanel() {
    platform::Gui& gui = engine().gui();
    const Vec2 screen = engine().ScreenSize();
    const float w = screen.x - 80, h = screen.y - 80;
    gui.color = platform::Color::White();
    gui.BeginGroup({40, 40, w, h}, "History", gui.skin->Style("Box"));
    // Closing only clears the flag. The rest of the panel is still drawn in this pass, which keeps
    // BeginGroup and EndGroup paired.
    if (gui.Button({w - 40, 4, 32, 26}, "X")) showHistory = false;

    // The list, newest first, a page at a time.
    const int count = static_cast<int>(historyText_.size());
    // Rounds up: 25 plays give (25 + 9) / 10 = 3 pages. An empty log still counts as one page, so
    // the clamp's upper bound never drops below 0.
    const int pages = std::max(1, (count + kRowsPerPage - 1) / kRowsPerPage);
    historyPage_ = std::clamp(historyPage_, 0, pages - 1);
    if (count == 0) gui.Label({16, 40, 520, 30}, "No plays yet");
    for (int i = historyPage_ * kRowsPerPage; i < count && i < (historyPage_ + 1) * kRowsPerPage;
         ++i) {
        const float y = 40 + static_cast<float>(i % kRowsPerPage) * 34;
        const PlayRecord* play = HistoryPlay(i);
        if (!play) {
            gui.Label({16, y, 560, 30}, "(a play that cannot be read)");
            continue;
        }
        const PlayRecord& p = *play;
        // A play with no bet of its own shows its line bet times its lines instead: 0.25 on 20
        // lines reads as 5.
        std::string row = "#" + std::to_string(p.id) + "  " + FormatUtc(p.time) + "  bet " +
                          Amount(p.bet > 0 ? p.bet : ToHundredths(p.lineBet * p.lines)) + "  won " +
                          Amount(p.won);
        if (std::string f = Features(p); !f.empty()) row += "  (" + f + ")";
        gui.color = i == historyChoice_ ? Color{1, 0.85f, 0.3f, 1} : Color::White();
        if (gui.Button({16, y, 560, 30}, row)) historyChoice_ = i;
    }
    gui.color = Color::White();
    const float pagerY = 40 + kRowsPerPage * 34 + 6;
    // The rows are already drawn here, so a turned page shows its plays on the next draw. Turning
    // does not touch historyChoice_, so the chosen play stays on the right even when its row is on
    // another page.
    if (historyPage_ > 0 && gui.Button({16, pagerY, 60, 28}, "<")) --historyPage_;
    if (historyPage_ + 1 < pages && gui.Button({516, pagerY, 60, 28}, ">")) ++historyPage_;
    if (count > 0)
        gui.Label({90, pagerY, 420, 28},
                  "page " + std::to_string(historyPage_ + 1) + " of " + std::to_string(pages));

    // The chosen play: its window, with its paying lines drawn over it in their colours.
    if (const PlayRecord* chosen = HistoryPlay(historyChoice_)) {
        const PlayRecord& p = *chosen;
        // Just the first step's window and lines are drawn; later cascades appear only as a count
        // in the row.
        const PlayStep& step = p.steps.front();
        const float x0 = 610, y0 = 80;
        gui.Label({x0, 40, 5 * kCell + 40, 30},
                  p.scene + ": " + std::to_string(p.lines) + " lines at " + Amount(p.lineBet));
        // Cells run down each column, three to a column, and 15 fill the five columns. Cell 7 is
        // column 7 / 3 = 2, row 7 % 3 = 1, so it lands at x 610 + 128 = 738 and y 80 + 64 = 144.
        for (int cell = 0; cell < static_cast<int>(step.window.size()) && cell < 15; ++cell) {
            const int kind = step.window[cell];
            const platform::Rect r{x0 + static_cast<float>(cell / 3) * kCell,
                                   y0 + static_cast<float>(cell % 3) * kCell, kCell - 4, kCell - 4};
            // A symbol number this machine has no picture for leaves its cell blank.
            if (kind >= 0 && static_cast<size_t>(kind) < iconInfo.size() && iconInfo[kind].sprite)
                gui.DrawTexture(r, iconInfo[kind].sprite);
        }
        // Pictures are 4 pixels smaller than their cells, so the middle is 32 - 2 = 30 pixels in:
        // cell 0 centres on (640, 110).
        auto centre = [&](int cell) {
            return Vec2{x0 + static_cast<float>(cell / 3) * kCell + kCell / 2 - 2,
                        y0 + static_cast<float>(cell % 3) * kCell + kCell / 2 - 2};
        };
        float textY = y0 + 3 * kCell + 10;
        for (const PaidLine& line : step.lines) {
            // The cast turns a negative line number into a huge one, so this single test catches
            // both ends of the range and falls back to white.
            const Color colour = static_cast<size_t>(line.line) < linesInfo.lineInfo.size()
                                     ? linesInfo.lineInfo[line.line].thisColor
                                     : Color::White();
            // Alpha is forced to 1, so a line whose own colour is transparent still shows.
            const platform::GuiStyle dot = Filled(gui, {colour.r, colour.g, colour.b, 1});
            // The line through the centres of its five cells, as dots a few pixels apart.
            for (int k = 0; k + 1 < 5; ++k) {
                const Vec2 a = centre(line.cells[k]), b = centre(line.cells[k + 1]);
                for (int d = 0; d < 12; ++d) {
                    // t stops at 11/12, as the next stretch begins with a dot on the shared
                    // centre. Between neighbours in one row the dots stand about 5 pixels apart,
                    // and the -3 centres each 6-pixel dot.
                    const float t = static_cast<float>(d) / 12;
                    gui.Label({a.x + (b.x - a.x) * t - 3, a.y + (b.y - a.y) * t - 3, 6, 6}, "",
                              dot);
                }
            }
            platform::GuiStyle text = gui.skin->Style("label");
            text.textColor = {colour.r, colour.g, colour.b, 1};
            gui.Label({x0, textY, 5 * kCell + 60, 24},
                      "line " + std::to_string(line.line + 1) +
                          (line.bonus ? ": pick game" : ": " + Amount(line.credit)),
                      text);
            textY += 24;
        }
        gui.Label({x0, textY, 5 * kCell + 60, 24},
                  "balance " + Amount(p.balanceBefore) + " -> " + Amount(p.balanceAfter));
    }

    // What this session and the whole profile have played.
    PlayTotals session;
    // Without session totals the default-constructed figures are shown.
    if (PlayTotals* s = SessionTotals()) session = *s;
    gui.Label({16, h - 64, w - 32, 26}, Figures("This session", session));
    gui.Label({16, h - 36, w - 32, 26},
              Figures("Since the profile began", ReadTotals(engine().store())));
    gui.EndGroup();
}

}  // namespace common
