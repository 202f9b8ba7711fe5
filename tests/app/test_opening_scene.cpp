// Where a session opens when the store holds an unsettled play: in the play's machine; or, when
// that machine's scene is missing or fails its check, where it was asked to, with the bet paid
// back and the machine's free spins dropped, in one commit, said in one warning.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "app/play_command.h"
#include "platform/headless/headless.h"
#include "platform/log.h"
#include "platform/store.h"
#include "profile/play_record.h"
#include "profile/stored_keys.h"
#include "profile/user_data.h"
#include "scenes/scene_loader.h"
#include "support/support.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
namespace keys = common::keys;

// A copy of the shipped assets whose scene files a test may edit; removed at the end.
class OwnAssets {
  public:
    OwnAssets() { fs::copy(support::AssetsDir(), dir_ / "assets", fs::copy_options::recursive); }
    fs::path root() const { return dir_ / "assets"; }
    fs::path Scene(const std::string& name) const { return root() / "scenes" / (name + ".json"); }
    void EditScene(const std::string& name, const std::function<void(json&)>& edit) const {
        json scene;
        std::ifstream(Scene(name)) >> scene;
        edit(scene);
        std::ofstream(Scene(name)) << scene.dump(1);
    }

  private:
    support::ScratchDir dir_{"opening"};
};

// The machine component of a scene file.
json& MachineOf(json& scene) {
    for (json& object : scene["objects"])
        for (json& c : object["components"])
            if (c["type"] == "DropSlots" || c["type"] == "VegasSlots") return c;
    throw std::runtime_error("the scene holds no machine");
}

// A play of GemDrop cut short after its bet of 9, with 3 free spins still to come, a play kept
// for recall and the profile's keys beside them.
void StoreAPlayCutShort(platform::SettingsStore& store) {
    common::PlayRecord p;
    p.id = 7;
    p.scene = "GemDrop";
    p.kind = common::MachineKind::Drop;
    p.betIndex = 2;
    p.lineBet = 1;
    p.lines = 9;
    p.bet = 9;
    common::PlayStep step;
    step.window.assign(15, 0);
    p.steps.push_back(step);
    common::PlayRecord kept = p;
    kept.id = 6;
    kept.settled = true;
    store.AppendRecord(common::kPlayLog, common::ToJson(kept).dump(), common::kPlaysKept);
    common::Store(store, keys::PlayOpen, common::ToJson(p).dump());
    common::Store(store, keys::PlayOpenBet, 9.0);
    common::Store(store, keys::FreeSpinsOpen,
                  common::ToJson(common::FreeSpinsState{"GemDrop", 3, 2, 9}).dump());
    common::Store(store, keys::Coins, 100.0);
    common::Store(store, keys::Experience, 250.0);
    common::Store(store, keys::Level, 1);
}

TEST(OpeningScene, APlayWhoseMachineCannotBeOpenedIsRefundedAndTheGameStarts) {
    struct Case {
        const char* what;
        std::function<void(const OwnAssets&)> breakIt;  // nothing: the scene is fine
        const char* asked;
        const char* opens;
        const char* says;  // in the warning; nothing: no warning
        bool withProfile = false;
    };
    const auto aBetOfAThousandth = [](const OwnAssets& a) {
        a.EditScene("GemDrop", [](json& s) { MachineOf(s)["betAmounts"][0] = 0.001; });
    };
    const Case cases[] = {
        {"a scene that fails the machine's check, asked for", aBetOfAThousandth, "GemDrop", "Lobby",
         "betAmounts[0]"},
        {"a scene that fails the machine's check, another asked for", aBetOfAThousandth,
         "VegasReels", "VegasReels", "betAmounts[0]"},
        {"the same with the profile already loaded", aBetOfAThousandth, "Lobby", "Lobby",
         "betAmounts[0]", true},
        {"a scene file that does not parse",
         [](const OwnAssets& a) { std::ofstream(a.Scene("GemDrop")) << "{\"objects\": ["; },
         "Lobby", "Lobby", "assets/scenes/GemDrop.json"},
        {"a scene file that is gone", [](const OwnAssets& a) { fs::remove(a.Scene("GemDrop")); },
         "Lobby", "Lobby", "which does not exist"},
        {"a scene that is fine", nullptr, "Lobby", "GemDrop", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OwnAssets assets;
        if (c.breakIt) c.breakIt(assets);
        platform::EngineServices services;
        services.assetsRoot = assets.root();
        platform::Headless h(std::move(services));
        platform::SettingsStore& store = h->store();
        StoreAPlayCutShort(store);
        const std::vector<std::string> recall = store.Records(common::kPlayLog, 10);
        if (c.withProfile) {
            h->Instantiate(scenes::LoadTemplate("templates/Player.json", h->assets()));
            h.Step();
            ASSERT_NE(common::UserData::Of(h.engine()), nullptr);
        }

        platform::LogCapture log;
        EXPECT_EQ(app::OpeningScene(h.engine(), assets.root(), c.asked), c.opens);

        std::vector<std::string> warnings;
        for (const platform::LogLine& line : log.Lines())
            if (line.level == platform::LogLevel::Warning) warnings.push_back(line.text);
        if (!c.says) {
            EXPECT_TRUE(warnings.empty()) << warnings.front();
            EXPECT_TRUE(store.HasKey(keys::PlayOpen.name));
            EXPECT_TRUE(store.HasKey(keys::FreeSpinsOpen.name));
            EXPECT_EQ(store.GetNumber(keys::Coins.name), 100.0);
            continue;
        }
        ASSERT_EQ(warnings.size(), 1u);
        const std::string& warning = warnings[0];
        EXPECT_EQ(warning.find('\n'), std::string::npos) << warning;
        for (const char* named : {"\"GemDrop\"", c.says, "its bet of 9.00 is refunded",
                                  "3 free spins still to come are dropped"})
            EXPECT_NE(warning.find(named), std::string::npos) << named << " in: " << warning;

        EXPECT_EQ(store.GetNumber(keys::Coins.name), 109.0) << "the bet comes back";
        if (c.withProfile) {
            EXPECT_EQ(common::UserData::Of(h.engine())->coins, 109.0);
        }
        EXPECT_FALSE(store.HasKey(keys::PlayOpen.name));
        EXPECT_FALSE(store.HasKey(keys::PlayOpenBet.name));
        EXPECT_FALSE(store.HasKey(keys::FreeSpinsOpen.name));
        // Nothing else is touched.
        EXPECT_EQ(store.GetNumber(keys::Experience.name), 250.0);
        EXPECT_EQ(store.Records(common::kPlayLog, 10), recall);
        // And a second start has nothing left to refund.
        platform::LogCapture again;
        EXPECT_EQ(app::OpeningScene(h.engine(), assets.root(), "VegasReels"), "VegasReels");
        EXPECT_EQ(store.GetNumber(keys::Coins.name), 109.0);
        EXPECT_TRUE(again.Lines().empty());
    }
}

// The lobby's level lock, asked for by name: a machine the lobby opens at a level the profile
// has not reached does not open, whatever the command line says.
TEST(MachineLock, HoldsForAMachineAboveTheProfilesLevel) {
    const struct {
        const char* what;
        int level;  // 0: a first run
        const char* scene;
        std::function<void(const OwnAssets&)> change;
        const char* says;  // nullptr: the machine may open
    } cases[] = {
        {"the level-3 machine at level 1", 0, "GemDrop", nullptr,
         "\"GemDrop\" opens at level 3 and this profile is at level 1"},
        {"the level-3 machine at level 3", 3, "GemDrop", nullptr, nullptr},
        {"the level-1 machine at level 1", 0, "VegasReels", nullptr, nullptr},
        {"the lobby", 0, "Lobby", nullptr, nullptr},
        {"a scene the lobby does not list", 0, "Elsewhere", nullptr, nullptr},
        {"a lobby whose list does not read", 3, "VegasReels",
         [](const OwnAssets& a) { std::ofstream(a.Scene("Lobby")) << "{\"objects\": ["; },
         "the level that opens \"VegasReels\" is unknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OwnAssets assets;
        if (c.change) c.change(assets);
        platform::EngineServices services;
        services.assetsRoot = assets.root();
        platform::Headless h(std::move(services));
        if (c.level == 3) {
            platform::SettingsStore& store = h->store();
            store.SetDouble(keys::Coins.name, 2500);  // a returning player
            store.SetDouble(keys::Experience.name, 2500);
            store.SetInt(keys::Level.name, 3);
            store.SetDouble(keys::LastLevelExperience.name, 2000);
            store.SetDouble(keys::ExperienceToLevel.name, 4000);
        }
        h->Instantiate(scenes::LoadTemplate("templates/Player.json", h->assets()));
        h.Step();
        ASSERT_NE(common::UserData::Of(h.engine()), nullptr);
        const std::string why = app::MachineLock(h.engine(), assets.root(), c.scene);
        if (!c.says) {
            EXPECT_EQ(why, "");
        } else {
            EXPECT_NE(why.find(c.says), std::string::npos) << why;
            EXPECT_EQ(why.find('\n'), std::string::npos) << why;
        }
    }
}

}  // namespace
