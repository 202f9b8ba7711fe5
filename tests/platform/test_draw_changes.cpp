// What the engine tells a backend about its frames: whether a frame shows anything new, and when
// the next timer of the game is due.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine.h"
#include "platform/headless/headless.h"
#include "platform/routine.h"

using namespace platform;

namespace {

// Draws one label and one button from fields that a test can change between frames. The press
// count is never drawn, so a press can happen without altering the picture. The two routines and
// the named operation give the timer test one wait of each sort to queue.
struct Panel : Component {
    std::string text = "BET 1";
    Rect box{100, 100, 200, 80};
    Color tint = Color::White();
    int presses = 0;
    void GuiPass() override {
        Gui& gui = engine().gui();
        gui.color = tint;
        gui.Label({10, 10, 120, 30}, text);
        if (gui.Button(box, "SPIN")) ++presses;
    }
    Routine Wait(float seconds) { co_await Seconds{seconds}; }
    // The lambda holds a reference to the caller's flag, so that variable must outlive the wait.
    Routine WaitFor(bool& flag) {
        co_await Until{[&flag] { return flag; }};
    }
    // Does nothing, so that Invoke can queue a timer whose only effect is its due time.
    void Nothing() {}
    const OperationTable& Operations() const override {
        static const OperationTable t{{"Nothing", Op(&Panel::Nothing)}};
        return t;
    }
};

}  // namespace

TEST(DrawChanges, AFrameThatShowsWhatTheLastShowedIsNoChange) {
    Headless h;
    auto& panel = h->CreateObject("panel")->AddComponent<Panel>();
    h.Step();
    EXPECT_TRUE(h->DrawListChanged()) << "the first frame is new";
    h.Step();
    EXPECT_FALSE(h->DrawListChanged());

    struct Case {
        const char* what;
        std::function<void()> change;
        bool changed;
    } cases[] = {
        {"a new text", [&] { panel.text = "BET 2"; }, true},
        {"a moved button", [&] { panel.box.x += 1; }, true},
        {"a new tint",
         [&] {
             panel.tint = Color{1, 0.5f, 0.5f, 1};
         },
         true},
        {"a press that changes nothing drawn", [&] { ASSERT_TRUE(h.PressGuiButton("SPIN")); },
         false},
        {"nothing", [] {}, false},
    };
    // Each case takes two frames: the first is compared with the picture before the change, the
    // second with the changed one. The second also sets the baseline for the next case.
    for (const Case& c : cases) {
        c.change();
        h.Step();
        EXPECT_EQ(h->DrawListChanged(), c.changed) << c.what;
        h.Step();
        EXPECT_FALSE(h->DrawListChanged()) << "the frame after " << c.what;
    }
    EXPECT_EQ(panel.presses, 1) << "the press did reach the button";

    // Frames that build no draw list leave nothing to compare with.
    h->SetDrawing(false);
    h.Step();
    h->SetDrawing(true);
    h.Step();
    // The panel is the same as when it was last drawn, so the change reported here comes only from
    // the missing list.
    EXPECT_TRUE(h->DrawListChanged());
}

TEST(DrawChanges, TheNextTimedWakeIsTheEarliestTimerAndConditionsHaveNone) {
    Headless h;
    auto& panel = h->CreateObject("panel")->AddComponent<Panel>();
    EXPECT_EQ(h->NextTimedWake(), std::nullopt);
    bool flag = false;
    Routine waiting = panel.WaitFor(flag);
    EXPECT_EQ(h->NextTimedWake(), std::nullopt) << "a condition has no time";
    const double now = h->Time();
    // The later timer is queued first, so the earliest must be found by time and not by order of
    // queuing. The result is a point on the engine's clock, not a remaining delay.
    panel.Invoke("Nothing", 2);
    Routine soon = panel.Wait(0.5);
    ASSERT_TRUE(h->NextTimedWake());
    EXPECT_DOUBLE_EQ(*h->NextTimedWake(), now + 0.5);
    h.StepSeconds(0.6);
    ASSERT_TRUE(h->NextTimedWake());
    EXPECT_DOUBLE_EQ(*h->NextTimedWake(), now + 2) << "the routine's wait is over";
    // 0.6 + 1.5 = 2.1 s have passed, so the 2 s call has run too; only the condition is still
    // waiting, and it reports no time.
    h.StepSeconds(1.5);
    EXPECT_EQ(h->NextTimedWake(), std::nullopt);
    flag = true;
    h.Step();
    EXPECT_TRUE(waiting.Done());
}
