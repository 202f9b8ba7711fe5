// The ad network's card is GUI that the engine draws over the game: in the draw list with its
// title and countdown, its Skip button pressed like any other button, and while it is up the
// frame's presses, touches and keys are its own, not the game's.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/ad_card.h"
#include "platform/engine.h"
#include "platform/headless/headless.h"
#include "platform/local_ads.h"

using namespace platform;

namespace {

// A piece of the game under the card: a GUI button over the Skip button's place, and what the
// component hears of the frame's input.
struct UnderTheCard : Component {
    int guiPresses = 0, pointerPresses = 0, touches = 0, keys = 0;
    void FrameUpdate() override {
        const Input& in = engine().input();
        if (in.GetMouseButtonDown()) ++pointerPresses;
        if (in.TouchCount() > 0) ++touches;
        if (in.KeyPressed(Key::Space)) ++keys;
    }
    void GuiPass() override {
        if (engine().gui().Button(AdSkipButton(engine().gui().ScreenSize()), "Spin")) ++guiPresses;
    }
};

struct Rig {
    Rig() {
        LocalAdOptions options;
        options.loadSeconds = 0;
        auto network = std::make_unique<LocalAdNetwork>(options);
        ads = network.get();
        h->SetAds(std::move(network));
        ads->Initialize("card-test", true);
        game = &h->CreateObject("Game")->AddComponent<UnderTheCard>();
        h.Step();
    }
    void Show(const char* placement) {
        ads->Show(ads->GetPlacementContent(placement),
                  [this](ShowResult r) { results.push_back(r); });
    }
    // The centre of the Skip button, in screen pixels from the bottom left.
    Vec2 OnSkip() {
        const Rect r = AdSkipButton(h.screenSize);
        return {r.x + r.w / 2, h.screenSize.y - (r.y + r.h / 2)};
    }
    bool CardSays(const std::string& text) { return !h.GuiWithText(text).empty(); }

    Headless h;
    LocalAdNetwork* ads = nullptr;
    UnderTheCard* game = nullptr;
    std::vector<ShowResult> results;
};

}  // namespace

TEST(AdCard, IsInTheDrawListWithItsCountdownAndRewardedVideosHaveASkipButton) {
    struct Case {
        const char* placement;
        const char* title;
        const char* message;
        double seconds;
        bool skip;
    };
    const Case cases[] = {
        {LocalAdNetwork::kInterstitialPlacement, "Advertisement", "The game goes on in a moment", 5,
         false},
        {LocalAdNetwork::kRewardedPlacement, "Rewarded Video",
         "Watch to the end to earn your coins", 15, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placement);
        Rig rig;
        EXPECT_FALSE(rig.CardSays(c.title)) << "no card before the show";
        rig.Show(c.placement);
        rig.h.Step();
        EXPECT_TRUE(rig.CardSays(c.title));
        EXPECT_TRUE(rig.CardSays(c.message));
        EXPECT_TRUE(rig.CardSays(std::to_string(static_cast<int>(c.seconds))));
        const std::vector<GuiCommand> skip = rig.h.GuiWithText("Skip");
        ASSERT_EQ(skip.size(), c.skip ? 1u : 0u);
        if (c.skip) {
            EXPECT_EQ(skip[0].kind, GuiCommand::Button);
        }
        // Drawn over the game: the card's commands come after the game's own.
        const auto& gui = rig.h->LastDrawList().gui;
        ASSERT_FALSE(gui.empty());
        EXPECT_EQ(gui.front().text, "Spin");
        rig.h.StepSeconds(3);
        EXPECT_TRUE(rig.CardSays(std::to_string(static_cast<int>(c.seconds) - 3)));
        EXPECT_TRUE(rig.CardSays("seconds left"));
        rig.h.StepSeconds(c.seconds);
        EXPECT_FALSE(rig.CardSays(c.title)) << "gone when its time is up";
        EXPECT_EQ(rig.results, std::vector<ShowResult>{ShowResult::Finished});
    }
}

TEST(AdCard, SkipIsAPressOfItsButtonAndNothingUnderTheCardHearsTheFrame) {
    Rig rig;
    rig.Show(LocalAdNetwork::kRewardedPlacement);
    rig.h.Step();

    // Presses anywhere, a touch and a key: all the card's; only Skip does something.
    rig.h.Tap({100, 100});
    rig.h.Step();
    rig.h.TouchBegin({200, 200});
    rig.h.Key(Key::Space);
    rig.h.Step();
    EXPECT_TRUE(rig.ads->Showing());
    EXPECT_EQ(rig.game->pointerPresses, 0);
    EXPECT_EQ(rig.game->touches, 0);
    EXPECT_EQ(rig.game->keys, 0);

    EXPECT_TRUE(rig.h.PressGuiButton("Skip"));
    rig.h.Step();
    EXPECT_FALSE(rig.ads->Showing());
    EXPECT_EQ(rig.results, std::vector<ShowResult>{ShowResult::Skipped});
    EXPECT_EQ(rig.game->guiPresses, 0) << "the game's button under Skip was not pressed";
    EXPECT_EQ(rig.game->pointerPresses, 0);

    // With the card gone the same press is the game's again.
    rig.h.Tap(rig.OnSkip());
    rig.h.Step();
    EXPECT_EQ(rig.game->guiPresses, 1);
    EXPECT_EQ(rig.game->pointerPresses, 1);
}

TEST(AdCard, AnInterstitialCannotBeSkippedByAPressWhereSkipWouldBe) {
    Rig rig;
    rig.Show(LocalAdNetwork::kInterstitialPlacement);
    rig.h.Step();
    rig.h.Tap(rig.OnSkip());
    rig.h.Step();
    EXPECT_TRUE(rig.ads->Showing());
    EXPECT_TRUE(rig.results.empty());
    EXPECT_EQ(rig.game->guiPresses, 0);
}
