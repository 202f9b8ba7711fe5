/*
 * Shows the logged plays as a paged table beside a detailed view of one chosen play, with totals
 * at the foot. Open takes a snapshot of the log's text and resets page and choice; Draw then
 * handles input and painting in the same pass and fetches plays through Play, which parses each
 * record on first use and keeps the result. Plays logged while the panel is open therefore appear
 * only after the next Open, whereas the profile's totals are read from the store on each Draw.
 */
#include "overlays/history_panel.h"

#include <algorithm>
#include <cmath>

#include "overlays/style.h"
#include "platform/drawing.h"
#include "platform/gui.h"
#include "platform/log.h"
#include "platform/store.h"
#include "rules/text_format.h"

namespace common {

using platform::Color;
using platform::Vec2;

namespace {

// The panel's layout at 720 lines: eight plays a page, each with room for a credit row under it.
constexpr float kHistoryWidth = 1240;
constexpr float kHistoryHeight = 690;
// Draw reserves kRowsPerPage * (kRowH + kCreditH) = 8 * 56 = 448 layout units for the table, so
// changing any of these moves the pager.
constexpr int kRowsPerPage = 8;
constexpr float kRowH = 34;
constexpr float kCreditH = 22;

std::string Amount(double v) {
    return FormatGrouped(v, 2);
}

// Joins whatever was special about the play with commas; an ordinary play gives an empty string
// and Draw then skips the row.
std::string Features(const PlayRecord& p) {
    std::string f;
    auto add = [&f](const std::string& s) { f += (f.empty() ? "" : ", ") + s; };
    if (p.freeSpin) add("free spin");
    if (p.freeSpinsAwarded > 0) add(std::to_string(p.freeSpinsAwarded) + " free spins won");
    if (p.picks > 0) add("pick game " + Amount(p.pickCredit));
    // The first step is the spin itself, so three steps read as "2 cascades".
    if (p.steps.size() > 1) add(std::to_string(p.steps.size() - 1) + " cascades");
    return f;
}

std::string Figures(const char* since, const PlayTotals& t) {
    std::string text = std::string(since) + ": " + std::to_string(t.settled) + " spins, bet " +
                       Amount(t.bet) + ", won " + Amount(t.won) + ", biggest win " +
                       Amount(t.biggest) + ", return ";
    // The return is the amount won as a percentage of the amount bet: 45 won on 50 bet is 90%.
    // Without bets a dash avoids the division by zero.
    text += t.bet > 0 ? FormatGrouped(100 * t.won / t.bet, 1) + "%" : "-";
    return text;
}

}  // namespace

void HistoryPanel::Open(platform::SettingsStore& store) {
    open_ = true;
    text_ = store.Records(kPlayLog, kPlaysKept);
    // text_, plays_ and parsed_ share one index and must keep the same length, since Play checks i
    // against text_ alone. Index 0 is the newest play and is chosen at first; -1 means there is
    // none to choose.
    plays_.assign(text_.size(), std::nullopt);
    parsed_.assign(text_.size(), false);
    choice_ = text_.empty() ? -1 : 0;
    page_ = 0;
}

// Parses record i on first request and afterwards answers from plays_. The pointer leads into
// plays_, so it holds only until the next Open refills that vector.
const PlayRecord* HistoryPanel::Play(int i) {
    if (i < 0 || static_cast<size_t>(i) >= text_.size()) return nullptr;
    if (!parsed_[i]) {
        // Set before parsing, so that a record that throws is not tried, and warned about, again
        // on every frame.
        parsed_[i] = true;
        try {
            plays_[i] = ParsePlay(text_[i]);
        } catch (const PlayRecordError& e) {
            platform::log::Warning(std::string("settings store: record ") + std::to_string(i + 1) +
                                   " of '" + kPlayLog + "' is no play (" + e.what() +
                                   "); it is not shown");
        }
    }
    return plays_[i] ? &*plays_[i] : nullptr;
}

void HistoryPanel::Draw(platform::Gui& gui, Vec2 screen, const std::vector<IconInfo>& iconInfo,
                        const std::vector<LineInfo>& lines, const PlayTotals& session,
                        platform::SettingsStore& store) {
    if (!open_) return;
    // Laid out for 720 lines and scaled: never wider than the layout, so a wide view keeps the
    // table together, and narrower where the view is (a 4:3 or a small one).
    const float margin = 12 * style::Scale(screen);
    // One factor scales the whole layout. The width left between the margins can lower it, so on a
    // narrow view the table shrinks evenly instead of running off the side.
    const float k = std::min(style::Scale(screen), (screen.x - 2 * margin) / kHistoryWidth);
    const float w = kHistoryWidth * k, h = std::min(kHistoryHeight * k, screen.y - 2 * margin);
    auto px = [k](float v) { return static_cast<int>(std::lround(v * k)); };
    // Turns layout units into pixels. Inside the group the result is relative to the panel's
    // corner, so callers must pass unscaled values.
    auto at = [k](float x, float y, float cw, float ch) {
        return platform::Rect{x * k, y * k, cw * k, ch * k};
    };
    const platform::GuiStyle text =
        platform::TextStyle(px(18), style::kText, platform::GuiAlign::MiddleLeft);
    const platform::GuiStyle number =
        platform::TextStyle(px(18), style::kText, platform::GuiAlign::MiddleRight);
    const platform::GuiStyle header =
        platform::TextStyle(px(16), style::kSoftText, platform::GuiAlign::MiddleLeft);
    const platform::GuiStyle headerNumber =
        platform::TextStyle(px(16), style::kSoftText, platform::GuiAlign::MiddleRight);
    const platform::GuiStyle press = style::Button(px(20));

    gui.color = Color::White();
    // The scrim covers the full screen, so it has to be drawn before the group makes coordinates
    // relative to the panel.
    gui.Label({0, 0, screen.x, screen.y}, "", platform::FillStyle(style::kScrim));
    gui.BeginGroup({(screen.x - w) / 2, (screen.y - h) / 2, w, h}, "", style::Panel());
    platform::DrawFrame(gui, {0, 0, w, h}, std::max(1.0f, 2 * k), style::kGold);
    gui.Label(at(0, 8, kHistoryWidth, 40), "HISTORY", style::Title(px(30)));
    // Closing takes effect on the next Draw; the rest of this pass still runs and reaches
    // EndGroup.
    if (gui.Button(at(kHistoryWidth - 56, 10, 40, 36), "X", press)) open_ = false;

    // The table, newest first, a page at a time: number, time, bet, win, balance after. Where the
    // balance before a play differs from the one after the play below it, a row between them
    // says what came in (the lobby's gift, a video's reward) or that progress was reset.
    constexpr float kLeft = 20, kTableW = 660;
    struct Column {
        const char* title;
        float x, w;
        bool right;
    };
    constexpr Column kColumns[] = {{"Play", 0, 70, false},
                                   {"Time (UTC)", 76, 200, false},
                                   {"Bet", 280, 100, true},
                                   {"Won", 386, 110, true},
                                   {"Balance", 502, 150, true}};
    float y = 56;
    for (const Column& c : kColumns)
        gui.Label(at(kLeft + c.x + 6, y, c.w - 6, 24), c.title, c.right ? headerNumber : header);
    y += 26;
    const int count = static_cast<int>(text_.size());
    // Rounds up, with at least one page: 17 plays make 3 pages, and an empty log still gives "1"
    // so that the clamp below has a valid range.
    const int pages = std::max(1, (count + kRowsPerPage - 1) / kRowsPerPage);
    page_ = std::clamp(page_, 0, pages - 1);
    if (count == 0) gui.Label(at(kLeft + 6, y, kTableW, kRowH), "No plays yet", text);
    const int first = page_ * kRowsPerPage;
    for (int i = first; i < count && i < first + kRowsPerPage; ++i) {
        const PlayRecord* play = Play(i);
        const platform::Rect row = at(kLeft, y, kTableW, kRowH - 2);
        if (!play) {
            // An unreadable play keeps its row, so the page arithmetic stays the same, but it
            // cannot be chosen by a click.
            gui.Label(at(kLeft + 6, y, kTableW - 6, kRowH), "(a play that cannot be read)", text);
            y += kRowH;
            continue;
        }
        const PlayRecord& p = *play;
        const bool chosen = i == choice_;
        gui.Label(row, "", platform::FillStyle(chosen ? style::kUnlit : style::kRow));
        // The row is one button, named by its play number in the first column.
        platform::GuiStyle rowStyle = text;
        rowStyle.textColor = chosen ? style::kGold : style::kText;
        const std::string id = "#" + std::to_string(p.id);
        if (gui.Button(row, id, rowStyle)) choice_ = i;
        // Where the record has no positive total bet, it is worked out from the line bet: 0.25 on
        // 20 lines makes 5.
        const Coins bet = p.bet > 0 ? p.bet : ToHundredths(p.lineBet * p.lines);
        // The entries must follow the order of kColumns. The first is empty because the row's
        // button already draws the play number, and the loop below starts at 1 for the same
        // reason.
        const std::string cells[] = {"", FormatUtc(p.time).substr(0, 16),
                                     p.freeSpin ? std::string("free") : Amount(bet), Amount(p.won),
                                     Amount(p.balanceAfter)};
        for (size_t c = 1; c < std::size(kColumns); ++c) {
            platform::GuiStyle st = kColumns[c].right ? number : rowStyle;
            if (kColumns[c].right) st.textColor = rowStyle.textColor;
            gui.Label(at(kLeft + kColumns[c].x + 6, y, kColumns[c].w - 6, kRowH - 2), cells[c], st);
        }
        y += kRowH;
        // For the last row of a page this is the first play of the next page, so a change of
        // balance across the page break is still shown. No row is added if the older play cannot
        // be read.
        const PlayRecord* older = i + 1 < count ? Play(i + 1) : nullptr;
        if (older) {
            const double between = static_cast<double>(p.balanceBefore) - older->balanceAfter;
            // Amounts are shown to two decimals, so a difference below half a hundredth is treated
            // as rounding. If the older play ended at 1000 and this one began at 1200, the row
            // says +200; a lower start is reported as a reset.
            if (std::fabs(between) >= 0.005) {
                const std::string said =
                    between > 0
                        ? "+" + Amount(between) + " between plays (gift or video)"
                        : "Progress reset: the balance started again at " + Amount(p.balanceBefore);
                gui.Label(
                    at(kLeft + 76, y, kTableW - 76, kCreditH), said,
                    platform::TextStyle(px(15), style::kGold, platform::GuiAlign::MiddleLeft));
                y += kCreditH;
            }
        }
    }
    // 82 is where the rows begin (56 plus the 26 of the header). Room is kept for a credit row
    // under each play, so the pager stays at 534 however many of them the page has.
    const float pagerY = 82 + kRowsPerPage * (kRowH + kCreditH) + 4;
    // The rows above are already drawn, so the new page's plays appear on the next pass.
    if (page_ > 0 && gui.Button(at(kLeft, pagerY, 60, 30), "<", press)) --page_;
    if (page_ + 1 < pages && gui.Button(at(kLeft + kTableW - 60, pagerY, 60, 30), ">", press))
        ++page_;
    if (count > 0)
        gui.Label(at(kLeft + 70, pagerY, kTableW - 140, 30),
                  "page " + std::to_string(page_ + 1) + " of " + std::to_string(pages),
                  platform::TextStyle(px(16), style::kSoftText));

    // The chosen play: its window small in a frame, its paying lines drawn over it in their
    // colours and listed beside it, and how the balance went.
    if (const PlayRecord* chosen = Play(choice_)) {
        // The choice is independent of the page, so the details stay up while the player leafs
        // through others. With choice_ at -1, or a play that does not parse, Play returns nullptr
        // and this side stays empty.
        const PlayRecord& p = *chosen;
        // Only the first step is drawn and listed; later cascades appear just as a count in
        // Features.
        const PlayStep& step = p.steps.front();
        constexpr float kX = kLeft + kTableW + 24, kCell = 56;
        const float detailW = kHistoryWidth - kX - 20;
        gui.Label(at(kX, 56, detailW, 26),
                  "#" + std::to_string(p.id) + "  " + p.scene + ": " + std::to_string(p.lines) +
                      " lines at " + Amount(p.lineBet),
                  text);
        const float x0 = kX + (detailW - 5 * kCell) / 2, y0 = 90;
        gui.Label(at(x0 - 6, y0 - 6, 5 * kCell + 12, 3 * kCell + 12), "",
                  platform::FillStyle(style::kGold));
        gui.Label(at(x0 - 3, y0 - 3, 5 * kCell + 6, 3 * kCell + 6), "",
                  platform::FillStyle({0.02f, 0, 0.05f, 1}));
        // Cells run down each reel of three before moving to the next: cell 7 is column 2, row 1,
        // both counted from 0. A kind without a known sprite leaves its place blank.
        for (int cell = 0; cell < static_cast<int>(step.window.size()) && cell < 15; ++cell) {
            const int kind = step.window[cell];
            if (kind >= 0 && static_cast<size_t>(kind) < iconInfo.size() && iconInfo[kind].sprite)
                gui.DrawTexture(
                    at(x0 + static_cast<float>(cell / 3) * kCell + 2,
                       y0 + static_cast<float>(cell % 3) * kCell + 2, kCell - 4, kCell - 4),
                    iconInfo[kind].sprite);
        }
        // Gives the centre in pixels, already multiplied by k, because the dots below are placed
        // without at(). Cell 7 lies at (x0 + 140, y0 + 84) before scaling.
        auto centre = [&](int cell) {
            return Vec2{(x0 + static_cast<float>(cell / 3) * kCell + kCell / 2) * k,
                        (y0 + static_cast<float>(cell % 3) * kCell + kCell / 2) * k};
        };
        float textY = y0 + 3 * kCell + 14;
        int listed = 0;
        for (const PaidLine& line : step.lines) {
            const Color colour = static_cast<size_t>(line.line) < lines.size()
                                     ? lines[line.line].thisColor
                                     : Color::White();
            const platform::GuiStyle dot = platform::FillStyle({colour.r, colour.g, colour.b, 1});
            // The line through the centres of its five cells, as dots a few pixels apart.
            const float d = std::max(2.0f, 5 * k);
            // Four stretches of twelve dots join the five cells. t stops at 11/12, since the next
            // stretch begins with a dot on the shared centre.
            for (int c = 0; c + 1 < 5; ++c) {
                const Vec2 a = centre(line.cells[c]), b = centre(line.cells[c + 1]);
                for (int n = 0; n < 12; ++n) {
                    const float t = static_cast<float>(n) / 12;
                    gui.Label({a.x + (b.x - a.x) * t - d / 2, a.y + (b.y - a.y) * t - d / 2, d, d},
                              "", dot);
                }
            }
            // Two columns of paid lines below the window; the rest are counted.
            if (listed < 8) {
                platform::GuiStyle st = text;
                st.textColor = {colour.r, colour.g, colour.b, 1};
                gui.Label(at(kX + static_cast<float>(listed % 2) * detailW / 2,
                             textY + static_cast<float>(listed / 2) * 24, detailW / 2, 24),
                          "line " + std::to_string(line.line + 1) +
                              (line.bonus ? ": pick game" : ": " + Amount(line.credit)),
                          st);
            }
            // Counts past eight as well, for the "more lines" row; the paths of those further
            // lines are still drawn over the window.
            ++listed;
        }
        // Moves below the rows used, rounding up for two columns: five lines take three rows, or
        // 72 units.
        textY += static_cast<float>((std::min(listed, 8) + 1) / 2) * 24;
        if (listed > 8) {
            gui.Label(at(kX, textY, detailW, 24),
                      "and " + std::to_string(listed - 8) + " more lines", header);
            textY += 24;
        }
        if (std::string f = Features(p); !f.empty()) {
            gui.Label(at(kX, textY, detailW, 24), f, text);
            textY += 24;
        }
        gui.Label(at(kX, textY, detailW, 24),
                  "Balance " + Amount(p.balanceBefore) + " to " + Amount(p.balanceAfter), text);
    }

    // What this session and the whole profile have played.
    const float figuresY = h / k - 64;
    const platform::GuiStyle figures =
        platform::TextStyle(px(16), style::kSoftText, platform::GuiAlign::MiddleLeft);
    gui.Label(at(kLeft, figuresY, kHistoryWidth - 2 * kLeft, 26), Figures("This session", session),
              figures);
    gui.Label(at(kLeft, figuresY + 28, kHistoryWidth - 2 * kLeft, 26),
              Figures("Since the profile began", ReadTotals(store)), figures);
    gui.EndGroup();
}

}  // namespace common
