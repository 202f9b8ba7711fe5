// The machine's message panel: what it tells the player over the reel window.
#include <algorithm>
#include <limits>

#include "machine/slot_machine.h"
#include "platform/drawing.h"
#include "platform/engine.h"
#include "profile/user_data.h"

namespace common {

void SlotMachine::Tell(Message m, double seconds) {
    notice_ = std::move(m);
    noticeUntil_ = engine().Time() + seconds;
}

Message SlotMachine::Told() const {
    return engine().Time() < noticeUntil_ ? notice_ : Message{};
}

platform::Rect SlotMachine::WindowOnScreen() const {
    const platform::Vec2 screen = engine().ScreenSize();
    const platform::Rect whole{0, 0, screen.x, screen.y};
    platform::SceneView* view = MachineView();
    if (!view || linePositions.empty()) return whole;
    float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    for (const platform::Vec3& p : linePositions) {
        const platform::Vec3 at = view->WorldToScreenPoint(p);
        x0 = std::min(x0, at.x);
        x1 = std::max(x1, at.x);
        y0 = std::min(y0, screen.y - at.y);
        y1 = std::max(y1, screen.y - at.y);
    }
    if (!(x1 > x0) || !(y1 > y0)) return whole;
    // The centres span four reels and two rows: half a cell more on every side.
    const float halfW = (x1 - x0) / 8, halfH = (y1 - y0) / 4;
    return {x0 - halfW, y0 - halfH, x1 - x0 + 2 * halfW, y1 - y0 + 2 * halfH};
}

float SlotMachine::HudBottom() const {
    platform::SceneView* view = MachineView();
    const UserData* profile = userData.get();
    return view && profile ? profile->HudBottom(*view, engine().ScreenSize().y) : 0;
}

}  // namespace common
