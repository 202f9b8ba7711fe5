#pragma once
// `slots validate [FILE...]`: checks scene and template files without starting anything.
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace app {

/// Checks each file (all shipped scene and template files when `files` is empty), printing
/// "ok <file>" to `out` for each good one; stops at the first bad one, prints its message to `err`
/// and returns 1. Asset paths inside the files resolve against `assetsRoot`.
int ValidateFiles(const std::vector<std::string>& files, const std::filesystem::path& assetsRoot,
                  std::ostream& out, std::ostream& err);

/// Adds the "validate" subcommand.
void AddValidateCommand(CLI::App& cli);

}  // namespace app
