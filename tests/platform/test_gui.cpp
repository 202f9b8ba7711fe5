// The GUI's drawing calls belong to the GUI pass; a frame's touches are read by index.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/debug_check.h"
#include "platform/engine.h"
#include "platform/headless/headless.h"

using namespace platform;

namespace {

// Draws one button from whichever step of its life the test picks.
struct Drawer : Component {
    enum Where { InSetUp, InStart, InFrameUpdate, InGuiPass, InDelayedCall };
    Where where = InGuiPass;
    bool pressed = false;

    void Draw() { pressed = engine().gui().Button({0, 0, 100, 40}, "Spin"); }
    void SetUp() override {
        if (where == InSetUp) Draw();
    }
    void Start() override {
        if (where == InStart) Draw();
        if (where == InDelayedCall) Invoke("Draw", 0);
    }
    void FrameUpdate() override {
        if (where == InFrameUpdate) Draw();
    }
    void GuiPass() override {
        if (where == InGuiPass) Draw();
    }
    const OperationTable& Operations() const override {
        static const OperationTable table{{"Draw", Op(&Drawer::Draw)}};
        return table;
    }
};

}  // namespace

TEST(GuiPass, DrawingCallsFromTheGuiPassReachTheDrawListAndSeeThePress) {
    Headless h;
    auto& d = h->CreateObject("Panel")->AddComponent<Drawer>();
    h.Step();
    ASSERT_EQ(h.GuiWithText("Spin").size(), 1u);
    EXPECT_FALSE(d.pressed);
    h.Tap({50, h.screenSize.y - 20});  // the button's centre, in screen pixels from the bottom
    h.Step();
    EXPECT_TRUE(d.pressed);
    EXPECT_FALSE(h->gui().InPass());
}

TEST(GuiPassDeathTest, ADrawingCallOutsideTheGuiPassStopsWithAMessageThatSaysWhere) {
    if (!kDebugChecks) GTEST_SKIP() << "the misuse checks are off in Release builds";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* name;
        Drawer::Where where;
    } cases[] = {
        {"SetUp", Drawer::InSetUp},
        {"Start", Drawer::InStart},
        {"FrameUpdate", Drawer::InFrameUpdate},
        {"a delayed call", Drawer::InDelayedCall},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DEATH(
            {
                Headless h;
                h->BeginBatch();  // SetUp waits for the batch, so it sees `where`
                h->CreateObject("Panel")->AddComponent<Drawer>().where = c.where;
                h->EndBatch();
                h.Step(2);
            },
            "valid only in the GUI pass");
    }
    // Between frames, too: the pass of the last frame is closed.
    EXPECT_DEATH(
        {
            Headless h;
            h.Step();
            h->gui().Label({0, 0, 10, 10}, "late");
        },
        "valid only in the GUI pass");
}

TEST(Input, GetTouchReadsTheFramesTouchesAndThrowsForAnyOtherIndex) {
    Headless h;
    h.TouchBegin({30, 40}, 2);
    h.Step();
    const Input& in = h->input();
    ASSERT_EQ(in.TouchCount(), 2);
    EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(in.GetTouch(1).position, (Vec2{30, 40}));
    for (int bad : {-1, 2, 100})
        EXPECT_THROW(in.GetTouch(bad), std::out_of_range) << bad;
    h.Step();  // no touches in a frame without any
    EXPECT_THROW(h->input().GetTouch(0), std::out_of_range);
}

namespace {

// Three controls in a row, the middle one a target for something the scene draws; what each
// frame pressed.
struct Row : Component {
    std::vector<std::string> pressed;
    bool withFirst = true;
    void GuiPass() override {
        Gui& gui = engine().gui();
        if (withFirst && gui.Button({0, 0, 90, 90}, "A")) pressed.push_back("A");
        if (gui.Target({100, 0, 90, 90}, "Deck")) pressed.push_back("Deck");
        if (gui.Button({200, 0, 90, 90}, "C")) pressed.push_back("C");
    }
};

std::string Focused(Headless& h) {
    for (const GuiCommand& c : h->LastDrawList().gui)
        if (c.focused) return c.name;
    return "";
}

}  // namespace

TEST(GuiKeyboard, TabAndShiftTabGoRoundTheControlsAndEnterOrSpacePressesTheFocusedOne) {
    Headless h;
    auto& row = h->CreateObject("Row")->AddComponent<Row>();
    h.Step();
    EXPECT_EQ(Focused(h), "") << "no focus until the keyboard asks";
    EXPECT_FALSE(h->gui().HasFocus());
    const struct {
        Key key;
        const char* focused;
    } steps[] = {{Key::Tab, "A"},     {Key::Tab, "Deck"},  {Key::Tab, "C"},
                 {Key::Tab, "A"},     {Key::BackTab, "C"}, {Key::BackTab, "Deck"},
                 {Key::BackTab, "A"}, {Key::BackTab, "C"}};
    for (const auto& s : steps) {
        h.Key(s.key);
        h.Step();
        EXPECT_EQ(Focused(h), s.focused);
    }
    EXPECT_TRUE(row.pressed.empty()) << "moving the focus presses nothing";
    h.Key(Key::Enter);
    h.Step();
    h.Key(Key::BackTab);
    h.Step();
    h.Key(Key::Space);
    h.Step();
    EXPECT_EQ(row.pressed, (std::vector<std::string>{"C", "Deck"}));

    // The ring: drawn last (two frames of four sides), around the focused control, outside it.
    const auto& gui = h->LastDrawList().gui;
    ASSERT_EQ(gui.size(), 3u + 8u);
    const GuiCommand& ring = gui[3];  // the outer frame's top side
    EXPECT_EQ(ring.kind, GuiCommand::Label);
    EXPECT_GT(ring.style.backgroundColor.a, 0);
    EXPECT_LT(ring.rect.x, 100);
    EXPECT_GT(ring.rect.x + ring.rect.w, 190);
    EXPECT_EQ(ring.rect.y, 0) << "kept inside the view";

    // A click puts the focus away; Space then presses nothing of the GUI.
    h.Tap({250, h.screenSize.y - 45});
    h.Step();
    EXPECT_FALSE(h->gui().HasFocus());
    EXPECT_EQ(Focused(h), "");
    row.pressed.clear();
    h.Key(Key::Space);
    h.Step();
    EXPECT_TRUE(row.pressed.empty());
}

TEST(GuiKeyboard, TheFocusStaysOnItsControlWhenOneBeforeItGoesAndAScreenReaderPressReachesIt) {
    Headless h;
    auto& row = h->CreateObject("Row")->AddComponent<Row>();
    h.Step();
    h.Key(Key::Tab);
    h.Step();
    h.Key(Key::Tab);
    h.Step();
    ASSERT_EQ(Focused(h), "Deck");
    row.withFirst = false;  // "A" goes: "Deck" is now the first control
    h.Step(2);
    EXPECT_EQ(Focused(h), "Deck");
    h.Key(Key::Enter);
    h.Step();
    EXPECT_EQ(row.pressed, std::vector<std::string>{"Deck"});

    row.pressed.clear();
    h->gui().PressControl(1);  // "C", as the page's layer names it
    h.Step();
    h->gui().PressControl(7);  // past the controls: nothing
    h.Step();
    EXPECT_EQ(row.pressed, std::vector<std::string>{"C"});
}
