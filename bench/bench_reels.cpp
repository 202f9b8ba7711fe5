// The reel machine's costs: building the strips, a whole spin, a frame update while the reels
// turn and while a win is presented, and the GUI pass.
#include <benchmark/benchmark.h>

#include <optional>

#include "platform/engine.h"
#include "platform/scene_view.h"

// The benchmarks play on the same complete scene as the tests; its builder has no test-framework
// dependency, so it is compiled in here rather than linked from the test support library.
#include "../tests/support/reel_fixture.cpp"

using support::ReelFixture;
using support::ReelOptions;

namespace {

// Strips of 20 to 40 symbols, the standard kinds without the scatter and bonus so that a run of
// spins never stops for free spins or a pick game.
ReelOptions LongStrips() {
    ReelOptions o;
    o.iconsPerReel = 20;
    o.iconsPerReelDifference = 5;
    o.kinds.erase(o.kinds.begin() + support::kScatter, o.kinds.begin() + support::kBonus + 1);
    o.spinSpeed = 150;
    o.reboundAmount = 1;
    o.reboundSpeed = 10;
    return o;
}

}  // namespace

static void BM_GenerateNewReels(benchmark::State& state) {
    ReelFixture f(LongStrips());
    auto& m = f.machine();
    for (auto _ : state) {
        m.GenerateNewReels();
        state.PauseTiming();
        f.h.Step();  // frees the removed reels, as the frame after a spin would
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GenerateNewReels)->Unit(benchmark::kMicrosecond);

// From Spin to reel 4's stop, frame by frame at 60 frames per second (about 1.4 s of scene time
// for the 40-symbol reel). Arg: 1 with the draw list built, 0 without.
static void BM_WholeSpin(benchmark::State& state) {
    ReelOptions o = LongStrips();
    o.drawing = state.range(0) != 0;
    ReelFixture f(o);
    auto& m = f.machine();
    int64_t frames = 0;
    for (auto _ : state) {
        m.Spin(0);
        while (m.spinning) {
            f.h.Step();
            ++frames;
        }
    }
    state.counters["frames/spin"] =
        benchmark::Counter(static_cast<double>(frames) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_WholeSpin)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

static void BM_FrameUpdateWhileSpinning(benchmark::State& state) {
    ReelFixture f(LongStrips());
    auto& m = f.machine();
    f.h.Step();
    for (auto _ : state) {
        if (!m.spinning) {
            state.PauseTiming();
            m.Spin(0);
            state.ResumeTiming();
        }
        m.FrameUpdate();
    }
}
BENCHMARK(BM_FrameUpdateWhileSpinning)->Unit(benchmark::kMicrosecond);

// Every cell the same kind: all 9 lines win and blink, all 15 symbols animate, the balance
// counts up under the coin shower.
static void PresentingWin(benchmark::State& state, bool wholeFrame) {
    ReelOptions o;
    o.kinds = {{"cherry", common::IconType::Normal, common::Frequency::MostCommon, 0, 1, 2, 5},
               {"empty"}};
    o.drawing = false;
    o.spinSpeed = 2000;
    ReelFixture f(o);
    auto& m = f.machine();
    f.SpinAndStop(0);
    auto restartAnimations = [&] {
        for (int r = 0; r < 5; ++r) {
            const int len = static_cast<int>(m.reelInfo[r].slotOrder.size());
            for (int row = 0; row < 3; ++row) {
                m.reelInfo[r].slotOrder[len - 1 - row].canAnimate = true;
                m.CheckForAnimatedIcons(r, len - 1 - row);
            }
        }
    };
    for (auto _ : state) {
        if (!m.reelInfo[0].slotOrder.back().canAnimate) {
            state.PauseTiming();
            restartAnimations();
            state.ResumeTiming();
        }
        if (wholeFrame) {
            f.h.Step();
        } else {
            m.FrameUpdate();
        }
    }
    if (!m.displayWinningEffects) state.SkipWithError("the win presentation was not running");
}
static void BM_FrameUpdateWhilePresentingWin(benchmark::State& state) {
    PresentingWin(state, false);
}
BENCHMARK(BM_FrameUpdateWhilePresentingWin)->Unit(benchmark::kMicrosecond);
// The whole engine frame, with the 15 animation routines the frame update does not run.
static void BM_FrameWhilePresentingWin(benchmark::State& state) {
    PresentingWin(state, true);
}
BENCHMARK(BM_FrameWhilePresentingWin)->Unit(benchmark::kMicrosecond);

static void BM_GuiPass(benchmark::State& state) {
    ReelOptions o;
    o.lines = 20;
    ReelFixture f(o);
    auto& m = f.machine();
    m.showPayTable = true;
    f.h.Step();
    platform::Gui& gui = f.h->gui();
    for (auto _ : state) {
        gui.BeginFrame({1280, 720}, {}, std::nullopt);
        m.GuiPass();
    }
    state.counters["commands"] = static_cast<double>(gui.Commands().size());
}
BENCHMARK(BM_GuiPass)->Unit(benchmark::kMicrosecond);
