// A power cut, simulated under the settings store: a file system layer that keeps, for every
// file, what it held at its last sync, and at the cut puts each file back to that. A write the
// disk was never told to keep is gone, as it may be after a real cut; a kill, by contrast, keeps
// everything the program wrote. The keys whose lone write moves money must come back.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "platform/store.h"
#include "profile/stored_keys.h"
#include "support/support.h"

namespace {

namespace fs = std::filesystem;
namespace keys = common::keys;

// --- a file system layer that remembers what each file held at its last sync -----------------

struct Disk {
    sqlite3_vfs* real = nullptr;
    std::map<std::string, std::string> synced;  // path -> content at its last sync (or open)
};
Disk* gDisk = nullptr;

struct CutFile {
    sqlite3_file base;
    sqlite3_file* real;
    std::string* path;
};

sqlite3_file* Real(sqlite3_file* f) {
    return reinterpret_cast<CutFile*>(f)->real;
}

std::string Content(sqlite3_file* real) {
    sqlite3_int64 size = 0;
    if (real->pMethods->xFileSize(real, &size) != SQLITE_OK || size <= 0) return {};
    std::string bytes(static_cast<size_t>(size), '\0');
    if (real->pMethods->xRead(real, bytes.data(), static_cast<int>(size), 0) != SQLITE_OK)
        return {};
    return bytes;
}

int Close(sqlite3_file* f) {
    auto* c = reinterpret_cast<CutFile*>(f);
    const int rc = c->real->pMethods ? c->real->pMethods->xClose(c->real) : SQLITE_OK;
    delete c->path;
    return rc;
}
int Read(sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
    return Real(f)->pMethods->xRead(Real(f), b, n, o);
}
int Write(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
    return Real(f)->pMethods->xWrite(Real(f), b, n, o);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    return Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags) {
    const int rc = Real(f)->pMethods->xSync(Real(f), flags);
    auto* c = reinterpret_cast<CutFile*>(f);
    if (rc == SQLITE_OK && c->path) gDisk->synced[*c->path] = Content(c->real);
    return rc;
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
    return Real(f)->pMethods->xFileSize(Real(f), size);
}
int Lock(sqlite3_file* f, int l) {
    return Real(f)->pMethods->xLock(Real(f), l);
}
int Unlock(sqlite3_file* f, int l) {
    return Real(f)->pMethods->xUnlock(Real(f), l);
}
int CheckReservedLock(sqlite3_file* f, int* out) {
    return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
    return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int SectorSize(sqlite3_file* f) {
    return Real(f)->pMethods->xSectorSize(Real(f));
}
int DeviceCharacteristics(sqlite3_file* f) {
    return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) {
    Real(f)->pMethods->xShmBarrier(Real(f));
}
int ShmUnmap(sqlite3_file* f, int deleteFlag) {
    return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
}

// Version 2: no memory-mapped reads, so every read and write passes through here.
const sqlite3_io_methods kMethods = {2,
                                     Close,
                                     Read,
                                     Write,
                                     Truncate,
                                     Sync,
                                     FileSize,
                                     Lock,
                                     Unlock,
                                     CheckReservedLock,
                                     FileControl,
                                     SectorSize,
                                     DeviceCharacteristics,
                                     ShmMap,
                                     ShmLock,
                                     ShmBarrier,
                                     ShmUnmap,
                                     nullptr,
                                     nullptr};

int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    auto* c = reinterpret_cast<CutFile*>(f);
    c->real = reinterpret_cast<sqlite3_file*>(c + 1);
    c->path = nullptr;
    c->base.pMethods = nullptr;
    sqlite3_vfs* real = static_cast<Disk*>(vfs->pAppData)->real;
    const int rc = real->xOpen(real, name, c->real, flags, outFlags);
    if (rc != SQLITE_OK) return rc;
    if (name) {
        c->path = new std::string(name);
        // A file first seen here keeps what it held when it was opened until it is synced.
        if (!gDisk->synced.count(name)) gDisk->synced[name] = Content(c->real);
    }
    c->base.pMethods = &kMethods;
    return SQLITE_OK;
}

// Everything else is the real layer's.
int Delete(sqlite3_vfs*, const char* n, int s) {
    return gDisk->real->xDelete(gDisk->real, n, s);
}
int Access(sqlite3_vfs*, const char* n, int f, int* o) {
    return gDisk->real->xAccess(gDisk->real, n, f, o);
}
int FullPathname(sqlite3_vfs*, const char* n, int size, char* out) {
    return gDisk->real->xFullPathname(gDisk->real, n, size, out);
}
int Randomness(sqlite3_vfs*, int n, char* out) {
    return gDisk->real->xRandomness(gDisk->real, n, out);
}
int Sleep(sqlite3_vfs*, int us) {
    return gDisk->real->xSleep(gDisk->real, us);
}
int CurrentTime(sqlite3_vfs*, double* t) {
    return gDisk->real->xCurrentTime(gDisk->real, t);
}
int GetLastError(sqlite3_vfs*, int n, char* out) {
    return gDisk->real->xGetLastError ? gDisk->real->xGetLastError(gDisk->real, n, out) : 0;
}

// The layer is the default one while it lives, so the store opens its file through it.
class PowerCutDisk {
  public:
    PowerCutDisk() {
        disk_.real = sqlite3_vfs_find(nullptr);
        gDisk = &disk_;
        std::memset(&vfs_, 0, sizeof vfs_);
        vfs_.iVersion = 1;
        vfs_.szOsFile = static_cast<int>(sizeof(CutFile)) + disk_.real->szOsFile;
        vfs_.mxPathname = disk_.real->mxPathname;
        vfs_.zName = "power-cut";
        vfs_.pAppData = &disk_;
        vfs_.xOpen = Open;
        vfs_.xDelete = Delete;
        vfs_.xAccess = Access;
        vfs_.xFullPathname = FullPathname;
        vfs_.xDlOpen = nullptr;
        vfs_.xRandomness = Randomness;
        vfs_.xSleep = Sleep;
        vfs_.xCurrentTime = CurrentTime;
        vfs_.xGetLastError = GetLastError;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~PowerCutDisk() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(disk_.real, 1);
        gDisk = nullptr;
    }
    PowerCutDisk(const PowerCutDisk&) = delete;
    PowerCutDisk& operator=(const PowerCutDisk&) = delete;

    /// The cut: what each file held at its last sync, taken now; the store is then closed (which
    /// writes and syncs as it likes) and every file is put back to what the cut left.
    void Cut(std::unique_ptr<platform::SettingsStore>& store) {
        const std::map<std::string, std::string> left = disk_.synced;
        store.reset();
        for (const auto& [path, bytes] : left) {
            if (bytes.empty()) {
                fs::remove(path);
                continue;
            }
            std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        }
        // The shared-memory index lives in memory; after a cut it is rebuilt from the files.
        for (const auto& [path, bytes] : left)
            if (path.size() > 4 && path.compare(path.size() - 4, 4, "-wal") == 0)
                fs::remove(path.substr(0, path.size() - 4) + "-shm");
        disk_.synced.clear();
    }

  private:
    Disk disk_;
    sqlite3_vfs vfs_;
};

class PowerCut : public testing::Test {
  protected:
    fs::path File() const { return dir_ / "settings.db"; }

    const support::ScratchDir scratch_{"power-cut"};
    const fs::path dir_ = scratch_.path();
};

// What a lone write of `key` leaves after a power cut right after it: its value, or nothing.
std::string AfterACut(const fs::path& file, const common::StoredKey& key) {
    {
        PowerCutDisk disk;
        auto store = platform::SettingsStore::OpenFile(file);
        // Something else first, committed and synced, so the file is a store before the write.
        store->SetString("Before", "kept", platform::Durability::PowerCut);
        switch (key.type) {
            case common::StoredType::Int:
                common::Store(*store, key, 7);
                break;
            case common::StoredType::Number:
                common::Store(*store, key, 7.5);
                break;
            case common::StoredType::Text:
                common::Store(*store, key, std::string("-7"));
                break;
        }
        disk.Cut(store);
    }
    auto store = platform::SettingsStore::OpenFile(file);
    EXPECT_EQ(store->GetString("Before", "lost"), "kept") << "the cut took a synced write";
    return store->HasKey(key.name) ? store->Shown(key.name) : "nothing";
}

TEST_F(PowerCut, TheSimulatedCutTakesBackAWriteTheDiskWasNotToldToKeep) {
    // A key of no money, written as the table says (Normal): the cut may take it, and here does,
    // so the test below would see a money key written the same way lost.
    EXPECT_EQ(AfterACut(File(), keys::MusicVolume), "nothing");
}

TEST_F(PowerCut, ALoneWriteThatMovesMoneySurvivesIt) {
    for (const common::StoredKey* key :
         {&keys::Coins, &keys::Level, &keys::Experience, &keys::LastLevelExperience,
          &keys::ExperienceToLevel, &keys::LastCollection, &keys::AdRewaardCredited}) {
        SCOPED_TRACE(key->name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        EXPECT_NE(AfterACut(File(), *key), "nothing");
    }
}

}  // namespace
