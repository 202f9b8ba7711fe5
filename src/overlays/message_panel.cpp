#include "overlays/message_panel.h"

#include <algorithm>

#include "overlays/style.h"

namespace common {

namespace {

constexpr float kWidth = 620;  // of the 720-line layout
constexpr float kTitleHeight = 64;
constexpr float kLineHeight = 40;
constexpr float kPadding = 14;

}  // namespace

platform::Rect MessageRect(const Message& m, platform::Vec2 screen, platform::Rect where) {
    const float s = style::Scale(screen);
    // Inside the window, clear of what stands beside it (the line numbers).
    const float w = std::min({kWidth * s, screen.x, where.w > 0 ? where.w : screen.x});
    const float h = (2 * kPadding + kTitleHeight + (m.line.empty() ? 0 : kLineHeight)) * s;
    const float cx = where.w > 0 ? where.x + where.w / 2 : screen.x / 2;
    const float cy = where.h > 0 ? where.y + where.h / 2 : screen.y / 2;
    return {std::clamp(cx - w / 2, 0.0f, std::max(0.0f, screen.x - w)),
            std::clamp(cy - h / 2, 0.0f, std::max(0.0f, screen.y - h)), w, h};
}

void DrawMessage(platform::Gui& gui, const Message& m, platform::Rect where) {
    if (m.Empty()) return;
    const platform::Vec2 screen = gui.ScreenSize();
    const float s = style::Scale(screen);
    const platform::Rect r = MessageRect(m, screen, where);
    const platform::Color before = gui.color;
    gui.color = platform::Color::White();
    gui.BeginGroup(r, "", style::Panel());
    // A thin gold frame: the panel reads as the machine's own, apart from the symbols behind.
    platform::DrawFrame(gui, {0, 0, r.w, r.h}, std::max(1.0f, 2 * s), style::kGold);
    gui.Label({0, kPadding * s, r.w, kTitleHeight * s}, m.title,
              style::Title(style::Px(40, screen)));
    if (!m.line.empty())
        gui.Label({0, (kPadding + kTitleHeight) * s, r.w, kLineHeight * s}, m.line,
                  platform::TextStyle(style::Px(24, screen), style::kSoftText));
    gui.EndGroup();
    gui.color = before;
}

}  // namespace common
