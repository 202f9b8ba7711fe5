// Cost of one weighted symbol draw; a simulated spin makes fifteen of them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "rules/alias_table.h"
#include "rules/symbol_draw.h"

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

// The alias sample as it was: the same table, the kind chosen by a branch on the comparison (a
// coin flip on random data, so the branch mispredicts often). Kept to measure the branch-free
// select against.
class BranchingAlias {
  public:
    explicit BranchingAlias(const std::vector<common::IconInfo>& kinds) {
        const common::SymbolDraw draw(kinds);
        const int n = static_cast<int>(kinds.size()) - 1;
        std::vector<double> weights(n);
        for (int k = 0; k < n; ++k)
            weights[k] = draw.Probability(k);
        // Rebuild the columns the way the table does, keeping them visible here.
        std::vector<double> scaled(n);
        std::vector<int> small, large;
        columns_.assign(n, {0xFFFFFFFFu, 0});
        for (int k = 0; k < n; ++k) {
            scaled[k] = weights[k] * n;
            (scaled[k] < 1.0 ? small : large).push_back(k);
        }
        while (!small.empty() && !large.empty()) {
            const int s = small.back(), l = large.back();
            small.pop_back();
            columns_[s] = {static_cast<uint32_t>(std::min(scaled[s] * 4294967296.0, 4294967295.0)),
                           l};
            scaled[l] -= 1.0 - scaled[s];
            if (scaled[l] < 1.0) {
                large.pop_back();
                small.push_back(l);
            }
        }
        for (int k : small)
            columns_[k] = {0xFFFFFFFFu, k};
        for (int k : large)
            columns_[k] = {0xFFFFFFFFu, k};
    }
    int Sample(platform::Random& random) const {
        const uint64_t product = static_cast<uint64_t>(random.Next()) * columns_.size();
        const uint32_t column = static_cast<uint32_t>(product >> 32);
        const uint32_t fraction = static_cast<uint32_t>(product);
        const Column& c = columns_[column];
        return fraction < c.keep ? static_cast<int>(column) : c.alias;
    }

  private:
    struct Column {
        uint32_t keep;
        int alias;
    };
    std::vector<Column> columns_;
};

// Fifteen cells of a window, the way the simulator draws them: with the old branching sample,
// with the branch-free one, and (the simulator's way now) five column draws of a joint table.
void BM_WindowBranchingSample(benchmark::State& state) {
    const BranchingAlias alias(Kinds(false));
    platform::Random random(77);
    int window[15];
    for (auto _ : state) {
        for (int& c : window)
            c = alias.Sample(random);
        benchmark::DoNotOptimize(window);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WindowBranchingSample);

void BM_WindowBranchFreeSample(benchmark::State& state) {
    const common::SymbolDraw draw(Kinds(false));
    platform::Random random(77);
    int window[15];
    for (auto _ : state) {
        for (int& c : window)
            c = draw.Sample(random);
        benchmark::DoNotOptimize(window);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WindowBranchFreeSample);

void BM_WindowColumnDraws(benchmark::State& state) {
    const auto kinds = Kinds(false);
    const common::SymbolDraw draw(kinds);
    const int n = static_cast<int>(kinds.size()) - 1;
    std::vector<double> joint(n * n * n);
    for (int i = 0; i < n * n * n; ++i)
        joint[i] =
            draw.Probability(i % n) * draw.Probability(i / n % n) * draw.Probability(i / (n * n));
    const common::AliasTable columns(joint);
    platform::Random random(77);
    uint32_t window[5];
    for (auto _ : state) {
        for (uint32_t& c : window)
            c = columns.Sample(random);
        benchmark::DoNotOptimize(window);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WindowColumnDraws);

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
