#pragma once
// A settings store whose writes start failing on cue, as a disk that fills up would: the writes
// of `key` (every key while it is empty) go through `writesLeft` more times, then each throws the
// StoreError the real store throws for a full disk and is noted as the store's write failure.
// Everything else is an in-memory store's.
#include <filesystem>
#include <string>

#include "platform/forwarding_store.h"
#include "platform/store.h"

namespace support {

class FailingStore final : public platform::ForwardingStore {
  public:
    FailingStore() : ForwardingStore(platform::SettingsStore::OpenMemory()) {}

    std::string key;  ///< the key whose writes fail; empty: every key's
    int writesLeft = 1 << 30;

    void SetInt(const std::string& k, int v, platform::Durability d) override {
        Check(k);
        ForwardingStore::SetInt(k, v, d);
    }
    void SetDouble(const std::string& k, double v, platform::Durability d) override {
        Check(k);
        ForwardingStore::SetDouble(k, v, d);
    }
    void SetFloat(const std::string& k, float v, platform::Durability d) override {
        Check(k);
        ForwardingStore::SetFloat(k, v, d);
    }
    void SetString(const std::string& k, const std::string& v, platform::Durability d) override {
        Check(k);
        ForwardingStore::SetString(k, v, d);
    }
    std::filesystem::path File() const override { return "test.db"; }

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
