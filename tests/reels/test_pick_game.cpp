// The pick game: opening, picks through the bonus camera, prize labels, the closing timings and
// the credit, the shuffle, the cap on picks, and the fades around it.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "platform/engine.h"
#include "platform/physics.h"
#include "rules/text_format.h"
#include "support/reel_fixture.h"

namespace {

using common::ButtonInfo;
using support::ReelFixture;
using support::ReelOptions;
using support::Window;

// `count` Bonus symbols on the middle line, from reel 0.
Window BonusLine(int count) {
    // A Window holds three cells per reel, reel after reel, so cell 3 * r + 1 is the middle one of
    // reel r: a count of 3 fills cells 1, 4 and 7, a count of 5 goes on to 10 and 13. The other
    // cells keep the no-win symbols.
    Window w = support::NoWinWindow();
    for (int r = 0; r < count; ++r)
        w[3 * r + 1] = support::kBonus;
    return w;
}

// Finds a prize by value, since its place among the items is shuffled. The exact float comparison
// holds because 1.25 and 2.5 have exact binary forms. With duplicates the lowest index wins; -1
// means not found, so callers assert the result before using it as an index.
int ItemWithValue(ReelFixture& f, float value) {
    for (int i = 0; i < 5; ++i)
        if (f.itemValue(i)->Value == value) return i;
    return -1;
}

// The labels of `text` drawn in a light fill, leaving out the dark outline drawn around them.
std::vector<platform::GuiCommand> Filled(ReelFixture& f, const std::string& text) {
    std::vector<platform::GuiCommand> fills;
    for (const platform::GuiCommand& g : f.h.GuiWithText(text))
        if (g.style.textColor.r > 0.5f) fills.push_back(g);
    return fills;
}

// Both parts must be enabled. Where an opened sprite is configured, a picked item stays visible,
// and the disabled collider alone makes this false.
bool Pickable(ReelFixture& f, int i) {
    return f.item(i)->GetComponent<platform::BoxCollider3D>()->enabled &&
           f.item(i)->GetComponent<platform::SpriteView>()->enabled;
}

TEST(PickGame, ThreePicksRevealPrizesAndCreditTheirSumOnTime) {
    ReelOptions o;
    o.winningAmounts = {5, 10, 0, 0, 0};
    ReelFixture f(o);
    auto& m = f.machine();
    m.currentBet = 1;  // 0.25 per line
    m.windows.push_back(BonusLine(3));
    f.h.Step();
    ASSERT_TRUE(f.SpinAndStop(m.TotalBet()));
    ASSERT_TRUE(m.inBonusGame);
    EXPECT_EQ(m.picks, 3);
    auto* picksLeft = m.bonusInfo.bonusAmountText.get();
    EXPECT_EQ(picksLeft->text, "3");
    EXPECT_TRUE(m.bonusInfo.bonusInfoParent->ActiveSelf());
    EXPECT_EQ(f.h.audio()->CountPlays("bonus_word"), 1u);

    // During the opening the items cannot be picked yet.
    f.h.Step();
    f.TapItem(0);
    f.h.Step();
    EXPECT_EQ(m.picks, 3);
    ASSERT_TRUE(f.h.StepUntil([&] { return m.fadeValue == 0; }, 4));
    EXPECT_EQ(m.tempBonusState, 0);
    EXPECT_FALSE(m.reelInfo[0].reel->ActiveSelf()) << "reels hidden while picking";
    EXPECT_EQ(f.h.audio()->CountPlays("bonus_start"), 1u);
    EXPECT_TRUE(f.bonusMusic()->loop);
    EXPECT_TRUE(f.bonusMusic()->IsPlaying());
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(Pickable(f, i)) << "item " << i;

    const int five = ItemWithValue(f, 1.25f), ten = ItemWithValue(f, 2.5f);
    ASSERT_GE(five, 0);
    ASSERT_GE(ten, 0);
    const float coins = f.user()->coins;
    const float payout = m.totalPayout;

    // A press between the items costs no pick.
    f.h.Tap(f.ScreenPoint(m.bonusInfo.bonusInfoParent.get(), m.bonusInfo.bonusCamera.get()) +
            platform::Vec2{0, 200});
    f.h.Step();
    EXPECT_EQ(m.picks, 3);
    EXPECT_EQ(m.bonusWinnings, 0);

    f.TapItem(five);
    f.h.Step();
    EXPECT_EQ(picksLeft->text, "2");
    EXPECT_FLOAT_EQ(m.bonusWinnings, 1.25f);
    EXPECT_TRUE(f.itemValue(five)->displayValue);
    EXPECT_FALSE(Pickable(f, five));
    EXPECT_EQ(f.h.audio()->CountPlays("pick"), 1u);
    // Its prize label is drawn on the item.
    f.h.Step();
    auto labels = Filled(f, "1.25");
    ASSERT_EQ(labels.size(), 1u);
    const platform::Vec2 at = f.ScreenPoint(f.item(five), m.bonusInfo.bonusCamera.get());
    EXPECT_FLOAT_EQ(labels[0].rect.x + labels[0].rect.w / 2, at.x);
    EXPECT_FLOAT_EQ(labels[0].rect.y + labels[0].rect.h / 2, f.h.screenSize.y - at.y);
    EXPECT_GT(labels[0].color.a, 0);
    EXPECT_LT(labels[0].color.a, 1) << "fades in";

    // The same item again is no longer hit.
    f.TapItem(five);
    f.h.Step();
    EXPECT_EQ(m.picks, 2);

    // Presses never reach the machine's buttons while the game is open.
    f.TapButton(ButtonInfo::FunctionType::IncreaseBet);
    f.h.Step(2);
    EXPECT_EQ(m.currentBet, 1);

    f.TapItem(ten);
    f.h.Step();
    EXPECT_EQ(picksLeft->text, "1");
    const int zero = (five != 2 && ten != 2) ? 2 : (five != 3 && ten != 3) ? 3 : 4;
    f.TapItem(zero);
    f.h.Step();
    EXPECT_EQ(picksLeft->text, "0");
    const double lastPick = f.h->Time();
    EXPECT_FLOAT_EQ(m.bonusWinnings, 3.75f);

    // 1 s later every prize is revealed.
    ASSERT_TRUE(f.h.StepUntil([&] { return !m.bonusInfo.bonusInfoParent->ActiveSelf(); }, 3));
    EXPECT_NEAR(f.h->Time() - lastPick, 1.0, 1.5 / 60);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(f.itemValue(i)->displayValue);
        EXPECT_FALSE(Pickable(f, i));
    }
    const double revealed = f.h->Time();
    // 2 s later the labels go and the game closes with its sound.
    ASSERT_TRUE(f.h.StepUntil([&] { return !m.inBonusGame; }, 3));
    EXPECT_NEAR(f.h->Time() - revealed, 2.0, 1.5 / 60);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(f.itemValue(i)->displayValue);
    EXPECT_EQ(f.h.audio()->CountPlays("bonus_end"), 1u);
    EXPECT_EQ(f.user()->coins, coins) << "not credited yet";
    const double closed = f.h->Time();
    // 1 s later the winnings are credited, counting up.
    ASSERT_TRUE(f.h.StepUntil([&] { return f.user()->coins != coins; }, 3));
    EXPECT_NEAR(f.h->Time() - closed, 1.0, 1.5 / 60);
    EXPECT_FLOAT_EQ(f.user()->coins, coins + 3.75f);
    EXPECT_FLOAT_EQ(m.totalPayout, payout + 3.75f);
    EXPECT_EQ(f.h->store().GetNumber("Coins").value_or(0), f.user()->coins);
    EXPECT_EQ(m.fadeValue, 1);
    EXPECT_TRUE(m.displayWinningEffects);
    EXPECT_EQ(m.bonusWinnings, 0);
    // And 1 s after that the reels are back and the music stops.
    ASSERT_TRUE(f.StepUntilIdle(3));
    EXPECT_FALSE(f.bonusMusic()->IsPlaying());
}

TEST(PickGame, ShuffleMovesEveryEntry) {
    ReelFixture f;
    auto& m = f.machine();
    for (int round = 0; round < 50; ++round) {
        // With two entries only the swap moves both, so the result is certain whatever is drawn.
        std::vector<float> two = {1, 2};
        m.RandomArrangement(two);
        ASSERT_EQ(two, (std::vector<float>{2, 1}));
        // Each entry equals its own index, so an entry that stayed in place shows up as five[i] ==
        // i.
        std::vector<float> five = {0, 1, 2, 3, 4};
        m.RandomArrangement(five);
        for (int i = 0; i < 5; ++i)
            ASSERT_NE(five[i], static_cast<float>(i)) << "round " << round;
        // Sorting a copy shows that the shuffle neither lost nor repeated an entry.
        std::vector<float> sorted = five;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(sorted, (std::vector<float>{0, 1, 2, 3, 4}));
    }
}

TEST(PickGame, PicksAreCappedAtTheItemsLeftSoTheGameEnds) {
    ReelFixture f;
    auto& m = f.machine();
    // Without the cap the five symbols would give five picks for four items. The last pick could
    // never be made, picks would never reach 0 and the game would stay open.
    f.h->Remove(f.item(4));  // four items left for five Bonus symbols
    m.windows.push_back(BonusLine(5));
    f.h.Step();
    ASSERT_TRUE(f.SpinAndStop(9));
    EXPECT_EQ(m.picks, 4);
    EXPECT_EQ(m.bonusInfo.bonusAmountText->text, "4");
    ASSERT_TRUE(f.h.StepUntil([&] { return m.fadeValue == 0; }, 4));
    float expected = 0;
    for (int i = 0; i < 4; ++i) {
        expected += f.itemValue(i)->Value;
        f.TapItem(i);
        f.h.Step();
    }
    EXPECT_EQ(m.picks, 0);
    // Read after the last pick but before the credit, which waits for the reveal and the closing,
    // so the prizes are the only difference.
    const float coins = f.user()->coins;
    ASSERT_TRUE(f.StepUntilIdle(10));
    EXPECT_FLOAT_EQ(f.user()->coins, coins + expected);
}

TEST(PickGame, FadeObjectsFadeOutInOneSecondAndBackAfterwards) {
    ReelFixture f;
    auto& m = f.machine();
    m.windows.push_back(BonusLine(3));
    f.h.Step();
    ASSERT_TRUE(f.SpinAndStop(9));
    auto* fade = m.bonusInfo.fadeObjects[0].get();
    const platform::Color before = fade->color;
    ASSERT_TRUE(f.h.StepUntil([&] { return m.fadeValue == 0; }, 4));
    EXPECT_EQ(fade->color.a, 1) << "the frame update fades in the next frame";
    int frames = 0;
    // The limit of 120 frames ends the loop even if the fade never finishes; the range check below
    // then fails.
    while (fade->color.a > 0 && frames < 120) {
        f.h.Step();
        ++frames;
    }
    // One second is 60 frames; one more is allowed because the summed float steps may leave a
    // sliver of alpha after the 60th.
    EXPECT_GE(frames, 60);
    EXPECT_LE(frames, 61);
    // The fade may change alpha only, not the colour itself.
    EXPECT_EQ(fade->color.r, before.r);
    EXPECT_EQ(fade->color.g, before.g);
    for (int i = 0; i < 3; ++i) {
        f.TapItem(i);
        f.h.Step();
    }
    // fadeValue returns to 1 with the credit, about 1 + 2 + 1 = 4 s after the last pick, so 6 s
    // leaves room.
    ASSERT_TRUE(f.h.StepUntil([&] { return m.fadeValue == 1; }, 6));
    f.h.StepSeconds(1.1);
    EXPECT_EQ(fade->color.a, 1);
}

// What the player is told: how many to pick and how many are left, each prize large on the item
// picked (opened where it stands), the rest dimmed and smaller at the reveal, and the total.
TEST(PickGame, SaysHowManyToPickShowsEachPrizeOnItsChestAndEndsWithTheTotal) {
    const auto opened = std::make_shared<platform::Texture>();
    ReelOptions o;
    o.winningAmounts = {5, 10, 0, 0, 0};
    o.configure = [&](support::ScriptedReels& m) { m.openedItemSprite = opened; };
    ReelFixture f(o);
    auto& m = f.machine();
    m.currentBet = 1;  // 0.25 per line
    m.windows.push_back(BonusLine(3));
    f.h.Step();
    ASSERT_TRUE(f.SpinAndStop(m.TotalBet()));
    ASSERT_TRUE(f.h.StepUntil([&] { return Pickable(f, 0); }, 4));
    f.h.Step();
    EXPECT_EQ(f.h.GuiWithText("Pick 3 chests").size(), 2u) << "the title and its shadow";
    EXPECT_FALSE(f.h.GuiWithText("PICKS LEFT").empty());

    const int five = ItemWithValue(f, 1.25f), ten = ItemWithValue(f, 2.5f);
    ASSERT_GE(five, 0);
    ASSERT_GE(ten, 0);
    const auto closed = f.item(five)->GetComponent<platform::SpriteView>()->sprite;
    f.TapItem(five);
    f.h.Step(2);
    auto* view = f.item(five)->GetComponent<platform::SpriteView>();
    EXPECT_TRUE(view->enabled) << "a picked chest stays, opened";
    EXPECT_EQ(view->sprite, opened);
    EXPECT_FALSE(Pickable(f, five));
    const auto picked = Filled(f, "1.25");
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_GE(picked[0].fontSize, 40) << "large on its chest";
    EXPECT_EQ(picked[0].style.backgroundColor.a, 0) << "no box hides the opened chest";
    EXPECT_EQ(f.h.GuiWithText("1.25").size(), 9u) << "the fill and its outline all round";
    EXPECT_EQ(f.h.GuiWithText("Pick 3 chests").size(), 2u) << "the count it opened with";
    f.TapItem(ten);
    f.h.Step();
    EXPECT_FALSE(f.h.GuiWithText("PICK LEFT").empty()) << "one left";
    const int zero = (five != 2 && ten != 2) ? 2 : (five != 3 && ten != 3) ? 3 : 4;
    f.TapItem(zero);
    f.h.Step();

    // The reveal: the picked ones open and large, the others closed, dimmed and smaller.
    ASSERT_TRUE(f.h.StepUntil(
        [&] { return f.itemValue(0)->displayValue && f.itemValue(1)->displayValue; }, 2));
    f.h.Step();
    EXPECT_EQ(f.h.GuiWithText("You won 3.75").size(), 2u);
    EXPECT_TRUE(f.h.GuiWithText("Pick 3 chests").empty());
    // The prize label drawn on item i.
    auto labelOn = [&](int i) -> platform::GuiCommand {
        const platform::Vec2 at = f.ScreenPoint(f.item(i), m.bonusInfo.bonusCamera.get());
        for (const platform::GuiCommand& g :
             f.h.GuiWithText(common::FormatGeneral(f.itemValue(i)->Value)))
            if (g.rect.Contains({at.x, f.h.screenSize.y - at.y})) return g;
        ADD_FAILURE() << "no prize on item " << i;
        return {};
    };
    int others = 0;
    for (int i = 0; i < 5; ++i) {
        const bool isPicked = i == five || i == ten || i == zero;
        auto* v = f.item(i)->GetComponent<platform::SpriteView>();
        SCOPED_TRACE(i);
        EXPECT_TRUE(v->enabled);
        EXPECT_FALSE(Pickable(f, i));
        EXPECT_EQ(v->sprite, isPicked ? opened : closed);
        EXPECT_EQ(v->color.r < 1, !isPicked) << "the unpicked are dimmed";
        if (isPicked) {
            EXPECT_EQ(labelOn(i).fontSize, picked[0].fontSize);
            continue;
        }
        ++others;
        EXPECT_LT(labelOn(i).fontSize, picked[0].fontSize) << "smaller than a picked prize";
    }
    EXPECT_EQ(others, 2);
    // The total goes with the reveal; the credit follows.
    ASSERT_TRUE(f.StepUntilIdle(10));
    EXPECT_TRUE(f.h.GuiWithText("You won 3.75").empty());
    ASSERT_TRUE(f.h.StepUntil([&] { return f.user()->fluxCoins == f.user()->coins; }, 3));
    EXPECT_EQ(f.display(common::DisplayInfo::FunctionType::TotalWin)->text, "3.75");
}

}  // namespace

namespace {

// Under the pick game's backdrop the deck is dimmed and takes no press: the line numbers are
// hidden, History, TURBO and the deck's buttons dimmed; all of it comes back after.
TEST(PickGame, TheDeckIsDimmedAndDeadUnderTheBackdrop) {
    ReelFixture f;
    auto& m = f.machine();
    m.windows.push_back(BonusLine(3));
    f.h.Step();
    ASSERT_TRUE(f.SpinAndStop(m.TotalBet()));
    ASSERT_TRUE(f.h.StepUntil([&] { return Pickable(f, 0); }, 4));
    f.h.Step();
    auto tints = [&] {
        std::vector<platform::Color> all;
        for (const common::ButtonInfo& b : m.buttonInfo)
            if (auto* v = b.sprite->GetComponent<platform::SpriteView>(); v && v->material)
                all.push_back(v->material->color);
        return all;
    };
    auto kinds = [&](const std::string& text) {
        std::vector<platform::GuiCommand::Kind> k;
        for (const platform::GuiCommand& g : f.h.GuiWithText(text))
            k.push_back(g.kind);
        return k;
    };
    EXPECT_TRUE(f.h.GuiWithText("9").empty()) << "no line number";
    for (const char* control : {"History", "TURBO", "AUTO"}) {
        SCOPED_TRACE(control);
        const auto drawn = f.h.GuiWithText(control);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].kind, platform::GuiCommand::Label) << "seen, not a button";
        EXPECT_LT(drawn[0].color.a, 1);
    }
    const auto dim = tints();
    ASSERT_EQ(dim.size(), m.buttonInfo.size());
    for (const platform::Color& c : dim)
        EXPECT_EQ(c, platform::Color::Grey());
    const bool turbo = m.aids.Turbo();
    f.TapButton(common::ButtonInfo::FunctionType::Settings);
    f.h.Step(2);
    EXPECT_FALSE(f.h.PressGuiButton("TURBO"));
    f.h.Step();
    EXPECT_FALSE(m.settingsPanel.IsOpen());
    EXPECT_EQ(m.aids.Turbo(), turbo);

    for (int i = 0; i < 3; ++i) {
        f.TapItem(i);
        f.h.Step();
    }
    ASSERT_TRUE(f.StepUntilIdle(20));
    // The pick game's total has its moment first.
    ASSERT_TRUE(f.h.StepUntil([&] { return !m.aids.celebration().Showing(); }, 5));
    f.h.Step();
    EXPECT_FALSE(f.h.GuiWithText("9").empty());
    EXPECT_EQ(kinds("History"), std::vector{platform::GuiCommand::Button});
    EXPECT_EQ(kinds("TURBO"), std::vector{platform::GuiCommand::Button});
    for (const platform::Color& c : tints())
        EXPECT_EQ(c, platform::Color::White());
}

}  // namespace
