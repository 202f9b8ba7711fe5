// Whole drop spins played through the buttons, as a player would: the books balance after every
// spin, and a seeded run plays out the same way every time.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>

#include "support/drop_fixture.h"

namespace {

using support::DropFixture;
using support::ProbeDropSlots;
using FT = common::ButtonInfo::FunctionType;

// Taps a button and lets its delayed call run.
void Press(DropFixture& f, FT type) {
    f.TapButton(type);
    f.h.Step();
}

TEST(DropBot, ThreeHundredSpinsThroughTheButtonsKeepTheBooksBalanced) {
    DropFixture f;
    f.engine().SetDrawing(false);
    ProbeDropSlots& m = f.machine();
    common::UserData& u = *f.user();
    ASSERT_TRUE(f.StepUntilIdle(10));
    ASSERT_FLOAT_EQ(u.coins, 1000);

    std::mt19937 bot(20240611);
    // Whole-coin bets (1 or 2 per line) keep every figure exact in a float.
    Press(f, FT::IncreaseBet);
    ASSERT_EQ(m.currentBet, 4);
    double bets = 0, adCredits = 0;
    int spins = 0, freeSpins = 0, ads = 0;
    size_t accepted = 0;
    bool wasDropping = false;
    double spinStart = 0, longest = 0;
    const double deadline = f.engine().Time() + 300 * 30.0;

    while (spins < 300 && f.engine().Time() < deadline) {
        if (f.Idle()) {
            // Now and then change the bet or the lines, as players do.
            const int choice = static_cast<int>(bot() % 10);
            if (choice == 0) Press(f, m.currentBet == 3 ? FT::IncreaseBet : FT::DecreaseBet);
            if (choice == 1) Press(f, FT::DecreaseLines);
            if (choice == 2) Press(f, FT::IncreaseLines);
            if (m.currentBet < 3 || m.currentBet > 4) Press(f, FT::DecreaseBet);
            if (u.coins < m.TotalBet()) {
                // Broke: a rewarded video pays 2000 coins into the machine.
                f.engine().store().SetInt("AdRewaardCredited", 10000);
                const float before = u.coins;
                ASSERT_TRUE(f.h.StepUntil([&] { return u.coins > before; }, 2));
                adCredits += 2000;
                ++ads;
                continue;
            }
            f.TapButton(FT::Spin);
        }
        f.h.Step();
        if (m.dropping && !wasDropping) {
            ASSERT_FALSE(m.spinRequests.empty());
            bets += m.spinRequests.back();
            ++accepted;
            if (m.spinRequests.back() == 0) ++freeSpins;
            spinStart = f.engine().Time();
        }
        if (!m.dropping && wasDropping) {
            ++spins;
            const double took = f.engine().Time() - spinStart;
            longest = std::max(longest, took);
            ASSERT_LE(took, 30.0) << "spin " << spins;
            double credits = adCredits;
            for (const auto& e : m.evaluations)
                credits += e.sum;
            ASSERT_EQ(static_cast<double>(u.coins), 1000 - bets + credits)
                << "after spin " << spins;
            ASSERT_EQ(f.engine().store().GetNumber("Coins").value_or(0), u.coins)
                << "after spin " << spins;
        }
        wasDropping = m.dropping;
    }
    EXPECT_EQ(spins, 300);
    // Every request, from the button on an idle machine or from the free-spin countdown, was
    // accepted: none was lost to a busy state.
    EXPECT_EQ(m.spinRequests.size(), accepted);
    // Every evaluation was credited exactly once, by the step that followed it.
    double credited = 0;
    for (float c : m.credits)
        credited += c;
    double evaluated = adCredits;
    for (const auto& e : m.evaluations)
        evaluated += e.sum;
    EXPECT_EQ(credited, evaluated);
    std::printf("drop bot: %d spins (%d free), %d ads, longest %.2f s, balance %.0f\n", spins,
                freeSpins, ads, longest, u.coins);
}

uint64_t Fnv(uint64_t h, uint64_t v) {
    for (int i = 0; i < 8; ++i) {
        h ^= (v >> (8 * i)) & 0xff;
        h *= 0x100000001b3ULL;
    }
    return h;
}

// A change in the order of the random draws (which the rules fix), in the timing of a spin or
// in the cascade shows up here. If a change is intended, take the new value from the message.
TEST(DropDeterminism, ASeededRunOfFortySpinsPlaysOutTheSameWay) {
    support::DropOptions options;
    options.seed = 424242;
    DropFixture f(options);
    f.engine().SetDrawing(false);
    ProbeDropSlots& m = f.machine();
    // A tap on SPIN while a celebration shows skips it and spins nothing: forty taps are forty
    // spins only without it.
    common::Preferences p = m.aids.Prefs();
    p.bigWins = false;
    m.aids.SetPrefs(p);
    ASSERT_TRUE(f.StepUntilIdle(10));
    int spins = 0;
    while (spins < 40) {
        if (f.Idle()) {
            f.TapButton(FT::Spin);
            ++spins;
        }
        f.h.Step();
        ASSERT_LT(f.engine().Time(), 40 * 40.0);
    }
    ASSERT_TRUE(f.StepUntilIdle(300));
    // What was played (windows, sums, the balance) apart from when (the frames): a change of
    // timing alone leaves the first as it is.
    uint64_t h = 0xcbf29ce484222325ULL, outcomes = h;
    for (const auto& e : m.evaluations) {
        for (int k : e.window) {
            h = Fnv(h, static_cast<uint64_t>(k));
            outcomes = Fnv(outcomes, static_cast<uint64_t>(k));
        }
        h = Fnv(h, static_cast<uint64_t>(e.sum * 100));
        outcomes = Fnv(outcomes, static_cast<uint64_t>(e.sum * 100));
        h = Fnv(h, e.frame);
    }
    h = Fnv(h, static_cast<uint64_t>(f.user()->coins * 100));
    outcomes = Fnv(outcomes, static_cast<uint64_t>(f.user()->coins * 100));
    EXPECT_EQ(outcomes, 0xb03000a99d74c484ULL)
        << "hash of the seeded run's outcomes: 0x" << std::hex << outcomes << std::dec << " ("
        << m.evaluations.size() << " evaluations, balance " << f.user()->coins << ")";
    EXPECT_EQ(h, 0xf9a06e07216b28e8ULL)
        << "hash of the seeded run with its frames: 0x" << std::hex << h;
}

}  // namespace
