// Anticipation: when the landed reels leave a feature one symbol away, the reels still turning
// slow down under a highlight with a rising sound. The window is decided before the reels move,
// so this only stretches the wait.
#include "platform/assets.h"
#include "platform/engine.h"
#include "platform/gui.h"
#include "platform/log.h"
#include "reels/vegas_slots.h"

namespace reels {

namespace {

// Two of the three a feature needs.
constexpr int kOneShort = 2;
const char* const kAnticipationSound = "sounds/anticipation.wav";

}  // namespace

void VegasSlots::CheckAnticipation(int landed) {
    if (anticipating_ || slamming_ || aids.Turbo() || landed >= 4) return;
    const int reels = std::min(5, static_cast<int>(reelInfo.size()));
    auto typeAt = [&](int cell) {
        if (cell < 0 || static_cast<size_t>(cell) >= faceIcons.size())
            return common::IconType::Normal;
        const int id = faceIcons[cell];
        if (id < 0 || static_cast<size_t>(id) >= iconInfo.size()) return common::IconType::Normal;
        return iconInfo[id].iconType;
    };
    auto hasLanded = [&](int cell) {
        const int r = cell / 3;
        return r < reels && !reelInfo[r].spinning;
    };
    int scatters = 0;
    for (int c = 0; c < 3 * reels; ++c)
        if (hasLanded(c) && typeAt(c) == common::IconType::Scatter) ++scatters;
    bool near = scatters >= kOneShort;
    for (int i = 0; !near && i < lineCount && i < static_cast<int>(linesInfo.lineInfo.size());
         ++i) {
        int bonuses = 0;
        for (int c : linesInfo.lineInfo[i].lineNumbers)
            if (hasLanded(c) && typeAt(c) == common::IconType::Bonus) ++bonuses;
        near = bonuses >= kOneShort;
    }
    if (!near) return;
    anticipating_ = true;
    if (!anticipationClipTried_) {
        // Said once; the anticipation then only slows the reels, in silence.
        anticipationClipTried_ = true;
        try {
            anticipationClip_ = engine().assets().LoadClip(kAnticipationSound);
        } catch (const platform::AssetError& e) {
            platform::log::Warning(std::string("the anticipation plays silent: ") + e.what());
        }
    }
    if (anticipationClip_)
        if (platform::SoundOutput* own = OwnSound()) own->PlayOneShot(anticipationClip_);
}

void VegasSlots::DrawAnticipation() {
    if (!anticipating_ || !spinning) return;
    platform::SceneView* view = MachineView();
    if (!view) return;
    platform::Gui& gui = engine().gui();
    const platform::Vec2 screen = engine().ScreenSize();
    const float s = screen.y / 720;
    const platform::Color before = gui.color;
    // A glow that breathes over each reel still turning, between its top and bottom symbols.
    const float breath = 0.5f + 0.5f * std::sin(static_cast<float>(engine().Time()) * 7);
    for (int r = 0; r < 5 && r < static_cast<int>(reelInfo.size()); ++r) {
        if (!reelInfo[r].spinning) continue;
        const platform::Vec3 top = view->WorldToScreenPoint(linePositions[3 * r]);
        const platform::Vec3 bottom = view->WorldToScreenPoint(linePositions[3 * r + 2]);
        const float half = (top.y - bottom.y) / 2 + 20 * s;
        const float w = std::max(40 * s, (top.y - bottom.y) * 0.55f);
        const platform::Rect r0{top.x - w / 2, screen.y - (top.y + bottom.y) / 2 - half, w,
                                2 * half};
        platform::GuiStyle glow;
        glow.name = "anticipation";
        glow.backgroundColor = {1, 0.78f, 0.2f, 0.16f + 0.14f * breath};
        gui.color = platform::Color::White();
        gui.Label(r0, "", glow);
    }
    gui.color = before;
}

}  // namespace reels
