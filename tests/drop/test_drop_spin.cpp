// The drop spin: its trap-door timeline, what it takes and gives, its refusals while busy, and
// the controls around it.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "support/drop_fixture.h"

namespace {

using support::DropFixture;
using support::DropWindow;
using support::ProbeDropSlots;
using FT = common::ButtonInfo::FunctionType;

// A window no line pays on: every column holds other kinds than its neighbours.
const std::array<int, 15> kNoWin = DropWindow("RBGYP", "GYRBO", "BRYGR");

size_t Cues(DropFixture& f, const std::string& clip) {
    size_t n = 0;
    for (const auto& e : f.h.audio()->events)
        if (e.kind == platform::SoundEvent::PlayOneShot && e.clip && e.clip->name == clip) ++n;
    return n;
}

struct Ready : ::testing::Test {
    DropFixture f;
    ProbeDropSlots& m = f.machine();
    void SetUp() override {
        ASSERT_TRUE(f.StepUntilIdle(10));
        f.h.StepSeconds(0.5);  // the no-win step still walks its refill pass
        m.ClearProbe();
    }
};

using DropSpin = Ready;

TEST_F(DropSpin, FollowsTheTrapDoorTimeline) {
    m.scriptedWindows.push_back(kNoWin);
    const platform::SceneObject* oldBundle = m.currentSymbolBundle.get();
    f.TapButton(FT::Spin);
    f.h.Step();  // the press is routed in this frame
    ASSERT_TRUE(m.dropping);
    const double t0 = f.engine().Time();

    std::array<std::optional<double>, 5> opened;
    std::optional<double> closed, spinning, bundleReplaced, fillCue;
    const size_t fillBefore = Cues(f, "fill");
    while (f.engine().Time() - t0 < 2.5) {
        f.h.Step();
        const double t = f.engine().Time() - t0;
        for (int d = 0; d < 5; ++d)
            if (!opened[d] && !f.Door(d)->ActiveSelf()) opened[d] = t;
        if (opened[4] && !closed && f.Door(0)->ActiveSelf()) closed = t;
        if (!bundleReplaced && m.currentSymbolBundle.get() != oldBundle) bundleReplaced = t;
        if (!fillCue && Cues(f, "fill") > fillBefore) fillCue = t;
        if (!spinning && m.spinning) spinning = t;
    }
    // Door 0 opens inside the accepting frame; the others follow 0.1 s apart.
    const double step = 1.0 / 60;
    for (int d = 1; d < 5; ++d) {
        ASSERT_TRUE(opened[d]);
        EXPECT_NEAR(*opened[d], 0.1 * d, step / 2) << "door " << d;
    }
    ASSERT_TRUE(closed && bundleReplaced && fillCue && spinning);
    EXPECT_NEAR(*closed, 1.0, step / 2);
    EXPECT_NEAR(*bundleReplaced, 1.0, step / 2);
    EXPECT_NEAR(*fillCue, 1.0, step / 2);
    // The window is decided and evaluated in the accepting frame, with the bet, a second
    // before the first new symbol appears.
    ASSERT_EQ(m.evaluations.size(), 1u);
    EXPECT_EQ(m.evaluations[0].frame + 60, m.spawns.front().frame);
    EXPECT_NEAR(*spinning, 1.75, step / 2);
    // The window was evaluated before any new symbol was seen, then the fill matched it.
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(m.faceIcons[3 * c + 0], m.reelInfo[c].slotOrder[2].ID);  // top row, top slot
        EXPECT_EQ(m.faceIcons[3 * c + 1], m.reelInfo[c].slotOrder[1].ID);
        EXPECT_EQ(m.faceIcons[3 * c + 2], m.reelInfo[c].slotOrder[0].ID);
    }
    EXPECT_EQ(m.spawns.size(), 15u);
    EXPECT_TRUE(f.StepUntilIdle(5));
}

TEST_F(DropSpin, TakesTheBetAtOnceStoresItAndEarnsExperience) {
    common::UserData& u = *f.user();
    const float experience = u.experience;
    f.TapButton(FT::Spin);
    f.h.Step();
    ASSERT_TRUE(m.dropping);
    EXPECT_FLOAT_EQ(u.coins, 1000 - 9);
    EXPECT_FLOAT_EQ(u.fluxCoins, u.coins);  // shown at once, not counted down
    EXPECT_FLOAT_EQ(f.engine().store().GetNumber("Coins").value_or(0), 991);
    EXPECT_FLOAT_EQ(u.experience, experience + 9);
    EXPECT_EQ(Cues(f, "drop_spin"), 1u);
    for (auto& b : m.buttonInfo) {
        const bool stays = b.functionType == FT::PayTable || b.functionType == FT::Settings ||
                           b.functionType == FT::Lobby;
        EXPECT_EQ(b.sprite->GetComponent<platform::SpriteView>()->material->color,
                  stays ? platform::Color::White() : platform::Color::Grey());
    }
    // faceIcons at 3c + 0 is the top slot (2) of column c, at 3c + 2 the bottom slot (0).
    ASSERT_TRUE(f.h.StepUntil([&] { return !m.evaluations.empty(); }, 2));
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(m.faceIcons[3 * c + 0], m.reelInfo[c].slotOrder[2].ID);
        EXPECT_EQ(m.faceIcons[3 * c + 1], m.reelInfo[c].slotOrder[1].ID);
        EXPECT_EQ(m.faceIcons[3 * c + 2], m.reelInfo[c].slotOrder[0].ID);
    }
    EXPECT_TRUE(f.StepUntilIdle(30));
}

TEST_F(DropSpin, ADeductionEqualToTheBalanceIsAcceptedOneCoinMoreIsNot) {
    common::UserData& u = *f.user();
    u.coins = u.fluxCoins = 10;
    (void)m.Spin(11);
    EXPECT_FALSE(m.dropping);
    EXPECT_FLOAT_EQ(u.coins, 10);
    EXPECT_EQ(Cues(f, "drop_spin"), 0u);

    (void)m.Spin(10);
    EXPECT_TRUE(m.dropping);
    EXPECT_FLOAT_EQ(u.coins, 0);
    EXPECT_FLOAT_EQ(f.engine().store().GetNumber("Coins").value_or(0), 0);
}

TEST_F(DropSpin, AFreeSpinTakesNothingButEarnsExperience) {
    common::UserData& u = *f.user();
    const float experience = u.experience;
    (void)m.Spin(0);
    EXPECT_TRUE(m.dropping);
    EXPECT_FLOAT_EQ(u.coins, 1000);
    EXPECT_FLOAT_EQ(u.experience, experience + 9);
}

TEST(DropSpinRefusal, IsRefusedWithoutAProfile) {
    support::DropOptions options;
    options.withPlayer = false;
    DropFixture f(options);
    ASSERT_TRUE(f.StepUntilIdle(10));
    (void)f.machine().Spin(0);
    EXPECT_FALSE(f.machine().dropping);
    EXPECT_EQ(Cues(f, "drop_spin"), 0u);
}

// A spin asked for in each busy state changes nothing: no cue, no deduction, no evaluation.
TEST(DropSpinRefusal, IsRefusedInEveryBusyState) {
    DropFixture f;
    ProbeDropSlots& m = f.machine();
    common::UserData& u = *f.user();
    auto expectRefused = [&](const char* state) {
        SCOPED_TRACE(state);
        const float coins = u.coins;
        const size_t cues = Cues(f, "drop_spin"), evaluations = m.evaluations.size();
        (void)m.Spin(9);
        f.TapButton(FT::Spin);
        f.h.Step();
        EXPECT_FLOAT_EQ(u.coins, coins);
        EXPECT_EQ(Cues(f, "drop_spin"), cues);
        EXPECT_EQ(m.evaluations.size(), evaluations);
    };
    expectRefused("initial fill");
    ASSERT_TRUE(f.StepUntilIdle(10));

    (void)m.Spin(9);
    f.h.StepSeconds(0.5);
    expectRefused("doors open");
    f.h.StepSeconds(0.7);
    ASSERT_TRUE(m.generatingSymbols && !m.spinning);
    expectRefused("filling");
    ASSERT_TRUE(f.h.StepUntil([&] { return m.spinning; }, 1));
    expectRefused("settling");
    ASSERT_TRUE(f.StepUntilIdle(30));

    f.BeginScriptedCascade({DropWindow("BGYPO", "GYBOP", "RRRYB"), kNoWin});
    ASSERT_TRUE(f.h.StepUntil([&] { return !m.spinning; }, 2));
    f.h.StepSeconds(0.5);  // a paying step is resolving
    ASSERT_TRUE(m.dropping);
    expectRefused("paying step");
    ASSERT_TRUE(f.StepUntilIdle(30));

    m.scattersLeft = 2;  // free spins left: the spin button does nothing at all
    const float coins = u.coins;
    f.TapButton(FT::Spin);
    f.h.Step();
    EXPECT_FLOAT_EQ(u.coins, coins);
}

TEST_F(DropSpin, ControlsAndLobbyRefuseWhileBusyAndWorkWhenIdle) {
    f.engine().RegisterScene("Lobby", [](platform::Engine&) {});
    (void)m.Spin(9);
    const int bet = m.currentBet, lines = m.lineCount;
    for (FT type : {FT::IncreaseBet, FT::DecreaseBet, FT::IncreaseLines, FT::DecreaseLines,
                    FT::MaxBet, FT::Lobby}) {
        f.TapButton(type);
        f.h.Step();
    }
    EXPECT_EQ(m.currentBet, bet);
    EXPECT_EQ(m.lineCount, lines);
    EXPECT_EQ(m.spinRequests.size(), 1u);
    EXPECT_NE(f.engine().CurrentScene(), "Lobby");

    ASSERT_TRUE(f.StepUntilIdle(30));
    m.scattersLeft = 1;  // waiting for a free spin is busy too
    m.scatterTimer = 100;
    f.TapButton(FT::IncreaseBet);
    f.h.Step();
    EXPECT_EQ(m.currentBet, bet);
    m.scattersLeft = 0;

    f.TapButton(FT::IncreaseBet);
    f.h.Step();
    EXPECT_EQ(m.currentBet, bet + 1);
    f.TapButton(FT::DecreaseLines);
    f.h.Step();
    EXPECT_EQ(m.lineCount, lines - 1);
    f.TapButton(FT::Lobby);
    f.h.Step();
    EXPECT_EQ(f.engine().CurrentScene(), "Lobby");
}

TEST_F(DropSpin, MaxBetSelectsTheTopBetOnAllLinesWithoutAnAffordabilityTest) {
    common::UserData& u = *f.user();
    u.coins = u.fluxCoins = 100;
    m.lineCount = 3;
    f.TapButton(FT::MaxBet);
    f.h.Step();
    f.h.Step();
    EXPECT_EQ(m.currentBet, m.maxBet);
    EXPECT_EQ(m.lineCount, 9);
    ASSERT_EQ(m.spinRequests.size(), 1u);
    EXPECT_FLOAT_EQ(m.spinRequests[0], 1000 * 9);
    EXPECT_FALSE(m.dropping);  // refused by the spin: the balance cannot pay it
    EXPECT_FLOAT_EQ(u.coins, 100);

    u.coins = u.fluxCoins = 1e6f;
    f.TapButton(FT::MaxBet);
    f.h.Step();
    f.h.Step();
    EXPECT_TRUE(m.dropping);
    EXPECT_FLOAT_EQ(u.coins, 1e6f - 9000);
}

TEST_F(DropSpin, PayTableButtonShowsTheOverlayUntilItIsClosed) {
    f.TapButton(FT::PayTable);
    f.h.Step();
    f.h.Step();
    EXPECT_TRUE(m.showPayTable);
    EXPECT_FALSE(f.h.GuiWithText("X").empty());
    ASSERT_TRUE(f.h.PressGuiButton("X"));
    f.h.Step();
    EXPECT_FALSE(m.showPayTable);
    f.h.Step();
    EXPECT_TRUE(f.h.GuiWithText("X").empty());
    // The line boxes are drawn for every configured line, numbered from 1.
    for (int i = 1; i <= 9; ++i)
        EXPECT_FALSE(f.h.GuiWithText(std::to_string(i)).empty()) << i;
}

TEST_F(DropSpin, DisplaysShowLinesBetAndTotalBet) {
    auto text = [&](common::DisplayInfo::FunctionType t) {
        for (auto& d : m.displayInfo)
            if (d.functionType == t) return d.textObject->text;
        return std::string("?");
    };
    EXPECT_EQ(text(common::DisplayInfo::FunctionType::LineCount), "9");
    EXPECT_EQ(text(common::DisplayInfo::FunctionType::BetAmount), "1");
    EXPECT_EQ(text(common::DisplayInfo::FunctionType::TotalBet), "9");
    EXPECT_EQ(text(common::DisplayInfo::FunctionType::TotalWin), "");
}

}  // namespace
