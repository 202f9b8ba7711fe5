#pragma once
// How the win of a paid spin is spread, beyond its mean: variance, standard deviation, skewness,
// the volatility index, the chance of each band of wins and the largest win a paid spin's own
// window can pay. par works them out exactly where it can and sim measures them; both fill the
// same record, so the two tools report the same names with the same meanings.
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "analysis/machine_model.h"

namespace analysis {

struct SimReport;

/// Bands of a paid spin's win (everything it brought, its free spins included, in total bets).
/// Band i holds wins from kBandEdges[i] up to, not including, kBandEdges[i + 1]: band 0 is a win
/// of exactly 0, band 1 any win below the stake, and the last one 100 total bets and more.
inline constexpr std::array<double, 10> kBandEdges = {
    0, 1e-9, 1, 2, 5, 10, 25, 50, 100, std::numeric_limits<double>::infinity()};
constexpr int kBands = static_cast<int>(kBandEdges.size()) - 1;

/// "0", "0-1", "1-2", ..., "100+".
std::string BandLabel(int band);

/// The volatility index at a confidence level (0.90 or 0.95): the two-sided normal quantile of
/// the level times the standard deviation of a paid spin. The one definition par and sim share.
double VolatilityIndex(double sd, double confidence);

struct WinSpread {
    double mean = 0;      ///< total bets per paid spin
    double variance = 0;  ///< of a paid spin's win, in total bets squared
    double sd = 0;
    /// Of a paid spin's win; NaN when it is not known.
    double skewness = std::numeric_limits<double>::quiet_NaN();
    /// Mean, variance, sd and skewness come from a simulation (sdStandardError says how close).
    bool estimated = false;
    double sdStandardError = 0;
    std::array<double, kBands> bands{};  ///< chance of each band
    bool bandsEstimated = false;
    /// The largest win of a paid spin's own window (its lines and its pick game; its free spins
    /// can add to it without bound), in total bets, and the chance of a window paying it.
    double largestWin = 0;
    double largestWinChance = 0;
    bool largestWinEstimated = false;
    uint64_t simulatedSpins = 0;  ///< behind the estimated figures; 0 when all are exact

    double Vi90() const { return VolatilityIndex(sd, 0.90); }
    double Vi95() const { return VolatilityIndex(sd, 0.95); }
};

/// What the exact walk may spend before the spread is left to a simulation.
/// The walk over the whole window gives the distribution; where it does not fit, walks over
/// one line and two at a time still give the exact variance.
struct SpreadBudget {
    size_t maxEntries = 300'000;     ///< live (state, line pay) pairs of one walk
    uint64_t maxSteps = 30'000'000;  ///< pairs met by a kind at a cell, over all the walks
    size_t maxGrid = 8192;           ///< cells of the grid the free spins are folded on
    bool wholeWindow = true;         ///< false: only the walks over one and two lines
};

/// The exact spread of a reel machine whose windows are fresh draws (strips of six or more) and
/// whose lines hold one cell per reel, when its walks fit the budget; nullopt otherwise. The
/// bands, the skewness and the largest win need the walk over the whole window, and the bands
/// every pay a multiple of a thousandth of a line bet; bandsEstimated and largestWinEstimated
/// tell when they are not worked out (they are left at 0, the skewness at NaN).
std::optional<WinSpread> ExactSpread(const MachineModel& m, const SpreadBudget& budget = {});

/// The spread a simulation measured (everything marked estimated).
WinSpread SimulatedSpread(const SimReport& sim);

}  // namespace analysis
