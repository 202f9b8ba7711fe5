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
