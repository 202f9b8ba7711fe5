#pragma once
// A machine read from its scene file: the scene is loaded into a headless engine, exactly as the
// game would load it, and the configuration is taken from the machine component it holds.
#include <filesystem>
#include <functional>
#include <memory>

#include "analysis/machine_model.h"
#include "platform/headless/headless.h"

namespace common {
class SlotMachine;
}

namespace analysis {

struct SceneMachine {
    std::unique_ptr<platform::Headless> headless;
    common::SlotMachine* machine = nullptr;  ///< the component, owned by the engine
    reels::VegasSlots* reel = nullptr;       ///< set for a reel machine
    drop::DropSlots* drop = nullptr;         ///< set for a drop machine
    MachineConfig config;
};

struct SceneLoadOptions {
    uint64_t seed = 1;  ///< the engine's random source
    double framesPerSecond = 60;
    /// Runs on the engine before the scene loads (the simulation's bot puts the player there).
    std::function<void(platform::Engine&)> beforeLoad;
};

/// The file a scene argument names: the file itself, or for a bare name such as "VegasReels" the
/// shipped scene of that name.
std::filesystem::path SceneFileOf(const std::filesystem::path& given);

/// Loads any scene file (or shipped scene by name) into a headless engine of its own. Throws
/// AnalysisError with one line: a missing file, or a file the scene loader refuses.
std::unique_ptr<platform::Headless> LoadScene(const std::filesystem::path& file,
                                              const SceneLoadOptions& options);

/// Loads a scene file (or the shipped scene of a bare name such as "VegasReels") and finds its
/// machine. Throws AnalysisError with one line naming the
/// problem: a missing file, a file the scene loader refuses (its message names the field), a
/// scene without a VegasSlots or DropSlots component, or a machine that refuses its
/// configuration at set-up.
SceneMachine LoadSceneMachine(const std::filesystem::path& file, const SceneLoadOptions& options);

/// The model of the machine in a scene file.
MachineModel LoadModel(const std::filesystem::path& file);

}  // namespace analysis
