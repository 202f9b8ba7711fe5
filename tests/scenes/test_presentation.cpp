// What the player sees and meets in the shipped scenes: the lobby row on screen, the cabinet
// covers hiding every symbol outside the window (at rest and mid-spin), the captioned displays
// off the window, the earn-credits button playing the rewarded video through a real ray cast,
// and where the interstitials come.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "ads/rewarded_videos_script.h"
#include "drop/drop_slots.h"
#include "lobby/lobby.h"
#include "machine/slot_machine.h"
#include "machine/tap_trigger.h"
#include "platform/headless/headless.h"
#include "platform/local_ads.h"
#include "platform/store.h"
#include "platform/text_metrics.h"
#include "profile/user_data.h"
#include "reels/vegas_slots.h"
#include "scenes/scene_loader.h"
#include "support/support.h"

namespace {

using platform::DrawItem;
using platform::Rect;

template <class T>
T* Find(platform::Engine& e) {
    for (platform::SceneObject* o : e.AllObjects())
        if (T* c = o->GetComponent<T>()) return c;
    return nullptr;
}

struct Shipped {
    platform::Headless h;
    platform::LocalAdNetwork* ads = nullptr;
    explicit Shipped(bool drawing = true) {
        auto net = std::make_unique<platform::LocalAdNetwork>(platform::LocalAdOptions{
            .scriptedOutcome = platform::ShowResult::Finished, .resolveAtOnce = true});
        ads = net.get();
        h->SetAds(std::move(net));
        h->SetDrawing(drawing);
        scenes::InstallSceneFiles(h.engine(), support::AssetsDir());
    }
    /// Through the lobby the first time, as the game goes: it makes the player object.
    void Load(const std::string& scene) {
        if (!h->FindWithTag("Player") && scene != "Lobby") Load("Lobby");
        ASSERT_TRUE(h->LoadScene(scene)) << h->LastSceneError();
        h.Step(2);
    }
    size_t Shows(const std::string& placement) const {
        return static_cast<size_t>(
            std::count_if(ads->History().begin(), ads->History().end(),
                          [&](const auto& s) { return s.placementId == placement; }));
    }
};

Rect RectOf(const DrawItem& d) {
    return {d.center.x - d.size.x / 2, d.center.y - d.size.y / 2, d.size.x, d.size.y};
}

bool Under(const platform::SceneObject* o, const std::string& rootName) {
    for (; o; o = o->Parent())
        if (!o->Parent() && o->name == rootName) return true;
    return false;
}

// Checks one frame's draw list: every symbol is drawn before both covers, and whatever part of
// it lies above or below the window (the band between the covers) lies inside the cover there;
// buttons, displays and the player's HUD come after the covers.
// Returns how many symbols reached past the window (and were covered there).
int CheckCovered(const platform::DrawList& list, const common::SlotMachine& m,
                 const std::string& when, int minSymbols = 15) {
    SCOPED_TRACE(when);
    std::set<const platform::Texture*> symbolPictures;
    for (const common::IconInfo& k : m.iconInfo) {
        symbolPictures.insert(k.sprite.get());
        for (const auto& f : k.spriteAnimation)
            symbolPictures.insert(f.get());
    }
    int top = -1, bottom = -1;
    for (size_t i = 0; i < list.scene.size(); ++i) {
        const platform::SceneObject* o = list.scene[i].object;
        if (o && o->name == "CabinetTop") top = static_cast<int>(i);
        if (o && o->name == "CabinetBottom") bottom = static_cast<int>(i);
    }
    EXPECT_GE(top, 0) << "no top cover drawn";
    EXPECT_GE(bottom, 0) << "no bottom cover drawn";
    if (top < 0 || bottom < 0) return 0;
    const Rect topRect = RectOf(list.scene[static_cast<size_t>(top)]);
    const Rect bottomRect = RectOf(list.scene[static_cast<size_t>(bottom)]);
    EXPECT_LE(topRect.y, 0) << "the top cover reaches the screen's top edge";
    EXPECT_GE(bottomRect.y + bottomRect.h, 720) << "the bottom cover reaches the bottom edge";
    const float windowTop = topRect.y + topRect.h, windowBottom = bottomRect.y;
    EXPECT_LT(windowTop, windowBottom);

    int symbols = 0, outside = 0, front = 0;
    for (size_t i = 0; i < list.scene.size(); ++i) {
        const DrawItem& d = list.scene[i];
        if (d.kind == DrawItem::Sprite && symbolPictures.count(d.texture.get())) {
            ++symbols;
            const Rect r = RectOf(d);
            const int at = static_cast<int>(i);
            EXPECT_LT(at, std::min(top, bottom)) << "a symbol drawn over a cover";
            if (r.y < windowTop) {
                ++outside;
                EXPECT_GE(r.x, topRect.x);
                EXPECT_LE(r.x + r.w, topRect.x + topRect.w);
            }
            if (r.y + r.h > windowBottom) {
                ++outside;
                EXPECT_GE(r.x, bottomRect.x);
                EXPECT_LE(r.x + r.w, bottomRect.x + bottomRect.w);
            }
        }
        if (Under(d.object, "Buttons") || Under(d.object, "Displays") ||
            Under(d.object, "Player") || Under(d.object, "FreeSpinPanel")) {
            ++front;
            EXPECT_GT(static_cast<int>(i), std::max(top, bottom))
                << "\"" << d.object->name << "\" is hidden by a cover";
            // The displays and their captions sit off the window, where no symbol shows.
            if (Under(d.object, "Displays")) {
                EXPECT_TRUE(d.center.y > windowBottom || d.center.y < windowTop)
                    << "\"" << d.object->name << "\" sits on the symbols";
            }
        }
    }
    EXPECT_GE(symbols, minSymbols) << "the window's symbols are drawn";
    EXPECT_GT(front, 10);
    return outside;
}

TEST(ShippedPresentation, ReelCoversHideTheStripsAtRestAndMidSpin) {
    Shipped g;
    g.Load("VegasReels");
    auto* m = Find<reels::VegasSlots>(g.h.engine());
    ASSERT_NE(m, nullptr);
    // The strip hangs below the window at rest, and runs past both edges while it spins.
    EXPECT_GT(CheckCovered(g.h->LastDrawList(), *m, "at rest"), 0);
    m->Spin(m->TotalBet());
    int outside = 0;
    for (int frame = 0; frame < 40 && m->spinning; frame += 4) {
        g.h.Step(4);
        outside += CheckCovered(g.h->LastDrawList(), *m, "spin frame " + std::to_string(frame));
    }
    EXPECT_GT(outside, 0);
}

TEST(ShippedPresentation, DropCoversHideFallingGems) {
    Shipped g;
    g.Load("GemDrop");
    auto* m = Find<drop::DropSlots>(g.h.engine());
    ASSERT_NE(m, nullptr);
    auto settled = [&] { return !m->generatingSymbols && !m->spinning && !m->dropping; };
    ASSERT_TRUE(g.h.StepUntil(settled, 15));
    CheckCovered(g.h->LastDrawList(), *m, "at rest");
    // The old gems fall out through the trap doors, the new ones come in from above.
    m->Spin(m->TotalBet());
    int outside = 0;
    for (int frame = 0; frame < 60; frame += 5) {
        g.h.Step(5);
        outside += CheckCovered(g.h->LastDrawList(), *m, "drop frame " + std::to_string(frame), 0);
    }
    EXPECT_GT(outside, 0);
}

TEST(ShippedPresentation, DisplaysCarryTheirCaptions) {
    for (const char* scene : {"VegasReels", "GemDrop"}) {
        SCOPED_TRACE(scene);
        Shipped g;
        g.Load(scene);
        std::map<std::string, int> captions;
        for (const DrawItem& d : g.h->LastDrawList().scene)
            if (d.kind == DrawItem::Text && Under(d.object, "Displays")) ++captions[d.text];
        for (const char* c : {"LINES", "BET", "TOTAL BET", "WIN"})
            EXPECT_EQ(captions[c], 1) << c;
    }
}

TEST(ShippedPresentation, EarnCreditsButtonPlaysTheRewardedVideo) {
    for (const char* scene : {"VegasReels", "GemDrop"}) {
        SCOPED_TRACE(scene);
        Shipped g;
        g.Load(scene);
        auto* m = Find<common::SlotMachine>(g.h.engine());
        ASSERT_NE(m, nullptr);
        ASSERT_NE(m->userData.get(), nullptr);
        platform::SceneObject* button = nullptr;
        for (const common::ButtonInfo& b : m->buttonInfo)
            if (b.functionType == common::ButtonInfo::FunctionType::EarnCredits)
                button = b.sprite.get();
        ASSERT_NE(button, nullptr);
        ASSERT_NE(button->GetComponent<common::TapTrigger>(), nullptr);
        EXPECT_FALSE(button->ActiveSelf()) << "offered only after the first wait";

        g.h.StepSeconds(4);  // the video loads
        button->SetActive(true);
        g.h.Step();
        const platform::Vec3 p = m->MachineView()->WorldToScreenPoint(button->Position());
        g.h.Tap({p.x, p.y});
        g.h.Step(2);
        EXPECT_EQ(g.Shows(platform::LocalAdNetwork::kRewardedPlacement), 1u);
        EXPECT_FALSE(button->ActiveSelf()) << "hidden until the next offer";
        // The finished video is credited by the machine's poll.
        const float before = m->userData->coins;
        g.h.Step(60);
        EXPECT_FLOAT_EQ(m->userData->coins, before + 2000);
    }
}

TEST(ShippedPresentation, InterstitialsComeOnlyAfterPlayNeverOnArrival) {
    Shipped g(false);
    g.Load("Lobby");
    g.h.StepSeconds(200);
    EXPECT_EQ(g.Shows(platform::LocalAdNetwork::kInterstitialPlacement), 0u)
        << "the lobby, where the gift is, shows no interstitial";
    for (const char* scene : {"VegasReels", "GemDrop"}) {
        SCOPED_TRACE(scene);
        const size_t before = g.Shows(platform::LocalAdNetwork::kInterstitialPlacement);
        g.Load(scene);
        EXPECT_NE(Find<ads::RewardedVideosScript>(g.h.engine()), nullptr);
        g.h.StepSeconds(90);
        EXPECT_EQ(g.Shows(platform::LocalAdNetwork::kInterstitialPlacement), before)
            << "none in the first minute and a half of a visit";
        g.h.StepSeconds(5);
        EXPECT_EQ(g.Shows(platform::LocalAdNetwork::kInterstitialPlacement), before + 1);
        g.Load("Lobby");
    }
}

TEST(ShippedPresentation, LobbyRowFitsTheScreenWithEveryEntryVisible) {
    Shipped g;
    g.Load("Lobby");
    auto* lobby = Find<lobby::Lobby>(g.h.engine());
    ASSERT_NE(lobby, nullptr);
    EXPECT_LE(lobby->buttonSize.x, 150);
    EXPECT_LE(8 * lobby->buttonSize.x + 30, 1280) << "the row's group is wider than the screen";
    std::map<std::string, Rect> entries;
    Rect lock;
    for (const platform::GuiCommand& c : g.h->LastDrawList().gui) {
        if (!c.texture) continue;
        // The placeholder is a picture, not a button: it opens nothing.
        if (c.kind == platform::GuiCommand::Button || c.texture->name == "ComingSoon Logo")
            entries[c.texture->name] = c.rect;
        if (c.texture == lobby->lockTexture) lock = c.rect;
        if (entries.count(c.texture->name) || c.texture == lobby->lockTexture) {
            EXPECT_EQ(c.clip, c.rect) << c.texture->name << " is clipped";
        }
    }
    for (const char* name : {"Vegas Reels", "Gem Drop", "ComingSoon Logo"}) {
        ASSERT_TRUE(entries.count(name)) << name;
        const Rect r = entries[name];
        EXPECT_GE(r.x, 0) << name;
        EXPECT_LE(r.x + r.w, 1280) << name;
    }
    // The lock sits on the drop machine, the one that needs level 3.
    const Rect drop = entries["Gem Drop"];
    EXPECT_TRUE(drop.Contains({lock.x, lock.y}) &&
                drop.Contains({lock.x + lock.w - 1, lock.y + lock.h - 1}));
    // Pointing at it names the level it needs.
    g.h.Tap({drop.x + drop.w / 2, 720 - (drop.y + drop.h / 2)});
    g.h.Step();
    const auto hint = g.h.GuiWithText("Level 3");
    ASSERT_EQ(hint.size(), 1u);
    EXPECT_TRUE(drop.Contains({hint[0].rect.x + 1, hint[0].rect.y + 1}));
}

}  // namespace

namespace {

// The gift's countdown in the shipped lobby: the whole line is drawn inside the view and between
// the background's decorative coins, on the 1280 x 720 screen the scenes are laid out for and on
// the smallest (a quarter scale) and a wide (32:9) view alike.
TEST(ShippedPresentation, TheGiftCountdownShowsWholeBetweenTheCoinsAtEverySize) {
    for (const platform::Vec2 size :
         {platform::Vec2{1280, 720}, platform::Vec2{320, 180}, platform::Vec2{2560, 720}}) {
        SCOPED_TRACE(std::to_string(size.x) + " x " + std::to_string(size.y));
        Shipped g;
        g.h.screenSize = size;
        g.h->store().SetString("LastCollection", std::to_string(platform::ToStoredMoment(
                                                     g.h->clock().Now(), g.h->clock())));
        g.Load("Lobby");
        g.h.Step();
        std::vector<platform::GuiCommand> texts;
        for (const platform::GuiCommand& c : g.h->LastDrawList().gui)
            if (c.text.rfind("Free Reward In ", 0) == 0) texts.push_back(c);
        ASSERT_EQ(texts.size(), 2u) << "the text and its shadow";
        EXPECT_EQ(texts[1].text, "Free Reward In 01 : 59 : 59");
        const float s = size.y / 720;
        for (const platform::GuiCommand& c : texts) {
            const Rect box = platform::TextBox(c);
            EXPECT_GE(box.x, 0);
            EXPECT_LE(box.x + box.w, size.x);
            EXPECT_GE(box.y, 0);
            EXPECT_LE(box.y + box.h, size.y);
            // The coins stand 400 px (at 720 high) and more either side of the centre.
            EXPECT_GE(box.x, size.x / 2 - 400 * s);
            EXPECT_LE(box.x + box.w, size.x / 2 + 400 * s);
            EXPECT_GE(c.fontSize, 30 * s) << "still large enough to read";
        }
    }
}

}  // namespace
