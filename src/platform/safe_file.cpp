/*
 * Puts a whole file in place in one step: a NewFile opens a fresh temporary beside its target,
 * Write fills it, and Commit syncs and closes it, then renames or links it onto the target. The
 * members fd_ and done_ carry the state between these calls: writing needs an open descriptor, and
 * done_ tells the destructor that the temporary has gone. Failures on this path throw through
 * Fail, so the cleanup rests on the destructor. The two Open functions return -1 with a message
 * instead, and judge a file by fstat on the descriptor they hold, not by its name.
 */
#include "platform/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>

namespace platform {
namespace {

namespace fs = std::filesystem;

std::string Reason(int err) {
    return std::strerror(err);
}

[[noreturn]] void Fail(const fs::path& target, const std::string& why) {
    throw FileWriteError("cannot write " + QuotedPath(target) + ": " + why);
}

// A name nobody else uses: the process, a counter and a random part, so two writers of one
// target (two threads, two copies of the program) never share a file.
std::string TempName(const fs::path& target) {
    static std::atomic<unsigned> counter{0};
    static const unsigned salt = std::random_device{}();
    // For a target out/shot.png, process 4242, counter 0 and salt 1234567 this gives
    // ".shot.png.4242-0-34567.part"; the caller puts the folder in front.
    return "." + target.filename().string() + "." + std::to_string(::getpid()) + "-" +
           std::to_string(counter++) + "-" + std::to_string(salt % 100000) + ".part";
}

void SyncFolder(const fs::path& folder) {
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    ::fsync(dir);  // the rename itself survives a power cut; a folder that cannot sync still has it
    ::close(dir);
}

}  // namespace

std::string QuotedPath(const fs::path& file) {
    std::string quoted(1, '\'');
    // Works byte by byte. Without the unsigned cast, UTF-8 bytes from 0x80 up would be negative
    // where char is signed, and would turn into '?' as well.
    for (const char c : file.string())
        quoted += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
    quoted += '\'';
    return quoted;
}

NewFile::NewFile(const fs::path& target) : target_(target) {
    if (target.empty() || !target.has_filename()) Fail(target, "it names no file");
    // A bare name such as "a.png" has no parent, so "." stands in. The temporary must share the
    // target's file system, or rename and link fail.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    struct stat st {};
    // lstat looks at the name itself, so a link that points to a folder is not taken for one.
    if (::lstat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) Fail(target, "it is a folder");
    for (int tries = 0; tries < 100; ++tries) {
        temp_ = folder / TempName(target);
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd_ >= 0) return;
        // Only a taken name is worth another try, since TempName gives a new one on each call.
        if (errno != EEXIST) break;
    }
    const int err = errno;
    if (err == ENOENT) Fail(target, "the folder " + QuotedPath(folder) + " does not exist");
    Fail(target, Reason(err));
}

NewFile::~NewFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!done_) ::unlink(temp_.c_str());
}

void NewFile::Write(std::string_view bytes) {
    if (done_ || fd_ < 0) Fail(target_, "the file was already committed");
    while (!bytes.empty()) {
        // write may take only a part: of 10000 bytes it may accept 4096, and the loop goes on with
        // the remaining 5904.
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) Fail(target_, Reason(n < 0 ? errno : EIO));
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

void NewFile::Commit(Replace replace) {
    if (done_ || fd_ < 0) Fail(target_, "the file was already committed");
    // The data must be on the disk before the name points to it; otherwise a power cut could leave
    // the target with missing contents.
    if (::fsync(fd_) != 0) Fail(target_, Reason(errno));
    const int closed = ::close(fd_);
    // Cleared before the result is looked at, so the destructor cannot close the same number
    // twice, by then perhaps another thread's file.
    fd_ = -1;
    if (closed != 0) Fail(target_, Reason(errno));
    if (replace == Replace::Never) {
        // link() refuses an existing target, whatever it is, where rename would replace it.
        if (::link(temp_.c_str(), target_.c_str()) != 0) {
            const int err = errno;
            Fail(target_, err == EEXIST ? "it already exists" : Reason(err));
        }
        ::unlink(temp_.c_str());
    } else if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        const int err = errno;
        Fail(target_, err == EISDIR ? "it is a folder" : Reason(err));
    }
    done_ = true;
    SyncFolder(target_.has_parent_path() ? target_.parent_path() : fs::path("."));
}

void WriteNewFile(const fs::path& target, std::string_view bytes, Replace replace) {
    NewFile file(target);
    file.Write(bytes);
    file.Commit(replace);
}

int OpenLockFile(const fs::path& file, std::string& error) {
    // O_NONBLOCK: a FIFO planted under the name must not hang the start.
    const int fd =
        ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int err = errno;
        error = "cannot open the lock file " + QuotedPath(file) + ": " +
                (err == ELOOP ? std::string("it is a symbolic link; remove it") : Reason(err)) +
                (err == EACCES || err == EROFS ? "; check that the data folder is writable" : "");
        return -1;
    }
    // The checks run on the open descriptor, so swapping the name afterwards cannot change what
    // was checked.
    struct stat st {};
    std::string wrong;
    if (::fstat(fd, &st) != 0)
        wrong = Reason(errno);
    else if (!S_ISREG(st.st_mode))
        wrong = "it is not a regular file; remove it";
    else if (st.st_nlink != 1)
        wrong = "it is a hard link of another file; remove it";
    if (!wrong.empty()) {
        ::close(fd);
        error = "cannot use the lock file " + QuotedPath(file) + ": " + wrong;
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

// There is no O_NOFOLLOW here, unlike in OpenLockFile: a link to a regular file is accepted.
int OpenRegularFile(const fs::path& file, std::string& error) {
    // O_NONBLOCK: opening a FIFO for reading would wait for a writer.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        error = err == ENOENT ? "no such file" : Reason(err);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = Reason(errno);
    } else if (S_ISREG(st.st_mode)) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        return fd;
    } else {
        error = S_ISDIR(st.st_mode)    ? "it is a folder, not a file"
                : S_ISFIFO(st.st_mode) ? "it is a FIFO (a named pipe), not a file"
                : S_ISSOCK(st.st_mode) ? "it is a socket, not a file"
                                       : "it is a device, not a file";
    }
    ::close(fd);
    return -1;
}

}  // namespace platform
