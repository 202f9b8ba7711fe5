#pragma once
// Writing a report's files without ever replacing one: each file is made in a private folder
// next to its target (0700, ours alone, so nothing can be planted in it) and moved to its name
// only when complete, by a rename that refuses an existing name of any kind (a file, a folder, a
// symlink, even a dangling one). A failure leaves nothing behind.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace analysis {

/// A private folder beside `target` (in its parent folder), removed with everything in it when
/// the object goes. Throws AnalysisError when the parent folder is missing or not writable.
class PrivateFolder {
  public:
    explicit PrivateFolder(const std::filesystem::path& target);
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

/// Throws AnalysisError naming `target` when something (anything, a symlink too) has its name.
void RefuseExisting(const std::filesystem::path& target);

/// Moves `from` to `to`, refusing an existing `to`. Throws AnalysisError naming `to`.
void MoveIntoPlace(const std::filesystem::path& from, const std::filesystem::path& to);

/// Writes `text` to a new file `path` (which must not exist: O_CREAT | O_EXCL | O_NOFOLLOW).
/// Throws AnalysisError naming it.
void WriteNewFile(const std::filesystem::path& path, const std::string& text);

}  // namespace analysis
