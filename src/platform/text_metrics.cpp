#include "platform/text_metrics.h"

#include <algorithm>
#include <array>

namespace platform {

namespace {

// Advance widths of the characters ' ' to '~' in font units (2048 to the em).
constexpr float kUnitsPerEm = 2048;
constexpr std::array<short, 95> kRegular = {
    651,  821,  942,  1716, 1303, 1946, 1597, 563,  799,  799,  1024, 1716, 651,  739,  651,  690,
    1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 690,  690,  1716, 1716, 1716, 1087,
    2048, 1401, 1405, 1430, 1577, 1294, 1178, 1587, 1540, 604,  604,  1343, 1141, 1767, 1532, 1612,
    1235, 1612, 1423, 1300, 1251, 1499, 1401, 2025, 1403, 1251, 1403, 799,  690,  799,  1716, 1024,
    1024, 1255, 1300, 1126, 1300, 1260, 721,  1300, 1298, 569,  569,  1186, 569,  1995, 1298, 1253,
    1300, 1300, 842,  1067, 803,  1298, 1212, 1675, 1212, 1212, 1075, 1303, 690,  1303, 1716};
constexpr std::array<short, 95> kBold = {
    713,  934,  1067, 1716, 1425, 2052, 1786, 627,  936,  936,  1071, 1716, 778,  850,  778,  748,
    1425, 1425, 1425, 1425, 1425, 1425, 1425, 1425, 1425, 1425, 819,  819,  1716, 1716, 1716, 1188,
    2048, 1585, 1561, 1503, 1700, 1399, 1399, 1681, 1714, 762,  762,  1587, 1305, 2038, 1714, 1741,
    1501, 1741, 1577, 1475, 1397, 1663, 1585, 2259, 1579, 1483, 1485, 936,  748,  936,  1716, 1024,
    1024, 1382, 1466, 1214, 1466, 1389, 891,  1466, 1458, 702,  702,  1362, 702,  2134, 1458, 1407,
    1466, 1466, 1010, 1219, 979,  1458, 1335, 1892, 1321, 1335, 1192, 1458, 748,  1458, 1716};
// DejaVu Sans lines are 1.164 em high.
constexpr float kLineHeightPerEm = 1.164f;
// The painter draws a text inside its rectangle less this much on every side (less for small
// rectangles).
constexpr float kInset = 4;

int Lines(std::string_view text) {
    return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace

float TextWidth(std::string_view text, float pixelSize, bool bold) {
    const auto& advances = bold ? kBold : kRegular;
    float widest = 0, line = 0;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\n') {
            widest = std::max(widest, line);
            line = 0;
        } else if (c >= 32 && c < 127) {
            line += advances[c - 32];
        } else if (c >= 0xC0 || c < 32) {
            line += advances['M' - 32];  // the first byte of a character beyond ASCII
        }
    }
    return std::max(widest, line) * pixelSize / kUnitsPerEm;
}

float TextHeight(int lines, float pixelSize) {
    return static_cast<float>(lines) * pixelSize * kLineHeightPerEm;
}

Rect TextBox(const GuiCommand& c) {
    const float pad = std::min({kInset, c.rect.w / 6, c.rect.h / 6});
    const Rect r{c.rect.x + pad, c.rect.y + pad, c.rect.w - 2 * pad, c.rect.h - 2 * pad};
    const bool bold = c.kind != GuiCommand::Label;
    const float w = TextWidth(c.text, static_cast<float>(c.fontSize), bold);
    const float h = TextHeight(Lines(c.text), static_cast<float>(c.fontSize));
    // The nine places row by row: upper, middle, lower; left, centre, right.
    const int place = static_cast<int>(c.style.alignment);
    const float col = static_cast<float>(place % 3), row = static_cast<float>(place / 3);
    return {r.x + (r.w - w) * 0.5f * col, r.y + (r.h - h) * 0.5f * row, w, h};
}

}  // namespace platform
