#pragma once
// Where the benchmarks that write store files keep them: a folder of their own under the working
// directory (the build folder), not /tmp, so that the figures are the real disk's;
// SLOTS_BENCH_DIR overrides the working directory.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace bench {

/// The folder `name` under the benchmarks' directory, made when missing.
inline std::filesystem::path BenchDir(const std::string& name) {
    const char* dir = std::getenv("SLOTS_BENCH_DIR");
    std::filesystem::path path = std::filesystem::path(dir ? dir : ".") / name;
    std::filesystem::create_directories(path);
    return path;
}

/// Removes a store file with its write-ahead log and shared-memory files.
inline void RemoveStore(const std::filesystem::path& file) {
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(file.string() + suffix);
}

}  // namespace bench
