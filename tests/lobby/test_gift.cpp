// The timed coin gift: the stored moment, the credit, the countdown and its edges.
#include <gtest/gtest.h>

#include "lobby_fixture.h"
#include "platform/log.h"
#include "rules/text_format.h"

namespace lobby_test {
namespace {

using platform::kTicksPerSecond;

// These tests drive the gift through its whole cycle by placing the fake clock or the stored
// "LastCollection" text, running a frame, and reading back what was drawn, stored and credited.
// The helpers read the last drawn frame, so a change to the clock shows only after another Step.
// Text placed in the store has to be there before the lobby opens. Times are 64-bit tick counts,
// and a gift falls due once a full period has passed since the stored moment.
constexpr int64_t kHour = 3600 * kTicksPerSecond;

/// A warning that names the key and quotes the text found under it.
bool WarnedAbout(const platform::LogCapture& log, const std::string& quoted) {
    // One line has to meet all three conditions. A warning about another key, or an info line
    // quoting the same text, does not count.
    for (const auto& line : log.Lines())
        if (line.level == platform::LogLevel::Warning &&
            line.text.find("LastCollection") != std::string::npos &&
            line.text.find(quoted) != std::string::npos)
            return true;
    return false;
}

TEST_F(LobbyTest, FirstRunWritesZeroShowsTheGiftAndCreatesThePlayer) {
    Open();
    EXPECT_EQ(Stored(), "0");
    ASSERT_TRUE(GiftShown());
    const auto gift = Drawn(platform::GuiCommand::Button, giftTexture)[0];
    // 1280 / 3 is integer division, so the expected x is 426 with no fraction, and y is 520,
    // measured from the top of the screen.
    EXPECT_EQ(gift.rect, (platform::Rect{1280 / 3, 720 - 200, 350, 175}));
    EXPECT_EQ(Countdown(), "");
    ASSERT_NE(Profile(), nullptr);
    EXPECT_FLOAT_EQ(Profile()->coins, 1000);
}

TEST_F(LobbyTest, GiftPressStoresTheUtcMomentCreditsAtOnceAndStartsTheCountdown) {
    // Local time two hours ahead of UTC: the stored ticks must be UTC ones.
    clock_->SetOffset(2 * kHour);
    Open();
    // Read before the press and compared exactly further down, so the test relies on the fake
    // clock standing still while the frame runs.
    const int64_t pressedAt = clock_->Now().ticks;
    PressGift();

    const std::string stored = Stored();
    ASSERT_FALSE(stored.empty());
    // The top bit marks the stored moment as UTC, which makes the signed value negative, so its
    // decimal text starts with a minus sign.
    EXPECT_EQ(stored[0], '-');
    const auto value = platform::ParseStoredMoment(stored);
    ASSERT_TRUE(value.has_value());
    // The cast to unsigned matters: shifting the negative value itself would copy the sign bit
    // down and give -2 instead of 2.
    EXPECT_EQ(static_cast<uint64_t>(*value) >> 62, 2u);  // bit 63 set, bit 62 clear
    // The mask keeps the low 62 bits, which hold the ticks without the marker bits. Taking off the
    // two-hour offset turns the local press time into UTC.
    EXPECT_EQ(*value & ((int64_t{1} << 62) - 1), pressedAt - 2 * kHour);
    EXPECT_EQ(platform::FromStoredMoment(*value, *clock_).ticks, pressedAt);

    // Shown at once, no count-up.
    EXPECT_FLOAT_EQ(Profile()->coins, 1500);
    EXPECT_FLOAT_EQ(Profile()->fluxCoins, 1500);
    EXPECT_FLOAT_EQ(h->store().GetNumber("Coins").value_or(0), 1500);

    // The frame that handled the press had already drawn the button, so the countdown is looked
    // for one frame later.
    h.Step();
    EXPECT_FALSE(GiftShown());
    EXPECT_EQ(Countdown(), "01 : 59 : 59");
}

TEST_F(LobbyTest, ATapBesideTheGiftCreditsNothing) {
    Open();
    h.Tap({5, 5});
    h.Step();
    EXPECT_FLOAT_EQ(Profile()->coins, 1000);
    EXPECT_EQ(Stored(), "0");
}

TEST_F(LobbyTest, CountdownFollowsTheClock) {
    Open();
    PressGift();
    struct Case {
        int64_t elapsed;
        const char* text;
    };
    // The text is the period less one second, less the whole seconds elapsed. After 110 seconds
    // that is 7199 - 110 = 7089 seconds, or 01 : 58 : 09. Half a second in, no whole second has
    // passed and the text has not moved.
    const Case cases[] = {
        {0, "01 : 59 : 59"},
        {kTicksPerSecond / 2, "01 : 59 : 59"},
        {59 * kTicksPerSecond, "01 : 59 : 00"},
        {(60 + 50) * kTicksPerSecond, "01 : 58 : 09"},
        {kHour + (30 * 60 + 5) * kTicksPerSecond, "00 : 29 : 54"},
        {2 * kHour - kTicksPerSecond, "00 : 00 : 00"},
        {2 * kHour - 1, "00 : 00 : 00"},
    };
    const int64_t gift = clock_->Now().ticks;
    for (const Case& c : cases) {
        // Each case is set from the gift's moment and not from the previous case, so the cases do
        // not add up and can be reordered.
        clock_->SetLocalTicks(gift + c.elapsed);
        h.Step();
        EXPECT_EQ(Countdown(), c.text) << "elapsed ticks " << c.elapsed;
        EXPECT_FALSE(GiftShown());
    }
    clock_->SetLocalTicks(gift + 2 * kHour);  // at-least: due at exactly the period
    h.Step();
    EXPECT_TRUE(GiftShown());
    EXPECT_EQ(Countdown(), "");
}

TEST_F(LobbyTest, CountdownMatchesAnyPeriod) {
    struct Case {
        int hours;
        int64_t elapsed;
        const char* text;
    };
    // Hours are not wrapped at a day: 30 hours less one second less one hour is 104399 seconds,
    // shown as 28 hours.
    const Case cases[] = {
        {2, 0, "01 : 59 : 59"},
        {3, 0, "02 : 59 : 59"},
        {3, 2 * kHour + 10 * kTicksPerSecond, "00 : 59 : 49"},
        {24, 0, "23 : 59 : 59"},
        {30, kHour, "28 : 59 : 59"},
        {1, 5 * kHour, "00 : 00 : 00"},  // past the period: nothing left, never below zero
        {0, 0, "00 : 00 : 00"},
    };
    lobby::Lobby& l = Open();
    for (const Case& c : cases) {
        // The period is changed on the open lobby and the text asked for directly, so no gift,
        // clock move or frame is needed for each case.
        l.hoursBetweenCollection = c.hours;
        EXPECT_EQ(l.GetTimeStamp({c.elapsed}), c.text) << c.hours << " h, ticks " << c.elapsed;
    }
}

TEST_F(LobbyTest, ThreeHourGiftWaitsThreeHours) {
    // Has to be set before Open, because the scene builder runs it while loading, after the
    // fixture's own two-hour setting.
    configure = [](lobby::Lobby& l) { l.hoursBetweenCollection = 3; };
    Open();
    PressGift();
    const int64_t gift = clock_->Now().ticks;
    // Two and a half hours in, a two-hour period would already be over. With three hours, 10799 -
    // 9000 = 1799 seconds are left.
    clock_->SetLocalTicks(gift + 2 * kHour + 30 * 60 * kTicksPerSecond);
    h.Step();
    EXPECT_EQ(Countdown(), "00 : 29 : 59");
    clock_->SetLocalTicks(gift + 3 * kHour);
    h.Step();
    EXPECT_TRUE(GiftShown());
}

TEST_F(LobbyTest, ClockSetBackRestartsTheCountdownFromThen) {
    Open();
    PressGift();
    const int64_t gift = clock_->Now().ticks;
    // Set back further each time: the countdown starts again from the earliest moment seen.
    for (int64_t back : {kTicksPerSecond, kHour, 30 * 24 * kHour}) {
        clock_->SetLocalTicks(gift - back);
        // The frame has to run at each earlier time, since the lobby can restart the countdown
        // only from a moment it has seen.
        h.Step();
        EXPECT_EQ(Countdown(), "01 : 59 : 59") << "set back by ticks " << back;
        EXPECT_FALSE(GiftShown());
    }
    const int64_t setBack = gift - 30 * 24 * kHour;
    // One tick short of the period counted from the earliest moment, to pin the edge from below.
    clock_->SetLocalTicks(setBack + 2 * kHour - 1);
    h.Step();
    EXPECT_FALSE(GiftShown());
    // One period after the clock went back, not a month and a period.
    clock_->SetLocalTicks(setBack + 2 * kHour);
    h.Step();
    EXPECT_TRUE(GiftShown());
}

// A new run of the game on the same store: the player object goes, the lobby opens again and
// makes a new one from the store.
void StartAgain(platform::Headless& h) {
    // The player object outlives a scene load. If it stayed, the lobby would find it again and go
    // on with the profile in memory instead of reading the store.
    if (platform::SceneObject* player = h->FindWithTag("Player")) h->Remove(player);
    h->LoadScene("Lobby");
    h.Step();
}

TEST_F(LobbyTest, AStoredMomentAheadOfTheClockRestartsTheCountdownFromNow) {
    const int64_t now = clock_->Now().ticks;
    // The first two carry the UTC marker. The third has both top bits clear, and the last has bit
    // 62 set with bit 63 clear, so unmarked values are covered as well.
    const struct {
        const char* what;
        int64_t stored;
    } cases[] = {
        {"a second ahead", platform::ToStoredMoment({now + kTicksPerSecond}, *clock_)},
        {"three hours ahead", platform::ToStoredMoment({now + 3 * kHour}, *clock_)},
        {"centuries ahead, local ticks", 1'000'000'000'000'000'000},
        {"the largest moment", INT64_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The previous case left the clock two hours on, so it goes back before the new moment is
        // stored and read.
        clock_->SetLocalTicks(now);
        h->store().SetString("LastCollection", common::FormatInteger(c.stored));
        StartAgain(h);
        EXPECT_FALSE(GiftShown());
        EXPECT_EQ(Countdown(), "01 : 59 : 59");
        // Through a visit to a machine and back, the countdown keeps running.
        clock_->SetLocalTicks(now + kHour);
        h->LoadScene("VegasSlots");
        h.Step();
        // Loading the scene builds a new Lobby component, so the restarted moment has to be kept
        // somewhere that outlives the old one.
        h->LoadScene("Lobby");
        h.Step();
        EXPECT_EQ(Countdown(), "00 : 59 : 59");
        clock_->SetLocalTicks(now + 2 * kHour);
        h.Step();
        ASSERT_TRUE(GiftShown());
        // Coins carry over from case to case through the store, so the credit is measured against
        // the amount just before the press.
        const double before = Profile()->coins;
        PressGift();
        EXPECT_EQ(Profile()->coins, before + 500);
    }
}

TEST_F(LobbyTest, AClockSwitchedBackAndForthBetweenRunsPaysTheGiftOnce) {
    Open();
    const int64_t now = clock_->Now().ticks;
    PressGift();
    const double paid = Profile()->coins;
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE(run);
        // Even runs are three hours back, odd runs at the gift's own time. If the restart seen in
        // run 0 were carried into run 1, it would be three hours old, past the two-hour period,
        // and the gift would show again.
        clock_->SetLocalTicks(run % 2 == 0 ? now - 3 * kHour : now);
        StartAgain(h);
        EXPECT_FALSE(GiftShown());
        EXPECT_EQ(Profile()->coins, paid);
    }
}

TEST_F(LobbyTest, AGiftTakenInAnEarlierRunIsReadBack) {
    // The stored moment of a gift one hour ago, written by an earlier run.
    h->store().SetString("LastCollection", common::FormatInteger(platform::ToStoredMoment(
                                               {clock_->Now().ticks - kHour}, *clock_)));
    Open();
    EXPECT_FALSE(GiftShown());
    EXPECT_EQ(Countdown(), "00 : 59 : 59");
}

TEST_F(LobbyTest, LastCollectionThatIsNotADecimalIntegerMakesTheGiftDueWithAWarning) {
    // The clock never moves here, so from the second value on the gift is due only because the
    // text cannot be read, although one was just taken. The last value has 20 digits and does not
    // fit in 64 bits.
    for (const char* bad : {"abc", "12x", "", " 5", "+5", "0x10", "99999999999999999999"}) {
        SCOPED_TRACE(bad);
        // A new capture for each value, so that a warning from an earlier round cannot satisfy the
        // check.
        platform::LogCapture log;
        h->store().SetString("LastCollection", bad);
        lobby::Lobby& l = Open();
        EXPECT_EQ(l.lastCollection, 0);
        EXPECT_TRUE(GiftShown());
        // The value as the store holds it: a text in quotes.
        EXPECT_TRUE(WarnedAbout(log, std::string("holds '") + bad + "',"));
        EXPECT_EQ(Stored(), bad);  // kept until a gift replaces it

        const float before = Profile()->coins;
        PressGift();
        EXPECT_FLOAT_EQ(Profile()->coins, before + 500);
        ASSERT_TRUE(platform::ParseStoredMoment(Stored()).has_value());
        // The press replaced the bad text with a proper moment, negative because it is marked as
        // UTC.
        EXPECT_LT(*platform::ParseStoredMoment(Stored()), 0);
    }
}

TEST_F(LobbyTest, LastCollectionStoredAsAnIntIsTreatedAsBadText) {
    // Stored as a number and not as text, so the warning shows 7 without the quotes that bad text
    // gets.
    h->store().SetInt("LastCollection", 7);
    platform::LogCapture log;
    Open();
    EXPECT_TRUE(GiftShown());
    EXPECT_TRUE(WarnedAbout(log, "\"LastCollection\" holds 7, not a 64-bit decimal integer"));
}

TEST_F(LobbyTest, WithoutAPlayerNoGiftIsDrawnButTheRowWorks) {
    const platform::TextureRef icon = MakeTexture("Vegas");
    configure = [icon](lobby::Lobby& l) {
        l.userDataTemplate = nullptr;
        // Needs level 0, so the entry is open even though no player exists to have a level.
        l.slotData = {{icon, "VegasSlots", 0, false}};
    };
    Open();
    EXPECT_EQ(h->FindWithTag("Player"), nullptr);
    EXPECT_FALSE(GiftShown());
    EXPECT_EQ(Countdown(), "");
    const auto buttons = Drawn(platform::GuiCommand::Button, icon);
    ASSERT_EQ(buttons.size(), 1u);
    TapOn(buttons[0]);
    EXPECT_EQ(machineLoads, 1);
}

TEST_F(LobbyTest, AnExistingPlayerIsFoundNotDuplicated) {
    // Put in the scene before the lobby opens, so that the lobby meets a tagged player and has to
    // use it instead of its own template.
    h->Instantiate(support::PlayerObjectTemplate());
    const platform::SceneObject* first = h->FindWithTag("Player");
    lobby::Lobby& l = Open();
    EXPECT_EQ(l.userData.get(), first);
    EXPECT_EQ(h->FindAllWithTag("Player").size(), 1u);
}

}  // namespace
}  // namespace lobby_test
