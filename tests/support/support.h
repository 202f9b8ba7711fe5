#pragma once
// Shared helpers for the test programs.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace support {

/// The checkout the tests were built from.
std::filesystem::path SourceDir();
/// Its assets folder.
std::filesystem::path AssetsDir();

/// A new, empty folder of one test's own, removed with everything in it when the object goes
/// (its permissions are restored first, so a test that locked a file or folder still cleans up).
/// It lies in the system's temporary folder ($TMPDIR, else /tmp), named after `what`, the process
/// and a counter, so tests running in parallel never share one.
class ScratchDir {
  public:
    explicit ScratchDir(std::string_view what = "scratch");
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const {
        return path_ / name;
    }

  private:
    std::filesystem::path path_;
};

/// The message of the E that `run` throws, or "" when it throws nothing (an exception of another
/// type goes on and fails the test): for checks like
/// EXPECT_THAT(ThrownMessage<std::invalid_argument>([&] { ... }), HasSubstr("what is wrong")).
template <class E, class Run>
std::string ThrownMessage(Run&& run) {
    try {
        run();
    } catch (const E& e) {
        return e.what();
    }
    return "";
}

}  // namespace support
