/*
 * Puts scene and template files through the scene loader one at a time and discards what it
 * returns, since only success or failure matters. The subcommand's callback passes its options to
 * ValidateFiles and turns a nonzero result into a CLI::RuntimeError carrying that code.
 */
#include "app/validate_command.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>

#include "platform/assets.h"
#include "scenes/scene_loader.h"

namespace app {

namespace fs = std::filesystem;

int ValidateFiles(const std::vector<std::string>& files, const fs::path& assetsRoot,
                  std::ostream& out, std::ostream& err) {
    std::vector<std::pair<fs::path, std::string>> todo;  // file, name in messages
    if (files.empty()) {
        for (const fs::path& f : scenes::ShippedFiles(assetsRoot))
            todo.emplace_back(
                f, scenes::ShownName(assetsRoot, fs::relative(f, assetsRoot).generic_string()));
        // Finding nothing counts as a failure, so a mistyped assets folder cannot pass as a
        // successful check.
        if (todo.empty()) {
            err << assetsRoot.generic_string() << ": no scene or template files found\n";
            return 1;
        }
    } else {
        for (const std::string& f : files)
            todo.emplace_back(f, f);
    }
    platform::Assets assets(assetsRoot);
    auto templates = std::make_shared<scenes::TemplateCache>();  // each template read once
    for (const auto& [file, shown] : todo) {
        try {
            // Only a SceneError becomes a message and a return of 1; another exception type would
            // leave this function.
            scenes::ReadFile(file, assets, shown, templates);
        } catch (const scenes::SceneError& e) {
            err << e.what() << "\n";
            return 1;
        }
        out << "ok " << shown << "\n";
    }
    return 0;
}

void AddValidateCommand(CLI::App& cli) {
    auto* cmd = cli.add_subcommand(
        "validate", "Check scene and template files (all shipped ones by default) without playing");
    // The callback runs after this function has returned, so the shared pointers it captures keep
    // the option targets alive.
    auto files = std::make_shared<std::vector<std::string>>();
    auto assets = std::make_shared<std::string>(platform::DefaultAssetsRoot().string());
    cmd->add_option("files", *files, "Scene or template files to check");
    cmd->add_option("--assets", *assets, "The assets folder that asset paths are relative to");
    cmd->callback([files, assets] {
        int code = ValidateFiles(*files, *assets, std::cout, std::cerr);
        if (code != 0) throw CLI::RuntimeError(code);
    });
}

}  // namespace app
