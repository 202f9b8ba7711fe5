// TapTrigger: a press whose ray hits the trigger's own box sends the operation to the target;
// presses elsewhere, behind something nearer, out of reach or on a hidden button send nothing.
#include <gtest/gtest.h>

#include "machine/tap_trigger.h"
#include "platform/headless/headless.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/physics.h"

namespace {

using platform::Vec2;
using platform::Vec3;

struct Counter : platform::Component {
    int hits = 0;
    void Hit() { ++hits; }
    const platform::OperationTable& Operations() const override {
        static const platform::OperationTable table{{"Hit", platform::Op(&Counter::Hit)}};
        return table;
    }
};

platform::SceneObject& Box(platform::Engine& e, const std::string& name, Vec3 at) {
    platform::SceneObject& o = *e.CreateObject(name);
    o.SetPosition(at);
    o.AddComponent<platform::BoxCollider3D>().size = {2, 2, 0.5f};
    return o;
}

// A 9-unit-high view at z -10 centred on the origin (80 px a unit on 1280 x 720), a button at
// (3, -2) and the target with its counter.
struct TapTriggerTest : ::testing::Test {
    platform::Headless h;
    platform::SceneView* view = nullptr;
    platform::SceneObject* button = nullptr;
    common::TapTrigger* trigger = nullptr;
    Counter* counter = nullptr;

    void SetUp() override {
        h->SetDrawing(false);
        platform::SceneObject& camera = *h->CreateObject("Camera");
        camera.SetPosition({0, 0, -10});
        view = &camera.AddComponent<platform::SceneView>();
        view->orthographicSize = 4.5f;
        counter = &h->CreateObject("Target")->AddComponent<Counter>();
        button = &Box(h.engine(), "Button", {3, -2, 0});
        trigger = &button->AddComponent<common::TapTrigger>();
        trigger->target = counter->objectRef();
        trigger->operation = "Hit";
        h.Step();
    }
    static Vec2 Screen(Vec3 world) { return {640 + world.x * 80, 360 + world.y * 80}; }
};

TEST_F(TapTriggerTest, APressOnItsBoxSendsTheOperationOnce) {
    h.Tap(Screen({3, -2, 0}));
    h.Step();
    EXPECT_EQ(counter->hits, 1);
    h.Step(5);
    EXPECT_EQ(counter->hits, 1) << "a press is one frame";

    h.TouchBegin(Screen({3.8f, -1.3f, 0}));  // inside the 2 x 2 box, off centre
    h.Step();
    EXPECT_EQ(counter->hits, 2);
}

TEST_F(TapTriggerTest, PressesThatDoNotReachItsBoxSendNothing) {
    h.Tap(Screen({0, 0, 0}));  // empty scene
    h.Step();
    h.Tap(Screen({4.2f, -2, 0}));  // just beside the box
    h.Step();
    EXPECT_EQ(counter->hits, 0);

    // Another box nearer the view takes the ray.
    platform::SceneObject& cover = Box(h.engine(), "Cover", {3, -2, -1});
    h.Tap(Screen({3, -2, 0}));
    h.Step();
    EXPECT_EQ(counter->hits, 0);
    h->Remove(cover.ref());
    h.Step();

    // A hidden button is not hit (and does not update).
    button->SetActive(false);
    h.Tap(Screen({3, -2, 0}));
    h.Step();
    EXPECT_EQ(counter->hits, 0);
    button->SetActive(true);
    h.Tap(Screen({3, -2, 0}));
    h.Step();
    EXPECT_EQ(counter->hits, 1);

    // Beyond the ray's reach of 100 units from the view.
    button->SetPosition({3, -2, 100});
    h.Tap(Screen({3, -2, 0}));
    h.Step();
    EXPECT_EQ(counter->hits, 1);
}

TEST_F(TapTriggerTest, OnlyBeginningTouchesCountAndAPressWithATouchIsOneTap) {
    platform::FrameInput input;
    for (platform::TouchPhase phase :
         {platform::TouchPhase::Moved, platform::TouchPhase::Stationary,
          platform::TouchPhase::Ended, platform::TouchPhase::Canceled}) {
        input.touches = {{0, phase, Screen({3, -2, 0})}};
        h->input().Set(input);
        trigger->FrameUpdate();
    }
    EXPECT_EQ(counter->hits, 0);

    // A second finger that begins on the button counts, the first elsewhere.
    input.touches = {{0, platform::TouchPhase::Stationary, Screen({0, 0, 0})},
                     {1, platform::TouchPhase::Began, Screen({3, -2, 0})}};
    h->input().Set(input);
    trigger->FrameUpdate();
    EXPECT_EQ(counter->hits, 1);

    input.pointer = Screen({3, -2, 0});
    input.pointerPressed = true;
    input.touches = {{0, platform::TouchPhase::Began, Screen({3, -2, 0})}};
    h->input().Set(input);
    trigger->FrameUpdate();
    EXPECT_EQ(counter->hits, 2);
}

TEST_F(TapTriggerTest, CastsThroughItsOwnViewWhenGivenOne) {
    // A second view, looking at another part of the scene: the button sits at its centre.
    platform::SceneObject& side = *h->CreateObject("SideCamera");
    side.SetPosition({3, -2, -10});
    auto& sideView = side.AddComponent<platform::SceneView>();
    sideView.orthographicSize = 4.5f;
    sideView.drawsScene = false;
    trigger->view = side.GetRef<platform::SceneView>();
    h.Tap({640, 360});  // the side view's centre; the main view sees nothing there
    h.Step();
    EXPECT_EQ(counter->hits, 1);
    h.Tap(Screen({3, -2, 0}));  // the button's place in the main view
    h.Step();
    EXPECT_EQ(counter->hits, 1);

    // Without a view of its own it falls back to the main view.
    trigger->view = {};
    h.Tap(Screen({3, -2, 0}));
    h.Step();
    EXPECT_EQ(counter->hits, 2);
}

TEST(TapTrigger, AMissingTargetOrOperationIsNamedInTheLog) {
    platform::Headless h;
    platform::LogCapture log;
    platform::SceneObject& target = *h->CreateObject("Ads");
    target.AddComponent<Counter>();
    platform::SceneObject& a = Box(h.engine(), "EarnCredits", {0, 0, 0});
    auto& wrong = a.AddComponent<common::TapTrigger>();
    wrong.target = target.ref();
    wrong.operation = "ShowRewardBasedAd";
    platform::SceneObject& b = Box(h.engine(), "Orphan", {0, 0, 0});
    b.AddComponent<common::TapTrigger>().operation = "Hit";
    platform::SceneObject& c = Box(h.engine(), "Fine", {0, 0, 0});
    auto& fine = c.AddComponent<common::TapTrigger>();
    fine.target = target.ref();
    fine.operation = "Hit";
    h.Step();
    EXPECT_TRUE(log.Contains(platform::LogLevel::Warning,
                             "TapTrigger on \"EarnCredits\": no component of \"Ads\" has the "
                             "operation \"ShowRewardBasedAd\"; its presses do nothing"));
    EXPECT_TRUE(log.Contains(platform::LogLevel::Warning,
                             "TapTrigger on \"Orphan\" has no target: its presses do nothing"));
    size_t warnings = 0;
    for (const auto& line : log.Lines())
        warnings += line.level == platform::LogLevel::Warning;
    EXPECT_EQ(warnings, 2u) << "the well-formed trigger says nothing";
}

}  // namespace
