// Cost of one pay-line evaluation of a 15-cell window, the inner loop of the simulator.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "rules/payout.h"
#include "rules/symbol_draw.h"

namespace {

using common::IconInfo;
using common::IconType;
using Slot = common::LineNumbersInfo::slot;

// Builds the kind table that the rules and the symbol draw are both made from. Pays follow from a
// kind's position in the layout, so reordering the rows changes the pays as well as the
// frequencies.
std::vector<IconInfo> Kinds() {
    // Eight plain kinds, a wild, a scatter and a bonus, with the usual spread of frequencies.
    const std::pair<IconType, common::Frequency> layout[] = {
        {IconType::Normal, common::Frequency::MostCommon},
        {IconType::Normal, common::Frequency::MostCommon},
        {IconType::Normal, common::Frequency::Common},
        {IconType::Normal, common::Frequency::Common},
        {IconType::Normal, common::Frequency::LessCommon},
        {IconType::Normal, common::Frequency::LessCommon},
        {IconType::Normal, common::Frequency::Rare},
        {IconType::Normal, common::Frequency::Rare},
        {IconType::Wild, common::Frequency::Rare},
        {IconType::Scatter, common::Frequency::Rare},
        {IconType::Bonus, common::Frequency::Rare},
        {IconType::Normal, common::Frequency::MostCommon},  // never drawn
    };
    std::vector<IconInfo> kinds;
    float base = 1;
    for (auto [type, frequency] : layout) {
        IconInfo k;
        k.iconType = type;
        k.frequency = frequency;
        // Only plain kinds from the fifth on pay for two. The fourth (base 4) gets 0, while the
        // fifth (base 5) gets 2.5, then 10, 25 and 100 for three, four and five.
        k.xTwo = type == IconType::Normal && base > 4 ? base / 2 : 0;
        k.xThree = base * 2;
        k.xFour = base * 5;
        k.xFive = base * 20;
        base += 1;
        kinds.push_back(k);
    }
    return kinds;
}

// Returns the first `count` patterns in the form the evaluation takes. `count` must be from 0 to
// 20, since it indexes the pattern table without a check.
std::vector<common::LineCells> Lines(int count) {
    constexpr Slot T = Slot::Top, M = Slot::Middle, B = Slot::Bottom;
    const common::LineNumbersInfo patterns[20] = {
        {M, M, M, M, M}, {T, T, T, T, T}, {B, B, B, B, B}, {T, M, B, M, T}, {B, M, T, M, B},
        {T, T, M, B, B}, {B, B, M, T, T}, {M, T, M, B, M}, {M, B, M, T, M}, {T, M, M, M, T},
        {B, M, M, M, B}, {M, T, T, T, M}, {M, B, B, B, M}, {T, M, T, M, T}, {B, M, B, M, B},
        {M, M, T, M, M}, {M, M, B, M, M}, {T, T, B, T, T}, {B, B, T, B, B}, {T, B, T, B, T},
    };
    std::vector<common::LineInfo> lines(count);
    for (int j = 0; j < count; ++j) {
        lines[j].LineNumbers = patterns[j];
        // Each line carries its pattern in both forms, the row per reel and the cells built from
        // it, before the whole set is converted.
        const auto cells = common::BuildLineNumbers(patterns[j]);
        lines[j].lineNumbers.assign(cells.begin(), cells.end());
    }
    return common::BuildLineCells(lines);
}

void BM_EvaluatePayout(benchmark::State& state) {
    const int lineCount = static_cast<int>(state.range(0));
    const auto kind = state.range(1) == 0 ? common::MachineKind::Reel : common::MachineKind::Drop;
    const auto order =
        state.range(2) == 0 ? common::PayoutOrder::fromLeft : common::PayoutOrder::fromRight;
    const auto kinds = Kinds();
    const auto rules = common::BuildKindRules(kinds);
    // With zero active lines the table still holds one line; the evaluation is told the real count
    // through `lineCount`.
    const auto lines = Lines(std::max(lineCount, 1));

    // Windows drawn beforehand, so the figure is the evaluation alone.
    constexpr int kWindows = 4096;
    const common::SymbolDraw draw(kinds);
    // The fixed seed gives every argument set the same windows, so their figures can be compared.
    platform::Random random(1234);
    // The windows lie end to end, 15 cells each: window 2 starts at cell 30.
    std::vector<int> windows(kWindows * 15);
    for (int& cell : windows)
        cell = draw.Draw(random);

    // One outcome serves all iterations, which keeps its construction out of the timed loop.
    common::PayoutOutcome outcome;
    float total = 0;
    int w = 0;
    for (auto _ : state) {
        const std::span<const int> window(windows.data() + w * 15, 15);
        common::EvaluatePayout(window, rules, lines, lineCount, order, 1.0f, kind, outcome);
        total += outcome.lines[0].winningValue;
        benchmark::DoNotOptimize(outcome);
        // The mask wraps the index without a division and needs `kWindows` to be a power of two:
        // after 4095, 4096 & 4095 gives 0.
        w = (w + 1) & (kWindows - 1);
    }
    benchmark::DoNotOptimize(total);
    // One item is one window evaluated, whatever the number of lines.
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

// Arguments: active lines, machine (0 reel, 1 drop), reading order (0 from left, 1 from right).
BENCHMARK(BM_EvaluatePayout)
    ->ArgNames({"lines", "drop", "fromRight"})
    ->Args({0, 0, 0})
    ->Args({1, 0, 0})
    ->Args({9, 0, 0})
    ->Args({9, 1, 0})
    ->Args({20, 0, 0})
    ->Args({20, 1, 0})
    ->Args({20, 0, 1});
