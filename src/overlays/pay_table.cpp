/*
 * Composes the pay-table picture as a list of texture layers, backdrop first, and registers it as
 * a generated texture. BuildPayTable sorts the kinds into normal and special ones, measures the
 * special rows up from the bottom edge and leaves the grid whatever height remains under the
 * heading. Both layout helpers append to the same list, so the order of the calls is the order of
 * the layers. Pays and free-spin counts are asked of the payout rules while composing, not kept
 * here.
 */
#include "overlays/pay_table.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "overlays/style.h"
#include "rules/payout.h"
#include "rules/text_format.h"

namespace common {

using platform::Color;

namespace {

using platform::Color;
using platform::Rect;
using platform::TextureLayer;
using Align = TextureLayer::Align;

constexpr float kW = kPayTableWidth;
constexpr float kH = kPayTableHeight;
constexpr float kMargin = 20;
// The heading's second line ends at 60 + 26 = 86, so the grid starts 10 pixels under it.
constexpr float kGridTop = 96;
// The cell covers y + 3 to y + 75 of a row; the 64-pixel picture (to y + 71) and the rule text (to
// y + 68) must stay inside it.
constexpr float kSpecialRow = 78;
constexpr int kColumns = 4;

using style::kGold;
constexpr Color kFrame{0.85f, 0.62f, 0.15f, 1};
// The panel colour made fully opaque: the gold frame is a fill under the whole picture and would
// tint a translucent backdrop.
constexpr Color kBack{style::kPanel.r, style::kPanel.g, style::kPanel.b, 1};
constexpr Color kCell{1, 1, 1, 0.07f};
using style::kText;
constexpr Color kSoft = style::kSoftText;
constexpr Color kDim = style::kDimText;

// Whole pixels: text and pictures land crisply, and touching rows stay apart exactly.
Rect Snap(Rect r) {
    // Rounding the corner but flooring the size keeps a rect from reaching into the next: y 10.6
    // with height 20.4 becomes 11 to 31, and the row that starts at 31.0 stays at 31.
    return {std::round(r.x), std::round(r.y), std::floor(r.w), std::floor(r.h)};
}

TextureLayer Fill(Rect r, Color c) {
    TextureLayer l;
    l.rect = r;
    l.color = c;
    l.fill = true;
    return l;
}

TextureLayer Picture(Rect r, const platform::SpriteRef& sprite) {
    TextureLayer l;
    l.rect = Snap(r);
    l.picture = sprite;
    return l;
}

TextureLayer Text(Rect r, std::string text, float size, Color c, Align align = Align::Left) {
    TextureLayer l;
    l.rect = Snap(r);
    l.text = std::move(text);
    l.fontSize = size;
    l.color = c;
    l.align = align;
    return l;
}

std::string Upper(std::string s) {
    // Goes byte by byte; the cast is needed because toupper is undefined for a negative char.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The grid of Normal kinds: each cell its picture, name and pays.
void LayOutGrid(const std::vector<const IconInfo*>& kinds, float bottom,
                std::vector<TextureLayer>& out) {
    // Also keeps the column count from being 0, which the row count divides by.
    if (kinds.empty()) return;
    const int n = static_cast<int>(kinds.size());
    // Four to a row, and more once there would be more than two rows, so a machine with many
    // kinds keeps cells tall enough to read.
    const int columns = n <= 2 * kColumns ? std::min(kColumns, n) : std::min(6, (n + 2) / 3);
    // Division rounded up, so a part-filled last row counts: 7 kinds give 4 columns and 2 rows, 13
    // give 5 columns and 3 rows.
    const int rows = (n + columns - 1) / columns;
    const float cellW = (kW - 2 * kMargin) / static_cast<float>(columns);
    // With two special rows the grid ends at 410: two rows of cells could be 157 high and are held
    // to 130, three rows get about 104.
    const float cellH = std::min(130.0f, (bottom - kGridTop) / static_cast<float>(rows));
    const float picture = std::clamp(cellH - 16, 8.0f, 100.0f);
    for (int i = 0; i < n; ++i) {
        const IconInfo& kind = *kinds[static_cast<size_t>(i)];
        const float x = kMargin + static_cast<float>(i % columns) * cellW;
        const float y = kGridTop + static_cast<float>(i / columns) * cellH;
        out.push_back(Fill({x + 4, y + 3, cellW - 8, cellH - 6}, kCell));
        if (kind.sprite)
            out.push_back(
                Picture({x + 12, y + (cellH - picture) / 2, picture, picture}, kind.sprite));
        const float textX = x + 24 + picture;
        // The 36 is the 24 beside the picture plus 12 free at the right edge of the cell.
        const float textW = cellW - 36 - picture;
        out.push_back(Text({textX, y + 8, textW, 24}, kind.Name, 20, kGold));
        const std::vector<std::string> pays = PayLines(kind);
        if (pays.empty()) {
            const float h = std::min(22.0f, cellH - 40);
            out.push_back(Text({textX, y + 36, textW, h}, "no pay", std::min(18.0f, h), kDim));
            continue;
        }
        // 34 pixels for the name and 4 at the bottom are set aside. Four pays in a cell 130 high
        // get 92 / 4 = 23 each, and the font shrinks with the line.
        const float lineH = std::min(24.0f, (cellH - 38) / static_cast<float>(pays.size()));
        for (size_t p = 0; p < pays.size(); ++p)
            out.push_back(Text({textX, y + 34 + static_cast<float>(p) * lineH, textW, lineH},
                               pays[p], std::min(22.0f, lineH), kText));
    }
}

// One full-width row per special kind: picture, name, a wild's pays, and the rule below.
void LayOutSpecials(const std::vector<const IconInfo*>& kinds, float top, MachineKind machine,
                    std::vector<TextureLayer>& out) {
    for (size_t i = 0; i < kinds.size(); ++i) {
        const IconInfo& kind = *kinds[i];
        const float y = top + static_cast<float>(i) * kSpecialRow;
        out.push_back(Fill({kMargin, y + 3, kW - 2 * kMargin, kSpecialRow - 6}, kCell));
        if (kind.sprite) out.push_back(Picture({kMargin + 12, y + 7, 64, 64}, kind.sprite));
        const float textX = kMargin + 88;
        out.push_back(Text({textX, y + 8, 220, 28}, kind.Name, 24, kGold));
        // Only a wild shows line pays here; a scatter or bonus row has just its name and rule.
        if (kind.iconType == IconType::Wild) {
            std::string pays;
            for (const std::string& p : PayLines(kind))
                pays += (pays.empty() ? "" : "      ") + p;
            if (!pays.empty())
                out.push_back(
                    Text({textX + 230, y + 10, kW - textX - 250 - kMargin, 26}, pays, 22, kText));
        }
        out.push_back(Text({textX, y + 42, kW - textX - 2 * kMargin, 26},
                           RuleText(kind.iconType, machine), 20, kSoft));
    }
}

}  // namespace

std::vector<std::string> PayLines(const IconInfo& kind) {
    // Read from the evaluation's own rule: a run it counts a winner is listed, even at x0 (the
    // line lights and pays nothing), and a run it never counts is not.
    const KindRule rule = BuildKindRules(std::span<const IconInfo>(&kind, 1))[0];
    std::vector<std::string> lines;
    // Bit n of payingRuns stands for a run of n. With bits 3, 4 and 5 set the lines come out for
    // 5, 4 and 3, and the run of 2 is skipped.
    for (int count = 5; count >= 2; --count)
        if ((rule.payingRuns >> count) & 1u)
            lines.push_back(std::to_string(count) + "  x" + FormatGeneral(rule.pay[count]));
    return lines;
}

std::string RuleText(IconType type, MachineKind machine) {
    switch (type) {
        case IconType::Wild:
            return "Substitutes for every paying symbol on a line";
        case IconType::Scatter: {
            // The counts and awards come from the rule that hands out the free spins.
            int first = 1;
            // The limit of 15 ends the search even if no count awards spins. If awards begin at 3,
            // the text lists 3, 4 and 5.
            while (first < 15 && FreeSpinsForScatters(first) <= 0)
                ++first;
            std::string text = std::to_string(first) + " or more anywhere win free spins:";
            for (int n = first; n < first + 3; ++n)
                text += (n == first ? " " : ", ") + std::to_string(n) + " win " +
                        std::to_string(FreeSpinsForScatters(n));
            return text;
        }
        case IconType::Bonus:
            return machine == MachineKind::Reel
                       ? "3 or more on an active line open the pick-a-prize bonus game"
                       : "Pays nothing in this machine";
        case IconType::Normal:
            break;
    }
    return {};
}

platform::TextureRef BuildPayTable(platform::Assets& assets, const std::vector<IconInfo>& kinds,
                                   const PayTableSpec& spec) {
    // These point into the caller's `kinds`, which must stay unchanged until the layers are built.
    // The loop compares i + 1 with the size, as size() - 1 would wrap round on an empty list.
    std::vector<const IconInfo*> normal, special;
    // The last kind is the one the machine never draws, so it has no place in the table.
    for (size_t i = 0; i + 1 < kinds.size(); ++i)
        (kinds[i].iconType == IconType::Normal ? normal : special).push_back(&kinds[i]);

    std::vector<TextureLayer> layers;
    // The backdrop laid 4 pixels inside this fill leaves its rim visible as the frame.
    layers.push_back(Fill({0, 0, kW, kH}, kFrame));
    layers.push_back(Fill({4, 4, kW - 8, kH - 8}, kBack));
    const std::string title = spec.title.empty() ? "PAY TABLE" : Upper(spec.title) + "  PAY TABLE";
    layers.push_back(Text({0, 12, kW, 44}, title, 38, kGold, Align::Center));
    const char* side = spec.order == PayoutOrder::fromLeft ? "left" : "right";
    layers.push_back(
        Text({0, 60, kW, 26},
             std::string("Line pays are multiples of the line bet, counted from the ") + side +
                 " on every active line",
             20, kSoft, Align::Center));

    // Three special rows start at 590 - 16 - 234 = 340 and the grid ends 8 above, at 332; without
    // any, the grid may run down to 574.
    const float specialsTop = kH - 16 - static_cast<float>(special.size()) * kSpecialRow;
    LayOutGrid(normal, special.empty() ? kH - 16 : specialsTop - 8, layers);
    LayOutSpecials(special, specialsTop, spec.machine, layers);

    // The title is part of the registered name, so building again under the same title replaces
    // the earlier entry in `assets`.
    return assets.AddGenerated("PayTable " + spec.title, kPayTableWidth, kPayTableHeight,
                               std::move(layers));
}

}  // namespace common
