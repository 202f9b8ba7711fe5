/*
 * Turns one machine's return statistics into figures for sessions of several lengths. PlayerView
 * walks kViewSpins in order and picks a method for each length: FromVariance works the figures out
 * in closed form, while Simulated plays the sessions on a pool of threads and reads percentiles
 * off the sorted returns. The simulation tables are built at most once and shared by the lengths
 * that need them.
 */
#include "analysis/player_view.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <thread>

#include "analysis/sim.h"

namespace analysis {

namespace {

constexpr double kZ90 = 1.6448536269514722;  // 5% of a normal lies beyond it on each side

SessionView FromVariance(const WinSpread& s, uint64_t n) {
    SessionView v;
    v.spins = n;
    const double se = s.sd / std::sqrt(double(n));
    v.low = std::max(0.0, s.mean - kZ90 * se);
    v.high = s.mean + kZ90 * se;
    // A zero se means a fixed return, so the chance is 1 or 0. Mean 0.95, sd 5 and n 100 give se
    // 0.5 and a chance near 0.46.
    v.aboveStake = se > 0 ? 0.5 * std::erfc((1 - s.mean) / se / std::sqrt(2.0)) : s.mean > 1;
    return v;
}

SessionView Simulated(const MachineModel& m, const SimTables& tables, uint64_t n,
                      const ViewOptions& o) {
    std::vector<double> returns(static_cast<size_t>(o.players));
    std::atomic<int> next{0};
    const auto work = [&] {
        // The atomic counter hands out each index once, so no two threads write the same element.
        for (int p = next++; p < o.players; p = next++) {
            const Tally t = SimulateShare(m, tables, n, ChunkSeed(o.seed ^ (n * 0x9e37), p));
            returns[p] = t.sum / double(n);
        }
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < std::min(o.threads, o.players); ++t)
        pool.emplace_back(work);
    work();
    for (std::thread& t : pool)
        t.join();
    std::sort(returns.begin(), returns.end());
    // Nearest rank.
    const auto at = [&](double q) {
        // Ten sessions give ranks 1 and 10 for 5% and 95%.
        const size_t i = static_cast<size_t>(std::ceil(q * double(returns.size())));
        return returns[std::clamp<size_t>(i, 1, returns.size()) - 1];
    };
    SessionView v;
    v.spins = n;
    v.low = at(0.05);
    v.high = at(0.95);
    v.aboveStake =
        double(std::count_if(returns.begin(), returns.end(), [](double r) { return r > 1; })) /
        double(returns.size());
    v.simulated = true;
    v.players = o.players;
    return v;
}

}  // namespace

std::vector<SessionView> PlayerView(const MachineModel& m, const WinSpread& spread,
                                    const ViewOptions& options) {
    if (options.players < 1) throw AnalysisError("the player's view needs at least one session");
    std::vector<SessionView> view;
    std::optional<SimTables> tables;
    for (uint64_t n : kViewSpins) {
        // NaN skewness is simulated. Skewness 5 gives 0.5 at 100 spins, simulated, but 0.05 at
        // 10,000, normal.
        const bool normal = !std::isnan(spread.skewness) &&
                            std::abs(spread.skewness) / std::sqrt(double(n)) <= kNormalSkewness;
        if (normal) {
            view.push_back(FromVariance(spread, n));
            continue;
        }
        if (!tables) tables.emplace(m);
        view.push_back(Simulated(m, *tables, n, options));
    }
    return view;
}

}  // namespace analysis
