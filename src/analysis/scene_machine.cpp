/*
 * Opens a scene file without drawing and finds the slot machine in it. SceneFileOf settles which
 * file is meant, LoadScene builds a headless engine and loads the scene, LoadSceneMachine picks
 * out the one machine and its configuration, and LoadModel reduces that to a MachineModel.
 * Failures detected on the way are thrown as AnalysisError, with the file named in the messages
 * composed here.
 */
#include "analysis/scene_machine.h"

#include <system_error>

#include "drop/drop_slots.h"
#include "platform/engine.h"
#include "reels/vegas_slots.h"
#include "scenes/scene_loader.h"

namespace analysis {

namespace {

// Asset paths in a scene resolve inside the assets folder the scene lives in.
std::filesystem::path AssetsRootOf(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(file, ec).parent_path();
    // Climbs to the nearest folder called assets: /g/assets/scenes/a.json gives /g/assets. The
    // root test is needed because the root is its own parent and the loop would not end.
    for (; !p.empty() && p != p.root_path(); p = p.parent_path())
        if (p.filename() == "assets") return p;
    return platform::DefaultAssetsRoot();
}

std::string Joined(const std::vector<std::string>& errors) {
    std::string out;
    for (const std::string& e : errors)
        out += (out.empty() ? "" : "; ") + e;
    return out;
}

}  // namespace

std::filesystem::path SceneFileOf(const std::filesystem::path& given) {
    std::filesystem::path file = given;
    std::error_code ec;
    // A bare scene name ("VegasReels") means the shipped scene file of that name.
    if (!std::filesystem::is_regular_file(file, ec) && !file.has_parent_path() &&
        file.extension().empty()) {
        std::filesystem::path named =
            platform::DefaultAssetsRoot() / "scenes" / (file.string() + ".json");
        // If this file is missing too, the name is returned as given and LoadScene reports it as
        // not found.
        if (std::filesystem::is_regular_file(named, ec)) file = named;
    }
    return file;
}

std::unique_ptr<platform::Headless> LoadScene(const std::filesystem::path& given,
                                              const SceneLoadOptions& options) {
    const std::filesystem::path file = SceneFileOf(given);
    std::error_code ec;
    const std::string shown = file.string();
    if (!std::filesystem::is_regular_file(file, ec))
        throw AnalysisError("scene file not found: " + shown);

    platform::EngineServices services;
    services.assetsRoot = AssetsRootOf(file);
    services.seed = options.seed;
    auto headless =
        std::make_unique<platform::Headless>(std::move(services), options.framesPerSecond);
    platform::Engine& engine = headless->engine();
    engine.SetDrawing(false);

    std::shared_ptr<const scenes::SceneDesc> desc;
    try {
        desc = scenes::ReadSceneFile(file, engine.assets(), shown);
    } catch (const scenes::SceneError& e) {
        // This message is passed on unchanged, since the reader was already given the shown name;
        // other exceptions get it as a prefix.
        throw AnalysisError(e.what());
    } catch (const std::exception& e) {
        throw AnalysisError(shown + ": " + e.what());
    }
    // The hook sees a ready engine after the file has parsed but before the scene loads.
    if (options.beforeLoad) options.beforeLoad(engine);
    const std::string sceneName = "analysis: " + file.stem().string();
    engine.RegisterScene(sceneName, scenes::MakeBuilder(desc));
    // A recorded scene error counts as failure even when LoadScene returns true.
    if (!engine.LoadScene(sceneName) || !engine.LastSceneError().empty())
        throw AnalysisError(shown + ": the scene did not load: " + engine.LastSceneError());
    return headless;
}

SceneMachine LoadSceneMachine(const std::filesystem::path& given, const SceneLoadOptions& options) {
    const std::filesystem::path file = SceneFileOf(given);
    const std::string shown = file.string();
    SceneMachine sm;
    // The engine stays in sm because the reel and drop pointers found below refer to its objects.
    sm.headless = LoadScene(given, options);
    platform::Engine& engine = sm.headless->engine();
    for (platform::SceneObject* o : engine.AllObjects()) {
        // Keeps the first component of each kind; the scan goes on so that a scene with both kinds
        // is noticed.
        if (!sm.reel) sm.reel = o->GetComponent<reels::VegasSlots>();
        if (!sm.drop) sm.drop = o->GetComponent<drop::DropSlots>();
    }
    if (sm.reel && sm.drop)
        throw AnalysisError(shown +
                            ": holds both a VegasSlots and a DropSlots machine; "
                            "analyse one machine per scene");
    if (sm.reel) {
        if (sm.reel->Inert())
            throw AnalysisError(shown + ": the VegasSlots machine refuses its configuration: " +
                                Joined(sm.reel->Validate()));
        sm.machine = sm.reel;
        sm.config = ConfigOf(*sm.reel);
    } else if (sm.drop) {
        if (sm.drop->Inert())
            throw AnalysisError(shown + ": the DropSlots machine refuses its configuration: " +
                                Joined(sm.drop->Validate()));
        sm.machine = sm.drop;
        sm.config = ConfigOf(*sm.drop);
    } else {
        throw AnalysisError(shown +
                            " is not a machine scene: it has no VegasSlots or DropSlots component");
    }
    // Reports show the file name, so the bare name VegasReels appears as VegasReels.json.
    sm.config.name = file.filename().string();
    return sm;
}

MachineModel LoadModel(const std::filesystem::path& file) {
    SceneMachine sm = LoadSceneMachine(file, {});
    return BuildModel(sm.config);
}

}  // namespace analysis
