/*
 * Finds the source checkout through a compile-time path and ties each scratch folder's lifetime to
 * an object.
 */
#include "support/support.h"

#include <unistd.h>

#include <atomic>
#include <system_error>

namespace support {

std::filesystem::path SourceDir() {
    return SLOTS_SOURCE_DIR;
}
std::filesystem::path AssetsDir() {
    return SourceDir() / "assets";
}

ScratchDir::ScratchDir(std::string_view what) {
    static std::atomic<int> count{0};
    namespace fs = std::filesystem;
    // create_directories returns false for an existing folder, so the loop tries the next count.
    do {
        path_ = fs::temp_directory_path() /
                ("slots-test-" + std::string(what) + "-" + std::to_string(::getpid()) + "-" +
                 std::to_string(count++));
    } while (!fs::create_directories(path_));  // a leftover of an earlier run is never reused
}

ScratchDir::~ScratchDir() {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The root is unlocked first, or the iterator could not open it.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        // permissions follows links, so without this test a target outside the folder would
        // change.
        if (!it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(path_, ec);
}

}  // namespace support
