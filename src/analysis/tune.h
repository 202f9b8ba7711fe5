#pragma once
// Tuning a machine to a target return by scaling its pays. A reel machine's return is exact and
// linear in its pays: the line return is a sum of (chance of a line read for kind k with a run of
// n) x (multiplier n of k), the pick game's is (expected picks) x (mean prize), and free spins
// divide both by (1 - F), which no pay changes. So one scale factor reaches the target exactly.
// Scenes hold whole-number multipliers, so by default the scaled pays are rounded, and the factor
// is chosen among those whose rounded pays come nearest the target; a positive pay never rounds
// to 0 (which would change what pays and so the hit frequency). The return of the rounded scene
// is worked out again from the written file and reported as it is.
//
// A drop machine's return comes from its cascades, so it is tuned by simulation: its line pays
// are scaled by target / simulated return. The refills do not depend on the pays, so the same
// seed replays the same cascades and the tuned scene's return is the scale times the old one;
// the simulation's standard error is the tolerance, and the tuned scene is simulated again to
// show it. Rounded to whole numbers the pays move in steps; with the same cascades the return
// only grows with the factor, so the factors where some rounded pay steps are searched by halving
// for the nearest return, each simulated with the same seed.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "analysis/machine_model.h"

namespace analysis {

/// What the scaling keeps.
enum class TuneKeep {
    Hit,       ///< every pay scaled by one factor: their ratios and the hit frequency stay
    Lines,     ///< the line multipliers stay; the pick game's prizes take the change
    Features,  ///< the pick game's prizes stay; the line multipliers take the change
};

struct TuneOptions {
    double targetRtp = 0.96;
    TuneKeep keep = TuneKeep::Hit;
    bool wholeNumbers = true;        ///< round the pays to whole numbers (as scenes hold them)
    uint64_t dropSpins = 4'000'000;  ///< paid spins of each simulation of a drop machine
    uint64_t seed = 1;
    int threads = 1;
};

struct TuneResult {
    nlohmann::ordered_json scene;  ///< the tuned copy of the scene file, its keys in their order
    std::string name;
    bool drop = false;
    double before = 0;         ///< return of the scene as it was
    double lineScale = 1;      ///< factor on the line multipliers (before rounding)
    double pickScale = 1;      ///< factor on the pick game's prizes
    double predicted = 0;      ///< return of the tuned pays as worked out here
    double standardError = 0;  ///< drop machine: of each simulated return
};

/// Furthest a reel machine's whole-number pays may leave its return from the target (the nearest
/// rounding is taken within it).
constexpr double kWholeNumberTolerance = 0.005;

/// Tunes the machine in a scene file (or a shipped scene by its name). Throws AnalysisError when
/// the target cannot be reached by the chosen scaling (a target at or below 0, the kept part
/// alone above it, nothing left to scale), when whole-number pays near the factor all miss it
/// (a reel machine by more than kWholeNumberTolerance, a drop machine by more than 1.96
/// standard errors of its simulation), or the scene is not a machine.
TuneResult Tune(const std::filesystem::path& scene, const TuneOptions& options);

}  // namespace analysis
