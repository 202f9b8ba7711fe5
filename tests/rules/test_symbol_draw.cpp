/*
 * Tests the weighted choice of a symbol kind through its three routes: SymbolDraw::Draw, the free
 * function DrawSymbol and SymbolDraw::Sample. A kind is picked evenly from all but the last and
 * kept with chance 1 / (frequency value + 1), otherwise the attempt is repeated. Draw and
 * DrawSymbol must use the generator in exactly the same way, while Sample only has to give the
 * same distribution. Fixed seeds make the statistical checks repeatable.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "rules/symbol_draw.h"
#include "support/support.h"

namespace {

using common::Frequency;
using common::IconInfo;

// Only the frequency is set; the other fields keep their defaults, since the draw is judged here
// by frequency and position alone.
std::vector<IconInfo> KindsOf(std::initializer_list<Frequency> frequencies) {
    std::vector<IconInfo> kinds;
    for (Frequency f : frequencies) {
        IconInfo k;
        k.frequency = f;
        kinds.push_back(k);
    }
    return kinds;
}

// Pearson's chi-square of observed counts against expected shares.
double ChiSquare(const std::vector<long>& observed, const std::vector<double>& shares, long n) {
    double chi = 0;
    for (size_t i = 0; i < shares.size(); ++i) {
        const double expected = shares[i] * static_cast<double>(n);
        const double d = static_cast<double>(observed[i]) - expected;
        chi += d * d / expected;
    }
    return chi;
}

TEST(SymbolDraw, KindsComeOutByTheirWeightsAndTheLastNever) {
    // The fifth kind is MostCommon: were it pickable it would be the most frequent of all.
    const auto kinds = KindsOf({Frequency::MostCommon, Frequency::Common, Frequency::LessCommon,
                                Frequency::Rare, Frequency::MostCommon});
    const common::SymbolDraw draw(kinds);
    platform::Random random(20240611);
    constexpr long n = 400000;
    std::vector<long> counts(kinds.size(), 0);
    for (long i = 0; i < n; ++i)
        ++counts.at(draw.Draw(random));

    // The last kind is checked on its own and then removed, because its expected count is 0 and
    // chi-square would divide by it. The other weights 1, 1/2, 1/3 and 1/4 add up to 25/12, which
    // gives shares of 12, 6, 4 and 3 out of 25, or 192000, 96000, 64000 and 48000 expected draws.
    EXPECT_EQ(counts[4], 0);
    counts.pop_back();
    // 3 degrees of freedom: 16.27 is the 0.1 % critical value; a wrong weight (say 1/f for
    // Common) lands in the thousands at this many draws.
    EXPECT_LT(ChiSquare(counts, {12 / 25.0, 6 / 25.0, 4 / 25.0, 3 / 25.0}, n), 16.27)
        << counts[0] << " " << counts[1] << " " << counts[2] << " " << counts[3];
}

TEST(SymbolDraw, WithTwoKindsOnlyTheFirst) {
    const auto kinds = KindsOf({Frequency::Rare, Frequency::MostCommon});
    const common::SymbolDraw draw(kinds);
    platform::Random random(7);
    // The integer draw can only give 0 here, yet Rare is accepted just one time in four. The draw
    // must keep trying until it accepts and must not fall through to the last kind.
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(draw.Draw(random), 0);
    for (int i = 0; i < 2000; ++i)
        ASSERT_EQ(common::DrawSymbol(kinds, random), 0);
}

TEST(SymbolDraw, ZeroKindsGiveZeroWithoutADraw) {
    platform::Random random(3), untouched(3);
    EXPECT_EQ(common::SymbolDraw().Draw(random), 0);
    EXPECT_EQ(common::DrawSymbol({}, random), 0);
    // An untouched generator with the same seed gives the same next value only if both calls
    // returned without drawing.
    EXPECT_EQ(random.Next(), untouched.Next());
}

TEST(SymbolDraw, RejectsAFrequencyOutsideTheFour) {
    auto kinds = KindsOf({Frequency::Common, Frequency::Rare});
    // 4 is the first value past Rare. It sits on the last kind, which is never drawn, so the
    // constructor must check that one too, and the message must give its index.
    kinds[1].frequency = static_cast<Frequency>(4);
    EXPECT_THAT(
        support::ThrownMessage<std::invalid_argument>([&] { common::SymbolDraw draw(kinds); }),
        ::testing::HasSubstr("symbol kind 1 has frequency 4"));
}

TEST(SymbolDraw, AcceptanceByFrequency) {
    // 1, 1/2 and 1/4 are exact in binary and can be compared with EXPECT_EQ; 1/3 is rounded and
    // gets the tolerant comparison.
    EXPECT_EQ(common::AcceptanceThreshold(Frequency::MostCommon), 1.0f);
    EXPECT_EQ(common::AcceptanceThreshold(Frequency::Common), 0.5f);
    EXPECT_FLOAT_EQ(common::AcceptanceThreshold(Frequency::LessCommon), 1.0f / 3);
    EXPECT_EQ(common::AcceptanceThreshold(Frequency::Rare), 0.25f);
}

// Seeded games must repeat: per attempt one integer draw over all kinds but the last, then one
// float draw, and nothing else. Both forms must consume the generator identically.
TEST(SymbolDraw, DrawOrderIsIntegerThenFloatPerAttempt) {
    const auto kinds = KindsOf({Frequency::Rare, Frequency::LessCommon, Frequency::Common,
                                Frequency::Rare, Frequency::MostCommon, Frequency::Rare});
    const common::SymbolDraw draw(kinds);
    platform::Random table(99), plain(99), script(99);
    for (int i = 0; i < 5000; ++i) {
        int expected;
        for (;;) {
            // Six kinds leave indices 0 to 4 to draw from. The float is drawn even for a
            // MostCommon kind, whose threshold of 1 accepts it anyway; skipping that draw would
            // shift all later results.
            const int k = script.Range(0, 5);
            const float u = script.Value();
            if (u < 1.0f / (static_cast<float>(static_cast<int>(kinds[k].frequency) + 1))) {
                expected = k;
                break;
            }
        }
        ASSERT_EQ(draw.Draw(table), expected) << "draw " << i;
        ASSERT_EQ(common::DrawSymbol(kinds, plain), expected) << "draw " << i;
    }
    // All three generators stand at the same place afterwards.
    const uint32_t next = script.Next();
    EXPECT_EQ(table.Next(), next);
    EXPECT_EQ(plain.Next(), next);
}

}  // namespace

// The simulator samples windows with the alias table: it must give the draw's distribution.
TEST(SymbolDrawSample, MatchesTheDrawsDistribution) {
    // The fifth record keeps the default frequency, MostCommon, so leaving it out of the table
    // makes a clear difference.
    std::vector<common::IconInfo> kinds(5);
    kinds[0].frequency = common::Frequency::MostCommon;
    kinds[1].frequency = common::Frequency::Common;
    kinds[2].frequency = common::Frequency::LessCommon;
    kinds[3].frequency = common::Frequency::Rare;
    const common::SymbolDraw draw(kinds);
    const double expected[4] = {12.0 / 25, 6.0 / 25, 4.0 / 25, 3.0 / 25};
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(draw.Probability(k), expected[k], 1e-6);
    // The last kind has a probability of exactly 0, not merely a small one, and the remaining four
    // share the whole.
    EXPECT_EQ(draw.Probability(4), 0);

    platform::Random random(2024);
    const int n = 400000;
    int counts[5] = {};
    for (int i = 0; i < n; ++i)
        ++counts[draw.Sample(random)];
    EXPECT_EQ(counts[4], 0) << "the last kind is never sampled";
    double chi2 = 0;
    for (int k = 0; k < 4; ++k) {
        const double e = expected[k] * n;
        chi2 += (counts[k] - e) * (counts[k] - e) / e;
    }
    EXPECT_LT(chi2, 16.27) << "chi-square with 3 degrees of freedom, p = 0.001";

    // Two default records leave a single kind to choose from, the smallest table that Sample can
    // be built on with kinds present.
    std::vector<common::IconInfo> two(2);
    const common::SymbolDraw onlyFirst(two);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(onlyFirst.Sample(random), 0);
}
