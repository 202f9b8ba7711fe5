#pragma once
// The same figures as the simulation, measured on the real machine components: the scene runs
// headless, a bot taps the spin button at its projected point and, in a pick game, taps items
// chosen at random; the player profile counts every credit. Slow, and meant for cross-checking
// the rules against the game.
#include <filesystem>

#include "analysis/sim.h"

namespace analysis {

struct EngineSimOptions {
    uint64_t spins = 1000;
    uint64_t seed = 1;  ///< seeds the engine's random source; the bot's choices use seed + 1
    /// Frame rate of the headless run. The machines are frame-time based, so a reel machine plays
    /// the same game at 30 frames a second in half the frames; the drop machine's physics wants
    /// the 60 it was tuned for.
    double framesPerSecond = 60;
    std::atomic<uint64_t>* progress = nullptr;
};

/// Plays `spins` paid spins of the machine in a scene file. Throws AnalysisError for a scene
/// that cannot be loaded, or when the machine stops making progress.
SimReport SimulateGame(const std::filesystem::path& scene, const EngineSimOptions& options);

}  // namespace analysis
