#pragma once
// Exact figures of a reel machine. Every cell of a window is an independent draw, so a line's
// pay distribution comes from enumerating its five cells, the scatter count is binomial, the pick
// game's trigger comes from the 2^15 bonus/non-bonus patterns of the window, and the chance that
// some line pays comes from walking the window cell by cell with the state of every line.
// Free spins pay like paid spins at the same bet and can retrigger, so
//   return per paid spin = (lines + pick) / (1 - F),  F = free spins awarded per spin.
#include <array>
#include <atomic>
#include <string>
#include <vector>

#include "analysis/machine_model.h"

namespace analysis {

struct KindShare {
    int kind = 0;
    std::string name;
    double rtp = 0;    ///< this kind's line pays per paid spin, in total bets
    double share = 0;  ///< fraction of the line return
};

struct ParReport {
    std::string name;
    int lineCount = 0;
    float lineBet = 0;
    float totalBet = 0;

    double rtp = 0;           ///< everything a paid spin brings, its free spins included
    double lineRtp = 0;       ///< line pays of the paid spin itself
    double pickRtp = 0;       ///< pick game of the paid spin itself
    double freeSpinsRtp = 0;  ///< everything its free spins bring (lines, picks, retriggers)
    double hitFrequency = 0;  ///< the paid spin's line pays are above 0
    /// The hit frequency came from random windows (the exact walk did not fit its budget).
    bool hitFrequencyEstimated = false;
    double hitFrequencyStandardError = 0;  ///< of the estimate; 0 when exact
    double freeSpinAwardProbability = 0;
    double freeSpinsPerSpin = 0;      ///< F: free spins a spin (paid or free) awards by itself
    double freeSpinsPerPaidSpin = 0;  ///< all free spins one paid spin brings: F / (1 - F)
    double freeSpinsPerAward = 0;     ///< F / award probability
    /// A drop machine: only its first window (before any cascade) is worked out; rtp, pick and
    /// free-spin figures are left at 0 and the cascade's return comes from the simulation.
    bool firstWindowOnly = false;
    double pickGameProbability = 0;
    /// Chance of a pick game with m picks, by m (index 0: a game with nothing to pick).
    std::vector<double> pickCountChance;
    double meanMultiplier = 0;  ///< of winningAmounts: the value of one random pick in line bets
    std::vector<double> scatterCountChance;  ///< by number of Scatter symbols, 0..15
    double scatterChancePerCell = 0;
    double bonusChancePerCell = 0;
    std::vector<KindShare> kindShares;  ///< kinds whose lines pay, largest return first
    /// Lines (summed over all of them) read for kind k with a run of n cells, per spin, by
    /// [k][n]: the line return is the sum of runChance[k][n] * multiplier n of k * line bet.
    std::vector<std::array<double, 6>> runChance;
    double maxLineWin = 0;  ///< largest single line win, in line bets
    int maxLineWinKind = -1;
    int maxLineWinRun = 0;
    bool carriesWindow = false;  ///< a strip under 6 symbols: the figures are long-run averages
    bool frozenWindow = false;   ///< a strip of 3 symbols: that reel's window never changes
};

/// The figures of a reel machine; of a drop machine, those of its first window (firstWindowOnly).
/// Throws AnalysisError when F >= 1 (free spins would never end).
ParReport ComputePar(const MachineModel& model);

/// The same figures without the refusal: with F >= 1, rtp and freeSpinsRtp are infinite.
ParReport ParFigures(const MachineModel& model);

/// F alone: free spins awarded per spin, from the binomial scatter count.
double FreeSpinsPerSpin(const MachineModel& model);

/// What the walks of par may spend before a figure is estimated instead.
struct ParBudget {
    size_t maxStates = 250'000;  ///< live states of the hit-frequency walk (about 64 MB)
    /// Line steps of the hit-frequency walk (a live state meeting a kind at a cell, once for
    /// each line): from a third to two thirds of a second on one core, as the states crowd, so
    /// that a walk given up and the estimate after it stay within a second.
    uint64_t maxSteps = 100'000'000;
    uint64_t estimateWindows = 1 << 20;  ///< random windows of an estimate
    /// Thousandths of the sheet done, written as the walks go (for a progress line); may be null.
    std::atomic<int>* progress = nullptr;
};

struct HitFigure {
    double value = 0;
    bool estimated = false;
    double standardError = 0;
    uint64_t walkSteps = 0;  ///< line steps the exact walk took, or had taken when it gave up
};

/// Chance that a window pays on some line: exact from a walk over the window cell by cell when
/// it fits the budget (reel machine, lines with one cell per reel), else estimated from random
/// windows with its standard error.
HitFigure HitFrequency(const MachineModel& model, const ParBudget& budget = {});

/// The same figures with a budget of one's own (the tests force the estimate with it).
ParReport ParFigures(const MachineModel& model, const ParBudget& budget);
ParReport ComputePar(const MachineModel& model, const ParBudget& budget);

}  // namespace analysis
