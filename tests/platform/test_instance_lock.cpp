// A settings store is played by one copy of the game at a time, however its path is spelled.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/instance_lock.h"
#include "platform/store.h"
#include "support/support.h"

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
    const support::ScratchDir dir("lock");
    std::string error;
    auto lock = InstanceLock::Acquire(dir / "settings.db", error);
    ASSERT_TRUE(lock) << error;
    EXPECT_EQ(TryInChild(dir / "settings.db"), 3) << "refused, with the one-line reason";
    lock.reset();
    EXPECT_EQ(TryInChild(dir / "settings.db"), 0) << "free again once the first copy is gone";
}

// Two data folders that lead to one file are one store: a symlinked settings.db must not let two
// games overwrite each other's balance.
TEST(InstanceLock, TheStoreIsKnownByItsRealPath) {
    const support::ScratchDir scratch("lock-real");
    const fs::path& root = scratch.path();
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
}

// A hard link puts one store file in two data folders, each with a lock file of its own: the
// two are still one store, and the second game never opens it. That holds for a store the first
// game made itself, after it took its lock.
TEST(InstanceLock, AHardLinkedStoreIsTheSameStore) {
    for (const bool madeByTheGame : {false, true}) {
        SCOPED_TRACE(madeByTheGame ? "a store the game made" : "a store from before");
        const support::ScratchDir scratch("lock-hard");
        const fs::path& root = scratch.path();
        fs::create_directories(root / "a");
        fs::create_directories(root / "b");
        const fs::path store = root / "a" / "settings.db";
        if (!madeByTheGame) {
            std::ofstream(store.string()) << "";
        }
        std::string error;
        auto lock = InstanceLock::Acquire(store, error);
        ASSERT_TRUE(lock) << error;
        std::unique_ptr<platform::SettingsStore> open;
        if (madeByTheGame) open = platform::SettingsStore::OpenFile(store, std::move(lock));
        fs::create_hard_link(store, root / "b" / "settings.db");
        EXPECT_EQ(TryInChild(root / "b" / "settings.db"), 3);
        lock.reset();
        open.reset();
        EXPECT_EQ(TryInChild(root / "b" / "settings.db"), 0);
    }
}

// The lock knows its file: once another file stands at the path, it no longer holds that path,
// and a store will not open the other file under it.
TEST(InstanceLock, AStoreOpensOnlyTheFileItsLockHolds) {
    const support::ScratchDir scratch("lock-holds");
    const fs::path& root = scratch.path();
    const fs::path store = root / "settings.db";
    std::ofstream(store.string()) << "";
    std::string error;
    auto lock = InstanceLock::Acquire(store, error);
    ASSERT_TRUE(lock) << error;
    EXPECT_TRUE(lock->Holds(store));
    std::ofstream((root / "other.db").string()) << "";
    fs::rename(root / "other.db", store);
    EXPECT_FALSE(lock->Holds(store));
    try {
        platform::SettingsStore::OpenFile(store, std::move(lock));
        ADD_FAILURE() << "opened a file its lock does not hold";
    } catch (const platform::StoreError& e) {
        EXPECT_NE(std::string(e.what()).find("replaced"), std::string::npos) << e.what();
    }
}

// The refusal is one line whatever the folder is called: a newline in the path is shown as '?'.
TEST(InstanceLock, TheRefusalIsOneLineForAnyPath) {
    const support::ScratchDir scratch("lock-line");
    const fs::path root = scratch / "two\nlines";
    fs::create_directories(root);
    std::string error;
    auto lock = InstanceLock::Acquire(root / "settings.db", error);
    ASSERT_TRUE(lock) << error;
    // flock locks belong to the open file, so a second open in this process is refused too.
    EXPECT_FALSE(InstanceLock::Acquire(root / "settings.db", error));
    EXPECT_NE(error.find("already running"), std::string::npos) << error;
    EXPECT_NE(error.find("'" + (fs::weakly_canonical(root.parent_path()) / "two?lines").string()),
              std::string::npos)
        << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    lock.reset();
}

}  // namespace
