// What a screen reader is told as the shipped reel machine plays: each spin's end with the
// balance, a balance that changed otherwise, a level reached, and the machine's messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/announcer.h"
#include "app/play_session.h"
#include "machine/slot_machine.h"
#include "overlays/spoken.h"
#include "platform/headless/headless.h"
#include "profile/user_data.h"
#include "rules/text_format.h"
#include "scenes/scene_loader.h"
#include "support/support.h"

namespace {

// Plays the shipped machine without a window and checks every sentence against the machine's book
// and the player's profile. Played loads the lobby, then the reel scene, and its Step follows each
// engine frame with one announcer update, so said keeps the lines in the order they came. The test
// empties said before each event, steps a few frames and reads the list from the front.
struct Played {
    platform::Headless h;
    app::Announcer announcer;
    std::vector<std::string> said;
    common::SlotMachine* m = nullptr;

    // A constructor cannot use ASSERT, so a failed load is only recorded here and the test checks
    // m itself before using it.
    Played() {
        scenes::InstallSceneFiles(h.engine(), support::AssetsDir());
        EXPECT_TRUE(h->LoadScene("Lobby")) << h->LastSceneError();
        Step(2);
        EXPECT_TRUE(h->LoadScene("VegasReels")) << h->LastSceneError();
        Step(2);
        m = app::FindMachine(h.engine());
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            h.Step();
            for (std::string& line : announcer.Update(h.engine()))
                said.push_back(line);
        }
    }
    common::UserData& Profile() { return *common::UserData::Of(h.engine()); }
};

TEST(Announcer, SaysEachSpinsEndWithTheBalanceAndWhatElseHappens) {
    Played p;
    ASSERT_NE(p.m, nullptr);
    // The message after << is evaluated only on failure, so said[0] is not read while the list is
    // empty.
    EXPECT_TRUE(p.said.empty()) << "nothing to say before anything happens: " << p.said[0];

    // Spins until one wins and one does not, each said once, when it ends.
    bool won = false, lost = false;
    for (int spin = 0; spin < 40 && !(won && lost); ++spin) {
        p.said.clear();
        p.m->PressSpin();
        p.Step();
        ASSERT_TRUE(p.m->SpinInProgress());
        // The cap of 900 frames keeps a spin that never ends from hanging the test.
        for (int f = 0; f < 900 && p.m->SpinInProgress(); ++f)
            p.Step();
        p.Step(3);
        ASSERT_FALSE(p.said.empty()) << "spin " << spin << " ended unsaid";
        // The balance is read after the spin has ended, so it includes any win.
        const std::string balance = common::FormatGrouped(p.Profile().coins, 2);
        const common::Coins win = p.m->book.SpinWin();
        if (win > 0) {
            won = true;
            EXPECT_EQ(p.said[0].rfind("Won ", 0), 0u) << p.said[0];
        } else {
            lost = true;
            EXPECT_EQ(p.said[0], "No win. Balance " + balance);
        }
        EXPECT_NE(p.said[0].find(". Balance " + balance), std::string::npos) << p.said[0];
        EXPECT_EQ(std::count(p.said.begin(), p.said.end(), p.said[0]), 1) << "said once";
    }
    EXPECT_TRUE(won && lost) << "40 spins gave no win and no loss";

    p.said.clear();
    // Coins added outside a spin give a line with no "Won" or "No win" before the balance.
    p.Profile().AddCoins(250, false, 0);
    p.Step(2);
    ASSERT_FALSE(p.said.empty());
    EXPECT_EQ(p.said[0], "Balance " + common::FormatGrouped(p.Profile().coins, 2));
    EXPECT_EQ(common::spoken::Balance(1006), "Balance 1,006.00") << "grouped, to the hundredth";

    p.said.clear();
    // The level and the message change before the same step; the level must be said first, and the
    // message's two parts are joined by a full stop.
    p.Profile().level += 1;
    p.m->Tell({"Autoplay stopped", "A win above 10,000"}, 10);
    p.Step(2);
    EXPECT_EQ(p.said, (std::vector<std::string>{
                          "Level " + common::FormatInteger(p.Profile().level) + " reached",
                          "Autoplay stopped. A win above 10,000"}));
    p.Step(5);
    EXPECT_EQ(p.said.size(), 2u) << "a message still up is not said again";
}

}  // namespace
