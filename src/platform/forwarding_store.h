#pragma once
// A settings store that hands every call to another store. Stores that watch the writes (the
// bot's journal, the tests' failing and recording stores) derive from it and override only the
// calls they watch, calling this class's version to pass the call on.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/store.h"

namespace platform {

class ForwardingStore : public SettingsStore {
  public:
    explicit ForwardingStore(std::unique_ptr<SettingsStore> inner) : inner_(std::move(inner)) {}

    /// The store every call goes to.
    SettingsStore& inner() const { return *inner_; }

    int GetInt(const std::string& k, int f) override { return inner_->GetInt(k, f); }
    float GetFloat(const std::string& k, float f) override { return inner_->GetFloat(k, f); }
    std::string GetString(const std::string& k, const std::string& f) override {
        return inner_->GetString(k, f);
    }
    bool HasKey(const std::string& k) override { return inner_->HasKey(k); }
    std::optional<double> GetNumber(const std::string& k) override { return inner_->GetNumber(k); }
    std::string Shown(const std::string& k) override { return inner_->Shown(k); }
    void SetInt(const std::string& k, int v, Durability d) override { inner_->SetInt(k, v, d); }
    void SetFloat(const std::string& k, float v, Durability d) override {
        inner_->SetFloat(k, v, d);
    }
    void SetDouble(const std::string& k, double v, Durability d) override {
        inner_->SetDouble(k, v, d);
    }
    void SetString(const std::string& k, const std::string& v, Durability d) override {
        inner_->SetString(k, v, d);
    }
    void DeleteKey(const std::string& k) override { inner_->DeleteKey(k); }
    void AppendRecord(const std::string& l, const std::string& t, int keep) override {
        inner_->AppendRecord(l, t, keep);
    }
    std::vector<std::string> Records(const std::string& l, int n) override {
        return inner_->Records(l, n);
    }
    std::filesystem::path File() const override { return inner_->File(); }
    /// This store's own first failure, else the inner store's.
    std::string WriteFailure() const override {
        const std::string own = SettingsStore::WriteFailure();
        return own.empty() ? inner_->WriteFailure() : own;
    }

  protected:
    void BeginTransaction() override { BeginOf(*inner_); }
    void CommitTransaction() override { CommitOf(*inner_); }
    void RollbackTransaction() noexcept override { RollbackOf(*inner_); }

  private:
    std::unique_ptr<SettingsStore> inner_;
};

}  // namespace platform
