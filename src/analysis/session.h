#pragma once
// How long a balance lasts: players start with the same coins and play paid spins at the
// machine's bet, each spin followed through everything it brings by the simulator. A player who
// cannot pay the bet is broke; with the lobby's gift the coins come every so many hours of play
// (at a stated pace of spins), and a broke player waits for the next one; with rewarded videos a
// broke player watches one and plays on. Each player is one generator seeded from the seed and
// the player's index, so the figures do not depend on the threads.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/machine_model.h"

namespace analysis {

/// Spins between the points of the broke curve.
constexpr uint64_t kSessionStep = 50;
/// Most players and spins of one session run.
constexpr uint64_t kMaxSessionPlayers = 10'000'000;
constexpr uint64_t kMaxSessionSpins = 100'000'000;

struct SessionOptions {
    uint64_t players = 1000;
    double coins = 1000;  ///< each player's balance at the start
    uint64_t spins = 1000;
    bool gift = false;
    double giftCoins = 0;  ///< the lobby's gift and its period, as the lobby scene sets them
    double giftHours = 0;
    double spinsPerHour = 600;
    bool videos = false;
    double videoCoins = 0;  ///< what a rewarded video credits
    uint64_t seed = 1;
    int threads = 1;
};

/// Edges of the bands of end balances, in starting coins. Band 0 holds the players left unable
/// to pay a bet, band 1 the rest below the first edge, and so on.
inline constexpr std::array<double, 4> kBalanceEdges = {0.5, 1, 2, 5};
constexpr size_t kBalanceBands = kBalanceEdges.size() + 2;

struct SessionReport {
    std::string name;
    double totalBet = 0;
    SessionOptions options;
    /// Share of players who have been broke by spin 50, 100, ... (and by the last spin).
    std::vector<std::pair<uint64_t, double>> brokeBy;
    /// Median paid spins before a player was first broke; nullopt when half never were.
    std::optional<double> medianSpinsToBroke;
    double brokeAtEnd = 0;               ///< share who ended unable to pay the bet
    std::array<double, 5> endBalance{};  ///< 5th, 25th, 50th, 75th, 95th percentile
    double meanEndBalance = 0;
    std::array<double, kBalanceBands> endBands{};  ///< share of players in each band
    double videosPerPlayer = 0, giftsPerPlayer = 0;
    double spinsPerPlayer = 0;  ///< paid spins actually played
};

/// Throws AnalysisError for options that make no session (no players, no spins, coins below 0,
/// a pace of no spins, a gift or a reward of nothing).
SessionReport SimulateSessions(const MachineModel& m, const SessionOptions& options);

}  // namespace analysis
