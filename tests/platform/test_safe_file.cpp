// Files the program writes land whole at their name, and nothing planted under that name (a
// symlink to someone's file, a FIFO, a folder) is followed, truncated or left waiting on.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "platform/safe_file.h"
#include "support/support.h"

namespace {

namespace fs = std::filesystem;
using platform::FileWriteError;
using platform::Replace;

// A file that cannot be opened reads as "", just like an empty one. Symlinks are followed, and a
// FIFO with no writer would block the open, so callers check the type first where one may stand.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives each test its own folder. The victim lies outside "in", where the tests write, so Others
// never lists it and any change to it came through a link.
class SafeFile : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(dir_ / "in");
        std::ofstream(victim_) << "precious";
    }

    // What is in the folder besides the named entries: a temporary file left behind shows here.
    std::vector<std::string> Others(std::initializer_list<std::string> known) const {
        std::vector<std::string> others;
        // The iterator does not descend, so only direct entries of "in" count, and a dangling
        // symlink is listed like any other.
        for (const auto& e : fs::directory_iterator(dir_ / "in")) {
            const std::string name = e.path().filename().string();
            if (std::find(known.begin(), known.end(), name) == known.end()) others.push_back(name);
        }
        return others;
    }

    // Declared first because dir_ and victim_ are initialised from it, in this order.
    const support::ScratchDir scratch_{"safe-file"};
    const fs::path dir_ = scratch_.path();
    const fs::path victim_ = dir_ / "victim.txt";
};

TEST_F(SafeFile, WhateverStandsAtTheNameIsReplacedNeverFollowed) {
    const fs::path target = dir_ / "in" / "out.txt";
    struct Case {
        const char* what;
        std::function<void()> plant;
    };
    // Each plant would show a different slip: the old text is longer than "new", so overwriting
    // without truncating leaves a tail; writing through the dangling link would create "nowhere";
    // a plain open of the FIFO would wait for a reader.
    const Case cases[] = {
        {"nothing", [] {}},
        {"an old file", [&] { std::ofstream(target) << "old contents, longer than the new"; }},
        {"a symlink to another file", [&] { fs::create_symlink(victim_, target); }},
        {"a dangling symlink", [&] { fs::create_symlink(dir_ / "nowhere", target); }},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the link itself, not what it points to, and is no error when nothing is there,
        // as in the first round.
        fs::remove(target);
        c.plant();
        platform::WriteNewFile(target, "new");
        // Needed beside the next check, which follows links and would also pass for a symlink to
        // the victim.
        EXPECT_FALSE(fs::is_symlink(target));
        EXPECT_TRUE(fs::is_regular_file(target));
        EXPECT_EQ(ReadBytes(target), "new");
        EXPECT_EQ(ReadBytes(victim_), "precious");
        EXPECT_FALSE(fs::exists(dir_ / "nowhere"));
        EXPECT_TRUE(Others({"out.txt"}).empty());
    }
}

TEST_F(SafeFile, AWriteThatCannotBeDoneSaysWhyAndLeavesNothing) {
    const fs::path in = dir_ / "in";
    fs::create_directory(in / "folder");
    std::ofstream(in / "taken") << "kept";
    struct Case {
        const char* what;
        fs::path target;
        Replace replace;
        const char* says;
    };
    // In the newline case the write fails because the parent folder is missing; it is there to put
    // a newline into the path that the message has to show on one line.
    const Case cases[] = {
        {"a folder at the name", in / "folder", Replace::Always, "is a folder"},
        {"a missing folder", in / "no" / "out.txt", Replace::Always, "does not exist"},
        {"an existing file it may not replace", in / "taken", Replace::Never, "already exists"},
        {"a name with a newline", in / "no\nline" / "x", Replace::Always, "does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            platform::WriteNewFile(c.target, "new", c.replace);
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "written";
        } catch (const FileWriteError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.says), std::string::npos) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
        // Besides temporary files, this would also list "no" or "no\nline" if a missing parent had
        // been created on the way.
        EXPECT_TRUE(Others({"folder", "taken"}).empty());
    }
    EXPECT_TRUE(fs::is_directory(in / "folder"));
    EXPECT_EQ(ReadBytes(in / "taken"), "kept");
}

// A file dropped before its commit (a check of it failed) is gone, and the target untouched.
TEST_F(SafeFile, AFileNotCommittedLeavesTheTargetAsItWas) {
    const fs::path target = dir_ / "in" / "scene.json";
    std::ofstream(target) << "before";
    {
        // The inner block ends the NewFile's life without a commit, so the checks after it see
        // what its destructor leaves.
        platform::NewFile file(target);
        file.Write("half of it");
        // Being in the target's folder also puts it where Others would find it if it stayed
        // behind.
        EXPECT_EQ(file.Path().parent_path(), target.parent_path());
        // Read through a second open while the NewFile is still alive, so Write must have handed
        // its bytes to the system by the time it returns.
        EXPECT_EQ(ReadBytes(file.Path()), "half of it");
    }
    EXPECT_EQ(ReadBytes(target), "before");
    EXPECT_TRUE(Others({"scene.json"}).empty());
}

TEST_F(SafeFile, ALockFileIsOpenedOnlyWhenItIsAPlainFileOfItsOwn) {
    const fs::path lock = dir_ / "in" / ".lock";
    struct Case {
        const char* what;
        std::function<void()> plant;
        const char* says;  // nullptr: opened
    };
    // A hard link is a regular file by type; only its link count, 2 here, sets it apart from a
    // lock file left from before.
    const Case cases[] = {
        {"no file yet", [] {}, nullptr},
        {"a lock file left from before", [&] { std::ofstream(lock) << "123\n"; }, nullptr},
        {"a symlink to another file", [&] { fs::create_symlink(victim_, lock); }, "symbolic link"},
        {"a hard link of another file", [&] { fs::create_hard_link(victim_, lock); }, "hard link"},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); }, "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // For the hard link this drops one name only: the victim's file stays, with its link count
        // back at 1.
        fs::remove(lock);
        c.plant();
        // The type check keeps ReadBytes from blocking on the FIFO. With no file yet, before is
        // "", so a newly made lock file has to be empty.
        const std::string before = fs::is_regular_file(lock) ? ReadBytes(lock) : "";
        std::string error;
        const int fd = platform::OpenLockFile(lock, error);
        if (c.says == nullptr) {
            EXPECT_GE(fd, 0) << error;
            EXPECT_EQ(ReadBytes(lock), before) << "opening it changed it";
        } else {
            EXPECT_LT(fd, 0);
            EXPECT_NE(error.find(c.says), std::string::npos) << error;
            EXPECT_NE(error.find(lock.string()), std::string::npos) << error;
        }
        // A refused case has a negative descriptor and nothing to close.
        if (fd >= 0) ::close(fd);
        EXPECT_EQ(ReadBytes(victim_), "precious");
    }
}

}  // namespace
