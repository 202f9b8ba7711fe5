// The row of machine buttons: unlocking by the stored level, locks and hints, placeholders, and
// the clipping group.
#include <gtest/gtest.h>

#include <algorithm>

#include "lobby_fixture.h"
#include "overlays/style.h"

namespace lobby_test {
namespace {

using platform::GuiCommand;

// Checks the row of machine tiles by reading the drawn commands and pressing at their positions.
// The entries are handed to the lobby when its scene loads, so a test edits them before Open,
// while the stored level may change at any time and shows after the next Step. The default entries
// lead to the one registered machine scene, whose loads are counted, so a press that got through
// can be told from one that was blocked.
class MachineRowTest : public LobbyTest {
  protected:
    MachineRowTest() {
        // Reads the member at load time and not here, so entries changed in a test body still
        // reach the lobby.
        configure = [this](lobby::Lobby& l) { l.slotData = entries; };
    }

    /// The button drawn for an icon, and whether its lock and hint are drawn.
    GuiCommand ButtonOf(const platform::TextureRef& icon) {
        auto b = Drawn(GuiCommand::Button, icon);
        EXPECT_EQ(b.size(), 1u) << icon->name;
        // A missing button fails the expectation but does not stop the test, so an empty command
        // is returned instead of reading past the end of the list.
        return b.empty() ? GuiCommand{} : b[0];
    }
    size_t Locks() { return Drawn(GuiCommand::Label, lockTexture).size(); }
    size_t Hints(const std::string& text) {
        size_t n = 0;
        // Adds one only for labels, so a button or group with the same text is not counted.
        for (const auto& c : h.GuiWithText(text))
            n += c.kind == GuiCommand::Label;
        return n;
    }
    // Writes to the store and leaves the profile object alone. The row follows it on the next
    // frame.
    void SetLevel(int level) { h->store().SetInt("Level", level); }

    platform::TextureRef vegas = MakeTexture("Vegas");
    platform::TextureRef drop = MakeTexture("Drop");
    platform::TextureRef soon = MakeTexture("ComingSoon Logo");
    // The third entry differs from the others only in its icon and level. It gets no lock, so lock
    // counts cover the first two.
    std::vector<common::LevelInfo> entries = {
        {vegas, "VegasSlots", 3, false},
        {drop, "VegasSlots", 4, false},
        {soon, "VegasSlots", 99, false},
    };
};

TEST_F(MachineRowTest, LevelEqualToTheNeededOneOpensTheEntry) {
    Open();
    SetLevel(3);
    h.Step();
    EXPECT_EQ(Locks(), 1u);  // only the level-4 entry
    TapOn(ButtonOf(vegas));
    EXPECT_EQ(machineLoads, 1);
    EXPECT_EQ(h->CurrentScene(), "VegasSlots");
}

TEST_F(MachineRowTest, OneLevelBelowShowsTheLockAndUnderThePointerTheNeededLevel) {
    Open();
    SetLevel(2);
    h.Step();
    const GuiCommand button = ButtonOf(vegas);
    EXPECT_EQ(Locks(), 2u);
    EXPECT_EQ(Hints("Level 3"), 0u);  // pointer elsewhere

    const auto locks = Drawn(GuiCommand::Label, lockTexture);
    // The fixture's lock offset of 30, 20 is taken from the button's corner, and the lock is 40 by
    // 40.
    EXPECT_EQ(locks[0].rect, (platform::Rect{button.rect.x + 30, button.rect.y + 20, 40, 40}));

    TapOn(button);  // the pointer stays on it afterwards
    EXPECT_EQ(machineLoads, 0);
    EXPECT_EQ(h->CurrentScene(), "Lobby");
    auto hint = h.GuiWithText("Level 3");
    ASSERT_EQ(hint.size(), 1u);
    // The hint is as wide as the button and covers the upper 40 of its 80 pixels.
    EXPECT_EQ(hint[0].rect, (platform::Rect{button.rect.x, button.rect.y, 100, 40}));
    EXPECT_EQ(Hints("Level 4"), 0u);
}

TEST_F(MachineRowTest, PlaceholderSaysWhatItIsNeverLocksAndNeverLoads) {
    Open();
    // Levels far below, just below, at and far above the entry's 99, since reaching the number
    // must not turn the placeholder into a button.
    for (int level : {0, 98, 99, 1000}) {
        SetLevel(level);
        h.Step();
        // A picture, not a button: nothing to press, and its caption says why.
        EXPECT_TRUE(Drawn(GuiCommand::Button, soon).empty()) << "level " << level;
        const auto pictures = Drawn(GuiCommand::Label, soon);
        ASSERT_EQ(pictures.size(), 1u);
        const GuiCommand button = pictures[0];
        EXPECT_EQ(Hints("Coming soon"), 1u);
        // The other entries may still be locked, so this looks only for a lock at the place where
        // the placeholder's own would be.
        for (const auto& lock : Drawn(GuiCommand::Label, lockTexture))
            EXPECT_NE(lock.rect.x, button.rect.x + 30) << "level " << level;
        // Also leaves the pointer on the tile, which is when a locked machine would show its
        // needed level.
        TapOn(button);
        EXPECT_EQ(Hints("Level 99"), 0u);
        EXPECT_EQ(machineLoads, 0) << "level " << level;
    }
}

TEST_F(MachineRowTest, GroupIsEightButtonsWideAndClipsTheEighthBy34Pixels) {
    entries.clear();
    std::vector<platform::TextureRef> icons;
    for (int i = 0; i < 9; ++i) {
        icons.push_back(MakeTexture("Machine" + std::to_string(i)));
        // Entry 1 gets no icon, to show that a gap keeps its place in the row.
        entries.push_back({i == 1 ? nullptr : icons.back(), "VegasSlots", 0, false});
    }
    Open();

    const float gw = 8 * 100 + 30;
    const auto& gui = h->LastDrawList().gui;
    auto group = std::find_if(gui.begin(), gui.end(),
                              [](const GuiCommand& c) { return c.kind == GuiCommand::BeginGroup; });
    ASSERT_NE(group, gui.end());
    // 830 wide and centred on a 1280-pixel screen, so the group starts at x 225.
    EXPECT_EQ(group->rect,
              (platform::Rect{640 - gw / 2, 190, gw, 90 + lobby::Lobby::kCaptionHeight}));
    EXPECT_EQ(group->style.name, "Box");

    // Entry 1 has no icon: nothing drawn, but entry 2 keeps its place.
    EXPECT_TRUE(Drawn(GuiCommand::Button, icons[1]).empty());
    // Tiles start 8 pixels in and repeat every 108, the 100-pixel button and a gap of 8.
    EXPECT_EQ(ButtonOf(icons[2]).rect.x, group->rect.x + 8 + 2 * 108);
    for (int i : {0, 2, 6})
        EXPECT_EQ(ButtonOf(icons[i]).clip.w, 100) << i;
    // The eighth tile starts at 8 + 7 * 108 = 764 and would end at 864, which is 34 past the
    // group's 830. The ninth starts at 872, wholly outside.
    EXPECT_EQ(ButtonOf(icons[7]).clip.w, 100 - 34);
    EXPECT_EQ(ButtonOf(icons[8]).clip.w, 0);

    // The hidden ninth entry cannot be pressed, even where it would lie.
    const GuiCommand ninth = ButtonOf(icons[8]);
    // Aims at the centre of the full rectangle. TapOn would use the visible part, which has no
    // width here. The y is flipped because taps count from the bottom of the screen.
    h.Tap({ninth.rect.x + 50, h.screenSize.y - (ninth.rect.y + 40)});
    h.Step();
    EXPECT_EQ(machineLoads, 0);
}

TEST_F(MachineRowTest, LevelReachedInAMachineOpensTheButtonOnTheNextVisit) {
    // Lowered to the starting level, so this machine can be entered and the other one is still
    // locked.
    entries[0].levelToUnlock = 1;
    Open();
    EXPECT_EQ(h->store().GetInt("Level"), 1);
    EXPECT_EQ(Locks(), 1u);

    // Play a machine: the profile levels up there and stores the level.
    TapOn(ButtonOf(vegas));
    ASSERT_EQ(h->CurrentScene(), "VegasSlots");
    Profile()->AddExperience(1000);
    Profile()->AddExperience(1000);
    // Level 4 comes at 4000 in total: the first two calls reach levels 2 and 3, and this one the
    // next. The store is checked with no frame in between.
    Profile()->AddExperience(2000);
    ASSERT_EQ(h->store().GetInt("Level"), 4);

    Open();
    EXPECT_EQ(Locks(), 0u);
    EXPECT_EQ(h->FindAllWithTag("Player").size(), 1u);
    TapOn(ButtonOf(drop));
    EXPECT_EQ(machineLoads, 2);
}

TEST_F(MachineRowTest, EachTileIsNamedAndALockedOneSaysItsLevelAndTheWayThere) {
    entries = {{vegas, "VegasReels", 1, false}, {drop, "GemDrop", 3, false}};
    Open();
    auto* profile = Profile();
    ASSERT_NE(profile, nullptr);
    ASSERT_EQ(profile->level, 1);
    EXPECT_EQ(Hints("Vegas Reels"), 1u);
    EXPECT_EQ(Hints("Gem Drop"), 1u);
    EXPECT_EQ(Hints("Opens at level 3"), 1u);
    EXPECT_EQ(Hints("Opens at level 1"), 0u) << "an open machine needs no level";

    // The bar under the locked tile fills as the experience nears level 3's.
    auto barWidth = [&] {
        const GuiCommand tile = ButtonOf(drop);
        float widest = 0;
        for (const GuiCommand& c : h->LastDrawList().gui)
            if (c.kind == GuiCommand::Label && c.text.empty() && !c.texture &&
                c.rect.y > tile.rect.y + tile.rect.h + 30 && c.rect.x >= tile.rect.x &&
                c.style.backgroundColor == common::style::kLit)
                widest = std::max(widest, c.rect.w);
        return widest;
    };
    const float empty = barWidth();
    // AddExperience takes an amount to add, so what the profile already holds is taken off to land
    // exactly on half of level 3's total.
    profile->AddExperience(profile->ExperienceFor(3) / 2 - profile->experience);
    h.Step();
    const float half = barWidth();
    EXPECT_GT(half, empty);
    // A full bar is the tile's width less 8, so 92 pixels, and half is 46. The share is of the
    // whole experience for level 3, not of the current level's span.
    EXPECT_NEAR(half, (ButtonOf(drop).rect.w - 8) / 2, 1.5f);
}

TEST_F(MachineRowTest, StoredLevelIsReadOnEveryPass) {
    Open();
    EXPECT_EQ(Locks(), 2u);
    SetLevel(4);
    h.Step();
    EXPECT_EQ(Locks(), 0u);
    // The level goes down again as well, so a row that only ever unlocked tiles would fail here.
    SetLevel(3);
    h.Step();
    EXPECT_EQ(Locks(), 1u);
}

TEST_F(MachineRowTest, AnUnknownSceneNameIsReportedAndTheLobbyStays) {
    entries[0].sceneName = "NoSuchMachine";
    // Level 0 keeps the lock out of the way, so the press really asks for the unknown scene.
    entries[0].levelToUnlock = 0;
    Open();
    TapOn(ButtonOf(vegas));
    EXPECT_EQ(h->CurrentScene(), "Lobby");
    EXPECT_NE(h->Find("Lobby"), nullptr);
}

}  // namespace
}  // namespace lobby_test
