#pragma once
// The screen and the frame every backend starts from, until the window or the caller says
// otherwise.
#include "platform/math.h"

namespace platform {

/// Logical pixels of the screen the scenes are laid out for.
inline constexpr Vec2 kDefaultScreenSize{1280, 720};
/// Seconds of one fixed frame: headless runs, scripted sessions and the simulator step by it.
inline constexpr double kFixedFrameSeconds = 1.0 / 60.0;

}  // namespace platform
