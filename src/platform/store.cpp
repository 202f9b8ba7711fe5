// The settings store on SQLite. The coin balance lives here, so the rules are strict: every write
// is its own committed transaction (or part of one the caller groups with Transaction), file
// stores run in WAL mode, and a
// file that does not look like our database is refused before anything is written to it. A
// refused file is never truncated, replaced or "repaired".
//
// Durability: every commit is atomic and survives a kill -9 (WAL). Writes the caller marks
// PowerCut (the balance) and every grouped Transaction commit with synchronous=FULL, so they also
// survive a power cut; other writes commit with synchronous=NORMAL, which is six times faster and
// can lose only the newest such writes to a power cut — and a later FULL commit syncs the log
// with them, in order. The store knows no key of the game.
#include "platform/store.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <system_error>

#include "platform/charconv.h"
#include "platform/log.h"
#include "platform/safe_file.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// The store's own tables, the one place they are listed. A file that holds any other table is
// another program's. "records" is made on first use (see AppendRecord).
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";
constexpr const char* kCreateRecords =
    "CREATE TABLE IF NOT EXISTS records (log TEXT NOT NULL, seq INTEGER NOT NULL, "
    "text TEXT NOT NULL, PRIMARY KEY (log, seq)) WITHOUT ROWID";
// The most records one append drops beyond the log's bound: a log grown far past it by other
// hands is worn down over the following appends, never in one long commit.
constexpr int kTrimPerAppend = 8;
struct OwnTable {
    const char* name;
    const char* create;
};
constexpr OwnTable kOwnTables[] = {{"settings", kCreateTable}, {"records", kCreateRecords}};

// The statement SQLite keeps in its schema for a table made by `create`.
std::string KeptStatement(const char* create) {
    std::string statement = create;
    const std::string clause = "IF NOT EXISTS ";
    if (const size_t at = statement.find(clause); at != std::string::npos)
        statement.erase(at, clause.size());
    return statement;
}

// Long enough to ride out another copy of the game committing a write, short enough that a stuck
// copy gives the player an answer.
constexpr int kBusyTimeoutMs = 2000;

std::string Quoted(const fs::path& file) {
    // Built by appending: GCC 12 warns falsely (-Wrestrict) on "'" + string + "'" at -O2.
    std::string quoted(1, '\'');
    quoted += file.string();
    quoted += '\'';
    return quoted;
}

// Every error is one line: the file, what is wrong, what to do about it.
[[noreturn]] void Fail(const fs::path& file, std::string_view problem, std::string_view todo) {
    std::string message = "settings store " + Quoted(file) + ": ";
    message += problem;
    message += "; ";
    message += todo;
    for (char& c : message) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    throw StoreError(message);
}

// Turns an SQLite failure into a StoreError that says what the player can do about it.
[[noreturn]] void FailSqlite(const fs::path& file, std::string_view action,
                             const SQLite::Exception& e) {
    const int code = e.getErrorCode() & 0xff;
    const std::string what = std::string(action) + " failed: " + e.what();
    switch (code) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            Fail(file, what + " (locked by another program for more than 2 s)",
                 "close the other copy of the game and try again");
        case SQLITE_FULL:
            Fail(file, what + " (the disk is full)", "free some disk space and try again");
        case SQLITE_READONLY:
            Fail(file, what + " (the file or its folder is read-only)",
                 "make the file and its folder writable");
        case SQLITE_CORRUPT:
            Fail(file, what + " (the database is corrupt)",
                 "move the file away to start afresh, or restore it from a backup");
        case SQLITE_NOTADB:
            Fail(file, what + " (the file is not a settings database)",
                 "move the file away or choose another store file");
        case SQLITE_CANTOPEN:
            Fail(file, what + " (the file cannot be opened)",
                 "check that the folder exists and is writable");
        case SQLITE_IOERR:
            Fail(file, what + " (input/output error)",
                 "check the disk: it may be full, failing or over a size limit");
        default:
            Fail(file, what, "check the file and its folder");
    }
}

// A text that holds a finite decimal number and nothing else.
std::optional<double> NumberInText(const std::string& text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value)) return {};
    return value;
}

// A REAL as its shortest exact decimal, with a point so that 3.0 does not pass for an INTEGER.
std::string RealText(double v) {
    std::array<char, 32> buffer{};
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000
    // The browser build's libc++ has no to_chars for double: the fewest significant digits
    // that read back as the same double give the same shortest text.
    std::string text;
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(buffer.data(), buffer.size(), "%.*g", digits, v);
        text = buffer.data();
        if (std::strtod(text.c_str(), nullptr) == v) break;
    }
#else
    const auto [ptr, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), v);
    std::string text(buffer.data(), ec == std::errc() ? ptr : buffer.data());
#endif
    if (text.find_first_of(".en") == std::string::npos) text += ".0";
    return text;
}

// The file's first bytes, so that a file of another kind is recognised before SQLite opens it.
bool HasSqliteHeader(const fs::path& file) {
    static constexpr char kMagic[] = "SQLite format 3";  // 16 bytes with the NUL
    std::array<char, sizeof(kMagic)> head{};
    std::ifstream in(file, std::ios::binary);
    if (!in) Fail(file, "the file cannot be read", "check its permissions");
    in.read(head.data(), head.size());
    return in.gcount() == static_cast<std::streamsize>(head.size()) &&
           std::memcmp(head.data(), kMagic, head.size()) == 0;
}

// Checks that the folder exists (creating it when missing) and that the file, if present, is a
// plain file we may write. Nothing is written to an existing file here.
void PrepareLocation(const fs::path& file) {
    if (file.empty()) throw StoreError("settings store: no file name given; name a store file");
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    std::error_code ec;
    const fs::file_status folderStatus = fs::status(folder, ec);
    if (!fs::exists(folderStatus)) {
        fs::create_directories(folder, ec);
        if (ec) {
            Fail(file, "cannot create the folder '" + folder.string() + "': " + ec.message(),
                 "create it by hand or choose another location");
        }
    } else if (!fs::is_directory(folderStatus)) {
        Fail(file, "'" + folder.string() + "' is not a folder",
             "move it away or choose another location");
    }
    // WAL mode keeps two companion files next to the database, so the folder must be writable.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        Fail(file, "the folder '" + folder.string() + "' is read-only",
             "make it writable or choose another location");
    }

    const fs::file_status fileStatus = fs::status(file, ec);
    if (!fs::exists(fileStatus)) return;
    if (!fs::is_regular_file(fileStatus)) {
        Fail(file, "it is not a regular file", "move it away or choose another store file");
    }
    if (::access(file.c_str(), R_OK) != 0) {
        Fail(file, "the file is unreadable (its permissions let this user not even read it)",
             "make it readable and writable");
    }
    if (::access(file.c_str(), W_OK) != 0) {
        Fail(file, "the file is read-only", "make it writable");
    }
    // A zero-byte file is what an interrupted first start leaves behind; SQLite initialises it.
    if (fs::file_size(file, ec) == 0 && !ec) return;
    if (!HasSqliteHeader(file)) {
        Fail(file, "the file is not a settings database (not an SQLite file)",
             "move it away or choose another store file");
    }
}

class SqliteStore final : public SettingsStore {
  public:
    SqliteStore(std::unique_ptr<InstanceLock> lock, std::unique_ptr<SQLite::Database> db,
                fs::path file)
        : lock_(std::move(lock)),
          db_(std::move(db)),
          file_(std::move(file)),
          get_(*db_, "SELECT value FROM settings WHERE key = ?1"),
          set_(*db_,
               "INSERT INTO settings (key, value) VALUES (?1, ?2) "
               "ON CONFLICT (key) DO UPDATE SET value = excluded.value"),
          delete_(*db_, "DELETE FROM settings WHERE key = ?1") {
        struct stat st {};
        if (fileBacked_ && ::stat(file_.c_str(), &st) == 0) {
            dev_ = st.st_dev;
            ino_ = st.st_ino;
        }
    }

    int GetInt(const std::string& key, int fallback) override {
        int result = fallback;
        Read(key, [&](const SQLite::Column& c) {
            if (c.getType() != SQLite::INTEGER) return;
            const int64_t v = c.getInt64();
            if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) {
                result = static_cast<int>(v);
            }
        });
        return result;
    }

    float GetFloat(const std::string& key, float fallback) override {
        float result = fallback;
        Read(key, [&](const SQLite::Column& c) {
            if (c.getType() == SQLite::FLOAT) result = static_cast<float>(c.getDouble());
        });
        return result;
    }

    std::string GetString(const std::string& key, const std::string& fallback) override {
        std::string result = fallback;
        Read(key, [&](const SQLite::Column& c) {
            if (c.getType() == SQLite::TEXT) result = c.getString();
        });
        return result;
    }

    std::optional<double> GetNumber(const std::string& key) override {
        std::optional<double> result;
        Read(key, [&](const SQLite::Column& c) {
            switch (c.getType()) {
                case SQLITE_INTEGER:
                    result = static_cast<double>(c.getInt64());
                    break;
                case SQLITE_FLOAT:
                    result = c.getDouble();
                    break;
                case SQLITE_TEXT:
                    result = NumberInText(c.getString());
                    break;
                default:
                    break;
            }
        });
        return result;
    }

    std::string Shown(const std::string& key) override {
        std::string shown = "nothing";
        Read(key, [&](const SQLite::Column& c) {
            switch (c.getType()) {
                case SQLITE_INTEGER:
                    shown = std::to_string(c.getInt64());
                    break;
                case SQLITE_FLOAT:
                    shown = RealText(c.getDouble());
                    break;
                case SQLITE_TEXT: {
                    std::string text = c.getString();
                    if (text.size() > 40) text = text.substr(0, 40) + "...";
                    for (char& ch : text)
                        if (static_cast<unsigned char>(ch) < 0x20) ch = ' ';
                    shown = "'" + text + "'";
                    break;
                }
                case SQLITE_BLOB:
                    shown = "a blob of " + std::to_string(c.getBytes()) + " bytes";
                    break;
                default:
                    shown = "NULL";
            }
        });
        return shown;
    }

    bool HasKey(const std::string& key) override {
        bool found = false;
        Read(key, [&](const SQLite::Column&) { found = true; });
        return found;
    }

    void SetInt(const std::string& key, int value, Durability durability) override {
        LoneWrite(durability);
        Write("writing '" + key + "'", set_, [&] {
            set_.bind(1, key);
            set_.bind(2, static_cast<int64_t>(value));
        });
    }

    // SQLite keeps a NaN as NULL; such a key then exists but reads as every getter's fallback.
    void SetFloat(const std::string& key, float value, Durability durability) override {
        LoneWrite(durability);
        Write("writing '" + key + "'", set_, [&] {
            set_.bind(1, key);
            set_.bind(2, static_cast<double>(value));
        });
    }

    void SetDouble(const std::string& key, double value, Durability durability) override {
        LoneWrite(durability);
        Write("writing '" + key + "'", set_, [&] {
            set_.bind(1, key);
            set_.bind(2, value);
        });
    }

    void SetString(const std::string& key, const std::string& value,
                   Durability durability) override {
        LoneWrite(durability);
        Write("writing '" + key + "'", set_, [&] {
            set_.bind(1, key);
            set_.bind(2, value);
        });
    }

    void DeleteKey(const std::string& key) override {
        Write("deleting '" + key + "'", delete_, [&] { delete_.bind(1, key); });
    }

    void AppendRecord(const std::string& log, const std::string& text, int keep) override {
        // The append and the trim go together, and with the caller's transaction if there is
        // one. The table is made here, on first use: a store that never kept a record is left
        // as older versions of the game wrote it.
        Transaction t(*this);
        Write("adding a record to '" + log + "'", [&] {
            db_->exec(kCreateRecords);
            SQLite::Statement add(*db_,
                                  "INSERT INTO records (log, seq, text) VALUES (?1, "
                                  "COALESCE((SELECT MAX(seq) FROM records WHERE log = ?1), 0) + "
                                  "1, ?2)");
            add.bind(1, log);
            add.bind(2, text);
            add.exec();
            // The oldest beyond `keep` go, but never more than a few per append: a log grown
            // past its bound by other hands (a million rows planted) is worn down over the next
            // appends instead of holding up this commit, and the reads take the newest only.
            SQLite::Statement trim(*db_,
                                   "DELETE FROM records WHERE log = ?1 AND seq IN (SELECT seq "
                                   "FROM records WHERE log = ?1 AND seq <= "
                                   "(SELECT MAX(seq) FROM records WHERE log = ?1) - ?2 "
                                   "ORDER BY seq LIMIT ?3)");
            trim.bind(1, log);
            trim.bind(2, static_cast<int64_t>(keep < 0 ? 0 : keep));
            trim.bind(3, static_cast<int64_t>(kTrimPerAppend));
            trim.exec();
        });
        t.Commit();
    }

    std::vector<std::string> Records(const std::string& log, int count) override {
        std::vector<std::string> out;
        if (count <= 0) return out;
        try {
            if (!db_->tableExists("records")) return out;
            SQLite::Statement read(*db_,
                                   "SELECT text FROM records WHERE log = ?1 ORDER BY seq DESC "
                                   "LIMIT ?2");
            read.bind(1, log);
            read.bind(2, static_cast<int64_t>(count));
            while (read.executeStep()) {
                const SQLite::Column c = read.getColumn(0);
                out.push_back(c.getType() == SQLite::TEXT ? c.getString() : std::string());
            }
        } catch (const SQLite::Exception& e) {
            FailSqlite(file_, "reading the records of '" + log + "'", e);
        }
        return out;
    }

    fs::path File() const override { return file_; }

  protected:
    // Savepoints rather than BEGIN: they nest, and the outermost RELEASE is the commit.
    void BeginTransaction() override {
        try {
            if (depth_ == 0) Synchronous(true);  // grouped writes are kept together, durably
            db_->exec("SAVEPOINT batch");
        } catch (const SQLite::Exception& e) {
            Failed([&] { FailSqlite(file_, "starting a transaction", e); });
        }
        ++depth_;
    }

    void CommitTransaction() override {
        if (depth_ == 1 && !AtItsPath()) {
            RollbackTransaction();
            Orphaned();
        }
        try {
            db_->exec("RELEASE batch");
            --depth_;
        } catch (const SQLite::Exception& e) {
            // A failed COMMIT leaves the transaction open (or SQLite has already taken it back
            // after a full disk); either way none of its writes may stay.
            RollbackTransaction();
            Failed([&] { FailSqlite(file_, "committing a transaction", e); });
        }
    }

    void RollbackTransaction() noexcept override {
        if (depth_ == 0) return;
        --depth_;
        try {
            if (depth_ == 0) {
                if (!sqlite3_get_autocommit(db_->getHandle())) db_->exec("ROLLBACK");
            } else {
                db_->exec("ROLLBACK TO batch");
                db_->exec("RELEASE batch");
            }
        } catch (const SQLite::Exception& e) {
            // Nothing is committed by a failed rollback; the next write or commit reports the
            // state of the file.
            log::Error("settings store " + Quoted(file_) + ": rollback failed: " + e.what());
        }
    }

  private:
    // Inside a transaction the commit decides (always FULL).
    void LoneWrite(Durability durability) {
        if (depth_ == 0) Synchronous(durability == Durability::PowerCut);
    }

    void Synchronous(bool full) {
        if (!fileBacked_ || full == full_) return;
        try {
            db_->exec(full ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = NORMAL");
            full_ = full;
        } catch (const SQLite::Exception& e) {
            Failed([&] { FailSqlite(file_, "setting the durability", e); });
        }
    }

    // Runs a function that throws StoreError, noting its message as a write failure.
    template <typename Thrower>
    [[noreturn]] void Failed(Thrower thrower) {
        try {
            thrower();
        } catch (const StoreError& e) {
            NoteWriteFailure(e.what());
            throw;
        }
        std::abort();  // the thrower always throws
    }

    // Leaves a cached statement reset even when a step throws: a statement left mid-read would
    // hold a read transaction open and hide other stores' later commits from this one.
    struct ResetOnExit {
        SQLite::Statement& s;
        ~ResetOnExit() { s.tryReset(); }
    };

    template <typename OnRow>
    void Read(const std::string& key, OnRow onRow) {
        try {
            ResetOnExit guard{get_};
            get_.bind(1, key);
            if (get_.executeStep()) onRow(get_.getColumn(0));
        } catch (const SQLite::Exception& e) {
            FailSqlite(file_, "reading '" + key + "'", e);
        }
    }

    template <typename Statements>
    void Write(const std::string& action, Statements run) {
        try {
            run();
        } catch (const SQLite::Exception& e) {
            Failed([&] { FailSqlite(file_, action, e); });
        }
    }

    // Whether the file at the path is still the one the store opened (an in-memory store always
    // is). One stat per commit.
    bool AtItsPath() const {
        if (!fileBacked_) return true;
        if (!orphaned_.empty()) return false;
        struct stat st {};
        return ::stat(file_.c_str(), &st) == 0 && st.st_dev == dev_ && st.st_ino == ino_;
    }

    // The file was deleted or replaced under the game. Nothing more goes into the file nobody
    // will open again, and what it holds is copied out beside the path, so that no committed
    // coin is lost with it.
    [[noreturn]] void Orphaned() {
        if (orphaned_.empty()) {
            std::string why;
            const fs::path saved = SaveCopy(why);
            orphaned_ = "settings store " + QuotedPath(file_) +
                        ": the file was deleted or replaced while the game ran, so nothing more "
                        "is written to it; " +
                        (saved.empty()
                             ? "what the game had kept could not be saved (" + why + ")"
                             : "what the game had kept is saved as " + QuotedPath(saved) +
                                   ": move it to " + QuotedPath(file_) + " to play on from there");
        }
        NoteWriteFailure(orphaned_);
        throw StoreError(orphaned_);
    }

    // A consistent copy of the open database in a new file beside the path; its name, or empty
    // with `why` set.
    fs::path SaveCopy(std::string& why) {
        for (int n = 1; n <= 100; ++n) {
            const fs::path copy =
                file_.string() + (n == 1 ? std::string(".saved") : ".saved-" + std::to_string(n));
            // Made here, new and empty (VACUUM INTO takes an empty file), so that nothing that
            // already stands under the name is written or followed.
            const int fd =
                ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (fd < 0 && errno == EEXIST) continue;
            if (fd < 0) {
                why = std::strerror(errno);
                return {};
            }
            ::close(fd);
            try {
                SQLite::Statement vacuum(*db_, "VACUUM INTO ?1");
                vacuum.bind(1, copy.string());
                vacuum.exec();
            } catch (const SQLite::Exception& e) {
                ::unlink(copy.c_str());
                why = e.what();
                return {};
            }
            if (const int synced = ::open(copy.c_str(), O_RDONLY | O_CLOEXEC); synced >= 0) {
                ::fsync(synced);
                ::close(synced);
            }
            return copy;
        }
        why = "100 saved copies are in the way";
        return {};
    }

    template <typename Bind>
    void Write(const std::string& action, SQLite::Statement& statement, Bind bind) {
        if (depth_ == 0 && !AtItsPath()) Orphaned();
        try {
            ResetOnExit guard{statement};
            bind();
            // Outside a transaction one statement is its own commit: when step returns, it is
            // on disk.
            statement.exec();
        } catch (const SQLite::Exception& e) {
            Failed([&] { FailSqlite(file_, action, e); });
        }
    }

    // First, so that it is let go last: after the database is closed (see InstanceLock).
    std::unique_ptr<InstanceLock> lock_;
    std::unique_ptr<SQLite::Database> db_;
    fs::path file_;
    SQLite::Statement get_, set_, delete_;
    dev_t dev_ = 0;  // the file the store opened
    ino_t ino_ = 0;
    std::string orphaned_;  // the message, once the file at the path is another one
    int depth_ = 0;         // open savepoints
    bool fileBacked_ = !file_.empty();
    bool full_ = true;  // the mode the database was opened in
};

// Reads the schema and runs a quick integrity check; all of it is read-only. Returns whether the
// settings table is already there (false only for a file that never held a table). Anything but
// the store's own tables, in exactly their own shape, makes the file another program's (or one
// tampered with: a trigger could rewrite the balance behind the game's back), and it is refused
// rather than extended or "repaired".
bool CheckExisting(SQLite::Database& db, const fs::path& file, bool unclean) {
    bool hasSettings = false, anyObject = false;
    std::string foreign;
    try {
        SQLite::Statement schema(db, "SELECT type, name, tbl_name, sql FROM sqlite_master");
        while (schema.executeStep()) {
            anyObject = true;
            const std::string type = schema.getColumn(0).getString();
            const std::string name = schema.getColumn(1).getString();
            const std::string owner = schema.getColumn(2).getString();
            const std::string sql = schema.getColumn(3).getString();
            const OwnTable* own = nullptr;
            for (const OwnTable& t : kOwnTables)
                if (owner == t.name) own = &t;
            // SQLite's own objects (the index of a primary key, its statistics) come and go
            // with ours.
            if (name.rfind("sqlite_", 0) == 0 && own) continue;
            if (type == "table" && own && name == own->name) {
                if (sql != KeptStatement(own->create)) {
                    if (foreign.empty()) foreign = "its " + name + " table has another shape";
                    continue;
                }
                hasSettings = hasSettings || name == "settings";
                continue;
            }
            if (foreign.empty()) {
                foreign = type == "table" ? "it holds another program's table '" + name + "'"
                                          : "it holds a " + type + " '" + name + "'";
            }
        }
        // The quick check reads the structure of every page. After an unclean stop the log
        // beside the file is replayed onto it, and when the file was put back from a backup the
        // log belongs to a later file: the pages mix two states with every page well formed.
        // Only the full check, which reads every row in order, sees that.
        SQLite::Statement check(db, unclean ? "PRAGMA integrity_check" : "PRAGMA quick_check");
        std::string problems;
        while (check.executeStep()) {
            const std::string line = check.getColumn(0).getString();
            if (line != "ok") problems += (problems.empty() ? "" : ", ") + line;
        }
        if (!problems.empty()) {
            if (problems.size() > 200) problems = problems.substr(0, 200) + "...";
            Fail(file, "the database is corrupt (" + problems + ")",
                 unclean ? "move it and the files beside it named after it (-wal, -shm) away to "
                           "start afresh, or restore it from a backup and remove its old -wal "
                           "file, which belongs to the file it replaced"
                         : "move the file away to start afresh, or restore it from a backup");
        }
        // A database that once held tables and holds none now has lost them; only one that
        // never had any (its schema never changed) is a first start's.
        if (foreign.empty() && !hasSettings) {
            SQLite::Statement version(db, "PRAGMA schema_version");
            const int64_t changes = version.executeStep() ? version.getColumn(0).getInt64() : 0;
            if (anyObject || changes != 0) foreign = "it has lost its settings table";
        }
    } catch (const SQLite::Exception& e) {
        FailSqlite(file, "reading the database", e);
    }
    if (!foreign.empty()) {
        Fail(file, "the file is not a settings database (" + foreign + ")",
             "move it away or choose another store file");
    }
    return hasSettings;
}

}  // namespace

SettingsStore::Transaction::Transaction(SettingsStore& store) : store_(store) {
    store_.BeginTransaction();
}

SettingsStore::Transaction::~Transaction() {
    if (open_) store_.RollbackTransaction();
}

void SettingsStore::Transaction::Commit() {
    if (!open_) throw std::logic_error("settings store: a transaction was committed twice");
    // Closed before the commit is tried: a failed commit has already taken its writes back.
    open_ = false;
    store_.CommitTransaction();
}

std::unique_ptr<SettingsStore> SettingsStore::OpenFile(const std::filesystem::path& file,
                                                       std::unique_ptr<InstanceLock> lock) {
    PrepareLocation(file);
    // A clean close folds the write-ahead log into the file and removes it; one left with frames
    // in it means the last game stopped without closing (a kill, a crash, a power cut), or
    // another program has the file open now.
    std::error_code walError;
    const fs::path wal = file.string() + "-wal";
    const bool unclean =
        fs::is_regular_file(wal, walError) && fs::file_size(wal, walError) > 0 && !walError;
    std::unique_ptr<SQLite::Database> db;
    try {
        db = std::make_unique<SQLite::Database>(
            file.c_str(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, kBusyTimeoutMs);
    } catch (const SQLite::Exception& e) {
        FailSqlite(file, "opening", e);
    }
    // SQLite falls back to read-only silently when the file is write-protected.
    if (sqlite3_db_readonly(db->getHandle(), "main") == 1) {
        Fail(file, "the file is read-only", "make the file and its folder writable");
    }
    // The game's lock takes the file itself now that it exists: another copy that reaches the
    // same file by another path (a hard link) is refused before anything is read or written.
    if (std::string why; lock && !lock->HoldStore(file, why)) throw StoreError(why);
    // Until the file is known to be sound, closing the database must not fold the log into it:
    // a refused file and its log stay exactly as they were.
    sqlite3_db_config(db->getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    const bool hasSettings = CheckExisting(*db, file, unclean);
    sqlite3_db_config(db->getHandle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

    // From here on the file is known to be ours (or empty), so it may be written.
    try {
        // The table before the journal mode: a first start cut short leaves an empty file or
        // one with its table, never a database without it (which would read as one that lost
        // its table).
        if (!hasSettings) db->exec(kCreateTable);
        SQLite::Statement mode(*db, "PRAGMA journal_mode = WAL");
        const std::string journal = mode.executeStep() ? mode.getColumn(0).getString() : "";
        if (journal != "wal") {
            // A rollback journal with synchronous=FULL is just as durable, only slower.
            log::Warning("settings store " + Quoted(file) + ": WAL journal not available (" +
                         journal + "), using the rollback journal");
        }
        db->exec("PRAGMA synchronous = FULL");
        return std::make_unique<SqliteStore>(std::move(lock), std::move(db), file);
    } catch (const SQLite::Exception& e) {
        FailSqlite(file, "setting up the database", e);
    }
}

std::unique_ptr<SettingsStore> SettingsStore::OpenMemory() {
    try {
        auto db = std::make_unique<SQLite::Database>(
            ":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, kBusyTimeoutMs);
        db->exec(kCreateTable);
        return std::make_unique<SqliteStore>(nullptr, std::move(db), fs::path());
    } catch (const SQLite::Exception& e) {
        throw StoreError(std::string("in-memory settings store: ") + e.what() +
                         "; the machine may be out of memory");
    }
}

}  // namespace platform
