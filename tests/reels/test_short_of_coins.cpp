// A balance that cannot pay the bet: the spin button dims, and a press says so over the machine
// with the ways to coins there and then (a ready rewarded video as a button, the lobby's gift
// and its countdown), instead of doing nothing. Through real taps on the reel machine.
#include <gtest/gtest.h>

#include "ads/rewarded_videos_script.h"
#include "platform/engine.h"
#include "platform/local_ads.h"
#include "platform/store.h"
#include "profile/stored_keys.h"
#include "rules/text_format.h"
#include "support/reel_fixture.h"

namespace {

using common::ButtonInfo;
using support::ReelFixture;
using support::ReelOptions;

platform::Color SpinTint(ReelFixture& f) {
    return f.button(ButtonInfo::FunctionType::Spin)
        ->GetComponent<platform::SpriteView>()
        ->material->color;
}

ReelOptions WithCoins(float coins) {
    ReelOptions o;
    o.coins = coins;
    return o;
}

TEST(ShortOfCoins, TheSpinButtonDimsAndItsPressSaysWhyInsteadOfDoingNothing) {
    ReelFixture f(WithCoins(50));
    auto& m = f.machine();
    f.h.Step();
    EXPECT_EQ(SpinTint(f), platform::Color::White()) << "9 of 50: lit";
    m.currentBet = 6;  // 10 a line, 90 in all
    f.h.Step();
    EXPECT_EQ(SpinTint(f), platform::Color::Grey()) << "90 of 50: dimmed";

    for (const bool bySpace : {false, true}) {
        SCOPED_TRACE(bySpace ? "Space" : "the spin button");
        if (bySpace)
            m.PressSpin();  // what the game does with Space
        else
            f.TapButton(ButtonInfo::FunctionType::Spin);
        f.h.Step(2);
        EXPECT_FALSE(m.spinning);
        EXPECT_EQ(f.user()->coins, 50);
        EXPECT_EQ(f.h.GuiWithText("Not enough coins").size(), 1u);
        // No video to offer here; the first run's gift is due.
        EXPECT_EQ(f.h.GuiWithText("Lower the bet to play on").size(), 1u);
        EXPECT_EQ(f.h.GuiWithText("Your free gift is waiting in the lobby").size(), 1u);
        f.h.StepSeconds(4.1);
        EXPECT_TRUE(f.h.GuiWithText("Not enough coins").empty()) << "it goes by itself";
    }
    // MAX BET with less than the smallest bet says it too.
    ReelFixture poor(WithCoins(0.5f));
    poor.h.Step();
    poor.TapButton(ButtonInfo::FunctionType::MaxBet);
    poor.h.Step(2);
    EXPECT_FALSE(poor.machine().spinning);
    EXPECT_EQ(poor.h.GuiWithText("Not enough coins").size(), 1u);

    f.TapButton(ButtonInfo::FunctionType::DecreaseBet);  // 5 a line, 45 in all
    f.h.Step(2);
    EXPECT_EQ(SpinTint(f), platform::Color::White());
    f.TapButton(ButtonInfo::FunctionType::Spin);
    f.h.Step();
    EXPECT_TRUE(m.spinning);
    EXPECT_TRUE(f.h.GuiWithText("Not enough coins").empty());
}

TEST(ShortOfCoins, AReadyVideoIsOfferedAsAButtonThatPaysAndTheGiftCountsDown) {
    ReelFixture f(WithCoins(5));
    auto& m = f.machine();
    auto net = std::make_unique<platform::LocalAdNetwork>();
    net->Options().scriptedOutcome = platform::ShowResult::Finished;
    f.h->SetAds(std::move(net));
    platform::ObjectRef button = f.h->CreateObject("EarnCredits");
    platform::ObjectRef script = f.h->CreateObject("RewardedVideos");
    script->AddComponent<ads::RewardedVideosScript>().earnCreditsButton = button;
    // The last gift 30 minutes ago: the next in 1 h 29 min 59 s.
    platform::DateTime then = f.h->clock().Now();
    then.ticks -= 30 * 60 * platform::kTicksPerSecond;
    f.h->store().SetString(common::keys::LastCollection.name,
                           common::FormatInteger(platform::ToStoredMoment(then, f.h->clock())));
    f.h.StepSeconds(5);  // the video loads
    EXPECT_FALSE(button->ActiveSelf()) << "the deck's button waits 7 minutes";

    f.TapButton(ButtonInfo::FunctionType::Spin);
    f.h.Step(2);
    EXPECT_FALSE(m.spinning);
    EXPECT_EQ(f.h.GuiWithText("Free gift in the lobby in 01 : 29 : 59").size(), 1u);
    ASSERT_TRUE(f.h.PressGuiButton("Watch a video: +2,000 coins"));
    f.h.Step(2);
    EXPECT_TRUE(f.h.GuiWithText("Not enough coins").empty());
    ASSERT_TRUE(f.h.StepUntil([&] { return f.user()->coins == 2005; }, 20));
    f.h.Step();
    EXPECT_EQ(SpinTint(f), platform::Color::White()) << "lit again once the bet is covered";
}

}  // namespace
