/*
 * Pins what freshly made records hold, the numbers behind chosen enumerators, the text that Name
 * and DisplayOperation give for them, and the default bet table. The tests share no state and can
 * run in any order. Other tests lean on these facts: the symbol draw tests work out acceptance as
 * 1 / (frequency value + 1) and build records with most fields left at their defaults, so a
 * changed default or a reordered enum reaches further than these checks.
 */
#include <gtest/gtest.h>

#include "platform/drawing.h"
#include "platform/object.h"
#include "platform/scene_view.h"
#include "rules/records.h"

namespace {

using namespace common;
using platform::Color;
using platform::Vec2;
using platform::Vec3;

TEST(Records, NewRecordsAreEmpty) {
    // A const object without an initializer compiles only if its type gives its members default
    // values or has a constructor of its own. The const on these locals therefore also guards
    // against a plain number being left uninitialised.
    const IconInfo icon;
    EXPECT_TRUE(icon.Name.empty());
    EXPECT_FALSE(icon.sprite);
    EXPECT_TRUE(icon.spriteAnimation.empty());
    EXPECT_EQ(icon.animatedFramesPerSecond, 0);
    EXPECT_EQ(icon.iconType, IconType::Normal);
    // An untouched record has a valid frequency, and the one with the highest weight, so kinds
    // built without setting it can still be drawn from.
    EXPECT_EQ(icon.frequency, Frequency::MostCommon);
    // Summing the four fields lets one check cover them: a single nonzero default makes the sum
    // nonzero.
    EXPECT_EQ(icon.xTwo + icon.xThree + icon.xFour + icon.xFive, 0);

    const SlotInfo slot;
    EXPECT_EQ(slot.ID, 0);
    EXPECT_FALSE(slot.sprite);
    EXPECT_EQ(slot.size, Vec2{});
    EXPECT_FALSE(slot.canAnimate || slot.animating || slot.collided);

    const ReelInfo reel;
    EXPECT_FALSE(reel.reel);
    EXPECT_TRUE(reel.slotOrder.empty());
    EXPECT_FALSE(reel.spinning);
    EXPECT_EQ(reel.targetPosition, 0);

    const LineNumbersInfo rows;
    // Row takes a zero-based index, 0 to 4, one for each of the five reels.
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(rows.Row(r), 0);

    const LineInfo line;
    EXPECT_EQ(line.lineBoxPosition, Vec3{});
    EXPECT_FALSE(line.lineParent);
    EXPECT_EQ(line.thisColor, Color{});
    EXPECT_EQ(line.winningValue, 0);
    EXPECT_FALSE(line.winner);
    EXPECT_TRUE(line.anchorPositions.empty());
    EXPECT_TRUE(line.lineNumbers.empty());
    EXPECT_EQ(line.winningIconID, 0);
    EXPECT_TRUE(line.winningIconIDs.empty());

    const LinesInfo lines;
    EXPECT_FALSE(lines.lineBlock);
    EXPECT_EQ(lines.lineBoxSize, Vec2{});
    EXPECT_EQ(lines.lineNumberSize, 0);
    EXPECT_FALSE(lines.lineShader);
    EXPECT_EQ(lines.lineWidth, 0);
    EXPECT_TRUE(lines.lineInfo.empty());

    const ButtonInfo button;
    EXPECT_FALSE(button.sprite);
    EXPECT_EQ(button.functionType, ButtonInfo::FunctionType::Spin);

    const DisplayInfo display;
    EXPECT_FALSE(display.textObject);
    EXPECT_EQ(display.functionType, DisplayInfo::FunctionType::LineCount);

    const AudioInfo audio;
    EXPECT_TRUE(audio.clipName.empty());
    EXPECT_EQ(audio.audioVolume, 0);
    EXPECT_FALSE(audio.audioClip);

    const BonusItemInfo item;
    EXPECT_FALSE(item.object);
    EXPECT_EQ(item.valueOpacity, 0);

    const BonusInfo bonus;
    EXPECT_FALSE(bonus.bonusText || bonus.bonusBackground || bonus.bonusInfoParent);
    EXPECT_FALSE(bonus.bonusAmountText);
    EXPECT_FALSE(bonus.bonusCamera);
    EXPECT_TRUE(bonus.bonusItemInfo.empty());
    EXPECT_TRUE(bonus.winningAmounts.empty());
    EXPECT_TRUE(bonus.fadeObjects.empty());

    const LevelInfo level;
    EXPECT_FALSE(level.Icon);
    EXPECT_TRUE(level.sceneName.empty());
    EXPECT_EQ(level.levelToUnlock, 0);
    EXPECT_FALSE(level.Locked);

    const PayoutInfo payout;
    EXPECT_EQ(payout.amount, 0);
    EXPECT_EQ(payout.ID, 0);
}

TEST(Records, EnumeratorValues) {
    // The casts fix the numbers, not just the names. Rare must stay 3 because the draw accepts a
    // kind with chance 1 / (value + 1), which gives 1/4 for it; inserting an enumerator before it
    // would shift the odds.
    EXPECT_EQ(static_cast<int>(Frequency::Rare), 3);
    EXPECT_EQ(static_cast<int>(IconType::Wild), 3);
    EXPECT_EQ(static_cast<int>(LineNumbersInfo::slot::Bottom), 2);
    EXPECT_EQ(static_cast<int>(ButtonInfo::FunctionType::EarnCredits), 9);
    EXPECT_EQ(static_cast<int>(DisplayInfo::FunctionType::TotalWin), 3);
    EXPECT_EQ(static_cast<int>(PayoutOrder::fromRight), 1);
}

TEST(Records, EnumeratorNamesAreOperationNames) {
    using F = ButtonInfo::FunctionType;
    const std::pair<F, const char*> buttons[] = {
        {F::Spin, "Spin"},
        {F::DecreaseLines, "DecreaseLines"},
        {F::IncreaseLines, "IncreaseLines"},
        {F::DecreaseBet, "DecreaseBet"},
        {F::IncreaseBet, "IncreaseBet"},
        {F::PayTable, "PayTable"},
        {F::MaxBet, "MaxBet"},
        {F::Settings, "Settings"},
        {F::Lobby, "Lobby"},
        {F::EarnCredits, "EarnCredits"},
    };
    // EXPECT_EQ compares two bare char pointers by address, so this checks the text only as long
    // as Name returns a string type.
    for (auto [value, name] : buttons)
        EXPECT_EQ(Name(value), name);

    using D = DisplayInfo::FunctionType;
    // The display operation is the enumerator's name with "Update" in front, unlike the buttons,
    // whose operation is the bare name.
    EXPECT_EQ(DisplayOperation(D::LineCount), "UpdateLineCount");
    EXPECT_EQ(DisplayOperation(D::BetAmount), "UpdateBetAmount");
    EXPECT_EQ(DisplayOperation(D::TotalBet), "UpdateTotalBet");
    EXPECT_EQ(DisplayOperation(D::TotalWin), "UpdateTotalWin");

    EXPECT_EQ(Name(Frequency::LessCommon), "LessCommon");
    EXPECT_EQ(Name(IconType::Scatter), "Scatter");
    EXPECT_EQ(Name(LineNumbersInfo::slot::Middle), "Middle");
    EXPECT_EQ(Name(PayoutOrder::fromLeft), "fromLeft");
    // A number that matches no enumerator gives "?" instead of an exception or an empty text.
    EXPECT_EQ(Name(static_cast<IconType>(7)), "?");
}

TEST(Records, DefaultBetTable) {
    const std::vector<double> expected{0.1, 0.25, 0.5, 1,   2,   5,   10,  15,  20,
                                       25,  50,   100, 150, 200, 250, 300, 500, 1000};
    // The vectors are compared element by element with exact equality, order included. 0.1 must
    // therefore be the double 0.1; a float 0.1 widened to double is about 0.1000000015 and would
    // fail.
    EXPECT_EQ(DefaultBetAmounts(), expected);
}

}  // namespace
