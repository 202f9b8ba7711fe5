// Plays on the reel machine: the outcome leaves the store with the bet, the stop settles it into
// the recall log, a store that holds an unsettled play (as a kill leaves it) is finished on the
// next start exactly once, and stored plays that cannot be finished are refunded.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "platform/drawing.h"
#include "platform/engine.h"
#include "platform/physics.h"
#include "platform/store.h"
#include "profile/play_record.h"
#include "profile/stored_keys.h"
#include "rules/text_format.h"
#include "support/reel_fixture.h"
#include "support/saved_play.h"
#include "support/support.h"

namespace {

using support::ReelFixture;
using support::ReelOptions;
using support::TwoPayingLines;
using support::Window;

// Three bonus symbols on the middle row of reels 0 to 2 (cells 1, 4 and 7), enough to open the
// pick game with three picks.
Window BonusLine() {
    Window w = support::NoWinWindow();
    for (int r = 0; r < 3; ++r)
        w[3 * r + 1] = support::kBonus;
    return w;
}

// What a kill leaves behind: the store's play keys and balance at some moment.
using Saved = support::SavedPlay;
using support::SavePlay;

// A fixture started on what `saved` holds, as the next run of the game would be.
ReelOptions Restart(const Saved& saved) {
    // The balance is handed over twice, as the fixture's starting coins and through the restored
    // store. The hook keeps its own copy of `saved`, so it does not depend on how long the
    // caller's object lives.
    ReelOptions o;
    o.coins = saved.coins;
    o.configure = [saved](support::ScriptedReels& m) {
        support::RestorePlay(m.engine().store(), saved);
    };
    return o;
}

// Reads the 15 visible cells in the same order as a Window, so the result compares directly with
// the window that was stored or queued.
std::vector<int> RestingWindow(support::ScriptedReels& m) {
    std::vector<int> w;
    for (int r = 0; r < 5; ++r) {
        // The visible cells are the last three of the strip, counted back from its end: the last
        // entry is the top row, the one before it the middle row, the third from the end the
        // bottom row.
        const auto& strip = m.reelInfo[r].slotOrder;
        for (int k = 0; k < 3; ++k) {
            const common::SlotInfo& slot = strip[strip.size() - 1 - k];
            // What is drawn must be the kind's picture (or a frame of its win animation), not
            // only the record's number.
            const platform::SpriteRef shown =
                slot.sprite->GetComponent<platform::SpriteView>()->sprite;
            const common::IconInfo& kind = m.iconInfo[slot.ID];
            // The check does not abort, so one run reports every wrong cell and the full window is
            // still returned.
            EXPECT_TRUE(shown == kind.sprite ||
                        std::find(kind.spriteAnimation.begin(), kind.spriteAnimation.end(),
                                  shown) != kind.spriteAnimation.end())
                << "cell " << 3 * r + k;
            w.push_back(slot.ID);
        }
    }
    return w;
}

// Follows one play through the store: first as the open play, right after the bet and before a
// single frame is stepped, then as a record in the log once the machine is idle.
TEST(Plays, TheOutcomeLeavesWithTheBetAndTheStopSettlesIt) {
    ReelFixture f;
    auto& m = f.machine();
    // currentBet is a position in the bet table, not an amount: position 3 stands for 1 per line.
    m.currentBet = 3;  // 1 per line, 9 lines
    m.windows.push_back(TwoPayingLines());
    f.h.Step();
    platform::SettingsStore& store = f.h->store();
    m.Spin(m.TotalBet());
    ASSERT_TRUE(m.spinning);

    // Before any reel has stopped, the store knows the whole outcome.
    const common::PlayRecord open = common::ParsePlay(store.GetString(common::keys::PlayOpen.name));
    // 1000 less the bet of 9. The stored balance and the open play must already agree here,
    // because a kill can come at any moment after this.
    EXPECT_EQ(store.GetFloat("Coins"), 991.0f);
    EXPECT_EQ(open.bet, 9.0f);
    EXPECT_EQ(open.lines, 9);
    EXPECT_EQ(open.lineBet, 1.0f);
    ASSERT_EQ(open.steps.size(), 1u);
    const Window w = TwoPayingLines();
    EXPECT_EQ(open.steps[0].window, std::vector<int>(w.begin(), w.end()));
    EXPECT_EQ(open.steps[0].credit, 15.0f);
    ASSERT_EQ(open.steps[0].lines.size(), 2u);
    EXPECT_EQ(open.steps[0].lines[0].runLength, 5);
    // The win of 15 is known but not yet paid; a restart relies on this count to tell what is
    // still owed.
    EXPECT_EQ(open.paidSteps, 0);
    EXPECT_TRUE(common::ReadHistory(store).empty());

    ASSERT_TRUE(f.StepUntilIdle());
    // Both the play and its separately kept bet must be gone. A leftover would be taken for an
    // unsettled play on the next start and paid or refunded again.
    EXPECT_FALSE(store.HasKey(common::keys::PlayOpen.name));
    EXPECT_FALSE(store.HasKey(common::keys::PlayOpenBet.name));
    const std::vector<common::PlayRecord> history = common::ReadHistory(store);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].id, open.id);
    EXPECT_EQ(history[0].won, 15.0f);
    // The balance before is the one from before the bet: 1000 - 9 + 15 = 1006.
    EXPECT_EQ(history[0].balanceBefore, 1000.0f);
    EXPECT_EQ(history[0].balanceAfter, 1006.0f);
    EXPECT_EQ(store.GetFloat("Coins"), 1006.0f);
}

// The first fixture lives in its own block, so it is gone before the second starts; only `saved`
// passes between them.
TEST(Plays, AResumedSpinShowsItsWindowAndCreditsItOnce) {
    Saved saved;
    {
        ReelFixture f;
        f.machine().currentBet = 3;
        f.machine().windows.push_back(TwoPayingLines());
        f.h.Step();
        f.machine().Spin(f.machine().TotalBet());
        saved = SavePlay(f.h->store());  // killed with the reels turning
    }
    ReelFixture f(Restart(saved));
    auto& m = f.machine();
    // One frame is enough: the resumed spin does not turn its reels again.
    f.h.Step();
    // At rest on the stored window, the win credited with its presentation.
    EXPECT_FALSE(m.spinning);
    const Window w = TwoPayingLines();
    EXPECT_EQ(RestingWindow(m), std::vector<int>(w.begin(), w.end()));
    // The bet was taken before the kill, so the restart only adds the win: 991 + 15 = 1006. A
    // second deduction would give 997.
    EXPECT_EQ(f.user()->coins, 991.0f + 15.0f);
    EXPECT_TRUE(m.displayWinningEffects);
    EXPECT_TRUE(m.linesInfo.lineInfo[0].winner);
    ASSERT_TRUE(f.StepUntilIdle());
    EXPECT_EQ(f.h->store().GetFloat("Coins"), 1006.0f);
    EXPECT_FALSE(f.h->store().HasKey(common::keys::PlayOpen.name));
    const auto history = common::ReadHistory(f.h->store());
    // A single record shows that the interrupted play was settled once, not logged by both the
    // resume and the later idle frames.
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].won, 15.0f);
    EXPECT_EQ(history[0].balanceAfter, 1006.0f);
}

// Kills the game after the first of three picks, then checks that the arrangement, the spent pick
// and the prize survive, and that the whole sum is paid once at the end.
TEST(Plays, AResumedPickGameKeepsItsPrizesAndPicks) {
    ReelOptions o;
    o.winningAmounts = {5, 10, 15, 20, 25};
    Saved saved;
    std::vector<float> arrangement;
    float firstPrize = 0;
    int firstItem = -1;
    {
        ReelFixture f(o);
        auto& m = f.machine();
        m.currentBet = 3;
        m.windows.push_back(BonusLine());
        f.h.Step();
        ASSERT_TRUE(f.SpinAndStop(m.TotalBet()));
        ASSERT_TRUE(m.inBonusGame);
        // Items are tapped only after the fade has finished, with two more frames to spare.
        ASSERT_TRUE(f.h.StepUntil([&] { return m.fadeValue == 0; }, 4));
        f.h.Step(2);
        firstItem = 2;
        f.TapItem(firstItem);
        f.h.Step();
        ASSERT_EQ(m.picks, 2);
        // The order of prizes is read from the running game, since the one it plays with need not
        // be the order given in the options.
        arrangement = m.bonusInfo.winningAmounts;
        firstPrize = m.bonusWinnings;
        saved = SavePlay(f.h->store());  // killed between two picks
    }
    // Built by a lambda called on the spot, because the fixture needs its complete options when it
    // is constructed.
    ReelFixture f([&] {
        ReelOptions r = Restart(saved);
        r.winningAmounts = o.winningAmounts;  // the scene's order; the stored one must win
        return r;
    }());
    auto& m = f.machine();
    f.h.Step();
    ASSERT_TRUE(m.inBonusGame);
    EXPECT_EQ(m.bonusInfo.winningAmounts, arrangement);
    EXPECT_EQ(m.picks, 2);
    EXPECT_EQ(m.bonusWinnings, firstPrize);
    ASSERT_TRUE(f.h.StepUntil([&] { return m.fadeValue == 0; }, 4));
    f.h.Step(2);
    EXPECT_FALSE(f.item(firstItem)->GetComponent<platform::BoxCollider3D>()->enabled)
        << "a prize picked before the kill cannot be picked again";
    EXPECT_TRUE(f.itemValue(firstItem)->displayValue);
    float owed = firstPrize;
    // Items 0 and 4 are still free, item 2 was used before the kill. With the restored first pick
    // they make up the three.
    for (int i : {0, 4}) {
        f.TapItem(i);
        f.h.Step();
        // Each prize is multiplied by the line bet, which is 1 here.
        owed += arrangement[i] * 1.0f;
    }
    EXPECT_EQ(m.bonusWinnings, owed);
    ASSERT_TRUE(f.StepUntilIdle());
    // The saved balance does not hold the first prize yet: prizes are gathered in bonusWinnings
    // and reach the coins when the pick game ends, so all three are owed here.
    EXPECT_EQ(f.user()->coins, saved.coins + owed);
    const auto history = common::ReadHistory(f.h->store());
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].pickCredit, owed);
    EXPECT_EQ(history[0].picks, 3);
}

TEST(Plays, StoredPlaysThatCannotBeFinishedAreRefundedAndTheGameStarts) {
    Saved good;
    {
        ReelFixture f;
        f.machine().currentBet = 3;
        f.machine().windows.push_back(TwoPayingLines());
        f.h.Step();
        f.machine().Spin(f.machine().TotalBet());
        good = SavePlay(f.h->store());
    }
    // Parses the good play afresh for each case and applies one edit, so a case differs from a
    // play that would resume in that one point only.
    auto edited = [&](auto edit) {
        nlohmann::json j = nlohmann::json::parse(good.strings[common::keys::PlayOpen.name]);
        edit(j);
        return j.dump();
    };
    const std::pair<const char*, std::string> cases[] = {
        {"not JSON", "{\"id\": 3, "},
        {"a field missing", edited([](nlohmann::json& j) { j.erase("steps"); })},
        {"more lines than the machine has", edited([](nlohmann::json& j) { j["lines"] = 40; })},
        {"a kind the machine lacks",
         edited([](nlohmann::json& j) { j["steps"][0]["window"][4] = 77; })},
        {"a credit the lines do not pay",
         edited([](nlohmann::json& j) { j["steps"][0]["credit"] = 500; })},
        {"a bet not in the table", edited([](nlohmann::json& j) { j["lineBet"] = 0.3; })},
    };
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        // Only the play's text is replaced; the balance and the other saved keys stay. The text
        // that is not JSON cannot yield its bet, so the refund has to work without reading the
        // play.
        Saved bad = good;
        bad.strings[common::keys::PlayOpen.name] = text;
        ReelFixture f(Restart(bad));
        f.h.Step(2);
        // 991 + 9 = 1000, the balance before the spin. The win of 15 is not paid, even where the
        // text still names it.
        EXPECT_EQ(f.user()->coins, good.coins + 9) << "the bet comes back";
        EXPECT_EQ(f.h->store().GetFloat("Coins"), good.coins + 9);
        EXPECT_FALSE(f.h->store().HasKey(common::keys::PlayOpen.name));
        EXPECT_FALSE(f.machine().spinning);
        // A refunded play never reaches the log, so the history holds only plays that were
        // settled.
        EXPECT_TRUE(common::ReadHistory(f.h->store()).empty());
        // And the machine plays on.
        f.machine().windows.push_back(support::NoWinWindow());
        EXPECT_TRUE(f.SpinAndStop(f.machine().TotalBet()));
    }
}

TEST(Plays, FreeSpinsLeftAreStoredAndResumedWithTheirBet) {
    Saved saved;
    {
        ReelFixture f;
        auto& m = f.machine();
        m.currentBet = 4;  // 2 per line
        m.lineCount = 5;
        Window w = support::NoWinWindow();
        w[0] = w[3] = w[6] = support::kScatter;  // three scatters: 3 free spins
        m.windows.push_back(w);
        m.windows.push_back(support::NoWinWindow());  // the free spin that will be cut short
        f.h.Step();
        ASSERT_TRUE(f.SpinAndStop(m.TotalBet()));
        ASSERT_EQ(m.scattersLeft, 3);
        const auto stored =
            common::ParseFreeSpins(f.h->store().GetString(common::keys::FreeSpinsOpen.name));
        EXPECT_EQ(stored.left, 3);
        // The first free spin takes one off in its own commit.
        ASSERT_TRUE(f.h.StepUntil([&] { return m.scattersLeft == 2 && m.spinning; }, 5));
        EXPECT_EQ(
            common::ParseFreeSpins(f.h->store().GetString(common::keys::FreeSpinsOpen.name)).left,
            2);
        EXPECT_TRUE(
            common::ParsePlay(f.h->store().GetString(common::keys::PlayOpen.name)).freeSpin);
        saved = SavePlay(f.h->store());
    }
    ReelFixture f(Restart(saved));
    auto& m = f.machine();
    f.h.Step();
    EXPECT_EQ(m.scattersLeft, 2);
    EXPECT_EQ(m.currentBet, 4);
    EXPECT_EQ(m.lineCount, 5);
    // The count goes on from the award of three the player saw.
    EXPECT_EQ(m.FreeSpinBanner(), "FREE SPIN 1 OF 3");
    // Leaving is refused, with the reason on the machine.
    m.Lobby();
    f.h.Step();
    EXPECT_EQ(f.h->CurrentScene(), "");
    EXPECT_EQ(f.h.GuiWithText("Finish your free spins first").size(), 1u);
    for (int i = 0; i < 2; ++i)
        m.windows.push_back(support::NoWinWindow());
    ASSERT_TRUE(f.h.StepUntil([&] { return m.scattersLeft == 1 && m.spinning; }, 10));
    EXPECT_EQ(m.FreeSpinBanner(), "FREE SPIN 2 OF 3");
    ASSERT_TRUE(f.StepUntilIdle(60));
    EXPECT_FALSE(f.h->store().HasKey(common::keys::FreeSpinsOpen.name));
    // The interrupted free spin and the two after it, each once.
    const auto history = common::ReadHistory(f.h->store());
    ASSERT_EQ(history.size(), 3u);
    for (const auto& p : history) {
        EXPECT_TRUE(p.freeSpin);
        EXPECT_EQ(p.bet, 0.0f);
        EXPECT_EQ(p.lineBet, 2.0f);
    }
    EXPECT_EQ(f.user()->coins, saved.coins + history[2].won);
}

TEST(Plays, AStoreOfThePreviousVersionOpensAndPlaysOn) {
    // Written as before plays were kept: the profile's keys and nothing else.
    const support::ScratchDir scratch("old-store");
    const std::filesystem::path& dir = scratch.path();
    const std::filesystem::path file = dir / "settings.db";
    {
        auto old = platform::SettingsStore::OpenFile(file);
        old->SetInt("Level", 2);
        old->SetFloat("Experience", 1500);
        old->SetFloat("LastLevelExperience", 1000);
        old->SetFloat("ExperienceToLevel", 2000);
        old->SetFloat("Coins", 500);
        old->SetInt("AdRewaardCredited", 0);
    }
    {
        ReelOptions o;
        o.configure = [&](support::ScriptedReels& m) {
            m.engine().SetStore(platform::SettingsStore::OpenFile(file));
        };
        ReelFixture f(o);
        auto& m = f.machine();
        f.h.Step();
        EXPECT_EQ(f.user()->coins, 500.0f);
        EXPECT_EQ(f.user()->level, 2);
        EXPECT_EQ(m.scattersLeft, 0);
        EXPECT_FALSE(m.book.play) << "an old store holds no unsettled play";
        m.History();
        f.h.Step();
        EXPECT_EQ(f.h.GuiWithText("No plays yet").size(), 1u);
        m.History();
        m.currentBet = 3;
        m.windows.push_back(TwoPayingLines());
        ASSERT_TRUE(f.SpinAndStop(m.TotalBet()));
        ASSERT_TRUE(f.StepUntilIdle());
        EXPECT_EQ(f.user()->coins, 506.0f);
    }
    auto reopened = platform::SettingsStore::OpenFile(file);
    EXPECT_EQ(reopened->GetFloat("Coins"), 506.0f);
    EXPECT_EQ(reopened->GetInt("Level"), 2);
    EXPECT_EQ(common::ReadHistory(*reopened).size(), 1u);
}

TEST(Plays, TheRecallLogKeepsTheNewestHundred) {
    ReelFixture f;
    platform::SettingsStore& store = f.h->store();
    common::PlayRecord old;
    old.scene = "Old";
    // A minimal step: fifteen cells of kind 0, no paying lines and no credit.
    old.steps.push_back({std::vector<int>(15, 0), {}, 0, 0});
    old.lines = 1;
    for (int i = 1; i <= common::kPlaysKept; ++i) {
        old.id = i;
        store.AppendRecord(common::kPlayLog, common::ToJson(old).dump(), common::kPlaysKept);
    }
    // The totals must match the hundred records written by hand, as the real spin below is
    // expected to carry on with number 101.
    common::WriteTotals(store, {100, 100, 100, 0, 0});
    f.machine().windows.push_back(TwoPayingLines());
    f.h.Step();
    ASSERT_TRUE(f.SpinAndStop(f.machine().TotalBet()));
    // The limit is far above the log's size, so a result of 100 comes from the log being trimmed
    // and not from the reading being cut short.
    const auto history = common::ReadHistory(store, 1000);
    ASSERT_EQ(history.size(), 100u);
    EXPECT_EQ(history.front().id, 101);
    EXPECT_EQ(history.back().id, 2) << "the oldest dropped off";
}

TEST(Plays, TheHistoryPanelListsTheLastPlaysNewestFirstAndShowsTheChosenOne) {
    ReelFixture f;
    auto& m = f.machine();
    m.currentBet = 3;
    m.windows.push_back(support::NoWinWindow());
    m.windows.push_back(TwoPayingLines());
    m.windows.push_back(support::NoWinWindow());
    f.h.Step();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(f.SpinAndStop(m.TotalBet()) && f.StepUntilIdle());

    f.h.Key(platform::Key::Other);  // no key opens it but H (the desktop's) or the button
    f.h.Step();
    ASSERT_TRUE(f.h.PressGuiButton("History"));
    f.h.Step();
    ASSERT_TRUE(m.historyPanel.IsOpen());
    f.h.Step();  // drawn from the frame after the press
    std::vector<std::string> rows;
    for (const platform::GuiCommand& c : f.h->LastDrawList().gui)
        if (c.kind == platform::GuiCommand::Button && c.text.rfind("#", 0) == 0)
            rows.push_back(c.text.substr(0, c.text.find(' ')));
    EXPECT_EQ(rows, (std::vector<std::string>{"#3", "#2", "#1"}));

    // The newest is chosen first; choosing the second shows its window and its two lines.
    ASSERT_TRUE(f.h.PressGuiButton("#2"));
    f.h.Step();
    size_t lemons = 0;
    for (const platform::GuiCommand& c : f.h->LastDrawList().gui)
        if (c.kind == platform::GuiCommand::Texture &&
            c.texture == m.iconInfo[support::kLemon].sprite)
            ++lemons;
    EXPECT_EQ(lemons, 5u);
    EXPECT_EQ(f.h.GuiWithText("line 1: 5.00").size(), 1u);  // the middle row
    EXPECT_EQ(f.h.GuiWithText("line 2: 10.00").size(), 1u);
    EXPECT_EQ(f.h.GuiWithText("This session: 3 spins, bet 27.00, won 15.00, biggest win 15.00, "
                              "return 55.6%")
                  .size(),
              1u);
    // While it is open, a press on the spin button spins nothing.
    const int accepted = m.acceptedSpins;
    f.TapButton(common::ButtonInfo::FunctionType::Spin);
    f.h.Step(2);
    EXPECT_EQ(m.acceptedSpins, accepted);
    ASSERT_TRUE(f.h.PressGuiButton("X"));
    f.h.Step();
    EXPECT_FALSE(m.historyPanel.IsOpen());
}

// The balance never jumps without a reason in the table: coins that came between two plays (the
// lobby's gift, a video's reward) stand between their rows, and amounts are grouped by thousands.
TEST(Plays, TheHistoryPanelListsCoinsCreditedBetweenPlays) {
    support::ReelOptions o;
    o.coins = 5000;
    ReelFixture f(o);
    auto& m = f.machine();
    m.windows.push_back(support::NoWinWindow());
    m.windows.push_back(support::NoWinWindow());
    f.h.Step();
    ASSERT_TRUE(f.SpinAndStop(m.TotalBet()) && f.StepUntilIdle());
    f.user()->AddCoins(2000, false, 0);
    ASSERT_TRUE(f.SpinAndStop(m.TotalBet()) && f.StepUntilIdle());
    m.History();
    f.h.Step();
    EXPECT_EQ(f.h.GuiWithText("+2,000.00 between plays (gift or video)").size(), 1u);
    const std::string after = common::FormatGrouped(f.user()->coins, 2);
    EXPECT_NE(after.find(','), std::string::npos) << "a balance above 1,000 is grouped";
    EXPECT_FALSE(f.h.GuiWithText(after).empty()) << "the newest play's balance " << after;
}

}  // namespace
