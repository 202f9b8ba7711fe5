#pragma once
// A settings store that keeps, for every write, the key and the durability it was asked for, and
// whether it joined a transaction; everything else goes to an in-memory store.
#include <memory>
#include <string>
#include <vector>

#include "platform/store.h"

namespace support {

class RecordingStore final : public platform::SettingsStore {
  public:
    struct Write {
        std::string key;
        platform::Durability durability;
        bool grouped;  ///< inside a Transaction, which commits as PowerCut whatever it was told
    };
    std::vector<Write> writes;
    std::unique_ptr<platform::SettingsStore> inner = platform::SettingsStore::OpenMemory();

    /// The writes of one key, in order.
    std::vector<Write> WritesOf(const std::string& key) const;

    int GetInt(const std::string& k, int f) override { return inner->GetInt(k, f); }
    float GetFloat(const std::string& k, float f) override { return inner->GetFloat(k, f); }
    std::string GetString(const std::string& k, const std::string& f) override {
        return inner->GetString(k, f);
    }
    bool HasKey(const std::string& k) override { return inner->HasKey(k); }
    std::optional<double> GetNumber(const std::string& k) override { return inner->GetNumber(k); }
    std::string Shown(const std::string& k) override { return inner->Shown(k); }
    void SetInt(const std::string& k, int v, platform::Durability d) override;
    void SetFloat(const std::string& k, float v, platform::Durability d) override;
    void SetDouble(const std::string& k, double v, platform::Durability d) override;
    void SetString(const std::string& k, const std::string& v, platform::Durability d) override;
    void DeleteKey(const std::string& k) override { inner->DeleteKey(k); }
    void AppendRecord(const std::string& l, const std::string& t, int keep) override {
        inner->AppendRecord(l, t, keep);
    }
    std::vector<std::string> Records(const std::string& l, int n) override {
        return inner->Records(l, n);
    }
    std::filesystem::path File() const override { return {}; }

  protected:
    void BeginTransaction() override;
    void CommitTransaction() override;
    void RollbackTransaction() noexcept override;

  private:
    void Note(const std::string& key, platform::Durability d) {
        writes.push_back({key, d, depth_ > 0});
    }
    int depth_ = 0;
};

}  // namespace support
