/*
 * Plays many independent sessions of one machine and sums them up as shares, means and
 * percentiles. SimulateSessions first rejects options that would make no sense or keep a session
 * from ending, then builds one set of tables that the workers share read-only. Workers draw player
 * indexes from an atomic counter, and each Play result goes into the slot of its own index, so no
 * lock is needed. Once the threads have joined, a single thread folds the players into the report.
 */
#include "analysis/session.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <thread>

#include "analysis/par.h"
#include "analysis/sim.h"

namespace analysis {

namespace {

struct Player {
    int64_t brokeAt = -1;  ///< paid spins played when first broke; -1: never
    double balance = 0;
    bool brokeAtEnd = false;
    uint64_t videos = 0, gifts = 0, spins = 0;
};

// Runs one session from the first bet to the last spin, or to the moment a broke player has no
// source of coins left. The balance stays at or above 0, because a bet is taken only once the loop
// before it has made the balance cover it.
Player Play(const MachineModel& m, const SimTables& tables, const SessionOptions& o,
            uint64_t index) {
    PaidSpins spins(m, tables, ChunkSeed(o.seed, index));
    const double bet = m.totalBet;
    Player p;
    p.balance = o.coins;
    double hours = 0, nextGift = o.giftHours;
    for (uint64_t k = 0; k < o.spins; ++k) {
        // The first gift falls due after one full period, not at the start: at 600 spins an hour
        // and a period of 2 hours, that is after about 1200 spins.
        if (o.gift && hours >= nextGift) {
            p.balance += o.giftCoins;
            nextGift += o.giftHours;
            ++p.gifts;
        }
        // A loop, since a gift may be smaller than the bet: with a bet of 50, a balance of 5 and
        // gifts of 20, three waits give 25, 45, then 65. Videos come first when both are on.
        while (p.balance < bet) {
            // Only the first time counts. Here k spins have been paid, so 0 means the starting
            // coins did not cover one bet.
            if (p.brokeAt < 0) p.brokeAt = static_cast<int64_t>(k);
            if (o.videos) {
                p.balance += o.videoCoins;
                ++p.videos;
            } else if (o.gift) {
                // Nothing to play with until the next gift: the wait is not play.
                hours = nextGift;
                p.balance += o.giftCoins;
                nextGift += o.giftHours;
                ++p.gifts;
            } else {
                p.brokeAtEnd = true;
                return p;
            }
        }
        p.balance -= bet;
        p.balance += spins.Next();
        // The clock matters only to gifts, which is why the pace is checked only when they are on.
        hours += 1 / o.spinsPerHour;
        ++p.spins;
    }
    // The last spin can also leave a player broke; recording o.spins puts them in the final point
    // of the curve.
    p.brokeAtEnd = p.balance < bet;
    if (p.brokeAtEnd && p.brokeAt < 0) p.brokeAt = static_cast<int64_t>(o.spins);
    return p;
}

// Nearest rank, without interpolation: for 10 values and q 0.25, ceil(2.5) picks the 3rd smallest.
// The input must be sorted and not empty.
double Percentile(const std::vector<double>& sorted, double q) {
    const size_t i = static_cast<size_t>(std::ceil(q * double(sorted.size())));
    return sorted[std::clamp<size_t>(i, 1, sorted.size()) - 1];
}

}  // namespace

SessionReport SimulateSessions(const MachineModel& m, const SessionOptions& o) {
    if (o.players < 1 || o.players > kMaxSessionPlayers)
        throw AnalysisError("--players must be from 1 to " + std::to_string(kMaxSessionPlayers));
    if (o.spins < 1 || o.spins > kMaxSessionSpins)
        throw AnalysisError("--spins must be from 1 to " + std::to_string(kMaxSessionSpins));
    // Written as a negated comparison so that NaN is refused too.
    if (!(o.coins >= 0) || !std::isfinite(o.coins))
        throw AnalysisError("--coins must be a number of coins of at least 0");
    if (o.gift && !(o.spinsPerHour > 0)) throw AnalysisError("--spins-per-hour must be above 0");
    if (o.gift && (!(o.giftCoins > 0) || !(o.giftHours > 0)))
        throw AnalysisError("the lobby gives no gift (its amount or its period is 0)");
    // One video must cover a bet, so a broke player needs just one to play on.
    if (o.videos && !(o.videoCoins >= m.totalBet))
        throw AnalysisError("a rewarded video does not pay one bet");
    if (o.threads < 1 || o.threads > kMaxThreads)
        throw AnalysisError("--threads must be from 1 to " + std::to_string(kMaxThreads));
    if (m.IsReel() && FreeSpinsPerSpin(m) >= 1)
        throw AnalysisError(m.name + ": free spins never end; make Scatter symbols rarer");

    const SimTables tables(m);
    std::vector<Player> players(o.players);
    std::atomic<uint64_t> next{0};
    std::atomic<bool> failed{false};
    std::vector<std::exception_ptr> errors(static_cast<size_t>(o.threads));
    const auto work = [&](int t) {
        try {
            // A failure elsewhere stops this worker before its next player. The exception is kept
            // in the worker's own slot, as one leaving a std::thread would end the program.
            for (uint64_t i = next++; i < o.players && !failed; i = next++)
                players[i] = Play(m, tables, o, i);
        } catch (...) {
            errors[t] = std::current_exception();
            failed = true;
        }
    };
    std::vector<std::thread> pool;
    // The calling thread is worker 0, so 8 threads and 3 players start only two more.
    for (int t = 1; t < static_cast<int>(std::min<uint64_t>(o.threads, o.players)); ++t)
        pool.emplace_back(work, t);
    work(0);
    for (std::thread& t : pool)
        t.join();
    for (const std::exception_ptr& e : errors)
        if (e) std::rethrow_exception(e);

    SessionReport r;
    r.name = m.name;
    r.totalBet = m.totalBet;
    r.options = o;
    const double n = static_cast<double>(o.players);
    std::vector<double> brokeAt, balances;
    for (const Player& p : players) {
        // Infinity sorts the players who never went broke last. With 5 players, 3 of them never
        // broke, rank 3 is infinite and the median stays unset.
        brokeAt.push_back(p.brokeAt < 0 ? INFINITY : double(p.brokeAt));
        balances.push_back(p.balance);
        r.brokeAtEnd += p.brokeAtEnd;
        r.videosPerPlayer += double(p.videos);
        r.giftsPerPlayer += double(p.gifts);
        r.spinsPerPlayer += double(p.spins);
        r.meanEndBalance += p.balance;
        // With 1000 starting coins, a payable balance of 1200 passes the edges 500 and 1000,
        // giving band 1 + 2 = 3.
        size_t band = 0;
        if (p.balance >= m.totalBet) {
            band = 1;
            for (double edge : kBalanceEdges)
                band += p.balance >= edge * o.coins;
        }
        r.endBands[band] += 1;
    }
    std::sort(brokeAt.begin(), brokeAt.end());
    std::sort(balances.begin(), balances.end());
    // The last point is cut to the session's length: 120 spins give points at 50, 100 and 120.
    for (uint64_t s = kSessionStep;; s += kSessionStep) {
        const uint64_t at = std::min(s, o.spins);
        // upper_bound also counts players who went broke exactly at this spin.
        const auto broke =
            std::upper_bound(brokeAt.begin(), brokeAt.end(), double(at)) - brokeAt.begin();
        r.brokeBy.emplace_back(at, double(broke) / n);
        if (at == o.spins) break;
    }
    const double median = Percentile(brokeAt, 0.5);
    if (std::isfinite(median)) r.medianSpinsToBroke = median;
    const double qs[5] = {0.05, 0.25, 0.5, 0.75, 0.95};
    for (int i = 0; i < 5; ++i)
        r.endBalance[i] = Percentile(balances, qs[i]);
    r.brokeAtEnd /= n;
    r.videosPerPlayer /= n;
    r.giftsPerPlayer /= n;
    r.spinsPerPlayer /= n;
    r.meanEndBalance /= n;
    for (double& b : r.endBands)
        b /= n;
    return r;
}

}  // namespace analysis
