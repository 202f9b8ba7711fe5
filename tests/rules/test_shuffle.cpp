/*
 * Checks that RandomArrangement turns a sequence into one single cycle, so that with two or more
 * entries none stays in its place, and that it draws from the generator in a fixed order. The
 * tests cover this from several sides: cycle length over many seeds, reach of all cycles of four
 * entries, and a replay of the expected swaps with a second generator of the same seed. That
 * replay and the check for no draws at all keep seeded games repeatable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "rules/shuffle.h"

namespace {

// Length of the cycle through entry 0 of the permutation that moved index i to position p.
int CycleLength(const std::vector<int>& arranged) {
    // arranged[p] = original index now at p; follow p -> arranged[p].
    int length = 0, p = 0;
    // The test comes after the step because p starts at 0. {1, 2, 0} walks 0, 1, 2, 0 and gives 3,
    // while {0, 2, 1} returns at once and gives 1. The walk ends only if the input is a
    // permutation.
    do {
        p = arranged[p];
        ++length;
    } while (p != 0);
    return length;
}

TEST(Shuffle, TwoEntriesAlwaysSwap) {
    for (uint64_t seed = 1; seed <= 200; ++seed) {
        platform::Random random(seed);
        std::vector<float> values{1.5f, 2.5f};
        common::RandomArrangement(values, random);
        ASSERT_EQ(values, (std::vector<float>{2.5f, 1.5f})) << "seed " << seed;
    }
}

TEST(Shuffle, AlwaysOneCycleThroughAllEntries) {
    for (int n = 3; n <= 12; ++n) {
        for (uint64_t seed = 1; seed <= 300; ++seed) {
            platform::Random random(seed * 7919 + static_cast<uint64_t>(n));
            std::vector<int> arranged(n);
            std::iota(arranged.begin(), arranged.end(), 0);
            common::RandomArrangement(arranged, random);
            ASSERT_EQ(CycleLength(arranged), n) << n << " entries, seed " << seed;
        }
    }
}

TEST(Shuffle, ReachesEveryCycleOfFourEntries) {
    // Four entries have 3! = 6 single cycles; all of them must come out.
    std::vector<std::vector<int>> seen;
    platform::Random random(5);
    for (int i = 0; i < 600; ++i) {
        std::vector<int> arranged{0, 1, 2, 3};
        common::RandomArrangement(arranged, random);
        if (std::find(seen.begin(), seen.end(), arranged) == seen.end()) seen.push_back(arranged);
    }
    EXPECT_EQ(seen.size(), 6u);
}

TEST(Shuffle, ZeroOrOneEntryIsLeftWithoutADraw) {
    platform::Random random(11), untouched(11);
    std::vector<float> none;
    std::vector<float> one{4.0f};
    common::RandomArrangement(none, random);
    common::RandomArrangement(std::span<float>(one), random);
    EXPECT_EQ(one, std::vector<float>{4.0f});
    // Equal next values show that neither call consumed a draw.
    EXPECT_EQ(random.Next(), untouched.Next());
}

TEST(Shuffle, DrawsFromTheTopDownExcludingThePlaceBeingFilled) {
    platform::Random random(42), script(42);
    std::vector<float> values{10, 20, 30, 40, 50};
    std::vector<float> expected = values;
    // Range leaves out its upper bound, so place 4 swaps with one of 0 to 3 and never with itself.
    // Including n would allow entries to stay put.
    for (int n = 4; n >= 1; --n)
        std::swap(expected[n], expected[script.Range(0, n)]);
    common::RandomArrangement(std::span<float>(values), random);
    EXPECT_EQ(values, expected);
}

TEST(Shuffle, WorksOnOtherElementTypes) {
    platform::Random random(8);
    std::vector<std::string> names{"a", "b"};
    common::RandomArrangement(names, random);
    EXPECT_EQ(names, (std::vector<std::string>{"b", "a"}));
}

}  // namespace
