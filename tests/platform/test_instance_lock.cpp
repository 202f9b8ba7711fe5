// A settings store is played by one copy of the game at a time, however its path is spelled.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/instance_lock.h"

namespace {

namespace fs = std::filesystem;
using platform::InstanceLock;

// Tries the lock in a child process (flock is per open file, so the parent's own lock would not
// stop a second try in the same process): 0 taken, 3 refused with the one-line reason, 4 refused
// otherwise.
int TryInChild(const fs::path& store) {
    const pid_t pid = fork();
    if (pid == 0) {
        std::string e;
        auto other = InstanceLock::Acquire(store, e);
        _exit(other ? 0 : (e.find("already running") != std::string::npos ? 3 : 4));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WEXITSTATUS(status);
}

TEST(InstanceLock, ASecondProcessOnTheSameStoreIsRefusedUntilTheFirstEnds) {
    auto dir = fs::temp_directory_path() / ("slots-lock-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::string error;
    auto lock = InstanceLock::Acquire(dir / "settings.db", error);
    ASSERT_TRUE(lock) << error;
    EXPECT_EQ(TryInChild(dir / "settings.db"), 3) << "refused, with the one-line reason";
    lock.reset();
    EXPECT_EQ(TryInChild(dir / "settings.db"), 0) << "free again once the first copy is gone";
    fs::remove_all(dir);
}

// Two data folders that lead to one file are one store: a symlinked settings.db must not let two
// games overwrite each other's balance.
TEST(InstanceLock, TheStoreIsKnownByItsRealPath) {
    const fs::path root =
        fs::temp_directory_path() / ("slots-lock-real-" + std::to_string(getpid()));
    fs::remove_all(root);
    const fs::path home = root / "home";
    fs::create_directories(home);
    const fs::path store = home / "settings.db";
    { std::ofstream(store.string()) << ""; }
    fs::create_directories(root / "other");
    fs::create_symlink(store, root / "other" / "settings.db");
    fs::create_directory_symlink(home, root / "linked");

    std::string error;
    auto lock = InstanceLock::Acquire(store, error);
    ASSERT_TRUE(lock) << error;
    const std::pair<const char*, fs::path> ways[] = {
        {"the file through a symlink", root / "other" / "settings.db"},
        {"the folder through a symlink", root / "linked" / "settings.db"},
        {"a path with a detour", root / "other" / ".." / "home" / "settings.db"},
        {"a relative path", fs::relative(store)},
    };
    for (const auto& [what, path] : ways)
        EXPECT_EQ(TryInChild(path), 3) << what;
    lock.reset();
    EXPECT_EQ(TryInChild(root / "other" / "settings.db"), 0);
    fs::remove_all(root);
}

}  // namespace
