/*
 * Hands each write to the in-memory store first and notes it only afterwards, so a write that
 * throws leaves no record; depth_ counts the open transactions, which marks a write as grouped.
 */
#include "support/recording_store.h"

namespace support {

std::vector<RecordingStore::Write> RecordingStore::WritesOf(const std::string& key) const {
    std::vector<Write> out;
    for (const Write& w : writes)
        if (w.key == key) out.push_back(w);
    return out;
}

void RecordingStore::SetInt(const std::string& k, int v, platform::Durability d) {
    ForwardingStore::SetInt(k, v, d);
    Note(k, d);
}
void RecordingStore::SetFloat(const std::string& k, float v, platform::Durability d) {
    ForwardingStore::SetFloat(k, v, d);
    Note(k, d);
}
void RecordingStore::SetDouble(const std::string& k, double v, platform::Durability d) {
    ForwardingStore::SetDouble(k, v, d);
    Note(k, d);
}
void RecordingStore::SetString(const std::string& k, const std::string& v, platform::Durability d) {
    ForwardingStore::SetString(k, v, d);
    Note(k, d);
}

void RecordingStore::BeginTransaction() {
    ForwardingStore::BeginTransaction();
    ++depth_;
}
void RecordingStore::CommitTransaction() {
    // The count drops only once the commit has returned, so a commit that throws leaves depth_
    // raised until a rollback lowers it.
    ForwardingStore::CommitTransaction();
    --depth_;
}
void RecordingStore::RollbackTransaction() noexcept {
    ForwardingStore::RollbackTransaction();
    --depth_;
}

}  // namespace support
