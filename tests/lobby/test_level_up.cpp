// The level-up banner on the player object, and the lobby's one-time highlight of the machine a
// level-up opened.
#include <gtest/gtest.h>

#include "lobby_fixture.h"
#include "overlays/level_up.h"
#include "profile/preferences.h"
#include "profile/stored_keys.h"

namespace {

using common::LevelUpBanner;

// Checks that gaining a level shows a banner on the player object and that the next lobby visit
// marks the newly opened machine once. Experience is added to the profile, a frame lets the banner
// react, and the opened machine's scene name travels through the store to the next Open, which
// draws the "NEW" badge. The banner preference is written before the lobby opens in the tests that
// depend on it. Level 2 belongs to a placeholder, so the first real machine to open is at level 3.
class LevelUp : public lobby_test::LobbyTest {
  protected:
    LevelUp() {
        configure = [this](lobby::Lobby& l) {
            l.slotData = {{reels, "VegasReels", 1, false},
                          {drop, "GemDrop", 3, false},
                          {lobby_test::MakeTexture("ComingSoon Logo"), "Later", 2, false}};
        };
    }
    void BannerOn(bool on) {
        // Loads the stored preferences first, so saving changes the banner switch and leaves the
        // others as they were.
        common::Preferences p = common::Preferences::Load(h->store());
        p.levelUpBanner = on;
        p.Save(h->store());
    }
    LevelUpBanner* Banner() {
        auto* p = h->FindWithTag("Player");
        return p ? p->GetComponent<LevelUpBanner>() : nullptr;
    }
    // Looks for the badge anywhere in the last frame. Which tile it sits on has to be checked by
    // position.
    bool Highlighted() { return !h.GuiWithText("NEW").empty(); }

    platform::TextureRef reels = lobby_test::MakeTexture("Reels");
    platform::TextureRef drop = lobby_test::MakeTexture("Drop");
};

TEST_F(LevelUp, ShowsTheNewLevelAndTheMachineItOpens) {
    BannerOn(true);
    Open();
    ASSERT_NE(Banner(), nullptr) << "the lobby gives the player its banner";
    EXPECT_FALSE(Banner()->Showing());

    Profile()->AddExperience(1000);  // level 2: opens nothing (the placeholder never opens)
    h.Step();
    ASSERT_TRUE(Banner()->Showing());
    EXPECT_EQ(Banner()->Lines(), (std::vector<std::string>{"LEVEL 2"}));
    EXPECT_EQ(h.GuiWithText("LEVEL 2").size(), 1u);
    // Level 2 opened no machine, so nothing may be left for the next visit to highlight.
    EXPECT_FALSE(h->store().HasKey(common::keys::LobbyHighlight.name));

    Profile()->AddExperience(1000);  // level 3
    h.Step();
    EXPECT_EQ(Banner()->Lines(), (std::vector<std::string>{"LEVEL 3", "Gem Drop unlocked"}));
    EXPECT_EQ(h.GuiWithText("Gem Drop unlocked").size(), 1u);
    // Runs just past the show time, so the banner has ended whichever way the exact edge falls.
    h.StepSeconds(LevelUpBanner::kShowSeconds + 0.1);
    EXPECT_FALSE(Banner()->Showing());
    EXPECT_TRUE(h.GuiWithText("LEVEL 3").empty());
}

TEST_F(LevelUp, TheLobbyHighlightsTheOpenedMachineOnce) {
    BannerOn(true);
    Open();
    EXPECT_FALSE(Highlighted());
    // Crosses levels 2 and 3 in one call, so the machine has to be found although the level jumped
    // by two.
    Profile()->AddExperience(2000);
    h.Step();
    EXPECT_EQ(h->store().GetString(common::keys::LobbyHighlight.name), "GemDrop");
    Open();  // the next visit
    EXPECT_TRUE(Highlighted());
    const auto badge = h.GuiWithText("NEW");
    const auto buttons = Drawn(platform::GuiCommand::Button, drop);
    ASSERT_EQ(buttons.size(), 1u);
    // Tests a point one pixel inside the badge's corner, so the result does not hang on how
    // Contains treats an edge.
    EXPECT_TRUE(buttons[0].rect.Contains({badge[0].rect.x + 1, badge[0].rect.y + 1}))
        << "on the opened machine's button";
    h.Step();
    EXPECT_TRUE(Highlighted()) << "for the whole visit";
    Open();
    EXPECT_FALSE(Highlighted()) << "but only once";
}

TEST_F(LevelUp, NothingShownOnceSwitchedOff) {
    BannerOn(false);
    Open();
    Profile()->AddExperience(2000);
    h.Step();
    // Proves that the level did rise, as otherwise the checks for no banner would pass for the
    // wrong reason.
    EXPECT_EQ(Profile()->level, 3);
    EXPECT_FALSE(Banner()->Showing());
    EXPECT_TRUE(h.GuiWithText("LEVEL 3").empty());
    EXPECT_FALSE(h->store().HasKey(common::keys::LobbyHighlight.name));
}

TEST_F(LevelUp, ALevelLoadedFromTheStoreIsNoLevelUp) {
    platform::SettingsStore& store = h->store();
    store.SetFloat("Coins", 1000);
    store.SetInt("Level", 4);
    // 4500 lies between the last level's 4000 and the next one's 8000, so loading these values
    // cannot itself cause a level-up.
    store.SetFloat("Experience", 4500);
    store.SetFloat("LastLevelExperience", 4000);
    store.SetFloat("ExperienceToLevel", 8000);
    BannerOn(true);
    Open();
    // Several frames, so a banner that compared the loaded level 4 with a new profile's level
    // would have time to appear.
    h.Step(3);
    ASSERT_EQ(Profile()->level, 4);
    EXPECT_FALSE(Banner()->Showing());
}

TEST(LevelUpNames, SceneNamesReadAsWords) {
    EXPECT_EQ(LevelUpBanner::DisplayName("GemDrop"), "Gem Drop");
    EXPECT_EQ(LevelUpBanner::DisplayName("VegasReels"), "Vegas Reels");
    // The first capital gets no space before it.
    EXPECT_EQ(LevelUpBanner::DisplayName("Lobby"), "Lobby");
}

}  // namespace
