// The shipped machines, read from their scene files: the simulation agrees with par, the game's
// own components agree with the simulation, and the returns stay in the tuned band.
//
// The EngineCrossCheck tests play thousands of spins on the real components and take minutes
// under the sanitizers; --gtest_filter=-EngineCrossCheck.* leaves them out of a quick run.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "analysis/engine_sim.h"
#include "analysis/par.h"
#include "analysis/scene_machine.h"
#include "analysis/sim.h"
#include "support/support.h"

namespace analysis_test {
namespace {

using analysis::SimReport;

// The first shipped scene whose machine is of this kind.
std::filesystem::path ShippedScene(common::MachineKind kind) {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(support::AssetsDir() / "scenes"))
        if (e.path().extension() == ".json") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        try {
            if (analysis::LoadModel(f).kind == kind) return f;
        } catch (const analysis::AnalysisError&) {
        }
    }
    ADD_FAILURE() << "no shipped scene holds a "
                  << (kind == common::MachineKind::Reel ? "reel" : "drop") << " machine";
    return {};
}

SimReport Simulate(const analysis::MachineModel& m, uint64_t spins, uint64_t seed = 21) {
    analysis::SimOptions o;
    o.spins = spins;
    o.threads = 4;
    o.seed = seed;
    return analysis::Simulate(m, o);
}

// Two estimates of one figure agree within four of their joint standard errors.
void ExpectAgree(double a, double seA, double b, double seB, const char* what) {
    EXPECT_NEAR(a, b, 4 * std::sqrt(seA * seA + seB * seB)) << what;
}

double FrequencySe(double p, uint64_t n) {
    return std::sqrt(p * (1 - p) / double(n));
}

TEST(ShippedMachines, ReelSimulationLandsOnPar) {
    const analysis::MachineModel m = analysis::LoadModel(ShippedScene(common::MachineKind::Reel));
    const analysis::ParReport par = analysis::ComputePar(m);
    const SimReport sim = Simulate(m, 2'000'000);
    EXPECT_NEAR(sim.Rtp(), par.rtp, 4 * sim.StandardError());
    EXPECT_NEAR(sim.HitFrequency(), par.hitFrequency, 4 * FrequencySe(par.hitFrequency, 2'000'000));
}

TEST(ShippedMachines, ReturnsLieInTheTunedBand) {
    const analysis::ParReport par =
        analysis::ComputePar(analysis::LoadModel(ShippedScene(common::MachineKind::Reel)));
    EXPECT_GE(par.rtp, 0.92);
    EXPECT_LE(par.rtp, 0.97);
    const SimReport drop =
        Simulate(analysis::LoadModel(ShippedScene(common::MachineKind::Drop)), 1'000'000);
    EXPECT_GE(drop.Ci95()[1], 0.92);
    EXPECT_LE(drop.Ci95()[0], 0.97);
}

void CrossCheck(common::MachineKind kind, uint64_t gameSpins, double framesPerSecond) {
    const std::filesystem::path scene = ShippedScene(kind);
    analysis::EngineSimOptions options;
    options.spins = gameSpins;
    options.seed = 3;
    options.framesPerSecond = framesPerSecond;
    const SimReport game = analysis::SimulateGame(scene, options);
    ASSERT_EQ(game.Spins(), gameSpins);
    const SimReport sim = Simulate(analysis::LoadModel(scene), 1'000'000);
    ExpectAgree(game.Rtp(), game.StandardError(), sim.Rtp(), sim.StandardError(), "return");
    const double hit = sim.HitFrequency();
    ExpectAgree(game.HitFrequency(), FrequencySe(hit, gameSpins), hit,
                FrequencySe(hit, sim.Spins()), "hit frequency");
    const double award = double(sim.tally.freeSpinAwards) / double(sim.Spins());
    ExpectAgree(double(game.tally.freeSpinAwards) / double(gameSpins),
                FrequencySe(award, gameSpins), award, FrequencySe(award, sim.Spins()),
                "free-spin awards");
    if (kind == common::MachineKind::Reel) {
        const double games = double(sim.tally.pickGames) / double(sim.Spins());
        ExpectAgree(double(game.tally.pickGames) / double(gameSpins), FrequencySe(games, gameSpins),
                    games, FrequencySe(games, sim.Spins()), "pick games");
        // Every game takes as many picks as it was given, up to the items there are.
        EXPECT_NEAR(double(game.tally.picks) / double(game.tally.pickGamesAll),
                    double(sim.tally.picks) / double(sim.tally.pickGamesAll), 0.3);
    } else {
        const double steps = double(sim.tally.cascadeSteps) / double(sim.Spins());
        EXPECT_NEAR(double(game.tally.cascadeSteps) / double(gameSpins), steps, 0.1);
    }
}

TEST(EngineCrossCheck, ReelMachineAgreesWithTheSimulation) {
    CrossCheck(common::MachineKind::Reel, 20'000, 30);
}

TEST(EngineCrossCheck, DropMachineAgreesWithTheSimulation) {
    CrossCheck(common::MachineKind::Drop, 2'000, 60);
}

}  // namespace
}  // namespace analysis_test
