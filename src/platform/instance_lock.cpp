#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace platform {

std::unique_ptr<InstanceLock> InstanceLock::Acquire(const std::filesystem::path& storeFile,
                                                    std::string& error) {
    // The SQLite file itself is not locked with flock: closing any other descriptor of it would
    // drop SQLite's own locks. Its real folder's lock file stands for it.
    std::error_code ec;
    std::filesystem::path real = std::filesystem::weakly_canonical(storeFile, ec);
    if (ec) real = std::filesystem::absolute(storeFile, ec);
    const std::filesystem::path file = real.parent_path() / ".lock";
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot open the lock file " + file.string() + ": " + std::strerror(errno) +
                "; check that the data folder is writable";
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            error = "the game is already running with the settings store " + real.string() +
                    (real == storeFile ? std::string()
                                       : " (reached here as " + storeFile.string() + ")") +
                    "; close it first (or start this one with another --data-dir)";
        else
            error = "cannot lock " + file.string() + ": " + std::strerror(err);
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
