#pragma once
// Scene and object-template files: reading and checking them whole, building them into an engine,
// and registering assets/scenes/ with the engine's scene loading.
//
// A scene file is {"objects": [object, ...]}; a template file is {"object": object}. An object is
//   {"name": "SpinButton", "tag": "", "active": true, "position": [x, y, z], "rotation": [...],
//    "scale": [...], "parent": "Machine/Buttons", "children": [object, ...],
//    "components": [{"type": "SpriteView", "enabled": true, ...fields}, ...]}
// References to objects are their paths from the root ("Machine/SpinButton"); a component is
// named by its object's path (the component of the field's type on that object); assets are paths
// relative to assets/. A key starting with "//" is a comment.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "rules/records.h"
#include "scenes/fields.h"
#include "scenes/scene_desc.h"

namespace scenes {

using TemplateCache = Checker::TemplateCache;

/// Reads and checks a scene file; throws SceneError naming `shownAs` (default: the path).
std::shared_ptr<const SceneDesc> ReadSceneFile(const std::filesystem::path& file,
                                               platform::Assets& assets, std::string shownAs = {},
                                               std::shared_ptr<TemplateCache> templates = {});
/// Reads and checks a template file given relative to the assets folder.
std::shared_ptr<const SceneDesc> ReadTemplateFile(const std::string& relativePath,
                                                  platform::Assets& assets,
                                                  std::shared_ptr<TemplateCache> templates = {});
/// Reads and checks any file: a template when its top level holds "object", else a scene.
std::shared_ptr<const SceneDesc> ReadFile(const std::filesystem::path& file,
                                          platform::Assets& assets, std::string shownAs = {},
                                          std::shared_ptr<TemplateCache> templates = {});

/// The scene builder of a checked description (for Engine::RegisterScene and the resolver).
platform::SceneBuilder MakeBuilder(std::shared_ptr<const SceneDesc> desc);
/// The object template of a checked template description: builds its tree, returns the root.
platform::ObjectTemplate MakeTemplate(std::shared_ptr<const SceneDesc> desc);
/// Reads, checks and wraps a template file ("templates/Player.json"); throws SceneError.
platform::ObjectTemplate LoadTemplate(const std::string& relativePath, platform::Assets& assets);

/// Lets engine.LoadScene(name) load assets/scenes/<name>.json (scenes registered in code win).
/// A bad file is refused whole with its message (Engine::LastSceneError) and the current scene
/// stays. Asset paths in the files resolve through the engine's own assets, whose root should be
/// `assetsRoot`.
void InstallSceneFiles(platform::Engine& engine, const std::filesystem::path& assetsRoot);

/// Every shipped scene and template file, scenes first, each group sorted by name.
std::vector<std::filesystem::path> ShippedFiles(const std::filesystem::path& assetsRoot);

/// The machines the lobby scene (assets/scenes/Lobby.json) lists, each with the level that opens
/// it; none when the assets hold no lobby scene. Throws SceneError when the file does not read or
/// fails its checks.
std::vector<common::LevelInfo> LobbyMachines(const std::filesystem::path& assetsRoot);

/// How a file inside the assets folder is named in messages: "assets/scenes/Lobby.json".
std::string ShownName(const std::filesystem::path& assetsRoot, const std::string& relativePath);

}  // namespace scenes
