// The spread of a paid spin's win: the walk over the whole window and the walks over line pairs
// give the same variance, its mean is par's return, and the simulation lands on it (sd within
// three standard errors of its estimate, bands within theirs), the shipped reel machine too.
#include <gtest/gtest.h>

#include <cmath>

#include "analysis/distribution.h"
#include "analysis/par.h"
#include "analysis/scene_machine.h"
#include "analysis/sim.h"
#include "analysis_fixture.h"

namespace analysis_test {
namespace {

using analysis::BuildModel;
using analysis::MachineModel;
using analysis::WinSpread;

analysis::SimReport Sim(const MachineModel& m, uint64_t spins, uint64_t seed = 3) {
    analysis::SimOptions o;
    o.spins = spins;
    o.threads = 4;
    o.seed = seed;
    return analysis::Simulate(m, o);
}

// Three of the nine lines: small enough for the walk over the whole window.
MachineModel ThreeLines(PayoutOrder order) {
    analysis::MachineConfig c = ReelConfig(BusyKinds(), order);
    c.lines.resize(3);
    c.lines[2].LineNumbers = support::NineLines()[3];  // a V, crossing the first two
    return BuildModel(c);
}

class WholeWindow : public testing::TestWithParam<PayoutOrder> {};

TEST_P(WholeWindow, AgreesWithPairsParAndTheSimulation) {
    const MachineModel m = ThreeLines(GetParam());
    const analysis::ParReport par = analysis::ComputePar(m);
    const auto exact = analysis::ExactSpread(m);
    ASSERT_TRUE(exact.has_value());
    ASSERT_FALSE(exact->bandsEstimated);
    ASSERT_FALSE(exact->largestWinEstimated);
    EXPECT_NEAR(exact->mean, par.rtp, 1e-9 * par.rtp);
    double total = 0;
    for (double b : exact->bands)
        total += b;
    EXPECT_NEAR(total, 1, 1e-12);

    analysis::SpreadBudget pairsOnly;
    pairsOnly.wholeWindow = false;
    const auto pairs = analysis::ExactSpread(m, pairsOnly);
    ASSERT_TRUE(pairs.has_value());
    EXPECT_TRUE(pairs->bandsEstimated);
    EXPECT_NEAR(pairs->variance, exact->variance, 1e-9 * exact->variance);
    EXPECT_NEAR(pairs->mean, exact->mean, 1e-12);

    const uint64_t n = 400'000;
    const analysis::SimReport sim = Sim(m, n);
    const WinSpread measured = analysis::SimulatedSpread(sim);
    EXPECT_NEAR(measured.sd, exact->sd, 3 * measured.sdStandardError);
    EXPECT_NEAR(measured.skewness, exact->skewness, 0.25 * exact->skewness);
    for (int b = 0; b < analysis::kBands; ++b) {
        const double p = exact->bands[b];
        EXPECT_NEAR(measured.bands[b], p, 4 * std::sqrt(p * (1 - p) / double(n)) + 1e-9)
            << "band " << analysis::BandLabel(b);
    }
    EXPECT_LE(sim.tally.maxOwnWin, exact->largestWin + 1e-9);
    EXPECT_GT(exact->largestWinChance, 0);
}

INSTANTIATE_TEST_SUITE_P(BothOrders, WholeWindow,
                         testing::Values(PayoutOrder::fromLeft, PayoutOrder::fromRight));

TEST(ExactSpread, ParsSdEqualsTheSimulationsOnTheShippedMachine) {
    const MachineModel m = analysis::LoadModel("VegasReels");
    const auto exact = analysis::ExactSpread(m);
    ASSERT_TRUE(exact.has_value());
    EXPECT_FALSE(exact->estimated);
    EXPECT_NEAR(exact->mean, analysis::ComputePar(m).rtp, 1e-9);
    const WinSpread measured = analysis::SimulatedSpread(Sim(m, 600'000, 17));
    EXPECT_NEAR(measured.sd, exact->sd, 3 * measured.sdStandardError);
}

TEST(SimulatedSpread, OneSdAndVolatilityDefinitionForBothTools) {
    const MachineModel m = ThreeLines(PayoutOrder::fromLeft);
    const analysis::SimReport sim = Sim(m, 5'000);
    const WinSpread s = analysis::SimulatedSpread(sim);
    EXPECT_DOUBLE_EQ(s.sd, sim.Sd());
    EXPECT_DOUBLE_EQ(s.Vi95(), sim.Volatility());
    EXPECT_DOUBLE_EQ(analysis::VolatilityIndex(2, 0.95), 2 * 1.959963984540054);
    EXPECT_DOUBLE_EQ(analysis::VolatilityIndex(2, 0.90), 2 * 1.6448536269514722);
}

}  // namespace
}  // namespace analysis_test
