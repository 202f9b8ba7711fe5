// The simulation on machines made in code: it lands on the exact figures, repeats itself for a
// seed, follows the carry-over of short strips, and its line table gives what the shared
// evaluation gives.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "analysis/line_table.h"
#include "analysis/par.h"
#include "analysis/report.h"
#include "analysis/sim.h"
#include "analysis_fixture.h"
#include "platform/random.h"
#include "rules/payout.h"
#include "support/support.h"

namespace analysis_test {
namespace {

using analysis::BuildModel;
using analysis::MachineModel;
using analysis::SimOptions;
using analysis::SimReport;

SimReport Sim(const MachineModel& m, uint64_t spins, int threads = 2, uint64_t seed = 11) {
    SimOptions o;
    o.spins = spins;
    o.threads = threads;
    o.seed = seed;
    return analysis::Simulate(m, o);
}

// |simulated - exact| within four standard errors of a frequency over n trials.
void ExpectFrequency(double simulated, double exact, uint64_t n, const char* what) {
    const double se = std::sqrt(exact * (1 - exact) / static_cast<double>(n));
    EXPECT_NEAR(simulated, exact, 4 * se + 1e-12) << what;
}

class SimAgainstPar : public testing::TestWithParam<PayoutOrder> {};

TEST_P(SimAgainstPar, LandsWithinFourStandardErrors) {
    const MachineModel m = BuildModel(ReelConfig(BusyKinds(), GetParam()));
    const analysis::ParReport par = analysis::ComputePar(m);
    ASSERT_GT(par.freeSpinAwardProbability, 0.02);  // the fixture has features to test
    ASSERT_GT(par.pickGameProbability, 0.01);
    const uint64_t n = 300'000;
    const SimReport sim = Sim(m, n);
    ASSERT_EQ(sim.Spins(), n);
    EXPECT_NEAR(sim.Rtp(), par.rtp, 4 * sim.StandardError());
    ExpectFrequency(sim.HitFrequency(), par.hitFrequency, n, "hit frequency");
    ExpectFrequency(double(sim.tally.freeSpinAwards) / n, par.freeSpinAwardProbability, n,
                    "free-spin awards");
    ExpectFrequency(double(sim.tally.pickGames) / n, par.pickGameProbability, n, "pick games");
    // Free spins per paid spin, retriggers included: F / (1 - F), under one name in both tools.
    const double perSpin = par.freeSpinsPerSpin / (1 - par.freeSpinsPerSpin);
    EXPECT_DOUBLE_EQ(par.freeSpinsPerPaidSpin, perSpin);
    const nlohmann::json simJson = analysis::SimJson(sim), parJson = analysis::ParJson(par);
    EXPECT_NEAR(simJson["free_spins_per_paid_spin"].get<double>(),
                parJson["free_spins_per_paid_spin"].get<double>(), 0.05 * perSpin);
    EXPECT_NEAR(simJson["free_spins_awarded_per_spin"].get<double>(),
                parJson["free_spins_awarded_per_spin"].get<double>(), 0.05 * par.freeSpinsPerSpin);
    EXPECT_GE(sim.tally.maxWin, par.maxLineWin / m.lineCount);
}

INSTANTIATE_TEST_SUITE_P(BothOrders, SimAgainstPar,
                         testing::Values(PayoutOrder::fromLeft, PayoutOrder::fromRight),
                         [](const auto& info) {
                             return std::string(info.param == PayoutOrder::fromLeft ? "fromLeft"
                                                                                    : "fromRight");
                         });

nlohmann::json WithoutTiming(nlohmann::json j) {
    j.erase("seconds");
    j.erase("spins_per_second");
    return j;
}

TEST(Sim, SameSeedAndThreadsGiveTheSameFigures) {
    for (common::MachineKind kind : {common::MachineKind::Reel, common::MachineKind::Drop}) {
        analysis::MachineConfig config = ReelConfig(BusyKinds(), PayoutOrder::fromLeft);
        config.kind = kind;
        const MachineModel m = BuildModel(config);
        const auto a = WithoutTiming(analysis::SimJson(Sim(m, 20'001, 3, 5)));
        const auto b = WithoutTiming(analysis::SimJson(Sim(m, 20'001, 3, 5)));
        EXPECT_EQ(a, b);
        const auto c = WithoutTiming(analysis::SimJson(Sim(m, 20'001, 3, 6)));
        EXPECT_NE(a["rtp"], c["rtp"]);
        EXPECT_EQ(a["spins"], 20'001);
    }
}

// Chunks are seeded from (seed, chunk index) and added in chunk order, so the thread count changes
// nothing; a chunk size that does not divide the spins leaves a short last chunk.
TEST(Sim, TheFiguresDependOnTheSeedAndChunkSizeNotTheThreads) {
    for (common::MachineKind kind : {common::MachineKind::Reel, common::MachineKind::Drop}) {
        analysis::MachineConfig config = ReelConfig(BusyKinds(), PayoutOrder::fromLeft);
        config.kind = kind;
        const MachineModel m = BuildModel(config);
        auto run = [&](int threads, uint64_t chunk) {
            SimOptions o;
            o.spins = 50'001;
            o.threads = threads;
            o.seed = 4;
            o.chunkSpins = chunk;
            nlohmann::json j = WithoutTiming(analysis::SimJson(analysis::Simulate(m, o)));
            j.erase("threads");
            return j;
        };
        const nlohmann::json one = run(1, 4096);
        EXPECT_EQ(one, run(8, 4096));
        EXPECT_EQ(one, run(3, 4096));
        EXPECT_NE(one["rtp"], run(8, 5000)["rtp"]);
        EXPECT_EQ(one["spins"], 50'001);
    }
}

// The column table gives a reel's three cells with the joint odds of three independent draws,
// and its feature counts are those of the three kinds.
TEST(Sim, TheBucketLookUpCountsTheEdgesAtOrBelow) {
    std::vector<double> values = {0, -0.0, 5e-324, 1e-300, 1e300, -1, 1e6};
    for (double edge : analysis::kBucketEdges)
        for (double v : {edge, std::nextafter(edge, 0.0), std::nextafter(edge, 1e301)})
            values.push_back(v);
    platform::Random random(5);
    for (int i = 0; i < 100'000; ++i)  // multiples from 1e-12 to 1e4, every binade
        values.push_back(std::pow(10.0, -12 + 16 * random.Value()));
    for (double v : values)
        ASSERT_EQ(analysis::BucketOf(v), analysis::BucketOfByCount(v)) << v;
    EXPECT_EQ(analysis::BucketOf(0.5), 2);
    EXPECT_EQ(analysis::BucketOf(std::nextafter(0.5, 0.0)), 1);
}

TEST(Sim, AColumnDrawHasTheOddsOfThreeCellDraws) {
    const std::vector<IconInfo> kinds = {Kind("A", IconType::Normal, Frequency::MostCommon),
                                         Kind("S", IconType::Scatter, Frequency::Common),
                                         Kind("N", IconType::Bonus, Frequency::LessCommon),
                                         Kind("W", IconType::Wild, Frequency::Rare), NeverDrawn()};
    const MachineModel m = BuildModel(ReelConfig(kinds, PayoutOrder::fromLeft));
    const analysis::ColumnDraw columns(m);
    ASSERT_TRUE(columns.Usable());
    platform::Random random(99);
    constexpr int kKinds = 4, kCells = kKinds * kKinds * kKinds;
    std::array<double, kCells> counts{};
    const int n = 640'000;
    for (int i = 0; i < n; ++i) {
        const uint32_t v = columns.Sample(random);
        const int top = v & 0xFF, middle = (v >> 8) & 0xFF, bottom = (v >> 16) & 0xFF;
        ASSERT_LT(std::max({top, middle, bottom}), kKinds) << "the last kind is never drawn";
        const unsigned scatters = (top == 1) + (middle == 1) + (bottom == 1);
        const unsigned bonuses = (top == 2) + (middle == 2) + (bottom == 2);
        ASSERT_EQ(v >> 24, scatters + 16 * bonuses);
        counts[top + kKinds * (middle + kKinds * bottom)] += 1;
    }
    double chi2 = 0;
    for (int i = 0; i < kCells; ++i) {
        const double e = n * m.drawChance[i % kKinds] * m.drawChance[i / kKinds % kKinds] *
                         m.drawChance[i / (kKinds * kKinds)];
        chi2 += (counts[i] - e) * (counts[i] - e) / e;
    }
    EXPECT_LT(chi2, 103.4) << "chi-square with 63 degrees of freedom, p = 0.001";
}

// Machines with more kinds than the column table takes draw cell by cell; both ways land on par.
TEST(Sim, CellByCellDrawsLandOnParToo) {
    const MachineModel m = BuildModel(ReelConfig(BusyKinds(), PayoutOrder::fromLeft));
    SimOptions o;
    o.spins = 300'000;
    o.perCellDraws = true;
    const SimReport sim = analysis::Simulate(m, o);
    EXPECT_NEAR(sim.Rtp(), analysis::ComputePar(m).rtp, 4 * sim.StandardError());
    o.perCellDraws = false;
    EXPECT_NE(analysis::Simulate(m, o).Rtp(), sim.Rtp()) << "another random stream";
}

TEST(Sim, AStripOfThreeRepeatsTheOpeningWindowForever) {
    // No features, so every paid spin returns exactly what the opening window pays.
    analysis::MachineConfig config =
        ReelConfig({Kind("A", IconType::Normal, Frequency::MostCommon, 1, 5, 10, 20),
                    Kind("B", IconType::Normal, Frequency::MostCommon, 2, 6, 12, 30),
                    Kind("W", IconType::Wild, Frequency::Common, 0, 10, 20, 50), NeverDrawn()},
                   PayoutOrder::fromLeft);
    config.iconsPerReel = 3;
    config.iconsPerReelDifference = 0;
    const SimReport frozen = Sim(BuildModel(config), 5'000, 1, 3);
    EXPECT_EQ(frozen.Sd(), 0.0);
    // Strips of 4 and more move: the same machine then varies from spin to spin.
    config.iconsPerReel = 4;
    const SimReport moving = Sim(BuildModel(config), 5'000, 1, 3);
    EXPECT_GT(moving.Sd(), 0.1);
}

TEST(Sim, CarriedWindowsStillAverageToPar) {
    analysis::MachineConfig config = ReelConfig(BusyKinds(), PayoutOrder::fromRight);
    config.iconsPerReel = 4;
    config.iconsPerReelDifference = 1;  // strips of 4 to 8: rows carried on reels 0 and 1
    const MachineModel m = BuildModel(config);
    ASSERT_TRUE(m.CarriesWindow());
    const SimReport sim = Sim(m, 300'000);
    EXPECT_TRUE(analysis::SimJson(sim)["notes"].dump().find("correlated") != std::string::npos);
    // Neighbouring spins share cells, so allow a wider band than for independent spins.
    EXPECT_NEAR(sim.Rtp(), analysis::ComputePar(m).rtp, 6 * sim.StandardError());
}

TEST(Sim, RefusesFreeSpinsThatNeverEnd) {
    const MachineModel m =
        BuildModel(ReelConfig({Kind("W", IconType::Wild, Frequency::MostCommon, 1, 4, 9, 30),
                               Kind("S", IconType::Scatter, Frequency::Rare), NeverDrawn()},
                              PayoutOrder::fromLeft));
    EXPECT_THROW(Sim(m, 10), analysis::AnalysisError);
}

// A drop machine whose every window wins (a wild and one plain kind): the cascade can never settle,
// and the run stops with the machine named instead of spinning forever.
TEST(Sim, ACascadeThatNeverSettlesIsStopped) {
    analysis::MachineConfig config =
        ReelConfig({Kind("W", IconType::Wild, Frequency::Rare, 0, 1, 2, 3),
                    Kind("A", IconType::Normal, Frequency::Common, 0, 1), NeverDrawn()},
                   PayoutOrder::fromLeft);
    config.kind = common::MachineKind::Drop;
    config.name = "EndlessDrop.json";
    analysis::SimOptions o;
    o.spins = 10;
    EXPECT_THAT(support::ThrownMessage<analysis::AnalysisError>(
                    [&] { analysis::Simulate(BuildModel(config), o); }),
                ::testing::StartsWith("EndlessDrop.json: a cascade ran past 10000 steps"));
}

TEST(Sim, DropLinesWorthNothingStillCascade) {
    // Runs of three pay 0 but are winners: their symbols explode and refill, and the spin goes on
    // until a window has no winning line, crediting nothing.
    analysis::MachineConfig config =
        ReelConfig({Kind("A", IconType::Normal, Frequency::MostCommon),
                    Kind("B", IconType::Normal, Frequency::MostCommon), NeverDrawn()},
                   PayoutOrder::fromLeft);
    config.kind = common::MachineKind::Drop;
    const SimReport sim = Sim(BuildModel(config), 2'000, 1);
    EXPECT_EQ(sim.Rtp(), 0.0);
    EXPECT_GT(sim.tally.cascadeSteps, 2'000u);
    EXPECT_EQ(sim.tally.hits, 0u);
}

// Machines with more kinds than the line table holds evaluate only the lines whose first three
// kinds can begin a paid run: no paid line may be among those left out. Twenty kinds, drawn
// alike so that runs of all lengths come up, with wilds (at the start and inside a run), pairs
// that pay and pairs that do not, a run of three worth 0, scatters and bonus symbols.
TEST(Sim, LineStartsLetEveryPaidLineThrough) {
    std::vector<IconInfo> kinds = BusyKinds();
    kinds.pop_back();  // NeverDrawn goes last again below
    for (int k = 0; kinds.size() < 20; ++k)
        kinds.push_back(Kind("Extra" + std::to_string(k),
                             k % 5 == 0 ? common::IconType::Wild : common::IconType::Normal,
                             Frequency::MostCommon, k % 2 ? 2.0f : 0.0f, k % 3 ? 4.0f : 0.0f, 9,
                             30));
    for (IconInfo& k : kinds)
        k.frequency = Frequency::MostCommon;
    kinds.push_back(NeverDrawn());
    for (PayoutOrder order : {PayoutOrder::fromLeft, PayoutOrder::fromRight}) {
        const MachineModel m = BuildModel(ReelConfig(kinds, order));
        ASSERT_FALSE(analysis::LineTable(m).Usable()) << "more kinds than the table holds";
        const analysis::LineStarts starts(m);
        platform::Random random(5);
        std::array<int, analysis::kWindowCells> window{};
        common::PayoutOutcome out;
        int paidLines = 0, passed = 0;
        for (int n = 0; n < 20'000; ++n) {
            for (int& c : window)
                c = m.draw.Draw(random);
            common::EvaluatePayout(window, m.rules, m.lines, m.lineCount, m.order, m.lineBet,
                                   m.kind, out);
            for (int j = 0; j < m.lineCount; ++j) {
                const std::array<int, 5>& c = m.lines[j].cells;
                const bool left = order == PayoutOrder::fromLeft;
                const bool may =
                    starts.May(window[c[left ? 0 : 4]], window[c[left ? 1 : 3]], window[c[2]]);
                passed += may;
                if (!out.lines[j].paid) continue;
                ++paidLines;
                ASSERT_TRUE(may) << "window " << n << ", line " << j;
            }
        }
        EXPECT_GT(paidLines, 1000);
        // The point of it: most lines are left out.
        EXPECT_LT(passed, 20'000 * m.lineCount / 2);
        // And the simulator that reads only those lines lands on the exact figures.
        const analysis::ParReport par = analysis::ComputePar(m);
        const uint64_t spins = 200'000;
        const SimReport sim = Sim(m, spins);
        EXPECT_NEAR(sim.LineRtp(), par.lineRtp, 4 * sim.StandardError());
        ExpectFrequency(sim.HitFrequency(), par.hitFrequency, spins, "hit frequency");
    }
}

class LineTableAgainstEvaluation
    : public testing::TestWithParam<std::tuple<common::MachineKind, PayoutOrder>> {};

TEST_P(LineTableAgainstEvaluation, GivesTheSameLinesOnRandomWindows) {
    const auto [kind, order] = GetParam();
    analysis::MachineConfig config = ReelConfig(BusyKinds(), order);
    config.kind = kind;
    // Zero multipliers on runs of three: paid lines worth nothing must still count as paid.
    config.iconInfo[1].xThree = 0;
    const MachineModel m = BuildModel(config);
    const analysis::LineTable table(m, true);
    ASSERT_TRUE(table.Usable());
    platform::Random random(99);
    std::array<int, analysis::kWindowCells> window{};
    common::PayoutOutcome out;
    std::vector<common::LineOutcome> lines;
    for (int n = 0; n < 20'000; ++n) {
        for (int& c : window)
            c = m.draw.Draw(random);
        common::EvaluatePayout(window, m.rules, m.lines, m.lineCount, m.order, m.lineBet, m.kind,
                               out);
        float sum = 0;
        bool paid = false;
        for (const common::LineOutcome& line : out.lines) {
            sum += line.winningValue > 0 ? line.winningValue : 0;
            paid = paid || line.paid;
        }
        bool tablePaid = false;
        ASSERT_FLOAT_EQ(table.Sum<true>(window, &tablePaid), sum) << "window " << n;
        ASSERT_EQ(tablePaid, paid) << "window " << n;
        ASSERT_EQ(table.AnyPaid(window), paid) << "window " << n;
        // The same window a byte a cell, as the simulator keeps it, by every reading.
        analysis::LineTable::ByteWindow bytes;
        analysis::LineTable::Bytes16 scatterMarks{};
        int scatters = 0;
        for (int c = 0; c < analysis::kWindowCells; ++c) {
            (c < 8 ? bytes.low : bytes.high) |= uint64_t(window[c]) << (8 * (c % 8));
            scatters += m.iconInfo[window[c]].iconType == common::IconType::Scatter;
        }
        for (size_t k = 0; k < m.iconInfo.size() && k < 16; ++k)
            scatterMarks[k] = m.iconInfo[k].iconType == common::IconType::Scatter;
        bool opensPick = false;
        ASSERT_EQ(table.SumBytes(bytes, opensPick), table.Sum(window)) << "window " << n;
        ASSERT_EQ(opensPick, out.bonusState > 0) << "window " << n;
#if SLOTS_LINE_SHUFFLE
        if (__builtin_cpu_supports("ssse3")) {
            ASSERT_EQ(table.SumBytesShuffled(bytes, opensPick), table.Sum(window)) << n;
            ASSERT_EQ(opensPick, out.bonusState > 0) << "window " << n;
            // Too few Bonus symbols for the pick game: only the lines that may pay are read.
            int bonuses = 0;
            for (int c : window)
                bonuses += m.iconInfo[c].iconType == common::IconType::Bonus;
            if (bonuses < common::kBonusesForPickGame) {
                ASSERT_EQ(table.SumBytesShuffledNoPick(bytes), table.Sum(window)) << n;
            }
            ASSERT_EQ(table.AnyPaidShuffled(bytes), paid) << "window " << n;
            ASSERT_EQ(analysis::LineTable::CountShuffled(bytes, scatterMarks), scatters) << n;
        }
#endif
        std::vector<common::LineOutcome> byBytes;
        table.Lines(bytes, byBytes);
        // Every field of every line, as the evaluation gives it.
        table.Lines(window, lines);
        ASSERT_EQ(byBytes.size(), lines.size());
        for (size_t j = 0; j < lines.size(); ++j)
            ASSERT_TRUE(byBytes[j].winningValue == lines[j].winningValue &&
                        byBytes[j].paid == lines[j].paid &&
                        byBytes[j].runLength == lines[j].runLength &&
                        byBytes[j].lineSymbol == lines[j].lineSymbol)
                << "window " << n << ", line " << j;
        ASSERT_EQ(lines.size(), out.lines.size());
        for (size_t j = 0; j < lines.size(); ++j) {
            const common::LineOutcome &a = lines[j], &b = out.lines[j];
            ASSERT_EQ(a.winningValue, b.winningValue) << "window " << n << ", line " << j;
            ASSERT_EQ(a.winner, b.winner) << "window " << n << ", line " << j;
            ASSERT_EQ(a.paid, b.paid) << "window " << n << ", line " << j;
            ASSERT_EQ(a.runLength, b.runLength) << "window " << n << ", line " << j;
            ASSERT_EQ(a.lineSymbol, b.lineSymbol) << "window " << n << ", line " << j;
            ASSERT_EQ(a.bonusCount, b.bonusCount) << "window " << n << ", line " << j;
            ASSERT_EQ(a.rows, b.rows) << "window " << n << ", line " << j;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    BothMachinesBothOrders, LineTableAgainstEvaluation,
    testing::Combine(testing::Values(common::MachineKind::Reel, common::MachineKind::Drop),
                     testing::Values(PayoutOrder::fromLeft, PayoutOrder::fromRight)),
    [](const auto& info) {
        const bool reel = std::get<0>(info.param) == common::MachineKind::Reel;
        const bool left = std::get<1>(info.param) == PayoutOrder::fromLeft;
        return std::string(reel ? "Reels" : "Drop") + (left ? "_fromLeft" : "_fromRight");
    });

}  // namespace
}  // namespace analysis_test
