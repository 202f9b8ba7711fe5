#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/safe_file.h"

namespace platform {

std::unique_ptr<InstanceLock> InstanceLock::Acquire(const std::filesystem::path& storeFile,
                                                    std::string& error) {
    // The SQLite file itself is not locked with flock: closing any other descriptor of it would
    // drop SQLite's own locks. Its real folder's lock file stands for it.
    std::error_code ec;
    std::filesystem::path real = std::filesystem::weakly_canonical(storeFile, ec);
    if (ec) real = std::filesystem::absolute(storeFile, ec);
    const std::filesystem::path file = real.parent_path() / ".lock";
    // Never through a link someone planted there: the pid written below would truncate the
    // file the link leads to.
    int fd = OpenLockFile(file, error);
    if (fd < 0) return nullptr;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            error = "the game is already running with the settings store " + QuotedPath(real) +
                    (real == storeFile ? std::string()
                                       : " (reached here as " + QuotedPath(storeFile) + ")") +
                    "; close it first (or start this one with another --data-dir)";
        else
            error = "cannot lock " + QuotedPath(file) + ": " + std::strerror(err);
        return nullptr;
    }
    // The holder's process id, for whoever wonders which copy it is.
    std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) (void)!::write(fd, pid.data(), pid.size());
    return std::unique_ptr<InstanceLock>(new InstanceLock(fd));
}

InstanceLock::~InstanceLock() {
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
}

}  // namespace platform
