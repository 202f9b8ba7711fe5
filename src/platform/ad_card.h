#pragma once
// The ad network's full-screen card, drawn by the engine with the immediate-mode GUI after every
// component's GUI pass: the game dimmed behind a card with the show's title, a line of text and a
// countdown, and a Skip button on a skippable card. Being GUI, it is in the draw list like any
// other (headless tests read and press it) and every backend shows it the same.
#include "platform/ads.h"
#include "platform/gui.h"
#include "platform/math.h"

namespace platform {

/// The card's colours. The platform's own are plain; the game hands the engine its palette's
/// (`Engine::SetAdCardLook`) so the card looks like the rest of its panels.
struct AdCardLook {
    Color accent{1, 1, 1, 1};            ///< the title and the frames of the card and its button
    Color card{0.12f, 0.12f, 0.14f, 1};  ///< the card itself
    Color button{0.3f, 0.3f, 0.34f, 1};  ///< Skip (the painter lights it under the pointer)
    Color dim{0, 0, 0, 0.78f};           ///< over the game behind the card
};

/// Where the card sits on a screen of this size, GUI coordinates (origin top left).
Rect AdCardRect(Vec2 screen);
/// Where the card's Skip button sits (a skippable card only), GUI coordinates.
Rect AdSkipButton(Vec2 screen);

/// Draws `card` in `look` over what the pass drew so far; call it in the GUI pass. True when this
/// frame's press hit the Skip button.
bool DrawAdCard(Gui& gui, const AdCard& card, const AdCardLook& look = {});

}  // namespace platform
