#pragma once
// The slots program as a child process, for the tests that kill it, limit it or run two copies.
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/support.h"

namespace reliability {

/// The slots program of this build.
std::filesystem::path SlotsProgram();

struct ChildOptions {
    std::vector<std::string> args;  ///< after the program name
    std::filesystem::path output;   ///< stdout and stderr go here (appended); empty: discarded
    /// stdout goes to a pipe instead, read line by line with Child::ReadLine (stderr as above).
    bool readStdout = false;
    std::optional<long> fileSizeLimit;  ///< RLIMIT_FSIZE in bytes; SIGXFSZ is ignored
    /// As root: run as the user nobody, from a copy of the program and the assets that nobody
    /// can reach wherever the checkout lies.
    bool unprivileged = false;
};

/// The program a child with these options runs.
std::filesystem::path ProgramFor(const ChildOptions& options);

/// Options with nothing but the arguments.
inline ChildOptions WithArgs(std::vector<std::string> args) {
    ChildOptions o;
    o.args = std::move(args);
    return o;
}

class Child {
  public:
    /// Starts the program; the test fails (ADD_FAILURE) when it cannot.
    explicit Child(const ChildOptions& options);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }
    /// Sends SIGKILL and reaps; returns whether the child was still running (killed by it).
    bool Kill();
    /// Waits for the end; returns the exit code, or 128 + signal.
    int Wait();
    bool Running();
    /// With readStdout: the next line the child writes on stdout, without its newline; waits
    /// until it comes. Empty once the child has closed its stdout (it ended, or was killed).
    std::optional<std::string> ReadLine();

  private:
    pid_t pid_ = -1;
    std::optional<int> status_;
    int stdout_ = -1;     ///< the pipe's reading end
    std::string unread_;  ///< read from the pipe, not yet returned
};

/// Runs the program to its end; returns the exit code, with its stdout and stderr.
struct Finished {
    int code = -1;
    std::string output;
};
Finished RunToEnd(ChildOptions options, const std::filesystem::path& scratch);

/// The tests' scratch folder, open for others to enter and read, so that a child running as
/// another user reaches it.
class ScratchDir : public support::ScratchDir {
  public:
    explicit ScratchDir(const std::string& name);
    /// As root, hands the folder's tree to the user nobody, so an unprivileged child may write.
    void GiveToNobody() const;
};

std::string ReadFile(const std::filesystem::path& file);

/// Lines of a file without their newlines.
std::vector<std::string> ReadLines(const std::filesystem::path& file);

}  // namespace reliability
