#pragma once
// The ad network's full-screen card, drawn by the engine with the immediate-mode GUI after every
// component's GUI pass: the game dimmed behind a card with the show's title, a line of text and a
// countdown, and a Skip button on a skippable card. Being GUI, it is in the draw list like any
// other (headless tests read and press it) and every backend shows it the same.
#include "platform/ads.h"
#include "platform/gui.h"
#include "platform/math.h"

namespace platform {

/// Where the card sits on a screen of this size, GUI coordinates (origin top left).
Rect AdCardRect(Vec2 screen);
/// Where the card's Skip button sits (a skippable card only), GUI coordinates.
Rect AdSkipButton(Vec2 screen);

/// Draws `card` over what the pass drew so far; call it in the GUI pass. True when this frame's
/// press hit the Skip button.
bool DrawAdCard(Gui& gui, const AdCard& card);

}  // namespace platform
