#pragma once
// A settings store whose writes start failing on cue, as a disk that fills up would: the writes
// of `key` (every key while it is empty) go through `writesLeft` more times, then each throws the
// StoreError the real store throws for a full disk and is noted as the store's write failure.
// Everything else is an in-memory store's.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/store.h"

namespace support {

class FailingStore final : public platform::SettingsStore {
  public:
    std::unique_ptr<platform::SettingsStore> inner = platform::SettingsStore::OpenMemory();
    std::string key;  ///< the key whose writes fail; empty: every key's
    int writesLeft = 1 << 30;

    int GetInt(const std::string& k, int f) override { return inner->GetInt(k, f); }
    float GetFloat(const std::string& k, float f) override { return inner->GetFloat(k, f); }
    std::string GetString(const std::string& k, const std::string& f) override {
        return inner->GetString(k, f);
    }
    bool HasKey(const std::string& k) override { return inner->HasKey(k); }
    std::optional<double> GetNumber(const std::string& k) override { return inner->GetNumber(k); }
    std::string Shown(const std::string& k) override { return inner->Shown(k); }
    void SetInt(const std::string& k, int v, platform::Durability d) override {
        Check(k);
        inner->SetInt(k, v, d);
    }
    void SetDouble(const std::string& k, double v, platform::Durability d) override {
        Check(k);
        inner->SetDouble(k, v, d);
    }
    void SetFloat(const std::string& k, float v, platform::Durability d) override {
        Check(k);
        inner->SetFloat(k, v, d);
    }
    void SetString(const std::string& k, const std::string& v, platform::Durability d) override {
        Check(k);
        inner->SetString(k, v, d);
    }
    void DeleteKey(const std::string& k) override { inner->DeleteKey(k); }
    void AppendRecord(const std::string& l, const std::string& t, int keep) override {
        inner->AppendRecord(l, t, keep);
    }
    std::vector<std::string> Records(const std::string& l, int n) override {
        return inner->Records(l, n);
    }
    std::filesystem::path File() const override { return "test.db"; }

  protected:
    void BeginTransaction() override { BeginOf(*inner); }
    void CommitTransaction() override { CommitOf(*inner); }
    void RollbackTransaction() noexcept override { RollbackOf(*inner); }

  private:
    void Check(const std::string& k) {
        if ((!key.empty() && k != key) || writesLeft-- > 0) return;
        const std::string message = "settings store 'test.db': writing '" + k +
                                    "' failed (the disk is full); free some disk space";
        NoteWriteFailure(message);
        throw platform::StoreError(message);
    }
};

}  // namespace support
