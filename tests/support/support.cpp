#include "support/support.h"

namespace support {

std::filesystem::path SourceDir() {
    return SLOTS_SOURCE_DIR;
}
std::filesystem::path AssetsDir() {
    return SourceDir() / "assets";
}

}  // namespace support
