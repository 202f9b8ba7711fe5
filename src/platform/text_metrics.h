#pragma once
// How much room a line of GUI text takes in the game's font (DejaVu Sans; bold on buttons and
// groups), so that layouts can fit their texts and tests can read where a text is drawn. The
// widths are the font's own advances; the desktop may differ by a pixel a letter from hinting.
#include <string_view>

#include "platform/gui.h"
#include "platform/math.h"

namespace platform {

/// Width in pixels of `text` at `pixelSize` (the em, as GuiCommand::fontSize); the widest line
/// when it holds several. A byte outside ASCII counts once per character, as a wide letter.
float TextWidth(std::string_view text, float pixelSize, bool bold);
/// Height in pixels of `lines` lines at `pixelSize`.
float TextHeight(int lines, float pixelSize);
/// Where a GUI command's text is drawn: the box of its lines, aligned as its style says inside
/// its rectangle less the painter's inset. It reaches past the rectangle when the text is wider.
Rect TextBox(const GuiCommand& c);

}  // namespace platform
