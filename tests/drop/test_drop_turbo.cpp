// Turbo on the drop machine: shorter waits, the same symbols, the same pays.
#include <gtest/gtest.h>

#include "support/drop_fixture.h"

namespace {

using support::DropFixture;

struct Session {
    std::vector<float> balances;  ///< after each bet, then at the end
    double seconds = 0;           ///< of game time
    int cascadeSteps = 0;
};

// Both runs use the same seed, so the turbo preference is the only input that differs between
// them.
Session Play(bool turbo) {
    support::DropOptions o;
    o.seed = 424242;
    DropFixture f(o);
    auto& m = f.machine();
    EXPECT_TRUE(f.StepUntilIdle());
    common::Preferences p = m.aids.Prefs();
    p.turbo = turbo;
    m.aids.SetPrefs(p);
    common::AutoplayChoice c;
    c.spins = 25;
    m.aids.StartAutoplay(c);
    const double start = f.h->Time();
    Session s;
    // Counting from the current total means only spins taken from here on add a balance.
    uint64_t seen = m.book.SpinsTaken();
    EXPECT_TRUE(f.h.StepUntil(
        [&] {
            if (m.book.SpinsTaken() != seen) {
                seen = m.book.SpinsTaken();
                s.balances.push_back(f.user()->coins);
            }
            return !m.aids.AutoplayRunning();
        },
        1200));
    EXPECT_TRUE(f.StepUntilIdle());
    // The last spin's win shows in no later bet's balance, so it is read once the machine is idle.
    s.balances.push_back(f.user()->coins);
    s.seconds = f.h->Time() - start;
    s.cascadeSteps = m.CascadeSteps();
    EXPECT_EQ(m.aids.LastAutoplayEnd(), common::AutoplayEnd::Done);
    return s;
}

TEST(DropTurbo, SameBalancesInLessTime) {
    const Session normal = Play(false);
    const Session turbo = Play(true);
    // 25 spins give 25 balances after bets, plus the final one.
    EXPECT_GE(normal.balances.size(), 26u);
    EXPECT_GT(normal.cascadeSteps, 25) << "some spins cascaded";
    EXPECT_EQ(turbo.cascadeSteps, normal.cascadeSteps);
    // Compared exactly and in order, so a single differing draw or pay under turbo fails here.
    EXPECT_EQ(turbo.balances, normal.balances);
    // Turbo must save over a fifth of the time: 100 s would have to drop below 80 s.
    EXPECT_LT(turbo.seconds, normal.seconds * 0.8);
}

}  // namespace
