// Cost of one weighted symbol draw; a simulated spin makes fifteen of them.
#include <benchmark/benchmark.h>

#include <vector>

#include "common/symbol_draw.h"

namespace {

std::vector<common::IconInfo> Kinds(bool rareHeavy) {
    using F = common::Frequency;
    const std::vector<F> mixed{F::MostCommon, F::MostCommon, F::Common,    F::Common,
                               F::LessCommon, F::LessCommon, F::Rare,      F::Rare,
                               F::Rare,       F::Rare,       F::MostCommon};
    std::vector<common::IconInfo> kinds;
    for (F f : mixed) {
        common::IconInfo k;
        k.frequency = rareHeavy ? F::Rare : f;
        kinds.push_back(k);
    }
    return kinds;
}

void BM_SymbolDrawTable(benchmark::State& state) {
    const auto kinds = Kinds(state.range(0) != 0);
    const common::SymbolDraw draw(kinds);
    platform::Random random(77);
    for (auto _ : state)
        benchmark::DoNotOptimize(draw.Draw(random));
    state.SetItemsProcessed(state.iterations());
}

void BM_SymbolDrawPlain(benchmark::State& state) {
    const auto kinds = Kinds(state.range(0) != 0);
    platform::Random random(77);
    for (auto _ : state)
        benchmark::DoNotOptimize(common::DrawSymbol(kinds, random));
    state.SetItemsProcessed(state.iterations());
}

// The floor: the two draws of one attempt, without the loop around them.
void BM_OneAttemptsDraws(benchmark::State& state) {
    platform::Random random(77);
    for (auto _ : state) {
        benchmark::DoNotOptimize(random.Range(0, 10));
        benchmark::DoNotOptimize(random.Value());
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

// Argument: 0 a mixed set of frequencies, 1 every kind Rare (the slowest case, 4 tries a draw).
BENCHMARK(BM_SymbolDrawTable)->ArgName("allRare")->Arg(0)->Arg(1);
BENCHMARK(BM_SymbolDrawPlain)->ArgName("allRare")->Arg(0)->Arg(1);
BENCHMARK(BM_OneAttemptsDraws);
