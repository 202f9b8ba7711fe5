#pragma once
// A settings store that keeps, for every write, the key and the durability it was asked for, and
// whether it joined a transaction; everything else goes to an in-memory store.
#include <memory>
#include <string>
#include <vector>

#include "platform/forwarding_store.h"
#include "platform/store.h"

namespace support {

class RecordingStore final : public platform::ForwardingStore {
  public:
    struct Write {
        std::string key;
        platform::Durability durability;
        bool grouped;  ///< inside a Transaction, which commits as PowerCut whatever it was told
    };
    std::vector<Write> writes;

    RecordingStore() : ForwardingStore(platform::SettingsStore::OpenMemory()) {}

    /// The writes of one key, in order.
    std::vector<Write> WritesOf(const std::string& key) const;

    void SetInt(const std::string& k, int v, platform::Durability d) override;
    void SetFloat(const std::string& k, float v, platform::Durability d) override;
    void SetDouble(const std::string& k, double v, platform::Durability d) override;
    void SetString(const std::string& k, const std::string& v, platform::Durability d) override;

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
