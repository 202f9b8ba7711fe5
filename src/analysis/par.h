#pragma once
// Exact figures of a reel machine. Every cell of a window is an independent draw, so a line's
// pay distribution comes from enumerating its five cells, the scatter count is binomial, the pick
// game's trigger comes from the 2^15 bonus/non-bonus patterns of the window, and the chance that
// some line pays comes from walking the window cell by cell with the state of every line.
// Free spins pay like paid spins at the same bet and can retrigger, so
//   return per paid spin = (lines + pick) / (1 - F),  F = free spins awarded per spin.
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
    double freeSpinAwardProbability = 0;
    double freeSpinsPerSpin = 0;   ///< F
    double freeSpinsPerAward = 0;  ///< F / award probability
    double pickGameProbability = 0;
    /// Chance of a pick game with m picks, by m (index 0: a game with nothing to pick).
    std::vector<double> pickCountChance;
    double meanMultiplier = 0;  ///< of winningAmounts: the value of one random pick in line bets
    std::vector<double> scatterCountChance;  ///< by number of Scatter symbols, 0..15
    double scatterChancePerCell = 0;
    double bonusChancePerCell = 0;
    std::vector<KindShare> kindShares;  ///< kinds whose lines pay, largest return first
    double maxLineWin = 0;              ///< largest single line win, in line bets
    int maxLineWinKind = -1;
    int maxLineWinRun = 0;
    bool carriesWindow = false;  ///< a strip under 6 symbols: the figures are long-run averages
    bool frozenWindow = false;   ///< a strip of 3 symbols: that reel's window never changes
};

/// The figures of a reel machine. Throws AnalysisError for a drop machine (its cascades draw
/// refills that depend on the window, so its figures come from the simulation) and when F >= 1
/// (free spins would never end).
ParReport ComputePar(const MachineModel& model);

/// The same figures without the refusal: with F >= 1, rtp and freeSpinsRtp are infinite.
ParReport ParFigures(const MachineModel& model);

/// F alone: free spins awarded per spin, from the binomial scatter count.
double FreeSpinsPerSpin(const MachineModel& model);

/// Chance that a window pays on some line. Exact for lines with one cell per reel; a model with
/// another kind of line throws AnalysisError.
double HitFrequency(const MachineModel& model);

}  // namespace analysis
