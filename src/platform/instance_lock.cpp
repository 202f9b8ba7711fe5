#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/safe_file.h"

namespace platform {

namespace {

std::string Running(const std::filesystem::path& real, const std::filesystem::path& given) {
    return "the game is already running with the settings store " + QuotedPath(real) +
           (real == given ? std::string() : " (reached here as " + QuotedPath(given) + ")");
}

constexpr const char* kCloseIt = "; close it first (or start this one with another --data-dir)";

// The store file itself, for the copy that reaches it by another name: a hard link puts one file
// in two folders, each with a .lock of its own. Only flock is used on it, which SQLite does not
// use, so the two never meet. A missing file, or anything but a plain file, is not taken (`fd`
// stays -1): the store's own check names what is wrong with the latter. False, with `error` set,
// when another process holds it.
bool LockStore(const std::filesystem::path& real, const std::filesystem::path& given, int& fd,
               std::string& error) {
    fd = ::open(real.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        fd = -1;
    }
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    const int err = errno;
    ::close(fd);
    fd = -1;
    if (err == EWOULDBLOCK)
        error = Running(real, given) +
                ", as the store of another data folder: the two are one file (a hard link); "
                "close that game first, or give this folder a store of its own";
    else
        error = "cannot lock " + QuotedPath(real) + ": " + std::strerror(err);
    return false;
}

}  // namespace

std::unique_ptr<InstanceLock> InstanceLock::Acquire(const std::filesystem::path& storeFile,
                                                    std::string& error) {
    std::error_code ec;
    std::filesystem::path real = std::filesystem::weakly_canonical(storeFile, ec);
    if (ec) real = std::filesystem::absolute(storeFile, ec);
    const std::filesystem::path file = real.parent_path() / ".lock";
    // Never through a link someone planted there: the pid written below would truncate the
    // file the link leads to.
    const int fd = OpenLockFile(file, error);
    if (fd < 0) return nullptr;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            error = Running(real, storeFile) + kCloseIt;
        else
            error = "cannot lock " + QuotedPath(file) + ": " + std::strerror(err);
        return nullptr;
    }

    int store = -1;
    if (!LockStore(real, storeFile, store, error)) {
        ::close(fd);
        return nullptr;
    }
    // The holder's process id, for whoever wonders which copy it is.
    std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) (void)!::write(fd, pid.data(), pid.size());
    return std::unique_ptr<InstanceLock>(new InstanceLock(fd, store, real, storeFile));
}

bool InstanceLock::Holds(const std::filesystem::path& file) const {
    struct stat held {};
    struct stat now {};
    return storeFd_ >= 0 && ::fstat(storeFd_, &held) == 0 && ::stat(file.c_str(), &now) == 0 &&
           held.st_dev == now.st_dev && held.st_ino == now.st_ino;
}

bool InstanceLock::HoldStore(const std::filesystem::path& file, std::string& error) {
    if (storeFd_ < 0 && !LockStore(real_, given_, storeFd_, error)) return false;
    if (Holds(file)) return true;
    error = "the settings store " + QuotedPath(file) +
            " was replaced while the game was opening it; start the game again";
    return false;
}

InstanceLock::~InstanceLock() {
    if (storeFd_ >= 0) ::close(storeFd_);
    ::flock(folderFd_, LOCK_UN);
    ::close(folderFd_);
}

}  // namespace platform
