#pragma once
// Writing files without being led astray. Every file the program writes (a tuned scene, a
// screenshot, a report, a lock) may sit in a folder where someone planted a symlink or a FIFO
// under the name it is about to use. So a file is never opened by its final name: it is created
// new, under a name nobody else has, beside its target, written, synced, and only then renamed
// onto the target. A reader sees the old file or the whole new one, a link at the target is
// replaced (never followed), and a failed write leaves nothing behind.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

/// A file that cannot be written. The message is one line naming the file and the reason.
class FileWriteError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// What Commit does when something already stands at the target.
enum class Replace {
    Always,  ///< a file (or a link, or anything but a folder) at the target is replaced
    Never,   ///< the target must not exist; Commit throws and leaves it alone when it does
};

/// A file being written: a new file in the target's folder, moved onto the target by Commit.
class NewFile {
  public:
    /// Creates the file beside `target` (in its folder, under a hidden name of its own, with
    /// O_CREAT|O_EXCL|O_NOFOLLOW, so nothing that already exists is opened). The folder must
    /// exist. Throws FileWriteError, naming the target, when the folder is missing or read-only
    /// or the target names a folder.
    explicit NewFile(const std::filesystem::path& target);
    /// Removes the file unless Commit moved it into place. Throws nothing.
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    /// Appends bytes. Throws FileWriteError (the disk is full, ...); the target stays as it was.
    void Write(std::string_view bytes);
    /// The open descriptor (write-only), for a writer that wants one: a child process's output.
    /// Valid until Commit or the destructor; the caller does not close it.
    int Descriptor() const { return fd_; }
    /// Where the file is while it is written: for a check that reads it back before Commit.
    const std::filesystem::path& Path() const { return temp_; }
    /// The file it will become.
    const std::filesystem::path& Target() const { return target_; }

    /// Syncs the file to the disk and renames it onto the target (then syncs the folder).
    /// Throws FileWriteError, and removes the file, when any step fails or (with Replace::Never)
    /// the target exists; the target is then untouched. Called once.
    void Commit(Replace replace = Replace::Always);

  private:
    std::filesystem::path target_, temp_;
    int fd_ = -1;
    bool done_ = false;
};

/// Writes `bytes` as the whole of `target` through a NewFile. Throws FileWriteError as NewFile
/// and Commit do; on a throw the target is as it was.
void WriteNewFile(const std::filesystem::path& target, std::string_view bytes,
                  Replace replace = Replace::Always);

/// Opens a lock file for flock: an existing regular file of its own (one link), or a new one.
/// Never follows a symlink, never blocks on a FIFO, never truncates. Returns the descriptor
/// (read-write, close-on-exec; the caller closes it), or -1 with `error` set to one line naming
/// the file.
int OpenLockFile(const std::filesystem::path& file, std::string& error);

/// Opens an existing file for reading, only when it is a regular file: a folder, a FIFO, a device
/// or a socket is refused at once, never waited on. Returns the descriptor (read-only,
/// close-on-exec; the caller closes it), or -1 with `error` set to what the path is, without the
/// path itself: "it is a folder", "it is a FIFO (a named pipe)", "no such file", ...
int OpenRegularFile(const std::filesystem::path& file, std::string& error);

/// A path in single quotes with every control character (a newline, a tab) shown as '?', so a
/// message that names it stays one line.
std::string QuotedPath(const std::filesystem::path& file);

}  // namespace platform
