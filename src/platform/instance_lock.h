#pragma once
// One game per settings store: a second copy started on the same store finds the lock taken and
// stops, instead of both writing the same balance. The store is known by its real path, so a
// store reached through a symlink (of the file or of a folder) is the same store.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class InstanceLock {
  public:
    /// Takes the lock of the store file `storeFile` (which need not exist yet): the lock file
    /// .lock in the folder where the file really lies, all symlinks resolved (an advisory lock
    /// that the system frees when the process ends, however it ends). Returns nothing when
    /// another process holds it; `error` then says so in one line. Throws nothing.
    static std::unique_ptr<InstanceLock> Acquire(const std::filesystem::path& storeFile,
                                                 std::string& error);
    /// Lets the lock go (closes the lock file; the file itself stays).
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

  private:
    explicit InstanceLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace platform
