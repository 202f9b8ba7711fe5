#pragma once
// The local ad network's full-screen card as the desktop shows it: the game dimmed behind a card
// with the placement's title and a countdown, and a Skip button on rewarded videos. Internal to
// the desktop backend.
#include "platform/local_ads.h"
#include "platform/math.h"
#include "platform/sdl/desktop.h"
#include "platform/sdl/painter.h"

namespace platform {

/// The title the card shows for a placement.
std::string AdCardTitle(const std::string& placement);
/// Draws the card over whatever was drawn; `pointer` (logical, origin top left) lights the button.
void DrawAdCard(Painter& painter, const LocalAdNetwork& ads, Vec2 logicalSize, Vec2 pointer,
                float scale);

}  // namespace platform
