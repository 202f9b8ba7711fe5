// Speed of the drop machine on the headless engine: one frame while fifteen bodies fall (the
// physics step included), and a whole drop spin with its cascade at 60 frames per second of
// simulated time. Targets: 100 us per frame, 20 ms of CPU per spin.
#include <benchmark/benchmark.h>

#include <memory>

// The benchmarks play on the same complete scene as the tests; its builder has no test-framework
// dependency, so it is compiled in here rather than linked from the test support library.
#include "../tests/support/drop_fixture.cpp"

namespace {

using FT = common::ButtonInfo::FunctionType;

std::unique_ptr<support::DropFixture> ReadyMachine(uint64_t seed) {
    support::DropOptions options;
    options.seed = seed;
    auto f = std::make_unique<support::DropFixture>(options);
    f->engine().SetDrawing(false);
    f->StepUntilIdle(10);
    f->h.StepSeconds(0.5);
    f->user()->coins = f->user()->fluxCoins = 1e9f;
    return f;
}

// Frames of the fill, from the first spawn until the last body has come to rest: the window
// of the spin in which bodies fall.
void BM_FrameWhileBodiesFall(benchmark::State& state) {
    auto f = ReadyMachine(1);
    support::ProbeDropSlots& m = f->machine();
    int64_t frames = 0;
    while (state.KeepRunning()) {
        state.PauseTiming();
        if (!f->Idle()) f->StepUntilIdle(60);
        f->h.StepSeconds(0.3);
        m.scriptedWindows.clear();
        (void)m.Spin(9);
        // Skip the doors: time the frames from the first new body on.
        f->h.StepUntil(
            [&] {
                return m.generatingSymbols && m.currentSymbolBundle &&
                       m.currentSymbolBundle->Children().size() >= 1;
            },
            2);
        state.ResumeTiming();
        for (int i = 0; i < 60; ++i)
            f->h.Step();  // 15 spawns over 0.75 s, falling throughout
        frames += 60;
    }
    state.SetItemsProcessed(frames);
    state.counters["us_per_frame"] = benchmark::Counter(
        static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWhileBodiesFall)->Unit(benchmark::kMicrosecond);

// A whole spin: doors, fill, settle and every cascade step until the machine is idle again.
void BM_WholeDropSpin(benchmark::State& state) {
    auto f = ReadyMachine(2);
    support::ProbeDropSlots& m = f->machine();
    int64_t frames = 0, steps = 0;
    while (state.KeepRunning()) {
        const uint64_t before = f->engine().FrameCount();
        const int cascade = m.CascadeSteps();
        m.scattersLeft = 0;  // free spins would run on into the next iteration
        (void)m.Spin(9);
        f->StepUntilIdle(60);
        f->h.Step(16);  // the last step's refill pass
        frames += static_cast<int64_t>(f->engine().FrameCount() - before);
        steps += m.CascadeSteps() - cascade;
        state.PauseTiming();
        m.ClearProbe();
        f->h.audio()->events.clear();
        state.ResumeTiming();
    }
    state.counters["frames_per_spin"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
    state.counters["steps_per_spin"] =
        benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WholeDropSpin)->Unit(benchmark::kMillisecond);

}  // namespace
