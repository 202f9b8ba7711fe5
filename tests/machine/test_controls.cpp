// Buttons through real ray casts, the bet and line steppers, the displays, the tints, the lobby
// and the pay-table overlay, and the routing of pointer and touch presses.
#include <gtest/gtest.h>

#include "support/test_machine.h"

namespace {

using common::ButtonInfo;
using DisplayType = common::DisplayInfo::FunctionType;
using FunctionType = ButtonInfo::FunctionType;
using platform::Color;
using platform::GuiCommand;
using platform::Vec3;
using support::MachineRig;

// A machine with every kind of button in a row along the bottom of the view and all displays.
struct Controls : ::testing::Test {
    // The rig must be declared before m, because members initialise in order of declaration and m
    // binds to the rig's machine.
    MachineRig rig;
    support::TestMachine& m = *rig.machine;

    // Ten buttons are placed 1.25 apart from x = -6 to x = 5.25, all at y = -4, so that a tap on
    // one does not land on its neighbour. The displays are added before the lines are set up, and
    // each test starts from this state.
    void SetUp() override {
        float x = -6;
        for (FunctionType f :
             {FunctionType::Spin, FunctionType::DecreaseLines, FunctionType::IncreaseLines,
              FunctionType::DecreaseBet, FunctionType::IncreaseBet, FunctionType::PayTable,
              FunctionType::MaxBet, FunctionType::Settings, FunctionType::Lobby,
              FunctionType::EarnCredits}) {
            rig.AddButton(f, {x, -4, 0});
            x += 1.25f;
        }
        rig.AddDisplays();
        // The highest bet index, not an amount: index 17 is shown as a bet of 1000 per line.
        m.maxBet = 17;
        rig.SetUpLines();
    }
    std::string Display(DisplayType t) { return rig.displays.at(t)->text; }
    Color Tint(FunctionType f) {
        return rig.buttons.at(f)->GetComponent<platform::SpriteView>()->material->color;
    }
    // One step is enough for both halves of a press: the frame routes the tap to the button, and
    // the delayed operation runs before the step ends. Without the step no state would have
    // changed yet.
    void Press(FunctionType f) {
        rig.TapButton(f);
        rig.h.Step(1);
    }
};

TEST_F(Controls, BetAndLinesWrapAroundAtBothEnds) {
    // The member pointer lets one loop drive both the increasing and the decreasing stepper of a
    // pair.
    struct Case {
        void (common::Deck::*op)();
        int maxBet, from, to;
    };
    using SM = common::Deck;
    // Bet indices run from 0 to maxBet inclusive. With maxBet 17, going up from 17 gives 0 and
    // going down from 0 gives 17. An index of 11 above a maxBet of 8 goes to 0 on the way up and
    // to 8, not 10, on the way down.
    const Case bets[] = {
        {&SM::IncreaseBet, 17, 17, 0},
        {&SM::IncreaseBet, 17, 5, 6},
        {&SM::DecreaseBet, 17, 0, 17},
        {&SM::DecreaseBet, 17, 5, 4},
        // MaxBet may leave the index above maxBet; the steppers bring it back into the table.
        {&SM::IncreaseBet, 8, 11, 0},
        {&SM::DecreaseBet, 8, 11, 8},
    };
    for (const Case& c : bets) {
        m.maxBet = c.maxBet;
        m.currentBet = c.from;
        (m.deck.*c.op)();
        EXPECT_EQ(m.currentBet, c.to) << "from " << c.from << " with maxBet " << c.maxBet;
    }
    // Line counts run from 1 to 9 and skip zero, so 9 wraps to 1 and 1 wraps to 9. The maxBet
    // column is unused here and left at 0.
    const Case lines[] = {
        {&SM::IncreaseLines, 0, 9, 1},
        {&SM::IncreaseLines, 0, 3, 4},
        {&SM::DecreaseLines, 0, 1, 9},
        {&SM::DecreaseLines, 0, 4, 3},
    };
    for (const Case& c : lines) {
        m.lineCount = c.from;
        (m.deck.*c.op)();
        EXPECT_EQ(m.lineCount, c.to) << "from " << c.from;
        EXPECT_EQ(Display(DisplayType::LineCount), std::to_string(c.to));
        // A count of n lights exactly the first n lines: for 4, entries 0 to 3 are true and the
        // other five false.
        std::vector<bool> shown(9, false);
        for (int i = 0; i < c.to; ++i)
            shown[i] = true;
        EXPECT_EQ(rig.LinesShown(), shown);
    }
}

TEST_F(Controls, ABusyMachineIgnoresTheSteppers) {
    m.busy = true;
    m.currentBet = 5;
    m.lineCount = 4;
    // A marker text that no refresh would produce, so the test also proves that an ignored stepper
    // leaves the displays alone.
    rig.displays.at(DisplayType::BetAmount)->text = "old";
    for (auto op : {&common::Deck::IncreaseBet, &common::Deck::DecreaseBet,
                    &common::Deck::IncreaseLines, &common::Deck::DecreaseLines}) {
        (m.deck.*op)();
    }
    EXPECT_EQ(m.currentBet, 5);
    EXPECT_EQ(m.lineCount, 4);
    EXPECT_EQ(Display(DisplayType::BetAmount), "old");
    // Each accepted line step would have lit some lines; none lit means the steppers returned
    // before touching them.
    EXPECT_EQ(rig.LinesShown(), std::vector<bool>(9, false));
}

TEST_F(Controls, DisplaysShowTheBetTheLinesAndTheWin) {
    struct Case {
        int bet, lines;
        float win;
        const char *lineText, *betText, *totalText, *winText;
    };
    // The total is the bet per line times the lines: index 1 is 0.25, and on nine lines that makes
    // 2.25. Amounts carry no trailing zeros, and a win of zero leaves its display empty rather
    // than showing "0".
    const Case cases[] = {
        {3, 9, 0, "9", "1", "9", ""},
        {1, 9, 0, "9", "0.25", "2.25", ""},
        {0, 9, 12.5f, "9", "0.1", "0.9", "12.5"},
        {17, 1, 2000, "1", "1000", "1000", "2000"},
    };
    for (const Case& c : cases) {
        m.currentBet = c.bet;
        m.lineCount = c.lines;
        m.totalPayout = c.win;
        m.deck.UpdateText();
        EXPECT_EQ(Display(DisplayType::LineCount), c.lineText);
        EXPECT_EQ(Display(DisplayType::BetAmount), c.betText);
        EXPECT_EQ(Display(DisplayType::TotalBet), c.totalText);
        EXPECT_EQ(Display(DisplayType::TotalWin), c.winText);
    }
}

TEST_F(Controls, DarkeningSparesThePayTableSettingsAndLobbyButtons) {
    // Buttons made from one template share a material; the tint must still stay per button.
    auto shared = std::make_shared<platform::Material>();
    // With one material behind every button, a tint written straight into it would colour the
    // spared buttons too, and the mixed white and grey expected below could not hold.
    for (auto& [f, button] : rig.buttons) {
        button->GetComponent<platform::SpriteView>()->material = shared;
    }
    m.deck.DarkenButtons();
    for (auto& [f, button] : rig.buttons) {
        const bool spared =
            f == FunctionType::PayTable || f == FunctionType::Settings || f == FunctionType::Lobby;
        EXPECT_EQ(Tint(f), spared ? Color::White() : Color::Grey()) << common::Name(f);
    }
    m.deck.LightenButtons();
    for (auto& [f, button] : rig.buttons)
        EXPECT_EQ(Tint(f), Color::White()) << common::Name(f);
}

TEST_F(Controls, AButtonRunsItsOperationAfterTheClickReturns) {
    const platform::Vec2 at =
        rig.ScreenPoint(rig.buttons.at(FunctionType::IncreaseBet)->Position());
    // Called directly with a screen point, bypassing the frame's routing, to separate the click
    // itself from the operation it schedules. The index is still 3 when Click returns and becomes
    // 4 in the next step.
    m.deck.Click({at.x, at.y, 0});
    EXPECT_EQ(m.currentBet, 3) << "a delayed call, not a direct one";
    rig.h.Step(1);
    EXPECT_EQ(m.currentBet, 4);
    EXPECT_EQ(Display(DisplayType::BetAmount), "2");

    Press(FunctionType::IncreaseBet);  // through the frame's pointer routing
    EXPECT_EQ(m.currentBet, 5);
    Press(FunctionType::MaxBet);
    EXPECT_EQ(m.maxBetCalls, 1) << "reaches the machine's own MaxBet";
    Press(FunctionType::DecreaseLines);
    EXPECT_EQ(m.lineCount, 8);
}

// Checks the rig's starting values, bet index 3 and nine lines, along with each other effect a
// stray press could have.
TEST_F(Controls, MissesAndOperationsTheMachineLacksDoNothing) {
    Press(FunctionType::EarnCredits);  // this machine has no such operation
    rig.h.Tap({5, 5});                 // hits no button
    rig.h.Step(1);
    EXPECT_EQ(m.currentBet, 3);
    EXPECT_EQ(m.lineCount, 9);
    EXPECT_FALSE(m.showPayTable);
    EXPECT_TRUE(m.spinRequests.empty());
    EXPECT_EQ(m.maxBetCalls, 0);
    EXPECT_FALSE(m.settingsPanel.IsOpen());
    // The lookup gives null for an unknown name, which is how a button can name an operation that
    // this machine does not offer.
    EXPECT_EQ(m.Operations().Find("EarnCredits"), nullptr);
}

// Bet index 1 is 0.25 per line, so nine lines request 2.25. The second press happens with free
// spins left and must add no request, hence the size staying at 1.
TEST_F(Controls, TheSpinButtonRequestsTheTotalBetUnlessFreeSpinsRemain) {
    m.currentBet = 1;
    Press(FunctionType::Spin);
    EXPECT_EQ(m.spinRequests, std::vector<double>{2.25});
    m.scattersLeft = 2;
    m.spinning = true;  // keeps the countdown from requesting a free spin meanwhile
    Press(FunctionType::Spin);
    EXPECT_EQ(m.spinRequests.size(), 1u);
}

TEST_F(Controls, EntriesSharingAnObjectAllFireAndEmptyEntriesAreSkipped) {
    ButtonInfo none;
    none.functionType = FunctionType::PayTable;
    // Put at the front, so the search for the pressed button has to get past an entry without a
    // sprite before it reaches a real one.
    m.buttonInfo.insert(m.buttonInfo.begin(), none);
    ButtonInfo twin;
    twin.sprite = rig.buttons.at(FunctionType::IncreaseBet);
    twin.functionType = FunctionType::IncreaseLines;
    // The twin shares its object with the IncreaseBet entry, so a single press must move the bet
    // from 3 to 4 and the lines from 5 to 6; stopping at the first match would leave the lines at
    // 5.
    m.buttonInfo.push_back(twin);
    m.lineCount = 5;
    Press(FunctionType::IncreaseBet);
    EXPECT_EQ(m.currentBet, 4);
    EXPECT_EQ(m.lineCount, 6);
    EXPECT_FALSE(m.showPayTable);
}

TEST_F(Controls, TheLobbyButtonLeavesOnlyWhenNothingIsAtStake) {
    int lobbies = 0;
    // The scene's builder only counts, so lobbies tells how often the scene was really loaded.
    rig.h->RegisterScene("Lobby", [&](platform::Engine&) { ++lobbies; });
    m.busy = true;
    Press(FunctionType::Lobby);
    m.busy = false;
    m.scattersLeft = 1;
    // Keeps the countdown from requesting the remaining free spin, so that the free spin itself is
    // what holds the player here, not a busy machine.
    m.spinning = true;
    Press(FunctionType::Lobby);
    EXPECT_EQ(lobbies, 0);
    m.scattersLeft = 0;
    m.spinning = false;
    Press(FunctionType::Lobby);
    EXPECT_EQ(lobbies, 1);
    EXPECT_EQ(rig.h->CurrentScene(), "Lobby");
}

TEST_F(Controls, ThePayTableOpensAtAnyTimeAndTheXClosesItWithoutTheButtonBehindFiring) {
    m.busy = true;
    Press(FunctionType::PayTable);
    EXPECT_TRUE(m.showPayTable);
    m.busy = false;
    // The table is already open without a picture; the next step draws it with this one, and the
    // checks below read that frame.
    m.payTableImage = support::Picture("PayTable");
    rig.h.Step(1);

    const auto& gui = rig.h->LastDrawList().gui;
    // Returns a copy of the first command of the kind. When there is none it records a failure and
    // returns an empty command, so the remaining checks still run.
    auto find = [&](GuiCommand::Kind k) {
        for (const GuiCommand& c : gui)
            if (c.kind == k) return c;
        ADD_FAILURE() << "no command of kind " << k;
        return GuiCommand{};
    };
    // One untitled panel that is the picture, inside the view; its X inside the picture; no deck
    // control drawn over it (TURBO, AUTO, History).
    const GuiCommand group = find(GuiCommand::BeginGroup);
    EXPECT_EQ(group.text, "");
    EXPECT_EQ(group.color, Color::White());
    EXPECT_GE(group.rect.x, 0);
    EXPECT_GE(group.rect.y, 0);
    EXPECT_LE(group.rect.x + group.rect.w, 1280);
    EXPECT_LE(group.rect.y + group.rect.h, 720);
    bool picture = false;
    for (const GuiCommand& c : gui) {
        if (c.kind == GuiCommand::Texture && c.texture == m.payTableImage) {
            picture = true;
            EXPECT_EQ(c.rect, group.rect);
            EXPECT_NEAR(c.rect.w / c.rect.h,
                        static_cast<float>(m.payTableImage->width) / m.payTableImage->height, 0.01f)
                << "the picture keeps its shape";
        }
    }
    EXPECT_TRUE(picture);
    const auto close = rig.h.GuiWithText("X");
    ASSERT_EQ(close.size(), 1u);
    // The clip is the part of the button left visible, so equality with the full rectangle means
    // that the group cuts nothing off.
    EXPECT_EQ(close[0].clip, close[0].rect) << "the X lies wholly inside the picture";
    EXPECT_EQ(find(GuiCommand::EndGroup).kind, GuiCommand::EndGroup);
    for (const char* text : {"TURBO", "AUTO", "History"})
        EXPECT_TRUE(rig.h.GuiWithText(text).empty()) << text << " drawn over the pay table";

    // A machine button right under the close button: the press closes the table and nothing
    // else, since the player cannot see the button.
    const platform::Vec2 xCentre{close[0].rect.x + close[0].rect.w / 2,
                                 720 - (close[0].rect.y + close[0].rect.h / 2)};
    // GUI rectangles measure y down from the top while screen points measure it up from the
    // bottom, hence the 720 minus above. The result is the world position that lies exactly under
    // the X.
    const Vec3 behind = rig.machineObject->GetComponent<platform::SceneView>()->ScreenToWorldPoint(
        {xCentre.x, xCentre.y, 0});
    rig.AddButton(FunctionType::IncreaseBet, {behind.x, behind.y, 0});
    ASSERT_TRUE(rig.h.PressGuiButton("X"));
    rig.h.Step(1);
    EXPECT_FALSE(m.showPayTable);
    // Had the press also reached the button behind, the index would be 4.
    EXPECT_EQ(m.currentBet, 3);
    // The draw list belongs to the last frame, so one more step is needed to see a frame without
    // the table.
    rig.h.Step(1);
    EXPECT_TRUE(rig.h.GuiWithText("X").empty());
}

TEST_F(Controls, TheOperationTableHoldsEveryNameThatButtonsAndDisplaysUse) {
    // Buttons and displays look operations up by name, so a renamed or dropped entry would fail
    // silently at run time. The Update names are those the displays use.
    for (const char* name : {"Spin", "DecreaseLines", "IncreaseLines", "DecreaseBet", "IncreaseBet",
                             "PayTable", "Settings", "MaxBet", "Lobby", "UpdateLineCount",
                             "UpdateBetAmount", "UpdateTotalBet", "UpdateTotalWin"}) {
        EXPECT_NE(m.Operations().Find(name), nullptr) << name;
    }
}

TEST_F(Controls, EveryTouchTapIsRoutedOnceAndPointerPressesEveryTime) {
    const platform::Vec2 at =
        rig.ScreenPoint(rig.buttons.at(FunctionType::IncreaseBet)->Position());
    // A touch lasts for one step unless it is begun again, so a step without a call counts as
    // lifting the finger. The first touch moves the index from 3 to 4 and sets the latch.
    rig.h.TouchBegin(at);
    rig.h.Step(1);
    EXPECT_EQ(m.currentBet, 4);
    EXPECT_TRUE(m.touching);
    rig.h.TouchBegin(at);  // the finger still down: latched
    rig.h.Step(1);
    EXPECT_EQ(m.currentBet, 4);
    rig.h.Step(1);  // lifted: re-armed
    EXPECT_FALSE(m.touching);
    rig.h.TouchBegin(at);
    rig.h.Step(1);
    EXPECT_EQ(m.currentBet, 5);
    // The latch is still set from the touch before. Three fingers clear it without pressing
    // anything, so the index stays at 5.
    rig.h.TouchBegin(at, 3);  // three fingers also re-arm
    rig.h.Step(1);
    EXPECT_FALSE(m.touching);
    EXPECT_EQ(m.currentBet, 5);

    // Pointer taps do not use the latch: two in consecutive frames both count, from 5 to 7.
    rig.h.Tap(at);
    rig.h.Step(1);
    rig.h.Tap(at);
    rig.h.Step(1);
    EXPECT_EQ(m.currentBet, 7);
}

}  // namespace
