/*
 * Creates report files through POSIX calls that fail when a name is taken, and reports each
 * failure as an AnalysisError. A caller makes a PrivateFolder for the target, writes inside its
 * Path() with WriteNewFile, then calls MoveIntoPlace while the folder object is still alive.
 */
#include "analysis/safe_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "analysis/machine_model.h"

namespace analysis {

namespace {

std::string Why() {
    return std::strerror(errno);
}

}  // namespace

PrivateFolder::PrivateFolder(const std::filesystem::path& target) {
    std::filesystem::path parent = target.parent_path();
    if (parent.empty()) parent = ".";
    // For out/a.csv the pattern is out/.a.csv.XXXXXX, which mkdtemp completes in place. Staying in
    // the same parent matters because a rename cannot cross file systems.
    std::string pattern = (parent / ("." + target.filename().string() + ".XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        throw AnalysisError("cannot write " + target.string() + ": " + Why() + " (in " +
                            parent.string() + ")");
    path_ = pattern;
}

PrivateFolder::~PrivateFolder() {
    std::error_code ec;
    // The error_code form does not throw on a failed removal, as a destructor must not.
    std::filesystem::remove_all(path_, ec);
}

void RefuseExisting(const std::filesystem::path& target) {
    struct stat st;
    if (::lstat(target.c_str(), &st) == 0)
        throw AnalysisError(target.string() +
                            " already exists; the report writes new files and never replaces one");
}

void MoveIntoPlace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
    // Gives the clearer message; if the name has vanished meanwhile, the general error follows.
    if (errno == EEXIST) RefuseExisting(to);
    throw AnalysisError("cannot write " + to.string() + ": " + Why());
}

void WriteNewFile(const std::filesystem::path& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) throw AnalysisError("cannot write " + path.string() + ": " + Why());
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // An interrupted write is retried from the same offset.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const std::string why = Why();
            ::close(fd);
            throw AnalysisError("cannot write " + path.string() + ": " + why);
        }
        done += static_cast<size_t>(n);
    }
    const bool synced = ::fsync(fd) == 0;
    // Saved now because close may overwrite errno.
    const std::string why = Why();
    if (::close(fd) != 0 || !synced)
        throw AnalysisError("cannot write " + path.string() + ": " + (synced ? Why() : why));
}

}  // namespace analysis
