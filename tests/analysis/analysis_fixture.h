#pragma once
// Machine configurations made in code for the analysis tests.
#include <string>
#include <vector>

#include "analysis/machine_model.h"
#include "support/kinds.h"
#include "support/test_machine.h"

namespace analysis_test {

using common::Frequency;
using common::IconInfo;
using common::IconType;
using common::PayoutOrder;

using support::Kind;

/// The kind that closes every list: never drawn, so it must never show up in a figure.
inline IconInfo NeverDrawn() {
    return Kind("Never", IconType::Normal, Frequency::MostCommon, 1000, 1000, 1000, 1000);
}

inline std::vector<common::LineInfo> LinesOf(const std::vector<common::LineNumbersInfo>& rows) {
    std::vector<common::LineInfo> lines(rows.size());
    for (size_t j = 0; j < rows.size(); ++j)
        lines[j].LineNumbers = rows[j];
    return lines;
}

inline analysis::MachineConfig ReelConfig(std::vector<IconInfo> kinds, PayoutOrder order,
                                          int pickItems = 5,
                                          std::vector<float> winningAmounts = {1, 2, 3, 5, 10,
                                                                               20}) {
    analysis::MachineConfig c;
    c.kind = common::MachineKind::Reel;
    c.name = "fixture";
    c.iconInfo = std::move(kinds);
    c.lines = LinesOf(support::NineLines());
    c.payoutOrder = order;
    c.iconsPerReel = 20;
    c.iconsPerReelDifference = 5;
    c.pickItems = pickItems;
    c.winningAmounts = std::move(winningAmounts);
    return c;
}

/// Ten kinds with Scatter and Bonus symbols frequent enough that free spins and pick games come
/// every few dozen spins, while F stays below 1.
inline std::vector<IconInfo> BusyKinds() {
    using F = Frequency;
    return {
        Kind("Cherry", IconType::Normal, F::MostCommon, 1, 3, 8, 20),
        Kind("Lemon", IconType::Normal, F::MostCommon, 0, 4, 10, 25),
        Kind("Plum", IconType::Normal, F::Common, 0, 6, 15, 40),
        Kind("Bell", IconType::Normal, F::Common, 2, 8, 25, 80),
        Kind("Seven", IconType::Normal, F::Rare, 5, 25, 100, 500),
        Kind("Wild", IconType::Wild, F::Rare, 0, 10, 50, 250),
        Kind("Scatter", IconType::Scatter, F::Rare),
        Kind("Bonus", IconType::Bonus, F::LessCommon),
        NeverDrawn(),
    };
}

}  // namespace analysis_test
