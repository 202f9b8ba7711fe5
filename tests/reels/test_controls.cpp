// What the reel machine adds to the shared controls: where presses go (buttons or the pick
// game, by pointer or touch), when the lobby button may leave, and the order of the GUI pass.
#include <gtest/gtest.h>

#include "platform/engine.h"
#include "rules/text_format.h"
#include "support/reel_fixture.h"

namespace {

using common::ButtonInfo;
using support::ReelFixture;
using support::Window;

Window BonusLine() {
    Window w = support::NoWinWindow();
    w[1] = w[4] = w[7] = support::kBonus;
    return w;
}

void OpenPickGame(ReelFixture& f) {
    f.machine().windows.push_back(BonusLine());
    f.h.Step();
    ASSERT_TRUE(f.SpinAndStop(9));
    ASSERT_TRUE(f.h.StepUntil([&] { return f.machine().fadeValue == 0; }, 4));
}

TEST(Controls, TouchAndPointerPressesPickItemsDuringThePickGame) {
    ReelFixture f;
    auto& m = f.machine();
    OpenPickGame(f);
    ASSERT_EQ(m.picks, 3);
    f.h.TouchBegin(f.ScreenPoint(f.item(0), m.bonusInfo.bonusCamera.get()));
    f.h.Step();
    EXPECT_EQ(m.picks, 2) << "a touch picks";
    f.h.Step();  // finger lifted: the latch re-arms
    f.h.TouchBegin(f.ScreenPoint(f.item(1), m.bonusInfo.bonusCamera.get()));
    f.h.Step();
    EXPECT_EQ(m.picks, 1) << "and so does the next one";
    f.TapItem(2);
    f.h.Step();
    EXPECT_EQ(m.picks, 0) << "a pointer press picks too";
    // With no picks left presses go nowhere, not to the buttons either.
    f.TapButton(ButtonInfo::FunctionType::IncreaseLines);
    f.h.Step(2);
    EXPECT_EQ(m.lineCount, 9);
}

TEST(Controls, LobbyWaitsUntilNothingIsLeftToLose) {
    ReelFixture f;
    auto& m = f.machine();
    bool lobbyLoaded = false;
    f.h->RegisterScene("Lobby", [&](platform::Engine&) { lobbyLoaded = true; });
    auto pressLobby = [&] {
        f.TapButton(ButtonInfo::FunctionType::Lobby);
        f.h.Step(2);
    };

    // While the reels turn.
    m.windows = {support::NoWinWindow()};
    m.Spin(9);
    pressLobby();
    EXPECT_FALSE(lobbyLoaded) << "spinning";
    ASSERT_TRUE(f.StepUntilIdle(10));

    // While a pick game is open.
    m.windows = {BonusLine()};
    ASSERT_TRUE(f.SpinAndStop(9));
    pressLobby();
    EXPECT_FALSE(lobbyLoaded) << "pick game";
    for (int i = 0; i < 3 && m.picks > 0; ++i) {
        f.h.StepUntil([&] { return m.fadeValue == 0; }, 4);
        f.TapItem(i);
        f.h.Step();
    }
    // The game has closed, but its winnings are credited a second later.
    ASSERT_TRUE(f.h.StepUntil([&] { return !m.inBonusGame; }, 5));
    pressLobby();
    EXPECT_FALSE(lobbyLoaded) << "pick game winnings not yet credited";
    ASSERT_TRUE(f.StepUntilIdle(10));

    // While free spins are left, between them.
    Window scatters = support::NoWinWindow();
    scatters[0] = scatters[4] = scatters[8] = support::kScatter;
    m.windows = {scatters, support::NoWinWindow(), support::NoWinWindow(), support::NoWinWindow()};
    ASSERT_TRUE(f.SpinAndStop(9));
    ASSERT_GT(m.scattersLeft, 0);
    pressLobby();
    EXPECT_FALSE(lobbyLoaded) << "free spins left";
    ASSERT_TRUE(f.StepUntilIdle(30));

    pressLobby();
    EXPECT_TRUE(lobbyLoaded) << "idle";
}

TEST(Controls, GuiPassDrawsThePrizesThenThePayTable) {
    ReelFixture f;
    auto& m = f.machine();
    OpenPickGame(f);
    f.TapItem(0);
    f.h.Step();
    f.TapButton(ButtonInfo::FunctionType::PayTable);  // presses do not reach buttons now
    f.h.Step(2);
    EXPECT_FALSE(m.showPayTable);
    m.PayTable();
    f.h.Step();

    const auto& gui = f.h->LastDrawList().gui;
    auto indexOf = [&](const std::string& text) {
        for (size_t i = 0; i < gui.size(); ++i)
            if (gui[i].text == text) return static_cast<int>(i);
        return -1;
    };
    const int prize = indexOf(common::FormatGeneral(f.itemValue(0)->Value));
    int table = -1;
    for (size_t i = 0; i < gui.size(); ++i)
        if (gui[i].kind == platform::GuiCommand::Texture && gui[i].texture == m.payTableImage)
            table = static_cast<int>(i);
    EXPECT_EQ(indexOf("1"), -1) << "the line numbers are hidden under the pick game's backdrop";
    EXPECT_EQ(indexOf("9"), -1);
    ASSERT_GE(prize, 0);
    ASSERT_GE(table, 0);
    EXPECT_LT(prize, table);
    EXPECT_EQ(gui[table].color, platform::Color::White()) << "the overlay is drawn opaque";

    ASSERT_TRUE(f.h.PressGuiButton("X"));
    f.h.Step();
    EXPECT_FALSE(m.showPayTable);
}

}  // namespace
