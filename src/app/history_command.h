#pragma once
// `slots history`: the last settled plays of a data folder, for support and testing. Reads the
// store and changes nothing in it.
#include <filesystem>
#include <iosfwd>

namespace CLI {
class App;
}

namespace app {

struct HistoryOptions {
    std::filesystem::path dataDir;
    bool json = false;
    int last = 100;
};

/// Prints the plays newest first (one line each, or a JSON array with --json); 1 with a one-line
/// message when the store cannot be read.
int RunHistory(const HistoryOptions& o, std::ostream& out, std::ostream& err);

void AddHistoryCommand(CLI::App& cli);

}  // namespace app
