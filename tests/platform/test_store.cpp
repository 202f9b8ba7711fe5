// The settings store holds the coin balance, so these tests go after the failures that lose it:
// a write that reports success but was not committed, a foreign or damaged file that gets
// overwritten, and an error that does not say which file is wrong.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>  // only to play "another program" holding or owning the file
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>

#include "platform/store.h"
#include "support/support.h"

namespace {

namespace fs = std::filesystem;
using platform::SettingsStore;
using platform::StoreError;

// A file that is missing or cannot be opened reads as an empty string, because the failed stream
// yields no characters. Callers that must tell "absent" from "empty" need a separate existence
// check.
std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncating rewrites an existing file in place, so leftovers of a longer earlier content cannot
// stay behind the new bytes.
void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Gives 0 when the file cannot be examined. Comparing inodes shows a file that was replaced by
// another with the same bytes, which a comparison of contents would miss.
ino_t Inode(const fs::path& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Runs `body` in a forked child (for process limits, a dropped user or a kill). The body
// returns "" when all went well, or what went wrong; a crash of the child is reported too.
std::string InChild(const std::function<std::string()>& body) {
    // The pipe carries the report back, since after the fork the child's memory is its own and
    // nothing it assigns reaches the parent.
    int fds[2];
    if (::pipe(fds) != 0) return "pipe failed";
    const pid_t pid = ::fork();
    if (pid < 0) return "fork failed";
    if (pid == 0) {
        ::close(fds[0]);
        std::string report;
        // An exception must not leave this block: it would unwind into the copy of the test runner
        // that the child inherited. The child ends with _exit for the same reason, without running
        // the parent's exit handlers or flushing its copied buffers.
        try {
            report = body();
        } catch (const std::exception& e) {
            report = std::string("unexpected exception: ") + e.what();
        }
        if (!report.empty()) {
            [[maybe_unused]] auto n = ::write(fds[1], report.data(), report.size());
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    // The parent reads before it waits. In the other order a report larger than the pipe's buffer
    // would block the child in write while the parent sat in waitpid.
    std::string report;
    char buffer[512];
    // The loop ends when read returns 0, which needs every write end closed. That is why the
    // parent has closed its own copy first.
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal may have sent nothing, so its status is added to the text. An
    // empty report therefore also means a normal exit with code 0.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        report += " (child did not exit cleanly, status " + std::to_string(status) + ")";
    }
    return report;
}

// Without root, permission bits already stop writes; as root, the child takes an ordinary
// user's identity so that they do.
bool BecomeUnprivileged() {
    if (::geteuid() != 0) return true;
    // The group has to change before the user, because a process that has given up root may no
    // longer set its group. The last check confirms that the change took effect.
    return ::setgid(65534) == 0 && ::setuid(65534) == 0 && ::geteuid() != 0;
}

class StoreFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // Readable by all: some tests run a child as an ordinary user.
        fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    }

    // A valid store with enough keys to span many pages, closed so that everything is in the
    // main file.
    void MakeBigStore() {
        auto store = SettingsStore::OpenFile(file_);
        // The 400 values alone hold 40,000 bytes, more than the eight 4096-byte pages (32,768)
        // that the corruption test asks for.
        for (int i = 0; i < 400; ++i) {
            store->SetString("key" + std::to_string(i), std::string(100, 'a' + i % 26));
        }
        store->SetFloat("Coins", 1234.5f);
    }

    // Expects OpenFile to refuse the file with a one-line message naming it, leaving the
    // file byte for byte (and inode for inode) as it was.
    void ExpectRefused(const fs::path& file, const std::string& expectedWord) {
        // Contents and inode are taken before the open, as they are the reference for the checks
        // after it.
        const std::string before = ReadBytes(file);
        const ino_t inode = Inode(file);
        try {
            SettingsStore::OpenFile(file);
            // This failure does not end the function, so the checks for a changed or replaced file
            // still run after a wrong acceptance.
            ADD_FAILURE() << "OpenFile accepted " << file;
        } catch (const StoreError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(file.string()), std::string::npos) << message;
            EXPECT_NE(message.find(expectedWord), std::string::npos) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
        EXPECT_EQ(ReadBytes(file), before) << "the refused file was changed";
        EXPECT_EQ(Inode(file), inode) << "the refused file was replaced";
    }

    const support::ScratchDir scratch_{"store"};
    const fs::path dir_ = scratch_.path();
    const fs::path file_ = dir_ / "settings.db";
};

// --- values and types ---------------------------------------------------------------------------

TEST(Store, ValuesComeBackExactlyAsWritten) {
    auto store = SettingsStore::OpenMemory();
    EXPECT_TRUE(store->File().empty());
    const std::pair<int, const char*> ints[] = {{0, "zero"},
                                                {-1, "minus"},
                                                {std::numeric_limits<int>::max(), "max"},
                                                {std::numeric_limits<int>::min(), "min"}};
    for (const auto& [value, key] : ints) {
        store->SetInt(key, value);
        // The fallback 7 is none of the stored values, so a lookup that failed cannot pass as a
        // match. That matters most for 0, which a careless reader could take for "not set".
        EXPECT_EQ(store->GetInt(key, 7), value) << key;
    }
    const float floats[] = {0.1f, -1234.5f, 1e30f, std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::infinity()};
    // The comparison is exact. Rounding through short decimal text or flushing tiny values to zero
    // would show up on 0.1f or on the smallest denormal.
    for (float value : floats) {
        store->SetFloat("Coins", value);
        EXPECT_EQ(store->GetFloat("Coins", 7), value);
    }
    // Text that would break a statement built by concatenation, and text with a NUL inside.
    const std::string strings[] = {"", "-9223372036854775808", "it's'; DROP TABLE settings; --",
                                   std::string("a\0b", 3), "\xc3\xa9t\xc3\xa9"};
    // The list also has an empty string, which must not turn into the fallback, and a text of
    // digits, which must come back as text. The length 3 given for the text with the NUL keeps its
    // last letter.
    for (const std::string& value : strings) {
        store->SetString("LastCollection", value);
        EXPECT_EQ(store->GetString("LastCollection", "fallback"), value);
    }
    EXPECT_EQ(store->GetInt("zero", 7), 0);  // the table survived the quoting attempt
}

TEST(Store, MissingKeyAndWrongTypeGiveTheFallback) {
    auto store = SettingsStore::OpenMemory();
    EXPECT_FALSE(store->HasKey("Coins"));
    EXPECT_EQ(store->GetInt("Coins", 5), 5);
    EXPECT_EQ(store->GetFloat("Coins", 2.5f), 2.5f);
    EXPECT_EQ(store->GetString("Coins", "none"), "none");

    store->SetFloat("f", 3.0f);  // a whole number stored as float is still a float
    store->SetInt("i", 3);
    store->SetString("s", "3");
    for (const char* key : {"f", "i", "s"})
        EXPECT_TRUE(store->HasKey(key)) << key;
    // Reads do not convert: 3.0f read as an int, or "3" read as a number, gives the fallback -1
    // and not 3.
    EXPECT_EQ(store->GetInt("f", -1), -1);
    EXPECT_EQ(store->GetInt("s", -1), -1);
    EXPECT_EQ(store->GetFloat("i", -1), -1);
    EXPECT_EQ(store->GetFloat("s", -1), -1);
    EXPECT_EQ(store->GetString("i", "x"), "x");
    EXPECT_EQ(store->GetString("f", "x"), "x");

    // Writing another type under a key replaces the type as well as the value.
    store->SetString("i", "now text");
    // Had the old number been left beside the new text, this would return 3.
    EXPECT_EQ(store->GetInt("i", -1), -1);
    EXPECT_EQ(store->GetString("i"), "now text");

    store->DeleteKey("i");
    EXPECT_FALSE(store->HasKey("i"));
    EXPECT_EQ(store->GetString("i", "gone"), "gone");
    store->DeleteKey("never there");  // deleting nothing is not an error
}

// --- files --------------------------------------------------------------------------------------

TEST_F(StoreFile, TwoStoresOnOneFileSeeEachOthersWrites) {
    // Both stores stay open and the writes alternate between them. A store that cached values
    // after its first read would return a stale one here.
    auto a = SettingsStore::OpenFile(file_);
    auto b = SettingsStore::OpenFile(file_);
    EXPECT_EQ(a->File(), file_);
    a->SetFloat("Coins", 1000);
    EXPECT_EQ(b->GetFloat("Coins"), 1000);
    b->SetInt("AdRewaardCredited", 10000);
    EXPECT_EQ(a->GetInt("AdRewaardCredited"), 10000);
    a->SetInt("AdRewaardCredited", 0);
    // With a fallback of -1, a stored 0 can be told from a missing key.
    EXPECT_EQ(b->GetInt("AdRewaardCredited", -1), 0);
    b->DeleteKey("Coins");
    EXPECT_FALSE(a->HasKey("Coins"));
    // Both connections are closed before the last open, so the value is read back from disk and
    // not from an object still in memory.
    a.reset();
    b.reset();
    EXPECT_EQ(SettingsStore::OpenFile(file_)->GetInt("AdRewaardCredited", -1), 0);
}

TEST_F(StoreFile, FileIsInWalModeAndReopensWithItsValues) {
    // The temporary store is destroyed at the end of this statement. Its connection is closed by
    // then, so the main file can be read directly on the next line.
    SettingsStore::OpenFile(file_)->SetFloat("Coins", 42.25f);
    const std::string bytes = ReadBytes(file_);
    // An SQLite header is 100 bytes long; a shorter file would make the indexing below run past
    // its end.
    ASSERT_GE(bytes.size(), 100u);
    // Bytes 18 and 19 of the database header are the write and read versions: 2 means WAL.
    EXPECT_EQ(bytes[18], 2);
    EXPECT_EQ(bytes[19], 2);
    EXPECT_EQ(SettingsStore::OpenFile(file_)->GetFloat("Coins"), 42.25f);
}

TEST_F(StoreFile, EveryReturnedWriteSurvivesKillNine) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(fds[0]);
        auto store = SettingsStore::OpenFile(file_);
        // The child reports a number after SetInt has returned, so every number in the pipe stands
        // for a write the store called done. The loop has no end of its own: the kill stops it, or
        // a failed write to the pipe does.
        for (int i = 1;; ++i) {
            store->SetInt("Coins", i);
            if (::write(fds[1], &i, sizeof i) != sizeof i) ::_exit(1);
        }
    }
    ::close(fds[1]);
    int reported = 0;
    // Waiting for 200 reports makes the kill fall in the middle of steady writing and not during
    // the opening of the store.
    for (int value; reported < 200 && ::read(fds[0], &value, sizeof value) == sizeof value;) {
        reported = value;
    }
    ::kill(pid, SIGKILL);
    // Numbers sent between the last read and the kill are still in the pipe and count as reported.
    // Without draining them the upper bound below could fail. The loop ends because the child's
    // death closes the last write end.
    for (int value; ::read(fds[0], &value, sizeof value) == sizeof value;)
        reported = value;
    ::close(fds[0]);
    ::waitpid(pid, nullptr, 0);
    ASSERT_GE(reported, 200);

    const int stored = SettingsStore::OpenFile(file_)->GetInt("Coins");
    // At most one write can have been committed and not yet reported when the kill came.
    EXPECT_GE(stored, reported);
    // If 250 was the last number reported, the store may hold 250, or 251 when the kill fell
    // between the commit and the report.
    EXPECT_LE(stored, reported + 1);
}

TEST_F(StoreFile, MissingFoldersAreCreatedAndAnEmptyFileIsInitialised) {
    const fs::path deep = dir_ / "data" / "slots" / "settings.db";
    SettingsStore::OpenFile(deep)->SetInt("Level", 3);
    EXPECT_EQ(SettingsStore::OpenFile(deep)->GetInt("Level"), 3);

    // A file of zero bytes holds nothing that could be lost, so it is set up as a new store and
    // not refused as foreign.
    WriteBytes(file_, "");
    SettingsStore::OpenFile(file_)->SetInt("Level", 4);
    EXPECT_EQ(SettingsStore::OpenFile(file_)->GetInt("Level"), 4);
}

TEST_F(StoreFile, FolderThatCannotBeCreatedIsNamed) {
    WriteBytes(dir_ / "plain", "a file where a folder should be");
    // A path component that is a regular file cannot be made into a folder, whatever rights the
    // user has, so this works for root as well.
    const fs::path file = dir_ / "plain" / "slots" / "settings.db";
    try {
        SettingsStore::OpenFile(file);
        FAIL() << "opened a store under a plain file";
    } catch (const StoreError& e) {
        // The message has to hold the full path of the store that was asked for, not just the
        // folder that stood in the way.
        EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("folder"), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadBytes(dir_ / "plain"), "a file where a folder should be");
}

// --- records -----------------------------------------------------------------------------------

TEST(StoreRecords, NewestFirstTheOldestDropOffAndLogsAreApart) {
    auto store = SettingsStore::OpenMemory();
    EXPECT_TRUE(store->Records("plays", 10).empty()) << "a log never written reads as empty";
    for (int i = 1; i <= 7; ++i)
        store->AppendRecord("plays", "p" + std::to_string(i), 5);
    // The limit counts within one log: this append must not push out an entry of "plays". There,
    // seven appends with a limit of 5 have dropped p1 and p2.
    store->AppendRecord("other", "o1", 5);
    EXPECT_EQ(store->Records("plays", 10),
              (std::vector<std::string>{"p7", "p6", "p5", "p4", "p3"}));
    EXPECT_EQ(store->Records("plays", 2), (std::vector<std::string>{"p7", "p6"}));
    EXPECT_EQ(store->Records("other", 10), (std::vector<std::string>{"o1"}));
    EXPECT_TRUE(store->Records("plays", 0).empty());
}

TEST(StoreRecords, ALogFarPastItsBoundIsWornDownAFewRowsPerAppend) {
    auto store = SettingsStore::OpenMemory();
    // Rows planted past the bound, as another program could leave them.
    for (int i = 1; i <= 200; ++i)
        store->AppendRecord("plays", "planted" + std::to_string(i), 1'000'000);
    store->AppendRecord("plays", "mine", 10);
    std::vector<std::string> all = store->Records("plays", 1'000'000);
    EXPECT_EQ(all.size(), 201u - 8u) << "one append drops eight of the oldest, not all at once";
    EXPECT_EQ(all.front(), "mine");
    EXPECT_EQ(all.back(), "planted9");
    // Appends go on wearing it down to the bound, and then keep it there.
    for (int i = 0; i < 40; ++i)
        store->AppendRecord("plays", "m" + std::to_string(i), 10);
    all = store->Records("plays", 1'000'000);
    ASSERT_EQ(all.size(), 10u);
    EXPECT_EQ(all.front(), "m39");
    EXPECT_EQ(all.back(), "m30");
}

TEST(StoreRecords, ARecordIsKeptOrTakenBackWithItsTransaction) {
    auto store = SettingsStore::OpenMemory();
    store->AppendRecord("plays", "kept", 100);
    {
        // The setting and the record are written under one transaction, so a balance cannot be
        // kept without its record or the other way round. Leaving the block destroys `t`, which
        // undoes both unless Commit was called.
        SettingsStore::Transaction t(*store);
        store->SetFloat("Coins", 5);
        store->AppendRecord("plays", "dropped", 100);
    }  // no Commit: both writes are taken back
    EXPECT_FALSE(store->HasKey("Coins"));
    EXPECT_EQ(store->Records("plays", 10), (std::vector<std::string>{"kept"}));
    {
        SettingsStore::Transaction t(*store);
        store->SetFloat("Coins", 6);
        store->AppendRecord("plays", "with coins", 100);
        t.Commit();
    }
    EXPECT_EQ(store->Records("plays", 10), (std::vector<std::string>{"with coins", "kept"}));
}

TEST_F(StoreFile, OpeningLeavesAStoreWithoutRecordsAsItWasAndRecordsSurviveAReopen) {
    { SettingsStore::OpenFile(file_)->SetFloat("Coins", 10); }
    // Lists the tables through a separate SQLite connection, so the answer does not depend on the
    // store's own code. Sorting by name and adding a space after each gives a fixed text to
    // compare.
    auto tables = [&] {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
        std::string names;
        sqlite3_exec(
            db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name",
            [](void* out, int, char** v, char**) {
                *static_cast<std::string*>(out) += std::string(v[0]) + " ";
                // Any other value would make sqlite3_exec stop after the first row.
                return 0;
            },
            &names, nullptr);
        sqlite3_close(db);
        return names;
    };
    {
        // The block closes this store before the tables are listed. A log that does not exist
        // reads as empty, and the table is created by the first append, not by a read.
        auto store = SettingsStore::OpenFile(file_);
        EXPECT_TRUE(store->Records("plays", 5).empty());
    }
    EXPECT_EQ(tables(), "settings ") << "reading made the records table";
    { SettingsStore::OpenFile(file_)->AppendRecord("plays", "one", 100); }
    EXPECT_EQ(tables(), "records settings ");
    auto store = SettingsStore::OpenFile(file_);  // its own table is no foreign object
    EXPECT_EQ(store->Records("plays", 5), (std::vector<std::string>{"one"}));
    EXPECT_EQ(store->GetFloat("Coins"), 10.0f);
}

TEST_F(StoreFile, ForeignFilesAreRefusedAndLeftUntouched) {
    // The explicit length of 16 keeps the NUL that ends SQLite's file signature. The signature is
    // therefore right, and the file can be recognised as damaged only by what follows it.
    std::string headerThenGarbage =
        std::string("SQLite format 3\0", 16) + std::string(4000, '\x7f');
    const std::pair<const char*, std::string> cases[] = {
        {"text file", "Coins=1000\nLevel=3\n"},
        {"binary noise", std::string(5000, '\xa5')},
        {"database header over garbage", headerThenGarbage},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        WriteBytes(file_, bytes);
        ExpectRefused(file_, "settings database");
    }
}

TEST_F(StoreFile, AnotherProgramsDatabaseIsRefused) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
    // This is a sound SQLite database, so neither the signature nor an integrity check can rule it
    // out; the table it holds has to.
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE accounts (id INTEGER, name TEXT)", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    ExpectRefused(file_, "another program");
}

// A store of ours that someone changed with an SQLite tool: any shape but the store's own, and
// anything planted next to its tables, makes it a foreign file. A trigger could wipe or rewrite
// the balance at the next write; a changed table would not hold what the game reads.
TEST_F(StoreFile, AStoreWhoseSchemaWasChangedIsRefusedAndLeftUntouched) {
    const std::pair<const char*, const char*> cases[] = {
        {"no value column",
         "DROP TABLE settings; CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL)"},
        {"an extra column",
         "DROP TABLE settings; CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value, "
         "note) WITHOUT ROWID"},
        {"a rowid table",
         "DROP TABLE settings; CREATE TABLE settings (key TEXT PRIMARY KEY, value)"},
        {"the table dropped", "DROP TABLE settings"},
        {"the tables dropped and the file vacuumed", "DROP TABLE settings; VACUUM"},
        {"a trigger",
         "CREATE TRIGGER wipe AFTER UPDATE ON settings BEGIN DELETE FROM settings; END"},
        {"a view", "CREATE VIEW balance AS SELECT value FROM settings WHERE key = 'Coins'"},
        {"an index", "CREATE INDEX by_value ON settings (value)"},
        {"another table", "CREATE TABLE notes (text)"},
        {"a records table of another shape", "CREATE TABLE records (log, text)"},
    };
    for (const auto& [what, script] : cases) {
        SCOPED_TRACE(what);
        // Each case starts from a new store, so that a refusal comes from its own script and not
        // from an earlier one. On the first pass there is nothing to remove, which is no error.
        fs::remove(file_);
        { SettingsStore::OpenFile(file_)->SetDouble("Coins", 1234.5); }
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, script, nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        // Closing the last connection moves the changes from the write-ahead log into the main
        // file. If they were still pending, the open under test could merge them, and the byte
        // comparison would blame it for a change.
        sqlite3_close(db);
        ExpectRefused(file_, "not a settings database");
    }
}

TEST_F(StoreFile, TheStoresOwnTablesAreNoForeignObjects) {
    {
        auto store = SettingsStore::OpenFile(file_);
        store->SetDouble("Coins", 10);
        store->AppendRecord("plays", "one", 10);
    }
    // The second open meets both tables already in place, so the schema check must accept the
    // store with its records table as well as without it.
    auto store = SettingsStore::OpenFile(file_);
    EXPECT_EQ(store->GetNumber("Coins"), 10.0);
    EXPECT_EQ(store->Records("plays", 1), (std::vector<std::string>{"one"}));
}

TEST_F(StoreFile, CorruptDatabaseIsRefusedAndLeftUntouched) {
    MakeBigStore();
    std::string bytes = ReadBytes(file_);
    constexpr size_t kPage = 4096;
    // With at least eight pages the one overwritten below is page index 4 or later, well clear of
    // the header in the first page.
    ASSERT_GE(bytes.size(), 8 * kPage);
    // The divisions run left to right and round down to a page boundary: 15 pages give 15 / 2 = 7,
    // so the damage starts at byte 28,672.
    const size_t middle = bytes.size() / kPage / 2 * kPage;
    // One whole page is overwritten and the header stays valid. Opening the database alone may not
    // notice this; the pages themselves have to be checked.
    for (size_t i = 0; i < kPage; ++i)
        bytes[middle + i] = static_cast<char>(i * 7 + 3);
    WriteBytes(file_, bytes);
    ExpectRefused(file_, "corrupt");
}

// A backup put back after an unclean stop, beside the log of the later file it replaces: SQLite
// replays that log onto it, and every page is well formed while the rows are not. The store
// sees it, refuses it, and leaves the file and the log as they were.
TEST_F(StoreFile, ARestoredBackupBesideAStaleLogIsRefusedUntouched) {
    auto play = [&](SettingsStore& store, int from, int to) {
        for (int i = from; i < to; ++i) {
            SettingsStore::Transaction t(store);
            store.AppendRecord("plays", std::string(300, static_cast<char>('a' + i % 26)), 100);
            store.SetString("key" + std::to_string(i % 50),
                            std::string(100, 'x') + std::to_string(i));
            t.Commit();
        }
    };
    play(*SettingsStore::OpenFile(file_), 0, 300);
    const std::string backup = ReadBytes(file_);
    play(*SettingsStore::OpenFile(file_), 300, 600);
    // The last game is killed: its log stays beside the file.
    EXPECT_EQ(InChild([&] {
                  auto store = SettingsStore::OpenFile(file_);
                  play(*store, 600, 610);
                  store.release();  // never closed, as after a kill
                  return std::string();
              }),
              "");
    const fs::path wal = file_.string() + "-wal";
    ASSERT_GT(fs::file_size(wal), 0u);
    WriteBytes(file_, backup);
    const std::string log = ReadBytes(wal);

    try {
        SettingsStore::OpenFile(file_);
        ADD_FAILURE() << "the mixed file was opened";
    } catch (const StoreError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("corrupt"), std::string::npos) << message;
        EXPECT_NE(message.find("-wal"), std::string::npos) << "says what to move away: " << message;
        EXPECT_NE(message.find("backup"), std::string::npos) << message;
    }
    EXPECT_EQ(ReadBytes(file_), backup) << "the refused file was changed";
    EXPECT_EQ(ReadBytes(wal), log) << "the log was folded in or removed";

    // Without the stale log, the backup is a sound store again.
    fs::remove(wal);
    EXPECT_NO_THROW(SettingsStore::OpenFile(file_));
}

// The file deleted, or replaced by another, while the game runs: the next commit writes nothing
// into the lost file, stops every later write, and saves what it held beside the path.
TEST_F(StoreFile, AFileDeletedOrReplacedUnderTheStoreStopsItsWritesAndIsSaved) {
    const fs::path other = dir_ / "other.db";
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"deleted", [&] { fs::remove(file_); }},
        {"replaced",
         [&] {
             SettingsStore::OpenFile(other)->SetDouble("Coins", 7);
             fs::rename(other, file_);
         }},
    };
    for (const auto& [how, lose] : ways) {
        SCOPED_TRACE(how);
        for (const auto& entry : fs::directory_iterator(dir_))
            fs::remove(entry.path());
        auto store = SettingsStore::OpenFile(file_);
        store->SetDouble("Coins", 1500, platform::Durability::PowerCut);
        lose();
        const std::string there = fs::exists(file_) ? ReadBytes(file_) : "";
        const std::function<void()> writes[] = {
            [&] { store->SetDouble("Coins", 1400, platform::Durability::PowerCut); },
            [&] {
                SettingsStore::Transaction t(*store);
                store->SetDouble("Coins", 1300);
                t.Commit();
            },
            [&] { store->DeleteKey("Coins"); },
        };
        for (const auto& write : writes) {
            try {
                write();
                ADD_FAILURE() << "a write went into the lost file";
            } catch (const StoreError& e) {
                const std::string message = e.what();
                EXPECT_NE(message.find("deleted or replaced"), std::string::npos) << message;
                EXPECT_NE(message.find("settings.db.saved"), std::string::npos) << message;
            }
        }
        EXPECT_FALSE(store->WriteFailure().empty());
        EXPECT_EQ(store->GetNumber("Coins"), 1500) << "the open database kept its last commit";
        store.reset();
        if (!there.empty()) {
            EXPECT_EQ(ReadBytes(file_), there) << "the replacement was written";
        }
        EXPECT_EQ(SettingsStore::OpenFile(dir_ / "settings.db.saved")->GetNumber("Coins"), 1500);
        EXPECT_FALSE(fs::exists(dir_ / "settings.db.saved-2")) << "saved once";
    }
}

TEST_F(StoreFile, AnUnreadableFileIsCalledUnreadable) {
    MakeBigStore();
    fs::permissions(file_, fs::perms::none);
    fs::permissions(dir_, fs::perms::all);  // the folder is writable: only the file is the matter
    const std::string report = InChild([&]() -> std::string {
        // The prefix lets the parent tell "could not be tried here" from a failure, since the
        // child cannot skip the test itself.
        if (!BecomeUnprivileged()) return "SKIP: cannot drop to an unprivileged user";
        try {
            SettingsStore::OpenFile(file_);
            return "accepted";
        } catch (const StoreError& e) {
            const std::string m = e.what();
            // The folder is writable and the file cannot even be read, so a message that says
            // "read-only" would send the user after the wrong cause.
            if (m.find(file_.string()) == std::string::npos ||
                m.find("unreadable") == std::string::npos ||
                m.find("read-only") != std::string::npos)
                return "unclear message: " + m;
        }
        return "";
    });
    fs::permissions(file_, fs::perms::owner_all);
    // rfind with position 0 tests whether the text starts with the prefix; substr(5) then drops
    // those five characters.
    if (report.rfind("SKIP:", 0) == 0) GTEST_SKIP() << report.substr(5);
    EXPECT_EQ(report, "");
}

TEST_F(StoreFile, ReadOnlyFileOrFolderIsRefused) {
    MakeBigStore();
    const fs::path folderOnly = dir_ / "locked" / "settings.db";
    fs::create_directories(folderOnly.parent_path());
    // The copy is made before the folder loses its write permission, after which no file could be
    // added to it.
    fs::copy_file(file_, folderOnly);
    fs::permissions(folderOnly, fs::perms::all);  // the file is writable, its folder not
    // The owner loses write permission too, because without root the child runs as the owner of
    // these files.
    fs::permissions(folderOnly.parent_path(), fs::perms::owner_read | fs::perms::owner_exec |
                                                  fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(file_, fs::perms::owner_read | fs::perms::others_read);
    fs::permissions(dir_, fs::perms::all);  // the file is read-only, its folder not

    const std::string report = InChild([&]() -> std::string {
        if (!BecomeUnprivileged()) return "SKIP: cannot drop to an unprivileged user";
        std::string problems;
        const std::pair<const char*, fs::path> cases[] = {
            {"read-only file", file_},
            {"read-only folder, writable file", folderOnly},
            {"read-only folder, no file", folderOnly.parent_path() / "new.db"},
        };
        for (const auto& [what, file] : cases) {
            // For the case without a file this is an empty string, and it stays equal after a
            // correct refusal.
            const std::string before = ReadBytes(file);
            try {
                // A write follows the open so that a store which opens but cannot save is covered
                // too. Either call may throw; both must name the file and the cause.
                SettingsStore::OpenFile(file)->SetInt("Level", 99);
                // Problems are collected and not returned at once, so one run reports on all three
                // cases.
                problems += std::string(what) + ": accepted; ";
            } catch (const StoreError& e) {
                const std::string m = e.what();
                if (m.find(file.string()) == std::string::npos ||
                    m.find("read-only") == std::string::npos) {
                    problems += std::string(what) + ": unclear message: " + m + "; ";
                }
            }
            if (ReadBytes(file) != before) problems += std::string(what) + ": file changed; ";
        }
        // The byte comparison cannot see a new file that is empty, so its existence is checked
        // separately.
        if (fs::exists(folderOnly.parent_path() / "new.db")) problems += "new.db was created; ";
        return problems;
    });
    if (report.rfind("SKIP:", 0) == 0) GTEST_SKIP() << report.substr(5);
    EXPECT_EQ(report, "");
    fs::permissions(file_, fs::perms::owner_all);
    EXPECT_EQ(SettingsStore::OpenFile(file_)->GetInt("Level", -1), -1);
}

TEST_F(StoreFile, WriteThatHitsTheDiskLimitThrowsAndKeepsTheOldValue) {
    SettingsStore::OpenFile(file_)->SetFloat("Coins", 1000);
    const std::string report = InChild([&]() -> std::string {
        // The child opens its own connection after the fork, since an SQLite connection must not
        // be carried across one.
        auto store = SettingsStore::OpenFile(file_);
        ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
        // The limit is 65,536 bytes and the text below has 1,048,576, so the write has to fail. It
        // is set after the open, and in the child alone, as a lowered hard limit cannot be raised
        // again without privilege.
        const rlimit limit{64 * 1024, 64 * 1024};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return "SKIP: setrlimit failed";
        try {
            store->SetString("big", std::string(1 << 20, 'x'));
            return "a write past the file-size limit reported success";
        } catch (const StoreError& e) {
            if (std::string(e.what()).find(file_.string()) == std::string::npos) {
                return std::string("message does not name the file: ") + e.what();
            }
        }
        // These reads use the same store that failed: the error must leave no half-done
        // transaction behind that shows the new value or blocks reading.
        if (store->HasKey("big")) return "the failed write is visible";
        if (store->GetFloat("Coins") != 1000) return "the balance changed";
        return "";
    });
    if (report.rfind("SKIP:", 0) == 0) GTEST_SKIP() << report.substr(5);
    EXPECT_EQ(report, "");
    auto store = SettingsStore::OpenFile(file_);  // also re-checks integrity
    EXPECT_FALSE(store->HasKey("big"));
    EXPECT_EQ(store->GetFloat("Coins"), 1000);
}

TEST_F(StoreFile, WriteWhileAnotherProgramHoldsTheLockThrowsThenRecovers) {
    auto store = SettingsStore::OpenFile(file_);
    store->SetFloat("Coins", 1000);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
    // IMMEDIATE takes the write lock at once; a plain BEGIN would take none until its first write,
    // and the store's write would then go through.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    try {
        store->SetFloat("Coins", 2000);
        ADD_FAILURE() << "a write went through a held lock";
    } catch (const StoreError& e) {
        EXPECT_NE(std::string(e.what()).find(file_.string()), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("locked"), std::string::npos) << e.what();
    }
    EXPECT_EQ(store->GetFloat("Coins"), 1000);  // reads still work under WAL
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // The store that threw is used again without reopening, so a failed write must not leave it
    // unusable.
    store->SetFloat("Coins", 3000);
    EXPECT_EQ(SettingsStore::OpenFile(file_)->GetFloat("Coins"), 3000);
}

}  // namespace
