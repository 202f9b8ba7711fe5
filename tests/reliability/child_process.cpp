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

namespace reliability {

namespace fs = std::filesystem;

fs::path SlotsProgram() {
    return fs::path(SLOTS_BINARY_DIR) / "src" / "slots";
}

Child::Child(const ChildOptions& o) {
    const fs::path program = SlotsProgram();
    if (!fs::exists(program)) {
        ADD_FAILURE() << program << " is missing: build the slots target first";
        return;
    }
    std::vector<std::string> argv = {program.string()};
    argv.insert(argv.end(), o.args.begin(), o.args.end());
    pid_ = ::fork();
    if (pid_ < 0) {
        ADD_FAILURE() << "fork failed: " << std::strerror(errno);
        return;
    }
    if (pid_ > 0) return;

    // The child: only async-signal-safe calls from here to exec.
    const int out = o.output.empty()
                        ? ::open("/dev/null", O_WRONLY)
                        : ::open(o.output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
    if (out >= 0) {
        ::dup2(out, 1);
        ::dup2(out, 2);
    }
    if (o.fileSizeLimit) {
        ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
        const rlimit limit{static_cast<rlim_t>(*o.fileSizeLimit),
                           static_cast<rlim_t>(*o.fileSizeLimit)};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(121);
    }
    if (o.unprivileged && ::geteuid() == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(122);
    }
    std::vector<char*> raw;
    for (std::string& a : argv)
        raw.push_back(a.data());
    raw.push_back(nullptr);
    ::execv(raw[0], raw.data());
    ::_exit(127);
}

Child::~Child() {
    if (pid_ > 0 && !status_) Kill();
}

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

ScratchDir::ScratchDir(const std::string& name) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = fs::temp_directory_path() / ("slots_" + name + "_" + std::to_string(::getpid()) + "_" +
                                         (test ? test->name() : "x"));
    std::error_code ec;
    fs::remove_all(path_, ec);
    fs::create_directories(path_);
    fs::permissions(path_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    for (const auto& entry : fs::recursive_directory_iterator(path_, ec))
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

void ScratchDir::GiveToNobody() const {
    if (::geteuid() != 0) return;
    std::error_code ec;
    [[maybe_unused]] int r = ::chown(path_.c_str(), 65534, 65534);
    for (const auto& entry : fs::recursive_directory_iterator(path_, ec))
        r = ::chown(entry.path().c_str(), 65534, 65534);
}

std::string ReadFile(const fs::path& file) {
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
