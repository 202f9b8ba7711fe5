// Background music: silent until the player switches it on, then a loop that ducks under a
// machine's bonus music.
#include <gtest/gtest.h>

#include "machine/background_music.h"
#include "profile/preferences.h"
#include "support/reel_fixture.h"
#include "support/test_machine.h"

namespace {

using common::BackgroundMusic;
using platform::SoundEvent;

// Windows are indexed as three times the reel plus the row, so 1, 4 and 7 are the middle row of
// the first three reels.
support::Window BonusOnTheMiddleLine() {
    support::Window w = support::NoWinWindow();
    w[1] = w[4] = w[7] = support::kBonus;
    return w;
}

// The raw music pointer refers to a component on an object living in the fixture's engine, so it
// is valid only while f exists.
struct MusicScene {
    support::ReelFixture f;
    BackgroundMusic* music = nullptr;
    MusicScene() {
        platform::ObjectRef o = f.h->CreateObject("Scene music");
        music = &o->AddComponent<BackgroundMusic>();
        music->clip = support::Clip("loop", 4);
        music->volume = 0.5f;
    }
    // Loads the whole record and changes one flag, so the other preferences survive the save. Only
    // the store is written, so a test must step the engine before the music can react.
    void SetMusic(bool on) {
        common::Preferences p = common::Preferences::Load(f.h->store());
        p.music = on;
        p.Save(f.h->store());
    }
    size_t Plays() { return f.CountSounds("Music", SoundEvent::Play); }
};

TEST(BackgroundMusic, OnForANewPlayerAndSilentOnceSwitchedOff) {
    {
        MusicScene fresh;
        fresh.f.h.StepSeconds(2);
        EXPECT_EQ(fresh.Plays(), 1u) << "a new player hears it";
    }
    MusicScene s;
    // Saved before the first step, so the component never runs with the default setting; that is
    // what makes a count of zero plays reachable.
    s.SetMusic(false);
    s.f.h.StepSeconds(2);
    EXPECT_EQ(s.Plays(), 0u) << "switched off: not even a silent play";
    EXPECT_FALSE(s.music->Output()->IsPlaying());

    s.SetMusic(true);
    s.f.h.StepSeconds(2);
    EXPECT_EQ(s.Plays(), 1u);
    EXPECT_TRUE(s.music->Output()->IsPlaying());
    EXPECT_TRUE(s.music->Output()->loop);
    EXPECT_FLOAT_EQ(s.music->Output()->volume, 0.5f) << "its configured volume";

    s.SetMusic(false);
    s.f.h.StepSeconds(2);
    EXPECT_FALSE(s.music->Output()->IsPlaying()) << "faded out and stopped";
    EXPECT_EQ(s.f.CountSounds("Music", SoundEvent::Stop), 1u);
}

TEST(BackgroundMusic, DucksUnderTheBonusMusic) {
    MusicScene s;
    s.SetMusic(true);
    s.f.h.StepSeconds(1);
    const float full = s.music->Output()->volume;
    ASSERT_FLOAT_EQ(full, 0.5f);
    auto& m = s.f.machine();
    m.windows.push_back(BonusOnTheMiddleLine());
    m.Spin(m.TotalBet());
    // The machine's bonus music must reach full level first; the extra second then lets the loop's
    // volume settle before it is compared.
    ASSERT_TRUE(s.f.h.StepUntil([&] { return m.BonusMusicLevel() == 1; }, 20));
    s.f.h.StepSeconds(1);
    EXPECT_FLOAT_EQ(s.music->Output()->volume, full * (1 - BackgroundMusic::kDucking));
    EXPECT_TRUE(s.music->Output()->IsPlaying()) << "ducked, not stopped";
}

}  // namespace
