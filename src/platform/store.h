#pragma once
// The settings store: int, float and string values by key, kept in an SQLite file (or in memory
// for tests). Every write is committed before it returns.
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace platform {

/// A store that cannot be opened, read or written. The message names the file and what to do.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SettingsStore {
public:
    /// Opens (or creates) the store file. Creates a missing parent folder when it can. Throws
    /// StoreError, naming the file, when the file is not a settings database, is corrupt, or the
    /// folder or file cannot be written; the file is then left exactly as it was.
    static std::unique_ptr<SettingsStore> OpenFile(const std::filesystem::path& file);
    /// A private in-memory store (tests, simulation).
    static std::unique_ptr<SettingsStore> OpenMemory();

    virtual ~SettingsStore() = default;

    /// Reads; a missing key, or one stored with another type, gives `fallback`.
    virtual int GetInt(const std::string& key, int fallback = 0) = 0;
    virtual float GetFloat(const std::string& key, float fallback = 0) = 0;
    virtual std::string GetString(const std::string& key, const std::string& fallback = "") = 0;
    virtual bool HasKey(const std::string& key) = 0;

    /// Writes and commits. Throws StoreError when the write cannot be committed.
    virtual void SetInt(const std::string& key, int value) = 0;
    virtual void SetFloat(const std::string& key, float value) = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    virtual void DeleteKey(const std::string& key) = 0;

    /// The file behind the store, empty for an in-memory store.
    virtual std::filesystem::path File() const = 0;
};

}  // namespace platform
