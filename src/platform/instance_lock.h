#pragma once
// One game per progress folder: a second copy started on the same data folder finds the lock
// taken and stops, instead of both writing the same balance.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class InstanceLock {
public:
    /// Takes the lock file `folder`/.lock (an advisory lock that the system frees when the process
    /// ends, however it ends). Returns nothing when another process holds it; `error` then says so
    /// in one line. Throws nothing.
    static std::unique_ptr<InstanceLock> Acquire(const std::filesystem::path& folder,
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
