// Scene files: loading the biggest shipped scene headless (pictures are measured, never decoded)
// should stay within 20 ms, and checking every shipped file within 200 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>

#include "app/validate_command.h"
#include "platform/headless/headless.h"
#include "scenes/scene_loader.h"

namespace {

std::filesystem::path BiggestScene() {
    std::filesystem::path best;
    uintmax_t size = 0;
    for (const auto& f : scenes::ShippedFiles(platform::DefaultAssetsRoot()))
        if (f.parent_path().filename() == "scenes" && std::filesystem::file_size(f) > size)
            size = std::filesystem::file_size(f), best = f;
    return best;
}

// A fresh engine each time, so nothing is cached: read, check, build, set-up.
void BM_LoadBiggestScene(benchmark::State& state) {
    const std::string name = BiggestScene().stem().string();
    for (auto _ : state) {
        platform::Headless h;
        h->SetDrawing(false);
        scenes::InstallSceneFiles(h.engine(), platform::DefaultAssetsRoot());
        if (!h->LoadScene(name)) state.SkipWithError(h->LastSceneError().c_str());
        benchmark::DoNotOptimize(h->AllObjects().size());
    }
    state.SetLabel(name);
}
BENCHMARK(BM_LoadBiggestScene)->Unit(benchmark::kMillisecond);

void BM_ValidateShippedFiles(benchmark::State& state) {
    for (auto _ : state) {
        std::ostringstream out, err;
        if (app::ValidateFiles({}, platform::DefaultAssetsRoot(), out, err) != 0)
            state.SkipWithError(err.str().c_str());
    }
}
BENCHMARK(BM_ValidateShippedFiles)->Unit(benchmark::kMillisecond);

}  // namespace
