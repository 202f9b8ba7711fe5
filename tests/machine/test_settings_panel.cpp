// The settings panel through real presses: the deck's settings button opens it, its buttons
// change and store the settings, the volumes reach the sound, reset asks first; an open overlay
// keeps presses off the machine behind it; odd stored values read as the defaults.
#include <gtest/gtest.h>

#include <optional>

#include "platform/log.h"
#include "platform/store.h"
#include "profile/preferences.h"
#include "support/test_machine.h"

namespace {

using common::Preferences;
using FunctionType = common::ButtonInfo::FunctionType;
using platform::GuiCommand;
using platform::Vec2;
using support::MachineRig;

// The reset test needs the player's coins, level and experience, which it reaches through the
// machine's `userData`. As a function this can initialise the fixture's `rig` member directly.
support::RigOptions WithProfile() {
    support::RigOptions o;
    o.withProfile = true;
    return o;
}

struct Panel : ::testing::Test {
    MachineRig rig{WithProfile()};
    // Must stay declared after `rig`: members are initialised in order of declaration, and this
    // reference binds to the rig's machine.
    support::TestMachine& m = *rig.machine;

    // Puts the five buttons in a row at x -6, -4.75, -3.5, -2.25 and -1, apart enough to be
    // pressed one by one, then runs a frame so that each test starts from a machine already
    // running and drawn.
    void SetUp() override {
        float x = -6;
        for (FunctionType f :
             {FunctionType::Spin, FunctionType::IncreaseBet, FunctionType::PayTable,
              FunctionType::Settings, FunctionType::Lobby}) {
            rig.AddButton(f, {x, -4, 0});
            x += 1.25f;
        }
        rig.AddDisplays();
        rig.SetUpLines();
        rig.h.Step(1);
    }
    // One frame handles the press. Tests step once more before they look for text, because the GUI
    // queries read the last frame drawn.
    void Press(FunctionType f) {
        rig.TapButton(f);
        rig.h.Step(1);
    }
    // Taps the centre of a GUI rectangle drawn last frame (GUI origin top left).
    void TapGui(const platform::Rect& r) {
        // Taps count y from the bottom and GUI rectangles from the top, so the centre is flipped.
        // On a screen 720 high, a rectangle at y 100 that is 30 high is tapped at 720 - 115 = 605.
        rig.h.Tap({r.x + r.w / 2, rig.h.screenSize.y - (r.y + r.h / 2)});
        rig.h.Step(1);
    }
    // The button with `text` on the row whose label is `row`.
    std::optional<platform::Rect> OnRow(const std::string& row, const std::string& text) {
        // Several rows carry the same button text, such as "ON" or "+", so the button is picked by
        // having exactly the same y as the row's label. No match gives nullopt, which also lets a
        // test ask which state a switch shows.
        const auto labels = rig.h.GuiWithText(row);
        if (labels.empty()) return std::nullopt;
        for (const GuiCommand& c : rig.h.GuiWithText(text))
            if (c.kind == GuiCommand::Button && c.rect.y == labels[0].rect.y) return c.rect;
        return std::nullopt;
    }
    void PressOnRow(const std::string& row, const std::string& text) {
        auto r = OnRow(row, text);
        // A failed ASSERT leaves only this helper, not the calling test, which goes on and may
        // report further failures.
        ASSERT_TRUE(r) << "no \"" << text << "\" on the row \"" << row << "\"";
        TapGui(*r);
    }
    platform::SettingsStore& store() { return rig.h->store(); }
};

TEST_F(Panel, TheSettingsButtonOpensItAndTheXClosesIt) {
    EXPECT_TRUE(rig.h.GuiWithText("SETTINGS").empty());
    Press(FunctionType::Settings);
    EXPECT_TRUE(m.settingsPanel.IsOpen());
    rig.h.Step(1);
    ASSERT_EQ(rig.h.GuiWithText("SETTINGS").size(), 1u);
    for (const char* row :
         {"Music volume", "Effects volume", "Turbo spins", "Slam stop", "Big win celebration",
          "Level-up banner", "Background music", "Reduced motion", "Confirm large bets"})
        EXPECT_EQ(rig.h.GuiWithText(row).size(), 1u) << row;
    // The panel stands on the screen, and everything in it is drawn uncut.
    int panels = 0;
    // Each BeginGroup command is taken as a panel and its rectangle must lie within the screen.
    // The count afterwards makes sure that the loop checked exactly one.
    for (const GuiCommand& c : rig.h->LastDrawList().gui) {
        if (c.kind != GuiCommand::BeginGroup) continue;
        ++panels;
        EXPECT_GE(c.rect.x, 0);
        EXPECT_LE(c.rect.x + c.rect.w, rig.h.screenSize.x);
        EXPECT_GE(c.rect.y, 0);
        EXPECT_LE(c.rect.y + c.rect.h, rig.h.screenSize.y);
    }
    EXPECT_EQ(panels, 1);
    for (const char* text : {"SETTINGS", "RESET PROGRESS", "Confirm large bets"}) {
        const GuiCommand c = rig.h.GuiWithText(text).at(0);
        // A clip smaller than the text's own rectangle would mean that part of it is cut off. The
        // `at(0)` above throws if the text was not drawn at all.
        EXPECT_NEAR(c.clip.w, c.rect.w, 0.01f) << text;
        EXPECT_NEAR(c.clip.h, c.rect.h, 0.01f) << text;
    }
    ASSERT_TRUE(rig.h.PressGuiButton("X"));
    rig.h.Step(1);
    EXPECT_FALSE(m.settingsPanel.IsOpen());
    // The panel closes in the frame that handles the press. One more frame is drawn without it
    // before its title is looked for.
    rig.h.Step(1);
    EXPECT_TRUE(rig.h.GuiWithText("SETTINGS").empty());
}

TEST_F(Panel, EverySwitchFlipsItsSettingAndStoresItAtOnce) {
    struct Case {
        const char* row;
        // A pointer to member, so that one loop can read a different setting for each case through
        // `m.settings.*c.field`.
        bool Preferences::*field;
        const char* key;
        bool byDefault;
    };
    const Case cases[] = {
        {"Turbo spins", &Preferences::turbo, "Turbo", false},
        {"Slam stop", &Preferences::slamStop, "SlamStop", false},
        {"Big win celebration", &Preferences::bigWins, "BigWinCelebration", true},
        {"Level-up banner", &Preferences::levelUpBanner, "LevelUpBanner", true},
        {"Background music", &Preferences::music, "BackgroundMusic", true},
        {"Reduced motion", &Preferences::reducedMotion, "ReducedMotion", false},
        {"Confirm large bets", &Preferences::confirmLargeBets, "ConfirmLargeBets", false},
    };
    Press(FunctionType::Settings);
    rig.h.Step(1);
    for (const Case& c : cases) {
        const bool from = c.byDefault;
        EXPECT_EQ(m.settings.*c.field, from) << c.row << ": a new player's default";
        // A switch is labelled with its present state, so the button to press is the one reading
        // the old value. Turbo starts false: "OFF" is pressed, the field turns true, 1 is stored
        // and the row then reads "ON".
        PressOnRow(c.row, from ? "ON" : "OFF");
        rig.h.Step(1);  // drawn anew
        EXPECT_EQ(m.settings.*c.field, !from) << c.row;
        // The fallback of -1 keeps a key that was never written apart from a stored 0.
        EXPECT_EQ(store().GetInt(c.key, -1), from ? 0 : 1) << c.key;
        EXPECT_TRUE(OnRow(c.row, from ? "OFF" : "ON")) << c.row << " shows its new state";
        // Flipping back tests the other direction and leaves the setting at its default.
        PressOnRow(c.row, from ? "OFF" : "ON");
        rig.h.Step(1);
        EXPECT_EQ(m.settings.*c.field, from) << c.row;
        EXPECT_EQ(store().GetInt(c.key, -1), from ? 1 : 0) << c.key;
    }
    EXPECT_EQ(m.currentBet, 3) << "no press reached the machine behind the panel";
    EXPECT_TRUE(m.spinRequests.empty());
}

TEST_F(Panel, VolumesStepByATenthStopAtBothEndsAndReachTheSoundOfTheirChannel) {
    Press(FunctionType::Settings);
    rig.h.Step(1);
    // Two matches, one for each volume row, since both start at full.
    EXPECT_EQ(rig.h.GuiWithText("100%").size(), 2u);
    PressOnRow("Effects volume", "+");
    EXPECT_FLOAT_EQ(m.settings.effectsVolume, 1) << "already at the top";
    for (int i = 0; i < 3; ++i)
        PressOnRow("Effects volume", "-");
    EXPECT_FLOAT_EQ(m.settings.effectsVolume, 0.7f);
    EXPECT_FLOAT_EQ(store().GetFloat("EffectsVolume", -1), 0.7f);
    EXPECT_FLOAT_EQ(m.settings.musicVolume, 1) << "the other volume stays";
    EXPECT_EQ(rig.h.GuiWithText("70%").size(), 1u);
    // Two presses more than the ten steps from 1 to 0, so the last ones must leave the volume at 0
    // and not take it below.
    for (int i = 0; i < 12; ++i)
        PressOnRow("Music volume", "-");
    EXPECT_FLOAT_EQ(m.settings.musicVolume, 0);
    EXPECT_EQ(rig.h.GuiWithText("0%").size(), 1u);

    // An effect plays at its own volume times the effects volume; a music output at the music
    // volume's, and one already playing follows a change within a frame.
    auto& effect = rig.h->CreateObject("Effect")->AddComponent<platform::SoundOutput>();
    auto& music = rig.h->CreateObject("Music")->AddComponent<platform::SoundOutput>();
    music.channel = platform::SoundChannel::Music;
    music.clip = support::Clip("Loop", 10);
    music.loop = true;
    music.volume = 0.5f;
    rig.h.Step(1);
    effect.volume = 0.5f;
    effect.PlayOneShot(support::Clip("Ding", 1));
    music.Play();
    // A reference to the growing list, so the event caused by the later volume change shows up in
    // it without being fetched again.
    const auto& events = rig.h.audio()->events;
    ASSERT_GE(events.size(), 2u);
    // The effect was started before the music, so it is the last event but one: 0.5 * 0.7 = 0.35.
    // The music gives 0.5 * 0 = 0.
    EXPECT_FLOAT_EQ(events[events.size() - 2].volume, 0.35f);
    EXPECT_FLOAT_EQ(events.back().volume, 0);
    PressOnRow("Music volume", "+");
    rig.h.Step(1);
    // The sound already playing gets a change of volume, not a new start: one step up makes the
    // music volume 0.1, and 0.5 * 0.1 = 0.05.
    EXPECT_EQ(events.back().kind, platform::SoundEvent::Volume);
    EXPECT_FLOAT_EQ(events.back().volume, 0.05f);
}

TEST_F(Panel, SettingsAreReadAtStartSoTheySurviveARestart) {
    Preferences chosen;
    chosen.musicVolume = 0.3f;
    chosen.effectsVolume = 0.6f;
    chosen.reducedMotion = true;
    chosen.confirmLargeBets = true;
    chosen.Save(store());

    // A machine started on a store that holds them, as the next run's would.
    MachineRig again;
    // Saved before the first step, because the settings are read when the machine starts.
    chosen.Save(again.h->store());
    again.h.Step(1);
    // Compares the whole set, so the fields left at their defaults must come through as well as
    // the four chosen ones.
    EXPECT_EQ(again.machine->settings, chosen);
    EXPECT_FLOAT_EQ(again.h->ChannelVolume(platform::SoundChannel::Music), 0.3f);
    EXPECT_FLOAT_EQ(again.h->ChannelVolume(platform::SoundChannel::Effects), 0.6f);
    EXPECT_EQ(Preferences::Load(store()), chosen);
}

TEST_F(Panel, ResetAsksFirstWaitsForTheSpinAndStartsAgainInTheLobby) {
    int lobbies = 0;
    // The counter goes up each time the Lobby scene is built, which is how the test sees that the
    // machine was left.
    rig.h->RegisterScene("Lobby", [&](platform::Engine&) { ++lobbies; });
    common::UserData& profile = *m.userData;
    // Coins and experience move away from a new player's values, so the reset has something to
    // undo. The 1000 coins at the start become 5000.
    profile.AddCoins(4000, false, 0);
    profile.AddExperience(2500);
    store().SetString("LastCollection", "12345");
    Press(FunctionType::Settings);
    rig.h.Step(1);

    ASSERT_TRUE(rig.h.PressGuiButton("RESET PROGRESS"));
    // Two frames: one to handle the press and one to draw what it leads to.
    rig.h.Step(2);
    ASSERT_TRUE(rig.h.PressGuiButton("KEEP"));
    rig.h.Step(2);
    EXPECT_FLOAT_EQ(profile.coins, 5000) << "kept";
    EXPECT_FALSE(rig.h.GuiWithText("RESET PROGRESS").empty());

    m.busy = true;  // a spin would be lost: the button does nothing
    ASSERT_TRUE(rig.h.PressGuiButton("RESET PROGRESS"));
    rig.h.Step(2);
    // "RESET" is the button that confirms, so its absence shows that the question never came up
    // while the machine was busy.
    EXPECT_TRUE(rig.h.GuiWithText("RESET").empty());
    m.busy = false;

    ASSERT_TRUE(rig.h.PressGuiButton("RESET PROGRESS"));
    rig.h.Step(2);
    ASSERT_TRUE(rig.h.PressGuiButton("RESET"));
    rig.h.Step(2);
    EXPECT_FLOAT_EQ(profile.coins, 1000);
    EXPECT_EQ(profile.level, 1);
    EXPECT_FLOAT_EQ(profile.experience, 0);
    // Checked in the store as well as in the profile, since a reset held only in memory would be
    // undone at the next start.
    EXPECT_FLOAT_EQ(store().GetFloat("Coins"), 1000);
    EXPECT_EQ(store().GetInt("Level"), 1);
    EXPECT_FLOAT_EQ(store().GetFloat("ExperienceToLevel"), 1000);
    EXPECT_FALSE(store().HasKey("LastCollection")) << "the gift is due, as on a first run";
    // One visit over the whole test: neither KEEP nor the press while busy led to the lobby.
    EXPECT_EQ(lobbies, 1) << "the machine may be one the new level does not open";
}

// While the pay table or the panel is up, a press on a button it does not cover (its rim) does
// nothing: the player cannot see what it would hit.
TEST_F(Panel, AnOpenOverlayKeepsEveryPressOffTheMachine) {
    int lobbies = 0;
    rig.h->RegisterScene("Lobby", [&](platform::Engine&) { ++lobbies; });
    for (FunctionType overlay : {FunctionType::PayTable, FunctionType::Settings}) {
        Press(overlay);
        ASSERT_TRUE(m.OverlayOpen());
        // The list includes the buttons that open the overlays, so pressing one must neither close
        // the open overlay nor bring up the other.
        for (FunctionType f : {FunctionType::Spin, FunctionType::IncreaseBet, FunctionType::Lobby,
                               FunctionType::Settings, FunctionType::PayTable}) {
            Press(f);
            // The same spot again as a touch, because Press only tries a tap and both kinds of
            // input have to be held back.
            rig.h.TouchBegin(rig.ScreenPoint(rig.buttons.at(f)->Position()));
            rig.h.Step(2);
        }
        EXPECT_TRUE(m.spinRequests.empty());
        EXPECT_EQ(m.currentBet, 3);
        EXPECT_EQ(lobbies, 0);
        EXPECT_TRUE(overlay == FunctionType::PayTable ? m.showPayTable : m.settingsPanel.IsOpen());
        m.CloseOverlays();
        rig.h.Step(1);
    }
    // Shows that the buttons do work in this setup, so the silence above came from the overlay.
    Press(FunctionType::Spin);
    EXPECT_EQ(m.spinRequests.size(), 1u) << "closed, the machine takes presses again";
}

}  // namespace
