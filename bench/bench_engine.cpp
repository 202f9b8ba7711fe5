// The engine's own costs: a frame of many components, and resuming a waiting routine.
#include <benchmark/benchmark.h>

#include "platform/headless/headless.h"
#include "platform/routine.h"
#include "platform/scheduler.h"

using namespace platform;

namespace {
struct Empty : Component {
    void FrameUpdate() override { benchmark::ClobberMemory(); }
};
struct Looper : Component {
    int64_t count = 0;
    Routine Loop() {
        for (;;) {
            ++count;
            co_await NextFrame{};
        }
    }
};
}  // namespace

static void BM_FrameWith1000Components(benchmark::State& state) {
    Headless h;
    for (int i = 0; i < 1000; ++i)
        h->CreateObject("o")->AddComponent<Empty>();
    h.Step();
    for (auto _ : state)
        h.Step();
}
BENCHMARK(BM_FrameWith1000Components)->Unit(benchmark::kMicrosecond);

// One frame resumes every waiting routine once; divide by the routine count for one resume.
static void BM_ResumeWaitingRoutine(benchmark::State& state) {
    Headless h;
    const int n = 10000;
    auto o = h->CreateObject("o");
    auto& l = o->AddComponent<Looper>();
    for (int i = 0; i < n; ++i)
        l.Loop();
    for (auto _ : state)
        h->scheduler().RunDue(), h.Step();
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_ResumeWaitingRoutine)->Unit(benchmark::kMicrosecond);
