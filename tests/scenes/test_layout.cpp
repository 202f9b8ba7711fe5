// Every panel and banner of the shipped machines laid out at the view sizes the game supports
// (the window's 1280x720, a small 320x180 and a wide 32:9): each stays inside the view, shows its
// texts whole, and covers no control the player can still see (the deck's buttons and displays,
// the History, TURBO and AUTO buttons, the line numbers). A panel that dims the whole view first
// hides what lies under the dimming; what is drawn after it must keep clear of the panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "machine/slot_machine.h"
#include "platform/headless/headless.h"
#include "platform/text_metrics.h"
#include "profile/user_data.h"
#include "scenes/scene_loader.h"
#include "support/support.h"

namespace {

using platform::GuiCommand;
using platform::Rect;
using platform::Vec2;

struct View {
    const char* name;
    Vec2 size;
};
constexpr View kViews[] = {
    {"1280x720", {1280, 720}}, {"320x180", {320, 180}}, {"32:9", {2560, 720}}};
constexpr const char* kMachines[] = {"VegasReels", "GemDrop"};

// Shared area of two rectangles, in square pixels.
float Overlap(const Rect& a, const Rect& b) {
    const float w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    const float h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

bool Inside(const Rect& inner, const Rect& outer, float slack = 1) {
    return inner.x >= outer.x - slack && inner.y >= outer.y - slack &&
           inner.x + inner.w <= outer.x + outer.w + slack &&
           inner.y + inner.h <= outer.y + outer.h + slack;
}

std::string Describe(const GuiCommand& c) {
    const char* kinds[] = {"label", "button", "picture", "box", "panel", "end", "deck button"};
    return std::string(kinds[c.kind]) + " \"" + c.text + "\" at " + std::to_string(c.rect.x) + "," +
           std::to_string(c.rect.y) + " " + std::to_string(c.rect.w) + "x" +
           std::to_string(c.rect.h);
}

bool Filled(const GuiCommand& c) {
    return c.style.backgroundColor.a > 0 || c.style.background;
}

bool Visible(const GuiCommand& c) {
    // A target stands for a deck button the scene draws; it draws nothing itself.
    if (c.kind == GuiCommand::EndGroup || c.kind == GuiCommand::Target) return false;
    if (c.kind == GuiCommand::Label) return !c.text.empty() || Filled(c) || c.texture;
    return true;
}

struct Shipped {
    platform::Headless h;
    common::SlotMachine* m = nullptr;

    Shipped(const std::string& scene, Vec2 size) {
        h.screenSize = size;
        h->SetScreenSize(size);
        h->SetDrawing(true);
        scenes::InstallSceneFiles(h.engine(), support::AssetsDir());
        // Through the lobby, as the game goes: it makes the player object (and its skin must
        // not follow the player into the machine).
        EXPECT_TRUE(h->LoadScene("Lobby")) << h->LastSceneError();
        h.Step(2);
        EXPECT_TRUE(h->LoadScene(scene)) << h->LastSceneError();
        h.Step(2);
        for (platform::SceneObject* o : h->AllObjects())
            for (const auto& c : o->Components())
                if (auto* machine = dynamic_cast<common::SlotMachine*>(c.get())) m = machine;
    }

    // The deck as the scene draws it: the machine's buttons and displays, the free-spin counter
    // when it shows, and the player's balance and level.
    std::vector<Rect> Deck() {
        std::vector<const platform::SceneObject*> deck;
        for (const common::ButtonInfo& b : m->buttonInfo)
            if (b.sprite) deck.push_back(b.sprite.get());
        for (const common::DisplayInfo& d : m->displayInfo)
            if (d.textObject) deck.push_back(&d.textObject->object());
        if (m->scatterCountObject) deck.push_back(&m->scatterCountObject->object());
        if (const common::UserData* profile = m->userData.get())
            for (const platform::TextLabel* label :
                 {profile->coinText.get(), profile->levelText.get(), profile->expText.get()})
                if (label) deck.push_back(&label->object());
        std::vector<Rect> out;
        for (const platform::DrawItem& d : h->LastDrawList().scene) {
            if (d.kind != platform::DrawItem::Sprite && d.kind != platform::DrawItem::Text)
                continue;
            if (std::find(deck.begin(), deck.end(), d.object) == deck.end()) continue;
            Vec2 size = d.size;
            if (d.kind == platform::DrawItem::Text)
                size = {platform::TextWidth(d.text, d.fontSize, false),
                        platform::TextHeight(1, d.fontSize)};
            if (d.text.empty() && d.kind == platform::DrawItem::Text) continue;
            out.push_back({d.center.x - size.x / 2, d.center.y - size.y / 2, size.x, size.y});
        }
        return out;
    }

    // Checks the last frame as the player sees it.
    void Check(const std::string& state) {
        SCOPED_TRACE(state);
        const Vec2 screen = h.screenSize;
        const Rect view{0, 0, screen.x, screen.y};
        const auto& gui = h->LastDrawList().gui;

        // The top-level things the player sees: each group as one, and whatever a full-view
        // dimming covers left out.
        struct Element {
            GuiCommand c;
            bool panel;
        };
        std::vector<Element> top;
        bool dimmed = false;
        int depth = 0;
        for (const GuiCommand& c : gui) {
            if (c.kind == GuiCommand::EndGroup) {
                depth = std::max(0, depth - 1);
                continue;
            }
            if (Visible(c)) {
                EXPECT_TRUE(Inside(c.rect, view)) << Describe(c) << " leaves the view";
                if (!c.text.empty() && c.kind != GuiCommand::BeginGroup && c.clip.w > 0) {
                    const Rect text = platform::TextBox(c);
                    EXPECT_TRUE(Inside(text, c.rect, 2)) << Describe(c) << ": its text is cut off";
                    EXPECT_TRUE(Inside(c.rect, c.clip, 1)) << Describe(c) << ": cut by its panel";
                }
            }
            if (depth == 0 && Visible(c)) {
                const bool scrim = Filled(c) && Inside(view, c.rect, 0.5f);
                if (scrim) {
                    top.clear();
                    dimmed = true;
                } else {
                    top.push_back({c, c.kind == GuiCommand::BeginGroup || Filled(c)});
                }
            }
            if (c.kind == GuiCommand::BeginGroup) ++depth;
        }
        for (size_t i = 0; i < top.size(); ++i) {
            for (size_t j = i + 1; j < top.size(); ++j) {
                if (!top[i].panel && !top[j].panel) continue;
                EXPECT_LE(Overlap(top[i].c.rect, top[j].c.rect), 1)
                    << Describe(top[i].c) << " overlaps " << Describe(top[j].c);
            }
        }
        // Over the machine itself nothing may cover the deck, unless the view is dimmed.
        if (dimmed) return;
        for (const Rect& d : Deck())
            for (const Element& e : top)
                EXPECT_LE(Overlap(d, e.c.rect), 1) << Describe(e.c) << " covers a deck control at "
                                                   << d.x << "," << d.y << " " << d.w << "x" << d.h;
    }
};

struct Case {
    const char* state;
    std::function<void(Shipped&)> open;
};

TEST(Layout, EveryPanelAndBannerFitsTheViewAndCoversNoVisibleControl) {
    const Case cases[] = {
        {"at rest", [](Shipped&) {}},
        {"the free-spin award and counter",
         [](Shipped& s) {
             s.m->tempScatter = 3;
             s.m->AwardFreeSpins(false);
         }},
        {"the settings panel", [](Shipped& s) { s.m->Settings(); }},
        {"the settings panel asking to reset",
         [](Shipped& s) {
             s.m->Settings();
             s.h.Step(1);
             ASSERT_TRUE(s.h.PressGuiButton("RESET PROGRESS"));
         }},
        {"the settings panel in high contrast",
         [](Shipped& s) {
             common::Preferences p = s.m->aids.Prefs();
             p.highContrast = true;
             s.m->aids.SetPrefs(p);
             s.m->Settings();
         }},
        {"the pay table", [](Shipped& s) { s.m->PayTable(); }},
        {"the history panel", [](Shipped& s) { s.m->History(); }},
        {"the autoplay menu", [](Shipped& s) { s.m->aids.OpenMenu(); }},
        {"not enough coins", [](Shipped& s) { s.m->OfferCoins(); }},
        {"a message",
         [](Shipped& s) {
             s.m->Tell({"Autoplay stopped", "A win above 10,000"}, 10);
         }},
        {"two winning lines",
         [](Shipped& s) {
             s.m->linesInfo.lineInfo[0].winner = true;
             s.m->linesInfo.lineInfo[2].winner = true;
         }},
        {"the level-up banner",
         [](Shipped& s) {
             common::Preferences p = s.m->aids.Prefs();
             p.levelUpBanner = true;
             s.m->aids.SetPrefs(p);
             for (platform::SceneObject* o : s.h->AllObjects())
                 if (auto* user = o->GetComponent<common::UserData>()) user->level += 2;
         }},
    };
    for (const char* machine : kMachines) {
        for (const View& v : kViews) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(machine) + " at " + v.name);
                Shipped s(machine, v.size);
                ASSERT_NE(s.m, nullptr);
                c.open(s);
                s.h.Step(2);
                s.Check(c.state);
            }
        }
    }
}

// A phone held sideways shows the 720 lines of the game in 390 CSS pixels or more; a finger needs
// 44 of them: every control of the machine and of the lobby, as a press reaches it (a deck
// button of the scene as the keyboard's target stands for it), is that large.
TEST(Layout, EveryControlIsLargeEnoughForAFingerOnAPhone) {
    constexpr float kFinger = 44.0f * 720 / 390;
    auto check = [&](Shipped& s, const std::string& where) {
        int controls = 0;
        for (const GuiCommand& c : s.h->LastDrawList().gui) {
            if (c.kind != GuiCommand::Button && c.kind != GuiCommand::Target) continue;
            if (c.clip.w <= 0 || c.clip.h <= 0) continue;
            ++controls;
            EXPECT_GE(std::min(c.clip.w, c.clip.h), kFinger)
                << where << ": " << Describe(c) << " (" << c.name << ")";
        }
        EXPECT_GT(controls, 0) << where;
    };
    for (const char* machine : kMachines) {
        Shipped s(machine, {1280, 720});
        ASSERT_NE(s.m, nullptr);
        s.h.Step(2);
        check(s, std::string(machine) + " at rest");
    }
    Shipped s("Lobby", {1280, 720});
    check(s, "the lobby");
}

// A winning line is told by more than its colour: its box is outlined and the window names it.
TEST(Layout, WinningLinesAreNamedOnTheWindowAndTheirBoxesFramed) {
    for (const char* machine : kMachines) {
        SCOPED_TRACE(machine);
        Shipped s(machine, {1280, 720});
        ASSERT_NE(s.m, nullptr);
        s.h.Step(2);
        const size_t before = s.h->LastDrawList().gui.size();
        EXPECT_TRUE(s.h.GuiWithText("WINNING LINE 2").empty());
        s.m->linesInfo.lineInfo[1].winner = true;
        s.h.Step(2);
        ASSERT_EQ(s.h.GuiWithText("WINNING LINE 2").size(), 1u);
        EXPECT_EQ(s.h->LastDrawList().gui.size(), before + 2) << "the label and an outline";
        s.m->linesInfo.lineInfo[4].winner = true;
        s.h.Step(2);
        EXPECT_EQ(s.h.GuiWithText("WINNING LINES 2, 5").size(), 1u);
    }
}

// High contrast: panels black, their titles yellow, a switch that is on yellow with black text
// and every other button black with white text; off again, the palette comes back.
TEST(Layout, HighContrastDrawsThePanelsInBlackWhiteAndYellow) {
    Shipped s("VegasReels", {1280, 720});
    ASSERT_NE(s.m, nullptr);
    common::Preferences p = s.m->aids.Prefs();
    p.highContrast = true;
    p.bigWins = true;
    p.turbo = false;
    s.m->aids.SetPrefs(p);
    s.m->Settings();
    s.h.Step(2);
    const platform::Color black{0, 0, 0, 1}, white{1, 1, 1, 1};
    const auto on = s.h.GuiWithText("ON");
    const auto off = s.h.GuiWithText("OFF");
    const auto title = s.h.GuiWithText("SETTINGS");
    ASSERT_FALSE(on.empty() || off.empty() || title.empty());
    EXPECT_EQ(on[0].style.textColor, black);
    EXPECT_EQ(off[0].style.backgroundColor, black);
    EXPECT_EQ(off[0].style.textColor, white);
    EXPECT_EQ(title[0].style.textColor, on[0].style.backgroundColor) << "yellow, both";
    bool panel = false;
    for (const GuiCommand& c : s.h->LastDrawList().gui)
        panel = panel || (c.kind == GuiCommand::BeginGroup && c.style.backgroundColor == black);
    EXPECT_TRUE(panel) << "the panel's backdrop is black";

    p.highContrast = false;
    s.m->aids.SetPrefs(p);
    s.h.Step(2);
    EXPECT_FALSE(s.h.GuiWithText("OFF")[0].style.backgroundColor == black);
}

// Entered from the lobby, the machine's buttons keep their backgrounds (the lobby's skin draws
// buttons as bare text), and a switch that is on looks unlike one that is off.
TEST(Layout, ButtonsKeepTheirLookAfterTheLobby) {
    Shipped s("VegasReels", {1280, 720});
    ASSERT_NE(s.m, nullptr);
    const auto history = s.h.GuiWithText("History");
    ASSERT_EQ(history.size(), 1u);
    EXPECT_TRUE(Filled(history[0])) << "the History button is bare text";
    common::Preferences p = s.m->aids.Prefs();
    p.bigWins = true;
    p.turbo = false;
    s.m->aids.SetPrefs(p);
    s.m->Settings();
    s.h.Step(2);
    const auto on = s.h.GuiWithText("ON");
    const auto off = s.h.GuiWithText("OFF");
    ASSERT_FALSE(on.empty());
    ASSERT_FALSE(off.empty());
    EXPECT_TRUE(Filled(on[0]) && Filled(off[0])) << "the switches are bare text";
    EXPECT_FALSE(on[0].style.backgroundColor == off[0].style.backgroundColor)
        << "ON looks like OFF";
}

}  // namespace
