// A frame of the reel machine while the big-win celebration counts up: the whole engine frame,
// headless, with the draw list off (0), on (1), and on with the settings panel open (2).
#include <benchmark/benchmark.h>

#include "platform/engine.h"

// The same complete scene as the tests (see bench_reels.cpp).
#include "../tests/support/reel_fixture.cpp"

using support::ReelFixture;
using support::ReelOptions;

namespace {

// Bars on every cell: all nine lines pay 50 each, 50 times the total bet, a MEGA WIN.
void SpinEpicWin(ReelFixture& f) {
    auto& m = f.machine();
    support::Window w;
    w.fill(support::kBar);
    m.windows.push_back(w);
    m.Spin(m.TotalBet());
    f.h.StepUntil([&] { return m.aids.celebration().Counting(); }, 10);
}

}  // namespace

static void BM_FrameWithBigWinCountUp(benchmark::State& state) {
    ReelOptions o;
    o.drawing = state.range(0) != 0;
    o.spinSpeed = 2000;
    ReelFixture f(o);
    auto& m = f.machine();
    common::Preferences p = m.aids.Prefs();
    p.bigWins = true;
    m.aids.SetPrefs(p);
    SpinEpicWin(f);
    m.settingsPanel.IsOpen() = state.range(0) == 2;
    for (auto _ : state) {
        if (!m.aids.celebration().Counting()) {
            state.PauseTiming();
            f.h.StepUntil([&] { return !m.aids.celebration().Showing(); }, 10);
            SpinEpicWin(f);
            state.ResumeTiming();
        }
        f.h.Step();
    }
    if (!m.aids.celebration().Showing()) state.SkipWithError("no celebration was showing");
}
BENCHMARK(BM_FrameWithBigWinCountUp)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
