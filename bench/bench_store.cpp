// Cost of one committed settings write (the balance is written after every win). The store runs
// WAL with synchronous=FULL; the raw SQLite runs beside it show what FULL costs against NORMAL on
// this disk. The files go in the working directory (the build folder), not /tmp, so that the
// figure is the real disk's; SLOTS_BENCH_DIR overrides.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_files.h"
#include "platform/store.h"

namespace {

namespace fs = std::filesystem;

fs::path BenchDir() {
    return bench::BenchDir("bench_store_data");
}
using bench::RemoveStore;

// One key on a WAL file: an ordinary key (synchronous=NORMAL) and the balance (PowerCut: FULL).
void BM_StoreWriteOneKey(benchmark::State& state) {
    const fs::path file = BenchDir() / "store.db";
    RemoveStore(file);
    const bool balance = state.range(0) == 1;
    {
        auto store = platform::SettingsStore::OpenFile(file);
        int i = 0;
        for (auto _ : state) {
            if (balance)
                store->SetDouble("Coins", ++i, platform::Durability::PowerCut);
            else
                store->SetInt("Level", ++i);
        }
    }
    RemoveStore(file);
}
BENCHMARK(BM_StoreWriteOneKey)->ArgName("balance")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_StoreSetIntMemory(benchmark::State& state) {
    auto store = platform::SettingsStore::OpenMemory();
    int i = 0;
    for (auto _ : state)
        store->SetInt("Level", ++i);
}
BENCHMARK(BM_StoreSetIntMemory)->Unit(benchmark::kMicrosecond);

// The same statement on raw SQLite in WAL mode; arg 0 is synchronous=NORMAL, 1 is FULL.
void BM_RawSqliteWal(benchmark::State& state) {
    const fs::path file = BenchDir() / "raw.db";
    RemoveStore(file);
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, state.range(0) ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL",
                 nullptr, nullptr, nullptr);
    sqlite3_exec(db, "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* set = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO settings (key, value) VALUES (?1, ?2) "
                       "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                       -1, &set, nullptr);
    int i = 0;
    for (auto _ : state) {
        sqlite3_bind_text(set, 1, "Level", -1, SQLITE_STATIC);
        sqlite3_bind_int(set, 2, ++i);
        if (sqlite3_step(set) != SQLITE_DONE) state.SkipWithError("step failed");
        sqlite3_reset(set);
    }
    sqlite3_finalize(set);
    sqlite3_close(db);
    RemoveStore(file);
}
BENCHMARK(BM_RawSqliteWal)->Arg(0)->Arg(1)->ArgName("full")->Unit(benchmark::kMicrosecond);

}  // namespace
