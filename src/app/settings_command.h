#pragma once
// `slots settings`: the player's settings of a data folder, listed, and one of them set with the
// checks of the settings panel, for support and testing.
#include <filesystem>
#include <iosfwd>
#include <string>

namespace CLI {
class App;
}

namespace app {

struct SettingsOptions {
    std::filesystem::path dataDir;
    bool json = false;
    std::string set;  ///< "Key=Value"; empty: list only
};

/// Lists the settings (one line each, or a JSON array with --json); with `set`, first checks
/// and writes that one. 1 with a one-line message, and nothing written, when the key or value
/// is wrong, the folder has no store, a running game holds it, or the store refuses the write.
int RunSettings(const SettingsOptions& o, std::ostream& out, std::ostream& err);

void AddSettingsCommand(CLI::App& cli);

}  // namespace app
