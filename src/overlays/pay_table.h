#pragma once
// The pay-table picture, composed from a machine's own symbol kinds so it can never disagree with
// what the machine pays: every drawn kind with its picture and its line pays, the special kinds'
// rules and the reading order. A scene that configures its own payTableImage keeps it.
#include <string>
#include <vector>

#include "platform/assets.h"
#include "rules/payout.h"
#include "rules/records.h"

namespace common {

/// What the picture says besides the kinds' own pays.
struct PayTableSpec {
    std::string title;  ///< the machine's name, shown at the top
    PayoutOrder order = PayoutOrder::fromLeft;
    MachineKind machine = MachineKind::Reel;
};

/// Pixels of the picture: the size the pay-table overlay draws it at on a 1280 x 720 screen, so
/// its text is drawn one to one there.
inline constexpr int kPayTableWidth = 1170;
inline constexpr int kPayTableHeight = 590;

/// The pays of one kind, longest run first: "5  x100", "4  x25", "3  x5", and "2  x2" only when
/// xTwo > 0. Zero multipliers are left out.
std::vector<std::string> PayLines(const IconInfo& kind);

/// The rule of a Wild, Scatter or Bonus kind in the given machine; empty for a Normal kind.
std::string RuleText(IconType type, MachineKind machine);

/// Composes the pay table of `kinds` (every kind but the last, which is never drawn) and
/// registers it with `assets` as "PayTable <title>". Normal kinds go in a grid of pictures with
/// their pays; Wild, Scatter and Bonus kinds each get a row with their rule underneath.
platform::TextureRef BuildPayTable(platform::Assets& assets, const std::vector<IconInfo>& kinds,
                                   const PayTableSpec& spec);

}  // namespace common
