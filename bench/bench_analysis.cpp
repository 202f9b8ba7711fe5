// Speed of the designer tools: simulated paid spins per second of each machine (one thread and
// several), the exact par sheet, and the peak memory of the process. The shipped machines are
// timed by their scenes' names; generated machines and a stand-in made in code cover the sizes
// designers use.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <map>
#include <string>
#include <thread>

#include "analysis/par.h"
#include "analysis/scene_machine.h"
#include "analysis/sim.h"
#include "platform/engine.h"
#include "platform/random.h"

namespace {

using common::Frequency;
using common::IconInfo;
using common::IconType;
using Slot = common::LineNumbersInfo::slot;

IconInfo Kind(IconType type, Frequency f, float x2, float x3, float x4, float x5) {
    IconInfo k;
    k.Name = "kind";
    k.iconType = type;
    k.frequency = f;
    k.xTwo = x2;
    k.xThree = x3;
    k.xFour = x4;
    k.xFive = x5;
    return k;
}

// A reel machine of twenty lines over ten drawn kinds, made in code.
analysis::MachineConfig StandIn() {
    analysis::MachineConfig c;
    c.kind = common::MachineKind::Reel;
    c.name = "stand-in reel machine";
    using F = Frequency;
    using T = IconType;
    c.iconInfo = {Kind(T::Normal, F::MostCommon, 0, 5, 10, 25),
                  Kind(T::Normal, F::MostCommon, 0, 5, 15, 30),
                  Kind(T::Normal, F::Common, 0, 10, 25, 50),
                  Kind(T::Normal, F::Common, 0, 10, 30, 75),
                  Kind(T::Normal, F::LessCommon, 2, 15, 50, 150),
                  Kind(T::Normal, F::LessCommon, 2, 20, 75, 250),
                  Kind(T::Normal, F::Rare, 5, 40, 150, 500),
                  Kind(T::Wild, F::Rare, 5, 50, 200, 1000),
                  Kind(T::Scatter, F::Rare, 0, 0, 0, 0),
                  Kind(T::Bonus, F::Rare, 0, 0, 0, 0),
                  Kind(T::Normal, F::MostCommon, 0, 0, 0, 0)};
    constexpr Slot T_ = Slot::Top, M = Slot::Middle, B = Slot::Bottom;
    const common::LineNumbersInfo rows[20] = {
        {M, M, M, M, M},  {T_, T_, T_, T_, T_}, {B, B, B, B, B},   {T_, M, B, M, T_},
        {B, M, T_, M, B}, {T_, T_, M, B, B},    {B, B, M, T_, T_}, {M, T_, M, B, M},
        {M, B, M, T_, M}, {T_, M, M, M, T_},    {B, M, M, M, B},   {M, T_, T_, T_, M},
        {M, B, B, B, M},  {T_, M, T_, M, T_},   {B, M, B, M, B},   {M, M, T_, M, M},
        {M, M, B, M, M},  {T_, T_, B, T_, T_},  {B, B, T_, B, B},  {T_, B, T_, B, T_}};
    for (const auto& r : rows) {
        common::LineInfo line;
        line.LineNumbers = r;
        c.lines.push_back(line);
    }
    c.iconsPerReel = 20;
    c.iconsPerReelDifference = 5;
    c.pickItems = 10;
    c.winningAmounts = {1, 2, 3, 4, 5, 8, 10, 15, 20, 50};
    return c;
}

// A shipped machine by its scene's name, loaded once. A scene that does not load stops the
// benchmark with the loader's message (no other machine is timed in its place).
const analysis::MachineModel* Shipped(benchmark::State& state, const std::string& name) {
    static std::map<std::string, analysis::MachineModel> models;
    static std::map<std::string, std::string> errors;
    if (auto it = models.find(name); it != models.end()) return &it->second;
    if (!errors.contains(name)) {
        try {
            return &models.emplace(name, analysis::LoadModel(analysis::SceneFileOf(name)))
                        .first->second;
        } catch (const std::exception& e) {
            errors[name] = e.what();
        }
    }
    state.SkipWithError(errors[name].c_str());
    return nullptr;
}

void Report(benchmark::State& state, const analysis::MachineModel& m, double spins) {
    state.counters["spins_per_s"] = benchmark::Counter(
        spins * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024;
    state.SetLabel(m.name);
}

// One chunk on one core: what each thread of the simulation runs. The reel machine runs twice,
// with its windows drawn a column at a time (the simulator's way) and cell by cell (the way of
// machines with too many kinds for the column table, and of the simulator before the column
// table), side by side in one run.
void BM_SimulateOneCore(benchmark::State& state, const char* scene, bool perCell) {
    const analysis::MachineModel* m = Shipped(state, scene);
    if (!m) return;
    const analysis::SimTables tables(*m);
    const uint64_t spins = static_cast<uint64_t>(state.range(0));
    uint64_t seed = 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            analysis::SimulateShare(*m, tables, spins, seed++, nullptr, perCell));
    Report(state, *m, static_cast<double>(spins));
    state.counters["line_table_KB"] = static_cast<double>(tables.lines.Bytes()) / 1024;
}
BENCHMARK_CAPTURE(BM_SimulateOneCore, reel_columns, "VegasReels", false)
    ->Arg(1 << 22)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SimulateOneCore, reel_cells, "VegasReels", true)
    ->Arg(1 << 22)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SimulateOneCore, drop, "GemDrop", false)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond);

// The ceiling: the fifteen symbol draws of a window and nothing else.
void BM_WindowDrawsOnly(benchmark::State& state) {
    const analysis::MachineModel* m = Shipped(state, "VegasReels");
    if (!m) return;
    platform::Random random(7);
    int window[analysis::kWindowCells];
    for (auto _ : state) {
        for (int& c : window)
            c = m->draw.Draw(random);
        benchmark::DoNotOptimize(window);
    }
    Report(state, *m, 1);
}
BENCHMARK(BM_WindowDrawsOnly);

// The whole run on T threads; compare spins_per_s with T times the one-core figure.
void BM_SimulateThreads(benchmark::State& state, const char* scene, uint64_t spinsPerThread) {
    const analysis::MachineModel* m = Shipped(state, scene);
    if (!m) return;
    analysis::SimOptions options;
    options.threads = static_cast<int>(state.range(0));
    options.spins = spinsPerThread * options.threads;
    for (auto _ : state) {
        benchmark::DoNotOptimize(analysis::Simulate(*m, options));
        ++options.seed;
    }
    Report(state, *m, static_cast<double>(options.spins));
    state.counters["threads"] = options.threads;
}
BENCHMARK_CAPTURE(BM_SimulateThreads, reel, "VegasReels", uint64_t{1} << 22)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(14)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SimulateThreads, drop, "GemDrop", uint64_t{1} << 20)
    ->Arg(1)
    ->Arg(4)
    ->Arg(14)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_Par(benchmark::State& state) {
    const analysis::MachineModel* m = Shipped(state, "VegasReels");
    if (!m) return;
    for (auto _ : state)
        benchmark::DoNotOptimize(analysis::ComputePar(*m));
    Report(state, *m, 1);
}
BENCHMARK(BM_Par)->Unit(benchmark::kMillisecond);

// The rest of a generated machine: `lines` lines drawn at random from `seed` (so fixed), strips
// of 20, and a pick game of six prizes.
analysis::MachineModel WithRandomLines(analysis::MachineConfig& c, int lines, uint64_t seed) {
    platform::Random random(seed);
    const Slot rows[3] = {Slot::Top, Slot::Middle, Slot::Bottom};
    for (int j = 0; j < lines; ++j) {
        common::LineInfo line;
        line.LineNumbers = {rows[random.Range(0, 3)], rows[random.Range(0, 3)],
                            rows[random.Range(0, 3)], rows[random.Range(0, 3)],
                            rows[random.Range(0, 3)]};
        c.lines.push_back(line);
    }
    c.iconsPerReel = 20;
    c.pickItems = 6;
    c.winningAmounts = {1, 2, 3, 5, 10, 20};
    return analysis::BuildModel(c);
}

// Generated machines of the sizes designers use: kinds (the last never drawn) x lines. A tenth of
// the drawn kinds are wilds, and one each Scatter and Bonus; lines are drawn at random (fixed).
analysis::MachineModel Generated(int kinds, int lines) {
    analysis::MachineConfig c;
    c.kind = common::MachineKind::Reel;
    c.name = std::to_string(kinds) + " kinds x " + std::to_string(lines) + " lines";
    const Frequency f[4] = {Frequency::MostCommon, Frequency::Common, Frequency::LessCommon,
                            Frequency::Rare};
    const int drawn = kinds - 1;
    const int wilds = std::max(1, drawn / 10);
    for (int k = 0; k < drawn; ++k) {
        const float v = static_cast<float>(1 + k % 7);
        if (k < wilds)
            c.iconInfo.push_back(Kind(IconType::Wild, Frequency::Rare, 0, 10 * v, 40 * v, 200 * v));
        else if (k == wilds)
            c.iconInfo.push_back(Kind(IconType::Scatter, Frequency::Rare, 0, 0, 0, 0));
        else if (k == wilds + 1)
            c.iconInfo.push_back(Kind(IconType::Bonus, Frequency::Rare, 0, 0, 0, 0));
        else
            c.iconInfo.push_back(
                Kind(IconType::Normal, f[k % 4], k % 3 == 0 ? v : 0, 2 * v, 5 * v, 20 * v));
    }
    c.iconInfo.push_back(Kind(IconType::Normal, Frequency::MostCommon, 0, 0, 0, 0));
    return WithRandomLines(c, lines, static_cast<uint64_t>(kinds * 1000 + lines));
}

// Times par of one machine and reports its hit frequency and whether it was estimated.
analysis::ParReport TimePar(benchmark::State& state, const analysis::MachineModel& m) {
    analysis::ParReport par;
    for (auto _ : state)
        par = analysis::ComputePar(m);
    Report(state, m, 1);
    state.counters["hit_estimated"] = par.hitFrequencyEstimated ? 1 : 0;
    state.counters["hit_frequency"] = par.hitFrequency;
    return par;
}

void BM_ParGenerated(benchmark::State& state) {
    const analysis::MachineModel m =
        Generated(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const analysis::ParReport par = TimePar(state, m);
    state.counters["rtp"] = par.rtp;
    state.counters["walk_steps"] = static_cast<double>(analysis::HitFrequency(m).walkSteps);
}
BENCHMARK(BM_ParGenerated)
    ->ArgsProduct({{11, 22, 44}, {9, 20, 50}})
    ->Args({64, 64})  // the loader's largest
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// One core of the simulation on generated machines: up to 16 drawn kinds have the line table,
// more are evaluated window by window.
void BM_SimulateGenerated(benchmark::State& state) {
    const analysis::MachineModel m =
        Generated(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const analysis::SimTables tables(m);
    const uint64_t spins = 1 << 19;
    uint64_t seed = 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(analysis::SimulateShare(m, tables, spins, seed++));
    Report(state, m, static_cast<double>(spins));
    state.counters["line_table_KB"] = static_cast<double>(tables.lines.Bytes()) / 1024;
}
BENCHMARK(BM_SimulateGenerated)
    ->ArgsProduct({{12, 17, 44}, {9, 50}})
    ->Unit(benchmark::kMillisecond);

// The walk's worst case: every plain kind of a family of its own (each of the four draw chances
// with each set of paying runs), so no two kinds are alike. Past its budget the walk gives up and
// the hit frequency is estimated: this is the longest a sheet takes.
void BM_ParAllKindsUnlike(benchmark::State& state) {
    analysis::MachineConfig c;
    c.kind = common::MachineKind::Reel;
    c.name = "64 unlike kinds x " + std::to_string(state.range(0)) + " lines";
    const Frequency f[4] = {Frequency::MostCommon, Frequency::Common, Frequency::LessCommon,
                            Frequency::Rare};
    c.iconInfo.push_back(Kind(IconType::Wild, Frequency::Rare, 0, 20, 80, 400));
    c.iconInfo.push_back(Kind(IconType::Scatter, Frequency::Rare, 0, 0, 0, 0));
    c.iconInfo.push_back(Kind(IconType::Bonus, Frequency::Rare, 0, 0, 0, 0));
    for (int k = 0; c.iconInfo.size() < 63; ++k) {
        const int runs = 1 + k / 4 % 15;  // which of x2..x5 pay: never none
        c.iconInfo.push_back(Kind(IconType::Normal, f[k % 4], runs & 1 ? 1 : 0, runs & 2 ? 3 : 0,
                                  runs & 4 ? 8 : 0, runs & 8 ? 20 : 0));
    }
    c.iconInfo.push_back(Kind(IconType::Normal, Frequency::MostCommon, 0, 0, 0, 0));
    const analysis::MachineModel m = WithRandomLines(c, static_cast<int>(state.range(0)), 5);
    TimePar(state, m);
}
BENCHMARK(BM_ParAllKindsUnlike)
    ->Arg(9)
    ->Arg(20)
    ->Arg(64)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The same sheets with the hit frequency estimated from random windows: what a machine too large
// for the exact walk costs.
void BM_ParGeneratedEstimated(benchmark::State& state) {
    const analysis::MachineModel m =
        Generated(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    analysis::ParBudget none;
    none.maxSteps = 0;
    analysis::ParReport par;
    for (auto _ : state)
        par = analysis::ParFigures(m, none);
    Report(state, m, 1);
    state.counters["hit_frequency"] = par.hitFrequency;
    state.counters["hit_se"] = par.hitFrequencyStandardError;
}
BENCHMARK(BM_ParGeneratedEstimated)
    ->ArgsProduct({{22, 44}, {9, 50}})
    ->Args({64, 64})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A heavier sheet: twenty lines over ten drawn kinds.
void BM_ParTwentyLines(benchmark::State& state) {
    const analysis::MachineModel m = analysis::BuildModel(StandIn());
    for (auto _ : state)
        benchmark::DoNotOptimize(analysis::ComputePar(m));
    Report(state, m, 1);
}
BENCHMARK(BM_ParTwentyLines)->Unit(benchmark::kMillisecond);

}  // namespace
