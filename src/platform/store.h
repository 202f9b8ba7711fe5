#pragma once
// The settings store: int, float and string values by key, kept in an SQLite file (or in memory
// for tests). Every write is committed before it returns, unless it is part of a Transaction,
// whose writes are committed together.
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/instance_lock.h"

namespace platform {

/// A store that cannot be opened, read or written. The message names the file and what to do.
class StoreError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// How a lone write commits. Every commit is atomic and survives a kill; PowerCut also syncs it to
/// the disk before the write returns, so it survives a power cut (about six times slower). The
/// writes of a Transaction always commit as PowerCut. The store knows no key: the caller says.
enum class Durability { Normal, PowerCut };

class SettingsStore {
  public:
    /// Opens (or creates) the store file. Creates a missing parent folder when it can. Throws
    /// StoreError, naming the file, when the file is not a settings database, is corrupt, or the
    /// folder or file cannot be written; the file (and its write-ahead log) is then left exactly
    /// as it was. After an unclean stop (a write-ahead log left beside the file) the whole
    /// database is checked, not only its structure.
    ///
    /// `lock`, when given, is the game's lock of this file (InstanceLock::Acquire on the same
    /// path); the store keeps it until the database is closed, and throws StoreError when the file
    /// at the path is not the one the lock holds.
    ///
    /// The store remembers which file it opened. A commit that finds another file at the path, or
    /// none (the file was deleted, or replaced by a backup, while the game ran), writes nothing:
    /// what the open database holds is saved beside the path as FILE.saved (or FILE.saved-2, ...)
    /// and that commit, and every later one, throws StoreError saying so.
    static std::unique_ptr<SettingsStore> OpenFile(const std::filesystem::path& file,
                                                   std::unique_ptr<InstanceLock> lock = nullptr);
    /// A private in-memory store (tests, simulation); gone with the object. Never throws.
    static std::unique_ptr<SettingsStore> OpenMemory();

    virtual ~SettingsStore() = default;

    /// Reads; a missing key, or one stored with another type, gives `fallback`.
    virtual int GetInt(const std::string& key, int fallback = 0) = 0;
    virtual float GetFloat(const std::string& key, float fallback = 0) = 0;
    virtual std::string GetString(const std::string& key, const std::string& fallback = "") = 0;
    /// A value of any type is stored under the key.
    virtual bool HasKey(const std::string& key) = 0;
    /// A number however it was stored: a REAL, an INTEGER or a text that holds nothing but a
    /// decimal number ("5000", "2.5e3"). Empty for a missing key, a NULL, a blob or any other
    /// text. The read for values people edit by hand and for the balance.
    virtual std::optional<double> GetNumber(const std::string& key) = 0;
    /// The stored value as it is, for messages: 5000, 2.5, 'abc' (quoted, cut after 40
    /// characters), NULL, a blob of 3 bytes; "nothing" for a missing key.
    virtual std::string Shown(const std::string& key) = 0;

    /// Writes and commits (inside a Transaction: writes, to be committed with it). Throws
    /// StoreError when the write cannot be committed; the key then keeps its old value.
    virtual void SetInt(const std::string& key, int value,
                        Durability durability = Durability::Normal) = 0;
    virtual void SetFloat(const std::string& key, float value,
                          Durability durability = Durability::Normal) = 0;
    /// A REAL with all of a double's digits (the balance and the experience).
    virtual void SetDouble(const std::string& key, double value,
                           Durability durability = Durability::Normal) = 0;
    virtual void SetString(const std::string& key, const std::string& value,
                           Durability durability = Durability::Normal) = 0;
    /// Removes the key, whatever its type; a missing key does nothing. Throws as the writes do.
    virtual void DeleteKey(const std::string& key) = 0;

    /// Records: short texts kept in order under a log name, for what the game keeps a list of
    /// (its last plays). AppendRecord adds one and drops the oldest beyond the newest `keep`;
    /// like any write it commits at once, or with the Transaction it is part of, and throws
    /// StoreError when it cannot. The records table is made by the first append, so a store that
    /// never held one stays exactly as it was (and reads as empty).
    virtual void AppendRecord(const std::string& log, const std::string& text, int keep) = 0;
    /// The newest `count` records of `log`, newest first; none for a log never written.
    virtual std::vector<std::string> Records(const std::string& log, int count) = 0;

    /// The file behind the store, empty for an in-memory store.
    virtual std::filesystem::path File() const = 0;

    /// Values that belong together (the level and its thresholds) are written in one
    /// Transaction, so that a kill or a failed write leaves all of them old or all of them new:
    ///
    ///     SettingsStore::Transaction t(store);
    ///     store.SetInt("Level", 2); store.SetFloat("ExperienceToLevel", 2000);
    ///     t.Commit();  // throws StoreError, and nothing of it is kept, when it cannot commit
    ///
    /// A Transaction left without Commit (an exception on the way) takes its writes back.
    /// Transactions nest; only the outermost commits to disk. One store, one thread.
    class Transaction {
      public:
        /// Opens a transaction (a nested one inside an open one); the store must outlive it.
        explicit Transaction(SettingsStore& store);
        /// Takes the writes back unless Commit ran; throws nothing.
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        /// Commits (an inner one: hands its writes to the outer one); a second call throws
        /// std::logic_error.
        void Commit();

      private:
        SettingsStore& store_;
        bool open_ = true;
    };

    /// The first write (or commit) that failed since the store was opened, as its one-line
    /// message; empty while every write went through. The game loops read it after each frame,
    /// because a failure inside a timed routine ends the routine without reaching them.
    virtual std::string WriteFailure() const { return writeFailure_; }

  protected:
    /// The parts of a Transaction. Begin may be called again before the matching Commit or
    /// Rollback (nesting). Commit throws StoreError when the writes cannot be committed; they are
    /// then all taken back. Rollback throws nothing.
    virtual void BeginTransaction() = 0;
    virtual void CommitTransaction() = 0;
    virtual void RollbackTransaction() noexcept = 0;
    /// Keeps the first failure for WriteFailure().
    void NoteWriteFailure(const std::string& message) {
        if (writeFailure_.empty()) writeFailure_ = message;
    }
    /// Lets a store that wraps another run the inner store's transactions.
    static void BeginOf(SettingsStore& s) { s.BeginTransaction(); }
    static void CommitOf(SettingsStore& s) { s.CommitTransaction(); }
    static void RollbackOf(SettingsStore& s) noexcept { s.RollbackTransaction(); }

  private:
    std::string writeFailure_;
};

}  // namespace platform
