// The store's faults as the player meets them: the game started on a damaged, foreign, read-only,
// locked or full store says in one line which file is wrong and what to do, and leaves the file
// as it was; a write that fails while playing stops the game with the last committed balance on
// disk, instead of playing on with coins it cannot keep.
#include <gtest/gtest.h>
#include <sqlite3.h>  // only to play "another program" holding the file's lock
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/bot_command.h"
#include "machine/slot_machine.h"
#include "platform/headless/headless.h"
#include "platform/store.h"
#include "profile/user_data.h"
#include "reliability/child_process.h"
#include "scenes/scene_loader.h"
#include "support/failing_store.h"
#include "support/support.h"

namespace {

namespace fs = std::filesystem;
using reliability::Finished;
using reliability::ReadFile;

ino_t Inode(const fs::path& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
}

void WriteFile(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class GameOnStore : public ::testing::Test {
  protected:
    reliability::ScratchDir scratch{"store_faults"};
    fs::path data = scratch.path() / "data";
    fs::path file = data / "settings.db";
    fs::path journal = scratch.path() / "journal.txt";

    Finished Bot(double seconds, reliability::ChildOptions o = {}) {
        o.args = {"bot",
                  "--data-dir",
                  data.string(),
                  "--journal",
                  journal.string(),
                  "--seconds",
                  std::to_string(seconds),
                  "--seed",
                  "5"};
        return reliability::RunToEnd(o, scratch.path());
    }

    // A store with a played profile in it.
    void PlayAWhile() {
        const Finished f = Bot(30);
        ASSERT_EQ(f.code, 0) << f.output;
    }

    // The game refuses to start: exit 1, one line naming the file and the advice, and the file
    // byte for byte and inode for inode as it was.
    void ExpectRefused(const Finished& f, const fs::path& named, const std::string& words,
                       const std::string& bytesBefore, ino_t inodeBefore) {
        EXPECT_EQ(f.code, 1) << f.output;
        EXPECT_EQ(std::count(f.output.begin(), f.output.end(), '\n'), 1) << f.output;
        EXPECT_NE(f.output.find(named.string()), std::string::npos) << f.output;
        std::istringstream any(words);
        for (std::string word; any >> word;)
            EXPECT_NE(f.output.find(word), std::string::npos)
                << "no \"" << word << "\" in " << f.output;
        EXPECT_EQ(ReadFile(file), bytesBefore) << "the refused file was changed";
        EXPECT_EQ(Inode(file), inodeBefore) << "the refused file was replaced";
    }

    // The last value of a key that the journal shows committed.
    std::string LastCommitted(const std::string& key) {
        std::string last;
        for (const std::string& line : reliability::ReadLines(journal))
            if (line.rfind("done " + key + " ", 0) == 0) last = line.substr(6 + key.size());
        return last;
    }
};

// As the bot journals the balance: all of a double's digits.
std::string DoubleText(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return buffer;
}

TEST_F(GameOnStore, AForeignOrDamagedFileIsRefusedAndKept) {
    PlayAWhile();
    std::string played = ReadFile(file);  // checkpointed into the main file at the clean exit
    ASSERT_GE(played.size(), 2u * 4096);
    std::string damaged = played;
    for (size_t i = 0; i < 4096; ++i)
        damaged[4096 + i] = static_cast<char>(i * 7 + 3);
    const struct {
        const char* what;
        std::string bytes;
        const char* words;
    } cases[] = {
        {"notes in a text file", "Coins=1000000\nLevel=99\n", "not a settings database"},
        {"a picture", "\x89PNG\r\n\x1a\n" + std::string(3000, '\x11'), "not a settings database"},
        {"a damaged page", damaged, "corrupt move"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(file, c.bytes);
        fs::remove(data / "settings.db-wal");
        fs::remove(data / "settings.db-shm");
        ExpectRefused(Bot(5), file, c.words, c.bytes, Inode(file));
    }
}

TEST_F(GameOnStore, AReadOnlyFileOrFolderIsRefusedAndKept) {
    PlayAWhile();
    scratch.GiveToNobody();
    reliability::ChildOptions asPlayer;
    asPlayer.unprivileged = true;  // as root the permission bits would not stop anything

    fs::permissions(file, fs::perms::owner_read | fs::perms::others_read);
    std::string bytes = ReadFile(file);
    ExpectRefused(Bot(5, asPlayer), file, "read-only writable", bytes, Inode(file));

    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                              fs::perms::others_exec);
    // The lock file is there from the first run, so it is the store that finds the folder
    // read-only.
    bytes = ReadFile(file);
    ExpectRefused(Bot(5, asPlayer), file, "read-only writable", bytes, Inode(file));

    fs::permissions(data, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    EXPECT_EQ(Bot(5, asPlayer).code, 0) << "the game did not start once the folder was writable";
}

TEST_F(GameOnStore, AStoreLockedByAnotherProgramStopsTheGameUntilItLetsGo) {
    PlayAWhile();
    const std::string coins = LastCommitted("Coins");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const Finished f = Bot(30);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    EXPECT_EQ(f.code, 1) << f.output;
    // The one line that says why (log lines from the run may come before or after it).
    const size_t at = f.output.find("settings store");
    ASSERT_NE(at, std::string::npos) << f.output;
    const std::string last = f.output.substr(at, f.output.find('\n', at) - at);
    EXPECT_NE(last.find(file.string()), std::string::npos) << f.output;
    EXPECT_NE(last.find("locked"), std::string::npos) << f.output;
    EXPECT_NE(last.find("close the other"), std::string::npos) << f.output;
    EXPECT_EQ(LastCommitted("Coins"), coins) << "a write went through the held lock";
    EXPECT_EQ(DoubleText(*platform::SettingsStore::OpenFile(file)->GetNumber("Coins")), coins);
    EXPECT_EQ(Bot(5).code, 0) << "the game did not start again once the lock was gone";
}

TEST_F(GameOnStore, AFullDiskStopsTheGameWithTheLastCommittedBalanceOnDisk) {
    PlayAWhile();
    const uintmax_t size = fs::file_size(file);
    // Room for the journal and a few commits in the write-ahead log, then EFBIG.
    reliability::ChildOptions limited;
    limited.fileSizeLimit = 48 * 1024;
    const Finished f = Bot(600, limited);

    EXPECT_EQ(f.code, 1) << f.output;
    // The one line that says why (log lines from the run may come before or after it).
    const size_t at = f.output.find("settings store");
    ASSERT_NE(at, std::string::npos) << f.output;
    const std::string last = f.output.substr(at, f.output.find('\n', at) - at);
    EXPECT_NE(last.find(file.string()), std::string::npos) << f.output;
    EXPECT_TRUE(last.find("disk") != std::string::npos || last.find("full") != std::string::npos)
        << f.output;
    EXPECT_GE(fs::file_size(file), size) << "the store was truncated";

    const std::string committed = LastCommitted("Coins");
    auto store = platform::SettingsStore::OpenFile(file);
    EXPECT_EQ(DoubleText(*store->GetNumber("Coins")), committed);
    const std::vector<std::string> lines = reliability::ReadLines(journal);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("drop ", 0), 0u)
        << "the last write was not the one that failed: " << lines.back();
}

TEST_F(GameOnStore, TheDesktopGameStopsOnAFullDiskWithOneLine) {
    PlayAWhile();
    const fs::path script = scratch.path() / "spins.txt";
    {
        std::ofstream out(script);
        for (int frame = 15; frame <= 1500; frame += 15)
            out << frame << " key Space\n";
    }
    reliability::ChildOptions o;
    o.args = {"play",          "--data-dir", data.string(), "--scene", "VegasReels", "--script",
              script.string(), "--frames",   "1500",        "--seed",  "3"};
    o.fileSizeLimit = 48 * 1024;
    const Finished f = reliability::RunToEnd(o, scratch.path());
    if (f.code == 2) GTEST_SKIP() << "no desktop window here: " << f.output;

    EXPECT_EQ(f.code, 1) << f.output;
    // The one line that says why (log lines from the run may come before or after it).
    const size_t at = f.output.find("settings store");
    ASSERT_NE(at, std::string::npos) << f.output;
    const std::string last = f.output.substr(at, f.output.find('\n', at) - at);
    EXPECT_NE(last.find(file.string()), std::string::npos) << f.output;
    EXPECT_NE(last.find("the game stopped"), std::string::npos) << f.output;
    auto store = platform::SettingsStore::OpenFile(file);
    const double coins = store->GetNumber("Coins").value_or(-1);
    EXPECT_TRUE(coins >= 0 && std::isfinite(coins)) << coins;
}

// --- in the running game -----------------------------------------------------------------------

struct FaultCase {
    const char* scene;
    int goodWrites;  // of "Coins" before they fail
};

class WriteFailsWhilePlaying : public ::testing::TestWithParam<FaultCase> {};

TEST_P(WriteFailsWhilePlaying, TheGameStopsAndTheProfileShowsNoUnsavedCredit) {
    const FaultCase c = GetParam();
    platform::EngineServices services;
    auto owned = std::make_unique<support::FailingStore>();
    support::FailingStore& store = *owned;
    store.key = "Coins";
    services.store = std::move(owned);
    services.assetsRoot = support::AssetsDir();
    services.seed = 1000 + c.goodWrites;
    platform::Headless h(std::move(services));
    h->SetDrawing(false);
    scenes::InstallSceneFiles(h.engine(), support::AssetsDir());
    ASSERT_TRUE(h->LoadScene("Lobby")) << h->LastSceneError();
    h.Step(2);
    ASSERT_TRUE(h->LoadScene(c.scene)) << h->LastSceneError();
    h.Step(1);
    app::PlayBot bot(h, 77);
    ASSERT_TRUE(bot.StepUntilIdle(60));
    store.writesLeft = c.goodWrites;

    // The game loop as the bot and the desktop run it: a frame, then the store's verdict. A
    // failure inside a timed routine (the drop machine's spin) reaches the loop only that way.
    std::string failure;
    int spins = 0;
    float bet = 0;
    for (; spins < 400 && failure.empty(); ++spins) {
        try {
            if (!bot.ChooseBet()) bot.EarnCredits();
            bet = bot.Machine()->TotalBet();
            failure = h->store().WriteFailure();
            if (failure.empty() && bot.StartSpin()) {
                while (failure.empty() && !bot.Idle()) {
                    bot.Frame();
                    failure = h->store().WriteFailure();
                }
            }
        } catch (const platform::StoreError& e) {
            failure = e.what();
        }
        if (failure.empty()) failure = h->store().WriteFailure();
    }
    ASSERT_FALSE(failure.empty()) << "no write failed in " << spins << " spins";
    EXPECT_NE(failure.find("test.db"), std::string::npos) << failure;
    EXPECT_EQ(failure.find('\n'), std::string::npos) << failure;

    common::UserData* user = bot.Profile();
    ASSERT_NE(user, nullptr);
    const double stored = *store.inner().GetNumber("Coins");
    // What is shown never exceeds what is saved: a credit whose write failed is not shown, and
    // a bet whose write failed is gone from the balance in memory only (the game stops there).
    EXPECT_LE(user->fluxCoins, stored);
    EXPECT_TRUE(user->coins == stored || user->coins == stored - bet)
        << "coins " << user->coins << ", stored " << stored << ", bet " << bet;
    // And the game does not play on: the next frame would be the loop's to refuse.
    EXPECT_EQ(store.inner().GetNumber("Coins"), stored);
}

INSTANTIATE_TEST_SUITE_P(BothMachines, WriteFailsWhilePlaying,
                         ::testing::Values(FaultCase{"VegasReels", 3}, FaultCase{"VegasReels", 10},
                                           FaultCase{"VegasReels", 25}, FaultCase{"GemDrop", 2},
                                           FaultCase{"GemDrop", 9}),
                         [](const auto& info) {
                             return std::string(info.param.scene) + "_after_" +
                                    std::to_string(info.param.goodWrites);
                         });

}  // namespace
