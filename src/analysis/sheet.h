#pragma once
// The whole sheet of a machine beyond its return: how a paid spin's win is spread, how often each
// pay and feature comes, what a player lives through, and the machine's own tables (pays, lines,
// draw chances). par fills it on top of its exact figures; the report writes it out.
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "analysis/distribution.h"
#include "analysis/par.h"
#include "analysis/player_view.h"
#include "analysis/sim.h"

namespace analysis {

struct SheetOptions {
    /// Paid spins of the simulation behind the figures par cannot work out exactly (the drop
    /// machine's, or a reel machine's past the exact walk).
    uint64_t spins = 1'000'000;
    uint64_t seed = 1;
    int threads = 1;  ///< the figures do not depend on it
    int viewPlayers = 1000;
    SpreadBudget budget;
};

/// One kind at one run length: its pay and how often a paid spin's own play shows it.
struct RunOdds {
    int kind = 0;
    std::string name;
    int run = 0;
    double pay = 0;      ///< line bets
    double perSpin = 0;  ///< lines paying it per paid spin (its own window, or its cascade)
};

struct FeatureOdds {
    std::string feature;
    double chance = 0;  ///< per paid spin, of its own window (or cascade)
};

struct KindFacts {
    int kind = 0;
    std::string name, type, frequency;
    double drawChance = 0;
    std::array<double, 4> pays{};  ///< xTwo..xFive, line bets
};

struct Sheet {
    /// A drop machine's whole return, which only the simulation follows (NaN otherwise).
    double simulatedRtp = std::nan(""), simulatedRtpError = 0;
    double simulatedLineRtp = 0, simulatedFreeSpinsRtp = 0;
    WinSpread spread;
    bool oddsEstimated = false;  ///< runs and features counted in a simulation
    uint64_t simulatedSpins = 0;
    std::vector<RunOdds> runs;
    std::vector<FeatureOdds> features;
    std::vector<SessionView> playerView;
    std::vector<KindFacts> kinds;
    std::vector<std::array<std::string, 5>> lineRows;  ///< each line's row on reels 1..5
    std::vector<double> pickPrizes;                    ///< line bets
};

/// Works the sheet out: exactly where par can, else from a simulation of `options.spins`.
Sheet BuildSheet(const ParReport& par, const MachineModel& m, const SheetOptions& options);

/// The spread's fields, by the names par and sim share.
void SpreadJson(nlohmann::json& j, const WinSpread& spread);
/// The sheet's fields added to par's JSON.
void SheetJson(nlohmann::json& j, const Sheet& sheet);
std::string SheetText(const Sheet& sheet);
/// The spread's lines of a text report.
std::string SpreadText(const WinSpread& spread);

/// par's JSON with the sheet's fields: what `slots par --json` writes and the report shows.
nlohmann::json ParSheetJson(const ParReport& par, const Sheet& sheet);

/// A simulation's spread and odds under the names par gives them.
void SimSheetJson(nlohmann::json& j, const SimReport& sim);

}  // namespace analysis
