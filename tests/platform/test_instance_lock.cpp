// A data folder is played by one copy of the game at a time.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/instance_lock.h"

using platform::InstanceLock;

TEST(InstanceLock, ASecondProcessOnTheSameFolderIsRefusedUntilTheFirstEnds) {
    auto dir = std::filesystem::temp_directory_path() / ("slots-lock-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string error;
    auto lock = InstanceLock::Acquire(dir, error);
    ASSERT_TRUE(lock) << error;

    auto tryInChild = [&] {
        pid_t pid = fork();
        if (pid == 0) {
            std::string e;
            auto other = InstanceLock::Acquire(dir, e);
            _exit(other ? 0 : (e.find("already running") != std::string::npos ? 3 : 4));
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WEXITSTATUS(status);
    };
    EXPECT_EQ(tryInChild(), 3) << "refused, with the one-line reason";
    lock.reset();
    EXPECT_EQ(tryInChild(), 0) << "free again once the first copy is gone";
    std::filesystem::remove_all(dir);
}
