// par against a brute force: every window of a tiny machine (two drawn kinds, so 2^15 windows)
// with its probability, evaluated by the shared rule.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

#include "analysis/par.h"
#include "analysis/report.h"
#include "analysis/scene_machine.h"
#include "analysis_fixture.h"
#include "rules/payout.h"
#include "rules/symbol_draw.h"
#include "support/support.h"

namespace analysis_test {
namespace {

using analysis::AnalysisError;
using analysis::BuildModel;
using analysis::MachineModel;
using analysis::ParFigures;
using analysis::ParReport;
using F = Frequency;
using T = IconType;

// Sums over all windows, each weighted by its probability. lineRtp and pickRtp are in units of the
// total bet, hit, award and pickGame are chances per spin, and freeSpins is the expected number of
// free spins a spin awards. picks holds the chance of each number of picks, after the cap by
// pickItems.
struct Brute {
    double lineRtp = 0, pickRtp = 0, hit = 0, award = 0, freeSpins = 0, pickGame = 0;
    std::map<int, double> picks;
};

// The game's draw chances (the draw's own integer bounds).
std::vector<double> Chances(const std::vector<IconInfo>& kinds) {
    // The draw keeps the order of kinds, so an index into the result is also an index into
    // iconInfo.
    const common::SymbolDraw draw(kinds);
    std::vector<double> w(kinds.size(), 0.0);
    for (size_t k = 0; k < kinds.size(); ++k)
        w[k] = draw.Probability(static_cast<int>(k));
    return w;
}

// Adds up the figures window by window, without the shortcuts par may take. The kind is a separate
// argument because the evaluation below is given it directly; a caller testing a drop machine has
// to set config.kind and pass the same value here.
Brute BruteForce(const analysis::MachineConfig& config,
                 common::MachineKind kind = common::MachineKind::Reel) {
    const MachineModel m = BuildModel(config);
    const std::vector<double> chance = Chances(config.iconInfo);
    std::vector<int> drawn;
    for (size_t k = 0; k < chance.size(); ++k)
        if (chance[k] > 0) drawn.push_back(static_cast<int>(k));
    // One bit per cell can tell two kinds apart and no more. Kinds with zero chance are left out
    // because their windows would add nothing to any sum.
    EXPECT_EQ(drawn.size(), 2u);
    // The expected total of several picks is the number of picks times the mean prize, so the
    // single prizes need no enumeration of their own.
    const double meanPrize =
        std::accumulate(config.winningAmounts.begin(), config.winningAmounts.end(), 0.0) /
        config.winningAmounts.size();

    Brute b;
    std::vector<int> window(15);
    common::PayoutOutcome out;
    // Bit c of w chooses the kind in cell c, so the 32,768 values of w are the 32,768 windows.
    // With w = 5, cells 0 and 2 hold drawn[1] and the other thirteen hold drawn[0].
    for (unsigned w = 0; w < (1u << 15); ++w) {
        double p = 1;
        for (int c = 0; c < 15; ++c) {
            window[c] = drawn[(w >> c) & 1u];
            p *= chance[window[c]];
        }
        common::EvaluatePayout(window, m.rules, m.lines, m.lineCount, m.order, m.lineBet, kind,
                               out);
        double sum = 0;
        // Only positive values count, so a line with a negative winningValue cannot lower the win
        // of the others.
        for (const common::LineOutcome& line : out.lines)
            sum += std::max(0.0, line.winningValue);
        b.lineRtp += p * sum / m.totalBet;
        b.hit += sum > 0 ? p : 0;
        // Fewer than three scatters count as no award, whatever freeSpins holds.
        if (out.scatterCount >= 3) {
            b.award += p;
            b.freeSpins += p * out.freeSpins;
        }
        if (out.bonusState > 0) {
            // With pickItems at 3, a bonusState of 5 gives 3 picks, and its probability joins that
            // of the windows with exactly 3.
            const int picks = std::min(out.bonusState, config.pickItems);
            b.pickGame += p;
            b.picks[picks] += p;
            // Prizes are multiples of the line bet, hence the factor lineBet / totalBet. On nine
            // lines, 3 picks at a mean prize of 2 would return 6 line bets out of 9, or two thirds
            // of the total bet.
            b.pickRtp += p * picks * meanPrize * m.lineBet / m.totalBet;
        }
    }
    return b;
}

struct TinyCase {
    const char* name;
    std::vector<IconInfo> kinds;
    int pickItems = 5;
};

// The tests pick a case by its position, and the range in INSTANTIATE_TEST_SUITE_P has to match
// the length of this list: a seventh case would not run until that range is widened. Each case has
// two drawn kinds, as BruteForce needs, and one that is never drawn, which must leave the figures
// untouched.
std::vector<TinyCase> TinyCases() {
    return {
        {"two plain kinds",
         {Kind("A", T::Normal, F::MostCommon, 2, 5, 10, 50),
          Kind("B", T::Normal, F::Common, 0, 3, 0, 40), NeverDrawn()}},
        {"a plain kind and a wild",
         {Kind("A", T::Normal, F::MostCommon, 0, 5, 10, 50),
          Kind("W", T::Wild, F::Rare, 3, 20, 60, 300), NeverDrawn()}},
        // Runs of three pay nothing, four do: a line stays open past the third reel.
        {"a wild and a kind that pays only long runs",
         {Kind("W", T::Wild, F::LessCommon, 0, 0, 30, 100),
          Kind("A", T::Normal, F::MostCommon, 0, 0, 4, 0), NeverDrawn()}},
        {"a wild and a scatter",
         {Kind("W", T::Wild, F::MostCommon, 1, 4, 9, 30), Kind("S", T::Scatter, F::Rare),
          NeverDrawn()}},
        {"a plain kind and a bonus",
         {Kind("A", T::Normal, F::MostCommon, 1, 2, 3, 4), Kind("N", T::Bonus, F::Common),
          NeverDrawn()}},
        // A Bonus ends the wild look-ahead; three picks only, so four or five are capped.
        {"a wild and a bonus, fewer items than picks",
         {Kind("W", T::Wild, F::MostCommon, 2, 6, 12, 40), Kind("N", T::Bonus, F::LessCommon),
          NeverDrawn()},
         3},
    };
}

class ParAgainstBruteForce : public testing::TestWithParam<std::tuple<int, PayoutOrder>> {};

TEST_P(ParAgainstBruteForce, EveryFigureMatches) {
    const auto [index, order] = GetParam();
    const TinyCase tc = TinyCases()[index];
    SCOPED_TRACE(tc.name);
    const analysis::MachineConfig config = ReelConfig(tc.kinds, order, tc.pickItems);
    const Brute b = BruteForce(config);
    // ParFigures rather than ComputePar, because the wild and scatter case awards at least one
    // free spin per spin. ComputePar throws for such a reel machine, as
    // RefusesFreeSpinsThatNeverEnd shows, while ParFigures still reports its other figures.
    const ParReport par = ParFigures(BuildModel(config));

    constexpr double kTol = 1e-9;
    EXPECT_NEAR(par.lineRtp, b.lineRtp, kTol);
    EXPECT_NEAR(par.hitFrequency, b.hit, kTol);
    EXPECT_NEAR(par.freeSpinAwardProbability, b.award, kTol);
    EXPECT_NEAR(par.freeSpinsPerSpin, b.freeSpins, 1e-8);
    EXPECT_NEAR(par.pickGameProbability, b.pickGame, kTol);
    EXPECT_NEAR(par.pickRtp, b.pickRtp, kTol);
    for (size_t n = 0; n < par.pickCountChance.size(); ++n) {
        // A count missing from the map was never met and must have chance zero. That includes n =
        // 0: pickCountChance[0] is not the chance of a spin without a pick game.
        const double expected = b.picks.count(int(n)) ? b.picks.at(int(n)) : 0.0;
        EXPECT_NEAR(par.pickCountChance[n], expected, kTol) << n << " picks";
    }
    // A free spin awards free spins at the same rate F as a paid one, so a paid spin leads to 1 +
    // F + F² + ... = 1 / (1 - F) spins in all. At F = 0.2 that is 1.25 times the return of a
    // single spin. From F = 1 on the series has no finite sum, and the return has to be infinite.
    if (b.freeSpins < 1) {
        EXPECT_NEAR(par.rtp, (b.lineRtp + b.pickRtp) / (1 - b.freeSpins), 1e-8);
        // What the free spins add is the whole return less the lines and picks of the paid spin
        // itself.
        EXPECT_NEAR(par.freeSpinsRtp, par.rtp - b.lineRtp - b.pickRtp, 1e-8);
    } else {
        EXPECT_TRUE(std::isinf(par.rtp));
    }
    double shares = 0;
    for (const analysis::KindShare& k : par.kindShares) {
        // A kind that cannot be drawn must not appear in the list at all, not even with a share of
        // zero.
        EXPECT_NE(k.name, "Never");
        shares += k.share;
    }
    // With no line win there is nothing to share out, so the shares need not add up to 1.
    if (par.lineRtp > 0) {
        EXPECT_NEAR(shares, 1, 1e-9);
    }
}

// Six machines in two orders give twelve runs of each TEST_P on this fixture, the drop machine
// test further down included.
INSTANTIATE_TEST_SUITE_P(
    TinyMachines, ParAgainstBruteForce,
    testing::Combine(testing::Range(0, 6),
                     testing::Values(PayoutOrder::fromLeft, PayoutOrder::fromRight)),
    [](const auto& info) {
        // googletest accepts only letters, digits and underscores in these names and needs them to
        // be unique, so the index stands in for the case's descriptive text, as in
        // machine3_fromRight.
        return "machine" + std::to_string(std::get<0>(info.param)) +
               (std::get<1>(info.param) == PayoutOrder::fromLeft ? "_fromLeft" : "_fromRight");
    });

TEST(Par, DrawChancesAreTheGameDrawsOwn) {
    const analysis::MachineConfig config = ReelConfig(
        {Kind("a", T::Normal, F::MostCommon), Kind("b", T::Normal, F::Common),
         Kind("c", T::Normal, F::LessCommon), Kind("d", T::Normal, F::Rare), NeverDrawn()},
        PayoutOrder::fromLeft);
    const MachineModel m = BuildModel(config);
    const common::SymbolDraw draw(config.iconInfo);
    // 1 / (f + 1) normalised, up to the draw's 24-bit bounds (1/3 is not exact in them).
    const double ideal[] = {12.0 / 25, 6.0 / 25, 4.0 / 25, 3.0 / 25, 0};
    // The weights 1, 1/2, 1/3 and 1/4 add up to 25/12, so the first kind ideally gets 12/25. The
    // model must equal the draw exactly, but the ideal only to 1e-6, which is wider than one
    // 24-bit step of about 6e-8.
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(m.drawChance[k], draw.Probability(k)) << k;
        EXPECT_NEAR(m.drawChance[k], ideal[k], 1e-6) << k;
    }
    // LessCommon is where the bounds and the ideal fraction part.
    EXPECT_NE(m.drawChance[2], ideal[2]);
}

TEST(Par, LargestLineWinAndSharesOfAKnownMachine) {
    // Only wilds are drawn: every line is five wilds and pays xFive of the wild.
    const analysis::MachineConfig config = ReelConfig(
        {Kind("W", T::Wild, F::MostCommon, 1, 2, 3, 7), NeverDrawn()}, PayoutOrder::fromLeft);
    const ParReport par = analysis::ComputePar(BuildModel(config));
    EXPECT_DOUBLE_EQ(par.lineRtp, 7.0);  // 9 lines of 7 line bets over 9 line bets
    EXPECT_DOUBLE_EQ(par.hitFrequency, 1.0);
    EXPECT_DOUBLE_EQ(par.maxLineWin, 7.0);
    EXPECT_EQ(par.maxLineWinRun, 5);
    // The undrawn kind gets no entry, so the wild holds the only share.
    ASSERT_EQ(par.kindShares.size(), 1u);
    EXPECT_EQ(par.kindShares[0].name, "W");
    // Nothing here awards free spins or picks, so the whole return is that of the lines.
    EXPECT_DOUBLE_EQ(par.rtp, 7.0);
}

TEST(Par, RefusesFreeSpinsThatNeverEnd) {
    const analysis::MachineConfig config =
        ReelConfig({Kind("W", T::Wild, F::MostCommon, 1, 4, 9, 30), Kind("S", T::Scatter, F::Rare),
                    NeverDrawn()},
                   PayoutOrder::fromLeft);
    // The lambda covers BuildModel as well as ComputePar, so the checks on the text are what tie
    // the exception to the free spins.
    const std::string error =
        support::ThrownMessage<AnalysisError>([&] { analysis::ComputePar(BuildModel(config)); });
    EXPECT_THAT(error, ::testing::HasSubstr("free spins never end"));
    EXPECT_THAT(error, ::testing::HasSubstr("F >= 1"));
}

// A drop machine's first window (before any cascade) is worked out like a reel window, with the
// drop machine's reading of Bonus symbols; its hit frequency is estimated.
TEST_P(ParAgainstBruteForce, ADropMachinesFirstWindowMatches) {
    const auto [index, order] = GetParam();
    const TinyCase tc = TinyCases()[index];
    SCOPED_TRACE(tc.name);
    analysis::MachineConfig config = ReelConfig(tc.kinds, order, tc.pickItems);
    // The kind has to change before BuildModel runs, since the model is built from the config.
    config.kind = common::MachineKind::Drop;
    const Brute b = BruteForce(config, common::MachineKind::Drop);
    // ComputePar must get through the wild and scatter case here, although it refuses the same
    // kinds on a reel machine.
    const ParReport par = analysis::ComputePar(BuildModel(config));
    EXPECT_TRUE(par.firstWindowOnly);
    EXPECT_NEAR(par.lineRtp, b.lineRtp, 1e-9);
    EXPECT_TRUE(par.hitFrequencyEstimated);
    // Four standard errors make a chance failure of the estimate unlikely. The added 1e-12 leaves
    // room for rounding when the standard error is zero.
    EXPECT_NEAR(par.hitFrequency, b.hit, 4 * par.hitFrequencyStandardError + 1e-12);
    EXPECT_EQ(par.rtp, 0);  // the cascade's return is the simulation's
}

// Every assignment of kinds to a line's cells, evaluated one by one: the plain walk that the
// class-by-class enumeration of par must agree with.
struct EveryAssignment {
    // Expected win of one spin summed over the lines, not yet divided by the total bet; byKind
    // splits the same sum by index into iconInfo.
    double coins = 0;
    std::vector<double> byKind;
};
// Lines can be taken one at a time because expected wins add up even when lines share cells. With
// the eleven drawn kinds of CrowdedKinds that is 11^5 = 161,051 assignments per line, where whole
// windows would be far too many.
EveryAssignment LinePaysOfEveryAssignment(const MachineModel& m) {
    EveryAssignment e;
    e.byKind.assign(m.iconInfo.size(), 0.0);
    std::vector<int> kinds;
    for (size_t k = 0; k < m.drawChance.size(); ++k)
        if (m.drawChance[k] > 0) kinds.push_back(static_cast<int>(k));
    // Cells off the current line keep whatever they held before, which is harmless because only
    // the outcome of that one line is read.
    std::vector<int> window(15, kinds[0]);
    common::PayoutOutcome out;
    for (const common::LineCells& line : m.lines) {
        const common::LineCells one[1] = {line};
        std::array<size_t, 5> digit{};
        for (;;) {
            double p = 1;
            // On a line that visits a cell twice, such as {0, 4, 4, 10, 12}, the later digit
            // overwrites the earlier one while p holds the chances of both. Over all values of the
            // overwritten digit those chances add up to 1, so the total stays right.
            for (int r = 0; r < 5; ++r) {
                window[line.cells[r]] = kinds[digit[r]];
                p *= m.drawChance[kinds[digit[r]]];
            }
            common::EvaluatePayout(window, m.rules, one, 1, m.order, m.lineBet, m.kind, out);
            if (out.lines[0].winningValue > 0) {
                e.coins += p * out.lines[0].winningValue;
                e.byKind[out.lines[0].lineSymbol] += p * out.lines[0].winningValue;
            }
            // Counts up like an odometer with position 0 turning fastest. With two kinds, {1, 1,
            // 0, 0, 0} becomes {0, 0, 1, 0, 0}; when all five positions wrap, i reaches 5 and the
            // line is done.
            size_t i = 0;
            while (i < 5 && ++digit[i] == kinds.size())
                digit[i++] = 0;
            if (i == 5) break;
        }
    }
    return e;
}

// Three wilds of their own pays, two Scatter and two Bonus kinds, plain kinds that pay pairs or
// only long runs: every class the enumeration merges has more than one member.
std::vector<IconInfo> CrowdedKinds() {
    return {Kind("A", T::Normal, F::MostCommon, 1, 3, 8, 20),
            Kind("B", T::Normal, F::Common, 0, 4, 10, 25),
            Kind("C", T::Normal, F::Rare, 0, 0, 15, 40),
            Kind("D", T::Normal, F::LessCommon, 2, 0, 0, 80),
            Kind("W1", T::Wild, F::Rare, 0, 10, 50, 250),
            Kind("W2", T::Wild, F::LessCommon, 3, 5, 20, 90),
            Kind("W3", T::Wild, F::Rare, 0, 0, 0, 500),
            Kind("S1", T::Scatter, F::Rare),
            Kind("S2", T::Scatter, F::Rare),
            Kind("N1", T::Bonus, F::Rare),
            Kind("N2", T::Bonus, F::LessCommon),
            NeverDrawn()};
}

// Checks the total and its split by kind. Each share is looked up through k.kind, so the order of
// kindShares does not matter.
void ExpectLinePaysOfEveryAssignment(const MachineModel& m) {
    const EveryAssignment e = LinePaysOfEveryAssignment(m);
    const ParReport par = ParFigures(m);
    EXPECT_NEAR(par.lineRtp, e.coins / m.totalBet, 1e-12);
    for (const analysis::KindShare& k : par.kindShares)
        EXPECT_NEAR(k.rtp, e.byKind[k.kind] / m.totalBet, 1e-12) << k.name;
}

TEST(Par, LinePaysByClassesEqualEveryAssignment) {
    {
        SCOPED_TRACE("the shipped reel machine");
        ExpectLinePaysOfEveryAssignment(
            analysis::LoadModel(support::AssetsDir() / "scenes" / "VegasReels.json"));
    }
    for (common::MachineKind kind : {common::MachineKind::Reel, common::MachineKind::Drop}) {
        for (PayoutOrder order : {PayoutOrder::fromLeft, PayoutOrder::fromRight}) {
            analysis::MachineConfig config = ReelConfig(CrowdedKinds(), order);
            config.kind = kind;
            // A line that visits one cell twice.
            config.lines[4].lineNumbers = {0, 4, 4, 10, 12};
            ExpectLinePaysOfEveryAssignment(BuildModel(config));
        }
    }
}

TEST(Par, AnEstimatedHitFrequencyIsMarkedAndNearTheExactOne) {
    const MachineModel m = BuildModel(ReelConfig(BusyKinds(), PayoutOrder::fromLeft));
    const ParReport exact = ParFigures(m);
    // Without an exact figure to start from, the comparison below would set one estimate against
    // another.
    ASSERT_FALSE(exact.hitFrequencyEstimated);
    EXPECT_EQ(exact.hitFrequencyStandardError, 0);
    analysis::ParBudget tight;
    tight.maxStates = 0;  // the walk gives up at once
    const ParReport estimate = ParFigures(m, tight);
    ASSERT_TRUE(estimate.hitFrequencyEstimated);
    EXPECT_GT(estimate.hitFrequencyStandardError, 0);
    EXPECT_NEAR(estimate.hitFrequency, exact.hitFrequency, 4 * estimate.hitFrequencyStandardError);
    // The rest does not depend on the walk.
    EXPECT_EQ(estimate.rtp, exact.rtp);
    // Both forms of the report have to carry the mark, so a reader of either can tell an estimate
    // from an exact figure.
    const nlohmann::json j = analysis::ParJson(estimate);
    EXPECT_EQ(j["hit_frequency_detail"]["estimated"], true);
    EXPECT_NE(analysis::ParText(estimate).find("(estimated"), std::string::npos);
}

// Chance that some line pays, over every assignment of the drawn kinds to the cells the lines
// touch (the others hold the first drawn kind), by the shared evaluation.
double HitOfEveryAssignment(const MachineModel& m) {
    // Unlike expected wins, the chance that some line pays cannot be summed line by line, because
    // lines sharing cells win together. All touched cells are therefore varied at once, each
    // listed only once so that its chance enters p only once.
    std::vector<int> kinds, cells;
    for (size_t k = 0; k < m.drawChance.size(); ++k)
        if (m.drawChance[k] > 0) kinds.push_back(static_cast<int>(k));
    for (const common::LineCells& line : m.lines)
        for (int c : line.cells)
            if (std::find(cells.begin(), cells.end(), c) == cells.end()) cells.push_back(c);
    // Untouched cells cannot change a line, and their chances add up to 1, so they may stay fixed
    // and be left out of p. For four drawn kinds and eight cells this means 4^8 = 65,536 windows
    // instead of 4^15, over a billion.
    std::vector<int> window(15, kinds[0]);
    std::vector<size_t> digit(cells.size(), 0);
    common::PayoutOutcome out;
    double hit = 0;
    for (;;) {
        double p = 1;
        for (size_t i = 0; i < cells.size(); ++i) {
            window[cells[i]] = kinds[digit[i]];
            p *= m.drawChance[kinds[digit[i]]];
        }
        common::EvaluatePayout(window, m.rules, m.lines, m.lineCount, m.order, m.lineBet, m.kind,
                               out);
        bool paid = false;
        for (const common::LineOutcome& line : out.lines)
            paid = paid || line.winningValue > 0;
        // A window counts once, however many of its lines pay.
        hit += paid ? p : 0;
        size_t i = 0;
        while (i < digit.size() && ++digit[i] == kinds.size())
            digit[i++] = 0;
        if (i == digit.size()) break;
    }
    return hit;
}

// The walk folds kinds of one type, draw chance and paying run lengths into one family; kinds
// that differ in any of them stay apart.
TEST(Par, AlikeKindsShareTheWalkAndTheHitFrequencyStaysExact) {
    using Slot = common::LineNumbersInfo::slot;
    constexpr Slot Top = Slot::Top, Mid = Slot::Middle;
    const struct {
        const char* name;
        std::vector<IconInfo> kinds;
    } cases[] = {
        {"two alike plain kinds and two alike wilds",
         {Kind("A", T::Normal, F::MostCommon, 1, 3, 8, 20),
          Kind("B", T::Normal, F::MostCommon, 2, 5, 9, 30),
          Kind("W1", T::Wild, F::Common, 0, 10, 50, 250),
          Kind("W2", T::Wild, F::Common, 0, 20, 40, 90), NeverDrawn()}},
        {"alike kinds beside one of the same chance that pays only long runs",
         {Kind("A", T::Normal, F::Common, 0, 4, 10, 25),
          Kind("B", T::Normal, F::Common, 0, 6, 12, 50),
          Kind("C", T::Normal, F::Common, 0, 0, 15, 40),
          Kind("W", T::Wild, F::LessCommon, 0, 10, 50, 250), NeverDrawn()}},
    };
    // Alike kinds differ only in how much they pay: A and B in the first case pay 1 and 2 for a
    // pair, which does not matter to whether a line pays. In the second case C has the type and
    // chance of A and B but pays nothing for three, so folding it in with them would make the hit
    // frequency too high.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (PayoutOrder order : {PayoutOrder::fromLeft, PayoutOrder::fromRight}) {
            analysis::MachineConfig config = ReelConfig(c.kinds, order);
            // Eight cells: lines that start on different kinds, and meet again.
            config.lines = LinesOf({{Mid, Mid, Mid, Mid, Mid},
                                    {Top, Top, Top, Mid, Mid},
                                    {Top, Mid, Top, Mid, Mid},
                                    {Mid, Top, Top, Mid, Mid}});
            const MachineModel m = BuildModel(config);
            const analysis::HitFigure hit = analysis::HitFrequency(m);
            // The default budget has to be enough for these machines, as an estimate could not be
            // held to 1e-12.
            ASSERT_FALSE(hit.estimated);
            EXPECT_NEAR(hit.value, HitOfEveryAssignment(m), 1e-12);
        }
    }
}

// Whether the walk finishes depends on a count of its steps, never on the clock: with exactly the
// steps it needs it is exact, with one fewer it is the estimate, the same each time.
TEST(Par, TheExactWalkEndsAtACountOfStepsNotATime) {
    const MachineModel m = BuildModel(ReelConfig(BusyKinds(), PayoutOrder::fromLeft));
    const analysis::HitFigure exact = analysis::HitFrequency(m);
    ASSERT_FALSE(exact.estimated);
    // The last part of the test takes one step away, which needs a count above zero.
    ASSERT_GT(exact.walkSteps, 0u);
    analysis::ParBudget budget;
    // The limit is inclusive: a walk that uses up exactly maxSteps still counts as finished.
    budget.maxSteps = exact.walkSteps;
    for (int run = 0; run < 2; ++run) {
        const analysis::HitFigure again = analysis::HitFrequency(m, budget);
        EXPECT_FALSE(again.estimated);
        EXPECT_EQ(again.value, exact.value);
        EXPECT_EQ(again.walkSteps, exact.walkSteps);
    }
    budget.maxSteps = exact.walkSteps - 1;
    const analysis::HitFigure first = analysis::HitFrequency(m, budget);
    const analysis::HitFigure second = analysis::HitFrequency(m, budget);
    ASSERT_TRUE(first.estimated);
    ASSERT_TRUE(second.estimated);
    // Exact equality of doubles asks the sampling behind the estimate to repeat itself draw for
    // draw, so it must not depend on time or on a fresh seed.
    EXPECT_EQ(first.value, second.value);
    EXPECT_EQ(first.standardError, second.standardError);
    EXPECT_NEAR(first.value, exact.value, 4 * first.standardError);
}

TEST(Par, ShortStripsMakeTheFiguresLongRunAverages) {
    analysis::MachineConfig config = ReelConfig(BusyKinds(), PayoutOrder::fromLeft);
    const ParReport full = analysis::ComputePar(BuildModel(config));
    EXPECT_FALSE(full.carriesWindow);
    config.iconsPerReel = 4;
    config.iconsPerReelDifference = 1;  // strips of 4, 5, 6, 7, 8
    const ParReport carried = analysis::ComputePar(BuildModel(config));
    EXPECT_TRUE(carried.carriesWindow);
    EXPECT_FALSE(carried.frozenWindow);
    // Each cell is still one independent draw within a spin, so the averages do not move.
    EXPECT_DOUBLE_EQ(carried.rtp, full.rtp);
    // A strip of 3 just fills the three rows of its reel, and a difference of 0 makes all five
    // strips that short. No symbol is left outside the window to turn into view, and the report
    // has to say so.
    config.iconsPerReel = 3;
    config.iconsPerReelDifference = 0;
    EXPECT_TRUE(analysis::ComputePar(BuildModel(config)).frozenWindow);
}

TEST(Model, RefusesUnusableConfigurations) {
    // The field is the part of the message that names the bad setting. The spoil member is a plain
    // function pointer, so its lambdas cannot capture anything.
    struct Case {
        const char* what;
        void (*spoil)(analysis::MachineConfig&);
        const char* field;
    };
    const Case cases[] = {
        {"one kind", [](analysis::MachineConfig& c) { c.iconInfo.resize(1); }, "iconInfo"},
        {"no lines", [](analysis::MachineConfig& c) { c.lines.clear(); }, "linesInfo.lineInfo"},
        {"a cell outside the window",
         [](analysis::MachineConfig& c) {
             // The window's cells run from 0 to 14, so 15 is the first number outside it; it sits
             // at index 4, which the message must name.
             c.lines[2].lineNumbers = {0, 3, 6, 9, 15};
         },
         "lineNumbers[4]"},
        {"a bet index past the table", [](analysis::MachineConfig& c) { c.betIndex = 40; },
         "betAmounts"},
        {"a zero bet", [](analysis::MachineConfig& c) { c.betAmounts[3] = 0; }, "betAmounts[3]"},
        {"a strip of two", [](analysis::MachineConfig& c) { c.iconsPerReel = 2; }, "iconsPerReel"},
        {"a line of three cell numbers",
         [](analysis::MachineConfig& c) {
             c.lines[1].lineNumbers = {0, 3, 6};
         },
         "linesInfo.lineInfo[1].lineNumbers: must hold five cells"},
        {"fewer prizes than items",
         [](analysis::MachineConfig& c) {
             c.winningAmounts = {1, 2};
         },
         "winningAmounts"},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.what);
        // Every case starts from a fresh config, so an earlier fault cannot be the one that gets
        // reported.
        analysis::MachineConfig config = ReelConfig(BusyKinds(), PayoutOrder::fromLeft);
        tc.spoil(config);
        try {
            BuildModel(config);
            ADD_FAILURE() << "accepted";
        } catch (const AnalysisError& e) {
            // Only the name of the setting is looked for; the test in test_model_check.cpp
            // compares whole messages.
            EXPECT_NE(std::string(e.what()).find(tc.field), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace analysis_test
