// The shipped scene and template files: each passes its checks, each scene runs, and the scene
// changes the game makes keep the player object.
#include <gtest/gtest.h>

#include <unistd.h>
#include <fstream>
#include <sstream>

#include "app/validate_command.h"
#include "drop/drop_slots.h"
#include "lobby/lobby.h"
#include "platform/headless/headless.h"
#include "platform/log.h"
#include "profile/user_data.h"
#include "reels/vegas_slots.h"
#include "scenes/scene_loader.h"
#include "support/support.h"

namespace {

using platform::LogLevel;

// Returns the first component of the type in the engine's object order, or null if no object has
// one. Callers assert the result before using it.
template <class T>
T* Find(platform::Engine& e) {
    for (platform::SceneObject* o : e.AllObjects())
        if (T* c = o->GetComponent<T>()) return c;
    return nullptr;
}

// Copies the text of the earliest error into *first and stops there. Without an error *first is
// left as it was, and warnings or other levels do not count.
bool AnyError(const platform::LogCapture& log, std::string* first) {
    for (const auto& l : log.Lines())
        if (l.level == LogLevel::Error) {
            *first = l.text;
            return true;
        }
    return false;
}

struct Game {
    platform::Headless h;
    Game() {
        // These tests read object state and never look at a draw list, so drawing is switched off.
        h->SetDrawing(false);
        scenes::InstallSceneFiles(h.engine(), support::AssetsDir());
    }
};

TEST(ShippedScenes, EveryFilePassesValidate) {
    std::ostringstream out, err;
    // The empty file list stands for the shipped files: the output is expected to name the scenes
    // and templates below.
    EXPECT_EQ(app::ValidateFiles({}, support::AssetsDir(), out, err), 0) << err.str();
    for (const char* f : {"scenes/Lobby.json", "scenes/VegasReels.json", "scenes/GemDrop.json",
                          "templates/Player.json", "templates/Explosion.json"})
        EXPECT_NE(out.str().find("ok assets/" + std::string(f) + "\n"), std::string::npos) << f;
}

TEST(ShippedScenes, ValidateStopsAtTheFirstBadFile) {
    const support::ScratchDir scratch("validate");
    const std::filesystem::path& dir = scratch.path();
    // The stream is a temporary that closes at the end of this statement, so the whole text is on
    // disk before ValidateFiles reads it.
    std::ofstream(dir / "bad.json")
        << R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})";
    std::ostringstream out, err;
    std::string good = (support::AssetsDir() / "scenes" / "Lobby.json").string();
    std::string bad = (dir / "bad.json").string();
    EXPECT_EQ(app::ValidateFiles({good, bad, good}, support::AssetsDir(), out, err), 1);
    EXPECT_EQ(out.str(), "ok " + good + "\n");  // the third file is not checked
    // rfind with position 0 tests for a prefix: the message must begin with the file and the place
    // in it, and more text may follow.
    EXPECT_EQ(err.str().rfind(
                  bad + ": objects[0].components[0].type: unknown component type \"Nope\"", 0),
              0u)
        << err.str();
}

TEST(ShippedScenes, LobbyOffersTheMachinesAndMakesThePlayer) {
    Game g;
    // Created before the scene loads, so that errors logged while loading count in the final
    // check.
    platform::LogCapture log;
    ASSERT_TRUE(g.h->LoadScene("Lobby")) << g.h->LastSceneError();
    g.h.Step(3);
    auto* lobby = Find<lobby::Lobby>(g.h.engine());
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(lobby->hoursBetweenCollection, 2);
    EXPECT_GT(lobby->collectionAmount, 0);
    // The checks below index entries 0 to 2, so the count is asserted first.
    ASSERT_EQ(lobby->slotData.size(), 3u);
    EXPECT_EQ(lobby->slotData[0].levelToUnlock, 1);
    EXPECT_EQ(lobby->slotData[1].levelToUnlock, 3);
    EXPECT_EQ(lobby->slotData[2].Icon->name, "ComingSoon Logo");
    platform::SceneObject* player = g.h->FindWithTag("Player");
    ASSERT_NE(player, nullptr);
    auto* user = player->GetComponent<common::UserData>();
    ASSERT_NE(user, nullptr);
    ASSERT_NE(user->coinText.get(), nullptr);
    EXPECT_EQ(user->coinText->text, "1,000.00");
    EXPECT_EQ(user->coinText->object().Parent(), player);  // its own label, not another copy's
    // Every entry that is not a placeholder opens a scene that loads.
    for (const auto& entry : lobby->slotData)
        if (entry.Icon->name != "ComingSoon Logo") {
            // Each scene is tried in a game of its own. Loading it in g would replace the lobby
            // whose slotData this loop is still walking.
            Game other;
            EXPECT_TRUE(other.h->LoadScene(entry.sceneName)) << other.h->LastSceneError();
        }
    std::string error;
    EXPECT_FALSE(AnyError(log, &error)) << error;
}

TEST(ShippedScenes, ReelMachineSpinsAndLobbyKeepsThePlayer) {
    Game g;
    platform::LogCapture log;
    ASSERT_TRUE(g.h->LoadScene("Lobby"));
    g.h.Step(2);
    // Kept across both scene changes below and compared by address at the end, which tells a
    // surviving player from a newly made one.
    platform::SceneObject* player = g.h->FindWithTag("Player");
    ASSERT_NE(player, nullptr);

    ASSERT_TRUE(g.h->LoadScene("VegasReels")) << g.h->LastSceneError();
    g.h.Step(2);
    auto* m = Find<reels::VegasSlots>(g.h.engine());
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->Inert());
    EXPECT_EQ(m->linesInfo.lineInfo.size(), 9u);
    EXPECT_EQ(m->betAmounts, common::DefaultBetAmounts());
    EXPECT_EQ(m->userData.get(), player->GetComponent<common::UserData>());
    // The window sits where the view shows it: rows at +2, 0, -2 inside the 9-unit-high view.
    auto* view = m->MachineView();
    ASSERT_NE(view, nullptr);
    for (const auto& reel : m->reelInfo) {
        auto* top = reel.slotOrder.back().sprite.get();
        // Screen y grows upwards here. With 720 pixels for 9 units, one unit is 80 pixels, so a
        // row at +2 in a view centred on 0 lands at 360 + 160 = 520. The 80 added or taken away
        // below is a margin of one unit around the symbol's centre.
        platform::Vec3 s = view->WorldToScreenPoint(top->Position());
        EXPECT_GT(s.y, 360) << "top row in the upper half";
        EXPECT_LT(s.y + 80, 720) << "top row below the screen edge";
        EXPECT_GT(s.x - 80, 0);
        EXPECT_LT(s.x + 80, 1280);
    }

    m->Spin(m->TotalBet());
    // Checked before any step, so Spin itself must raise the flag; otherwise the wait below would
    // end at once without a spin.
    EXPECT_TRUE(m->spinning);
    EXPECT_TRUE(g.h.StepUntil([&] { return !m->spinning; }, 10));

    g.h->LoadScene("Lobby");
    g.h.Step(2);
    EXPECT_EQ(g.h->FindWithTag("Player"), player);
    // Coming back to the lobby, which makes the player on the first visit, must not add a second
    // one.
    EXPECT_EQ(g.h->FindAllWithTag("Player").size(), 1u);
    EXPECT_EQ(g.h->Find("Vegas Reels"), nullptr);
    EXPECT_NE(Find<lobby::Lobby>(g.h.engine()), nullptr);
    std::string error;
    EXPECT_FALSE(AnyError(log, &error)) << error;
}

TEST(ShippedScenes, DropMachineSettlesBelowHeightFiveAndSpins) {
    Game g;
    platform::LogCapture log;
    ASSERT_TRUE(g.h->LoadScene("Lobby"));
    g.h.Step(2);
    ASSERT_TRUE(g.h->LoadScene("GemDrop")) << g.h->LastSceneError();
    g.h.Step();
    auto* m = Find<drop::DropSlots>(g.h.engine());
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->Inert());
    // The machine is at rest only when all three flags are down. The same test serves for the
    // first fill and for the spin later on.
    auto settled = [&] { return !m->generatingSymbols && !m->spinning && !m->dropping; };
    ASSERT_TRUE(g.h.StepUntil(settled, 15));
    EXPECT_GE(m->CascadeSteps(), 1);
    for (const auto& column : m->reelInfo)
        for (const auto& slot : column.slotOrder)
            if (auto* o = slot.sprite.get()) {
                // Slots without an object are skipped; every symbol present must have come to rest
                // below height 5.
                EXPECT_LT(o->Position().y, 5);
            }

    const float before = m->userData->coins;
    m->Spin(m->TotalBet());
    // Read straight after Spin, before any step, so the bet is seen leaving the coins before a win
    // could add to them.
    EXPECT_LT(m->userData->coins, before);
    EXPECT_TRUE(g.h.StepUntil(settled, 30));
    std::string error;
    EXPECT_FALSE(AnyError(log, &error)) << error;
}

}  // namespace
