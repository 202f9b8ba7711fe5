#pragma once
// The look every panel, banner and control drawn over a machine or the lobby shares: one palette
// and the few styles made from it. A colour or a size used by more than one panel lives here, so
// a change of the look is one change.
#include "platform/ad_card.h"
#include "platform/gui.h"
#include "platform/math.h"

namespace common::style {

// --- the palette ---------------------------------------------------------------------------------
inline constexpr platform::Color kGold{1, 0.84f, 0.2f, 1};            ///< titles, amounts, frames
inline constexpr platform::Color kGoldShadow{0.35f, 0.12f, 0, 0.9f};  ///< under a large gold title
inline constexpr platform::Color kText{1, 1, 1, 1};
inline constexpr platform::Color kSoftText{0.85f, 0.8f, 0.95f, 1};    ///< second lines, hints
inline constexpr platform::Color kDimText{0.6f, 0.55f, 0.7f, 1};      ///< what cannot be used now
inline constexpr platform::Color kPanel{0.09f, 0.03f, 0.16f, 0.97f};  ///< a panel's own backdrop
inline constexpr platform::Color kBanner{0.08f, 0.02f, 0.16f, 0.9f};  ///< a strip over the game
inline constexpr platform::Color kScrim{0.02f, 0, 0.06f, 0.78f};  ///< dims the game behind a panel
inline constexpr platform::Color kRow{1, 1, 1, 0.06f};            ///< every other row of a table
inline constexpr platform::Color kLit{0.95f, 0.68f, 0.1f, 1};     ///< a switch that is on
inline constexpr platform::Color kUnlit{0.22f, 0.16f, 0.38f, 0.95f};  ///< a switch that is off
inline constexpr platform::Color kGo{0.1f, 0.55f, 0.25f, 1};  ///< the button that gets coins

// --- high contrast ---------------------------------------------------------------------------
/// Panels, titles, buttons and banners in black, white and yellow from now on (the player's
/// choice; off: the palette above).
void SetHighContrast(bool on);
bool HighContrast();

// --- sizes ---------------------------------------------------------------------------------------
/// The machines and the lobby are laid out for a view 720 pixels high; everything drawn over
/// them scales by the view's height over that.
float Scale(platform::Vec2 screen);
/// A length of the 720-line layout in whole pixels of this view.
int Px(float length720, platform::Vec2 screen);

// --- styles --------------------------------------------------------------------------------------
/// A panel's backdrop: opaque, so what lies behind never shows through its text.
platform::GuiStyle Panel();
/// A panel's or a banner's title in gold.
platform::GuiStyle Title(int size);
/// A button of the panels (a plain one, or a switch lit when `on`).
platform::GuiStyle Button(int size, bool on = false);
/// A banner: gold text on the banner strip.
platform::GuiStyle Banner(int size);

/// The ad network's card in this palette.
platform::AdCardLook AdCard();

}  // namespace common::style
