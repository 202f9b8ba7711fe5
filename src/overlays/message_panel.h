#pragma once
// A message the player must not miss (a bet to confirm, why autoplay stopped, a reward paid), in
// a panel of the machines' style placed where the eye is: over the middle of the reel window.
#include <string>

#include "platform/gui.h"
#include "platform/math.h"

namespace common {

struct Message {
    std::string title;  ///< large, in gold: what happened or what is asked
    std::string line;   ///< under it, smaller; may be empty

    bool Empty() const { return title.empty() && line.empty(); }
};

/// Where the panel of `m` lies on a view of `screen`: centred on `where` (the reel window), moved
/// inside the view when `where` lies near its edge, scaled with the view's height.
platform::Rect MessageRect(const Message& m, platform::Vec2 screen, platform::Rect where);

/// Draws `m` at MessageRect, in the current GUI pass.
void DrawMessage(platform::Gui& gui, const Message& m, platform::Rect where);

}  // namespace common
