#pragma once
// One game per settings store: a second copy started on the same store finds the lock taken and
// stops, instead of both writing the same balance. The store is known by its file, not by its
// path: a store reached through a symlink (of the file or of a folder) or a hard link (one file
// in two data folders) is the same store.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class InstanceLock {
  public:
    /// Takes the lock of the store file `storeFile` (which need not exist yet): an advisory lock
    /// on the lock file .lock in the folder where the file really lies (all symlinks resolved),
    /// and one on the store file itself, which every path to it shares (a store made later is
    /// taken by HoldStore). The system frees both when the process ends, however it ends.
    /// Returns nothing when another process holds either; `error` then says so in one line.
    /// Throws nothing.
    ///
    /// Hand the lock to SettingsStore::OpenFile, which keeps it until its database is closed:
    /// letting go of the store file's descriptor while SQLite has the file open would drop
    /// SQLite's own locks on it.
    static std::unique_ptr<InstanceLock> Acquire(const std::filesystem::path& storeFile,
                                                 std::string& error);
    /// Whether the file now at `file` is the store file this lock holds (the same device and
    /// inode): false once it was deleted, replaced or never taken. Throws nothing.
    bool Holds(const std::filesystem::path& file) const;
    /// Makes sure the lock holds the store file now at `file`: takes it when Acquire found none
    /// (a first start; the store has just made it). False, with `error` set to one line, when
    /// another process holds that file or the lock already holds another one. Throws nothing.
    bool HoldStore(const std::filesystem::path& file, std::string& error);
    /// Lets the lock go (closes both files; the files themselves stay).
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

  private:
    InstanceLock(int folderFd, int storeFd, std::filesystem::path real, std::filesystem::path given)
        : folderFd_(folderFd),
          real_(std::move(real)),
          given_(std::move(given)),
          storeFd_(storeFd) {}
    int folderFd_;
    std::filesystem::path real_, given_;  // the store file, as resolved and as given
    int storeFd_;  // -1 until there is a store file (and while it is no plain file)
};

}  // namespace platform
