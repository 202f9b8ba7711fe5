#pragma once
// Shared helpers for the test programs.
#include <filesystem>

namespace support {

/// The checkout the tests were built from.
std::filesystem::path SourceDir();
/// Its assets folder.
std::filesystem::path AssetsDir();

}  // namespace support
