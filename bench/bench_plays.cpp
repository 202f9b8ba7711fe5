// What plays cost: the spin's commit with its decided outcome against the bet's commit alone (on
// a file store in the working directory, as the game writes them), and opening the recall panel
// on a full log of 100 plays.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "bench_files.h"
#include "platform/engine.h"
#include "platform/store.h"
#include "profile/play_record.h"

#include "../tests/support/reel_fixture.cpp"

namespace {

namespace fs = std::filesystem;

fs::path StoreFile() {
    const fs::path file = bench::BenchDir("bench_plays_data") / "settings.db";
    bench::RemoveStore(file);
    return file;
}

// A machine on a file store, its last window evaluated with two paying lines.
struct Machine {
    support::ReelFixture f;
    Machine() {
        f.h->SetStore(platform::SettingsStore::OpenFile(StoreFile()));
        support::Window w = support::NoWinWindow();
        for (int r = 0; r < 5; ++r)
            w[3 * r] = support::kLemon, w[3 * r + 1] = support::kCherry;
        f.machine().windows.push_back(w);
        f.h.Step();
        f.machine().GenerateNewReels();
        f.machine().CalculatePayout();
    }
};

// arg 0: the bet and its experience (the commit before plays were kept); 1: the same commit
// with the decided play.
void BM_SpinCommit(benchmark::State& state) {
    Machine m;
    auto& machine = m.f.machine();
    common::UserData& user = *m.f.user();
    for (auto _ : state) {
        if (state.range(0) == 0)
            machine.book.TakeBet(user, 0.1f);
        else
            machine.book.CommitSpin(user, 0.1f);
    }
    state.SetLabel(state.range(0) == 0 ? "bet only" : "bet with its outcome");
}
BENCHMARK(BM_SpinCommit)->ArgName("outcome")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Reading and parsing the 100 plays and the first frame that draws the panel, headless.
void BM_OpenHistoryPanel(benchmark::State& state) {
    support::ReelFixture f;
    auto& m = f.machine();
    common::PlayRecord p;
    p.scene = "VegasReels";
    p.lines = 9;
    p.lineBet = 1;
    p.bet = 9;
    common::PlayStep step;
    step.window.assign(15, support::kLemon);
    for (int l = 0; l < 3; ++l)
        step.lines.push_back({l, {0, 3, 6, 9, 12}, 5, 10, false});
    p.steps = {step, step};
    for (int i = 1; i <= common::kPlaysKept; ++i) {
        p.id = i;
        f.h->store().AppendRecord(common::kPlayLog, common::ToJson(p).dump(), common::kPlaysKept);
    }
    f.h.Step();
    for (auto _ : state) {
        m.History();
        f.h.Step();
        state.PauseTiming();
        m.History();  // closes it
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenHistoryPanel)->Unit(benchmark::kMillisecond);

}  // namespace
