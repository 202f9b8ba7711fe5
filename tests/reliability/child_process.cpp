/*
 * Starts the slots program as a child process and keeps track of it until its exit status is
 * collected. The Child constructor builds arguments, environment and pipe, forks, then sets up
 * output, size limit and user in the child before execve. Running, Wait and Kill share status_,
 * filled when the child is reaped, so one exit can be asked about repeatedly. RunToEnd strings
 * these steps together; the other helpers prepare scratch folders and read files back.
 */
#include "reliability/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "support/support.h"

namespace reliability {

namespace fs = std::filesystem;

fs::path SlotsProgram() {
    return fs::path(SLOTS_BINARY_DIR) / "src" / "slots";
}

namespace {

// The program and the shipped assets where the user nobody can reach them: the checkout may lie
// under a folder that only its owner may enter (a home folder of mode 0700, `mktemp -d`). Made
// once per test process in the temporary folder, as hard links where the file system allows
// (copies elsewhere), and removed when the process ends.
class ReachableCopy {
  public:
    ReachableCopy() {
        dir_ = fs::temp_directory_path() / ("slots_program_" + std::to_string(::getpid()));
        std::error_code ec;
        fs::remove_all(dir_, ec);
        fs::create_directories(dir_);
        const auto open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                          fs::perms::others_read | fs::perms::others_exec;
        // Set explicitly, since the umask may have taken bits away from the new folder.
        fs::permissions(dir_, open);
        Place(SlotsProgram(), dir_ / "slots");
        Place(support::AssetsDir(), dir_ / "assets");
        // Only folders are opened up: a hard-linked file shares its mode with the original, so
        // changing it would change the build's or the checkout's file as well.
        for (const auto& entry : fs::recursive_directory_iterator(dir_ / "assets"))
            if (entry.is_directory()) fs::permissions(entry.path(), open);
    }
    ~ReachableCopy() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path program() const { return dir_ / "slots"; }
    fs::path assets() const { return dir_ / "assets"; }

  private:
    static void Place(const fs::path& from, const fs::path& to) {
        const auto how = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
        std::error_code ec;
        fs::copy(from, to, how | fs::copy_options::create_hard_links, ec);
        if (ec) fs::copy(from, to, how);
    }
    fs::path dir_;
};

// Made on the first call, which ProgramFor makes in the parent before the fork. A child that fails
// leaves through _exit, which runs no static destructors, so it cannot delete the parent's copy.
const ReachableCopy& Reachable() {
    static const ReachableCopy copy;
    return copy;
}

}  // namespace

fs::path ProgramFor(const ChildOptions& o) {
    return o.unprivileged && ::geteuid() == 0 ? Reachable().program() : SlotsProgram();
}

Child::Child(const ChildOptions& o) {
    if (!fs::exists(SlotsProgram())) {
        ADD_FAILURE() << SlotsProgram() << " is missing: build the slots target first";
        return;
    }
    const fs::path program = ProgramFor(o);
    std::vector<std::string> argv = {program.string()};
    argv.insert(argv.end(), o.args.begin(), o.args.end());
    // The environment, with the reachable assets for an unprivileged child (made before the fork:
    // the child only calls what is safe between fork and exec).
    std::vector<std::string> env;
    // An inherited SLOTS_ASSETS is left out when the copy runs, so the entry added below is the
    // only one.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "SLOTS_ASSETS=", 13) != 0 || program == SlotsProgram())
            env.emplace_back(*e);
    if (program != SlotsProgram()) env.push_back("SLOTS_ASSETS=" + Reachable().assets().string());
    // Close-on-exec keeps both ends out of the programs that other children run; a stray writing
    // end there would hold back the end-of-file that ReadLine waits for.
    int pipeEnds[2] = {-1, -1};
    if (o.readStdout && ::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe failed: " << std::strerror(errno);
        return;
    }
    pid_ = ::fork();
    if (pid_ < 0) {
        ADD_FAILURE() << "fork failed: " << std::strerror(errno);
        if (o.readStdout) {
            ::close(pipeEnds[0]);
            ::close(pipeEnds[1]);
        }
        return;
    }
    // The parent drops its own writing end, or read would never see end-of-file after the child
    // ends.
    if (pid_ > 0) {
        if (o.readStdout) {
            ::close(pipeEnds[1]);
            stdout_ = pipeEnds[0];
        }
        return;
    }

    // The child: only async-signal-safe calls from here to exec.
    const int out = o.output.empty()
                        ? ::open("/dev/null", O_WRONLY)
                        : ::open(o.output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
    if (out >= 0) {
        ::dup2(out, 1);
        ::dup2(out, 2);
    }
    // Comes after the redirection above, so that the pipe replaces stdout while stderr stays where
    // it was sent.
    if (o.readStdout) ::dup2(pipeEnds[1], 1);  // dup2 clears close-on-exec on the copy
    if (o.fileSizeLimit) {
        ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
        const rlimit limit{static_cast<rlim_t>(*o.fileSizeLimit),
                           static_cast<rlim_t>(*o.fileSizeLimit)};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(121);
    }
    // The group goes first, because a process that has given up root may no longer change it.
    if (o.unprivileged && ::geteuid() == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(122);
    }
    std::vector<char*> raw, rawEnv;
    for (std::string& a : argv)
        raw.push_back(a.data());
    raw.push_back(nullptr);
    for (std::string& e : env)
        rawEnv.push_back(e.data());
    rawEnv.push_back(nullptr);
    ::execve(raw[0], raw.data(), rawEnv.data());
    ::_exit(127);
}

Child::~Child() {
    if (pid_ > 0 && !status_) Kill();
    if (stdout_ >= 0) ::close(stdout_);
}

// One read may bring several lines or a part of one; the rest stays in unread_ for the next call.
std::optional<std::string> Child::ReadLine() {
    if (stdout_ < 0) return std::nullopt;
    for (;;) {
        if (const size_t end = unread_.find('\n'); end != std::string::npos) {
            std::string line = unread_.substr(0, end);
            unread_.erase(0, end + 1);
            return line;
        }
        char buffer[4096];
        const ssize_t n = ::read(stdout_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;  // a last line without its newline is not whole
        unread_.append(buffer, static_cast<size_t>(n));
    }
}

// Not a pure query: once the child has ended, this reaps it, and the status must be kept because a
// second waitpid for the same pid would fail.
bool Child::Running() {
    if (pid_ <= 0 || status_) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = status;
        return false;
    }
    return true;
}

bool Child::Kill() {
    if (pid_ <= 0) return false;
    const bool wasRunning = Running();
    // Only a child not yet reaped is signalled, since a reaped pid may already belong to another
    // process.
    if (wasRunning) ::kill(pid_, SIGKILL);
    Wait();
    return wasRunning;
}

int Child::Wait() {
    if (pid_ <= 0) return -1;
    if (!status_) {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        status_ = status;
    }
    if (WIFEXITED(*status_)) return WEXITSTATUS(*status_);
    if (WIFSIGNALED(*status_)) return 128 + WTERMSIG(*status_);
    return -1;
}

Finished RunToEnd(ChildOptions options, const fs::path& scratch) {
    // Child appends to its output file, so each run gets a number of its own; otherwise a later
    // run would return the earlier text too.
    static int counter = 0;
    options.output = scratch / ("output" + std::to_string(++counter) + ".txt");
    Finished f;
    {
        Child child(options);
        f.code = child.Wait();
    }
    f.output = ReadFile(options.output);
    return f;
}

ScratchDir::ScratchDir(const std::string& name) : support::ScratchDir(name) {
    fs::permissions(path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
}

// Covers only what exists when it is called; files root adds later stay root's. Without root it
// does nothing, as the child then runs as the same user.
void ScratchDir::GiveToNobody() const {
    if (::geteuid() != 0) return;
    std::error_code ec;
    [[maybe_unused]] int r = ::chown(path().c_str(), 65534, 65534);
    for (const auto& entry : fs::recursive_directory_iterator(path(), ec))
        r = ::chown(entry.path().c_str(), 65534, 65534);
}

std::string ReadFile(const fs::path& file) {
    // A missing file reads as an empty string, and so gives ReadLines no lines.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> ReadLines(const fs::path& file) {
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(file));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

}  // namespace reliability
