// The engine's object model, frame order, routines, delayed calls and messages.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "platform/engine.h"
#include "platform/headless/headless.h"
#include "platform/log.h"
#include "platform/routine.h"
#include "platform/scheduler.h"

using namespace platform;

namespace {

// Records what the engine does to it: life-cycle steps go to a shared log, frame updates to a
// counter, and named calls to the last message and argument. Its routines count their progress in
// steps.
struct Probe : Component {
    // Optional and owned by the test. SetUp reads it, so a test that wants the setup entry must
    // assign it before SetUp runs, which a batch makes possible.
    std::vector<std::string>* log = nullptr;
    int updates = 0;
    std::string lastMessage;
    float lastArg = 0;
    void SetUp() override {
        if (log) log->push_back(object().name + ":setup");
    }
    void Start() override {
        if (log) log->push_back(object().name + ":start");
    }
    void FrameUpdate() override { ++updates; }
    void Poke() { lastMessage = "Poke"; }
    void Spin(float v) {
        lastMessage = "Spin";
        lastArg = v;
    }
    // The table is built once and shared by all Probes, since its entries are member pointers and
    // not bound to one object. Spin takes a float, Poke takes nothing.
    const OperationTable& Operations() const override {
        static const OperationTable table{{"Poke", Op(&Probe::Poke)}, {"Spin", Op(&Probe::Spin)}};
        return table;
    }

    int steps = 0;
    // The value of steps tells where the routine stands: 1 in the timed wait, 2 in the wait for
    // the next frame, 3 at the end.
    Routine Counter(float wait) {
        ++steps;
        co_await Seconds{wait};
        ++steps;
        co_await NextFrame{};
        ++steps;
    }
    // Has no way out of its loop, so a finished state can only come from outside, as when its
    // object is removed.
    Routine Forever() {
        for (;;) {
            ++steps;
            co_await NextFrame{};
        }
    }
};

}  // namespace

TEST(Routines, FirstStepRunsAtOnceAndZeroSecondsLastsOneFrame) {
    Headless h;
    auto o = h->CreateObject("probe");
    auto& p = o->AddComponent<Probe>();
    Routine r = p.Counter(0);
    EXPECT_EQ(p.steps, 1) << "starting a routine runs it up to its first wait";
    EXPECT_FALSE(r.Done());
    h.Step();
    EXPECT_EQ(p.steps, 2) << "a 0-second wait ends in the next frame";
    h.Step();
    EXPECT_EQ(p.steps, 3);
    EXPECT_TRUE(r.Done());
}

TEST(Routines, SecondsWaitEndsInTheFirstFrameAtOrPastItsTime) {
    Headless h;
    auto& p = h->CreateObject("probe")->AddComponent<Probe>();
    // The returned Routine is dropped on purpose of the check below: the count still reaches 2, so
    // a routine runs on without its handle being kept.
    p.Counter(0.1f);
    h.Step(5);
    EXPECT_EQ(p.steps, 1);
    h.Step();  // 6/60 s = 0.1 s
    EXPECT_EQ(p.steps, 2);
}

TEST(Routines, EndWithTheirObject) {
    Headless h;
    auto o = h->CreateObject("probe");
    auto& p = o->AddComponent<Probe>();
    Routine r = p.Forever();
    h.Step(3);
    // One step when the routine was started plus one in each of three frames.
    EXPECT_EQ(p.steps, 4);
    h->Remove(o);
    EXPECT_TRUE(o.get() == nullptr);
    h.Step(3);
    EXPECT_TRUE(r.Done());
    // Checks the scheduler as well as the handle, so an ended routine is not left behind in the
    // waiting list.
    EXPECT_EQ(h->scheduler().WaitingRoutines(), 0u);
}

TEST(DelayedCalls, RunByNameAfterTheirDelayAndUnknownNamesDoNothing) {
    Headless h;
    auto& p = h->CreateObject("probe")->AddComponent<Probe>();
    p.Invoke("Poke", 0.5f);
    p.Invoke("NoSuchOperation", 0);
    // 0.45 s stops short of the 0.5 s delay; the next 0.1 s brings the total to 0.55 s and passes
    // it.
    h.StepSeconds(0.45);
    EXPECT_EQ(p.lastMessage, "");
    h.StepSeconds(0.1);
    EXPECT_EQ(p.lastMessage, "Poke");
}

namespace {
// Queues delayed calls from two places: First from the frame update, and Second from inside First,
// while delayed calls are being run.
struct Chainer : Component {
    int first = 0, second = 0;
    void First() {
        ++first;
        Invoke("Second", 0);
    }
    void Second() { ++second; }
    void FrameUpdate() override {
        if (arm) {
            // Cleared before queuing so that one arming gives one call; otherwise each later frame
            // would queue First again.
            arm = false;
            Invoke("First", 0);
        }
    }
    bool arm = false;
    const OperationTable& Operations() const override {
        static const OperationTable t{{"First", Op(&Chainer::First)},
                                      {"Second", Op(&Chainer::Second)}};
        return t;
    }
};
}  // namespace

TEST(DelayedCalls, ZeroDelayFromAFrameUpdateRunsThatFrameAndOneQueuedByACallWaitsForTheNext) {
    Headless h;
    auto& c = h->CreateObject("c")->AddComponent<Chainer>();
    h.Step();  // Start
    c.arm = true;
    h.Step();
    EXPECT_EQ(c.first, 1) << "queued during the frame update, run after it in the same frame";
    EXPECT_EQ(c.second, 0) << "queued while delayed calls run: next frame";
    h.Step();
    EXPECT_EQ(c.second, 1);
}

TEST(Messages, ReachEveryComponentWithTheOperationAndCarryTheirArgument) {
    Headless h;
    auto o = h->CreateObject("o");
    auto& a = o->AddComponent<Probe>();
    auto& b = o->AddComponent<Probe>();
    // The f suffix matters: std::any keeps the exact type, and a plain 2.5 would arrive as a
    // double, which Spin does not accept.
    o->SendMessage("Spin", std::any(2.5f));
    o->SendMessage("Missing", std::any(1.0f));
    EXPECT_EQ(a.lastMessage, "Spin");
    EXPECT_EQ(b.lastArg, 2.5f);
}

TEST(Messages, AWrongArgumentTypeRunsNothingAndCheckedBuildsSayWhoGotItWrong) {
    Headless h;
    auto o = h->CreateObject("deck");
    auto& probe = o->AddComponent<Probe>();
    // A marker that differs from the values passed below, so a call that wrongly converted 7 or
    // 7.0 and ran would show.
    probe.lastArg = 2.5f;
    LogCapture logged;
    struct Case {
        const char* label;
        std::any arg;
        const char* given;
    };
    const Case cases[] = {
        {"an int for a float", std::any(7), "was given int"},
        {"a double for a float", std::any(7.0), "was given double"},
        {"no argument at all", std::any(), "was given nothing"},
    };
    for (const Case& c : cases) {
        logged.Clear();
        EXPECT_FALSE(probe.Call("Spin", c.arg)) << c.label;
        o->SendMessage("Spin", c.arg);
        EXPECT_EQ(probe.lastArg, 2.5f) << c.label << ": the operation must not run";
#if !defined(NDEBUG) || defined(SLOTS_CHECKED)
        // Two lines because the case makes two attempts, one through Call and one through
        // SendMessage, and each reports its own.
        ASSERT_EQ(logged.Lines().size(), 2u) << c.label;
        const std::string& line = logged.Lines()[0].text;
        EXPECT_EQ(logged.Lines()[0].level, LogLevel::Error);
        for (const char* part : {"\"Spin\"", "Probe", "\"deck\"", c.given})
            EXPECT_NE(line.find(part), std::string::npos) << c.label << ": " << line;
#else
        EXPECT_TRUE(logged.Lines().empty()) << c.label << ": release builds stay silent";
#endif
    }
    // An operation without a parameter takes whatever comes, and a right type is no error.
    logged.Clear();
    EXPECT_TRUE(probe.Call("Poke", std::any(3)));
    EXPECT_TRUE(probe.Call("Spin", std::any(1.5f)));
    EXPECT_EQ(probe.lastArg, 1.5f);
    EXPECT_TRUE(logged.Lines().empty());
}

TEST(Objects, RemovalIsImmediateTakesChildrenAndEmptiesHandles) {
    Headless h;
    auto parent = h->CreateObject("parent");
    auto child = h->CreateObject("child");
    child->SetParent(parent.get());
    auto& probe = child->AddComponent<Probe>();
    // Taken before the removal, so that a component handle is seen to empty along with the two
    // object handles.
    Ref<Probe> probeRef = probe.RefTo(&probe);
    child->tag = "T";
    ASSERT_EQ(h->FindWithTag("T"), child.get());
    h->Remove(parent);
    EXPECT_FALSE(parent);
    EXPECT_FALSE(child);
    EXPECT_FALSE(probeRef);
    EXPECT_EQ(h->FindWithTag("T"), nullptr);
    EXPECT_EQ(h->Find("child"), nullptr);
    h.Step();
    EXPECT_TRUE(h->AllObjects().empty());
}

TEST(Objects, WorldTransformComposesTranslationAndScale) {
    Headless h;
    auto parent = h->CreateObject("p");
    parent->transform.localPosition = {10, 0, 0};
    parent->transform.localScale = {2, 2, 1};
    auto child = h->CreateObject("c");
    child->SetPosition({4, 4, 0});
    child->SetParent(parent.get());  // keeps its world position
    EXPECT_EQ(child->Position(), (Vec3{4, 4, 0}));
    // The local position undoes the parent's offset, then its scale: (4 - 10) / 2 = -3 and 4 / 2 =
    // 2. With the parent moved to the origin, the same local position gives -3 * 2 = -6 and 2 * 2
    // = 4.
    EXPECT_EQ(child->transform.localPosition, (Vec3{-3, 2, 0}));
    parent->transform.localPosition = {0, 0, 0};
    EXPECT_EQ(child->Position(), (Vec3{-6, 4, 0}));
    EXPECT_EQ(parent->FindChild("c"), child.get());
}

TEST(Lifecycle, SetUpAtCreationStartBeforeFirstUpdateOnlyWhileActive) {
    Headless h;
    std::vector<std::string> log;
    // The batch holds SetUp back until both log pointers are set; they can only be assigned once
    // AddComponent has returned.
    h->BeginBatch();
    auto a = h->CreateObject("a");
    auto& pa = a->AddComponent<Probe>();
    pa.log = &log;
    auto b = h->CreateObject("b");
    auto& pb = b->AddComponent<Probe>();
    pb.log = &log;
    // Being inactive does not hold back SetUp, which is logged for b below, but it does hold back
    // Start and the updates.
    b->SetActive(false);
    EXPECT_TRUE(log.empty()) << "SetUp waits for the batch to close";
    h->EndBatch();
    EXPECT_EQ(log, (std::vector<std::string>{"a:setup", "b:setup"}));
    h.Step(2);
    EXPECT_EQ(pa.updates, 2);
    EXPECT_EQ(pb.updates, 0);
    b->SetActive(true);
    h.Step();
    EXPECT_EQ(log.back(), "b:start");
    // Start and the first update fall in the same frame, as one step after activation gives both.
    EXPECT_EQ(pb.updates, 1);
}

TEST(SceneLoading, KeptObjectsSurviveALoadAndTheRestGo) {
    Headless h;
    h->RegisterScene("One", [](Engine& e) { e.CreateObject("one-thing"); });
    h->RegisterScene("Two", [](Engine& e) { e.CreateObject("two-thing"); });
    ASSERT_TRUE(h->LoadScene("One"));
    auto kept = h->CreateObject("player");
    kept->KeepAcrossLoads();
    auto child = h->CreateObject("label");
    // The child is not marked as kept itself; it survives because its parent is.
    child->SetParent(kept.get());
    auto one = ObjectRef(h->Find("one-thing")->ref());
    h.Step();
    ASSERT_TRUE(h->LoadScene("Two"));
    EXPECT_TRUE(kept);
    EXPECT_TRUE(child);
    EXPECT_FALSE(one);
    EXPECT_NE(h->Find("two-thing"), nullptr);
    EXPECT_EQ(h->CurrentScene(), "Two");
    // A load of an unregistered name reports failure and leaves the current scene in place.
    EXPECT_FALSE(h->LoadScene("Nowhere"));
    EXPECT_EQ(h->CurrentScene(), "Two");
}

TEST(SceneLoading, ALoadAskedForDuringAFrameTakesEffectWhenTheFrameEnds) {
    Headless h;
    h->RegisterScene("Next", [](Engine& e) { e.CreateObject("next"); });
    // Static because a local class cannot use the test's automatic variables. It is reset by hand
    // on the next line, since a static keeps its value if the test is run again in one process.
    static bool seenAfterAsk;
    seenAfterAsk = false;
    struct Loader : Component {
        void FrameUpdate() override {
            engine().LoadScene("Next");
            seenAfterAsk = !IsRemoved();  // still here for the rest of the frame
        }
    };
    h->CreateObject("loader")->AddComponent<Loader>();
    h.Step();  // Start
    h.Step();
    EXPECT_TRUE(seenAfterAsk);
    EXPECT_NE(h->Find("next"), nullptr);
    EXPECT_EQ(h->Find("loader"), nullptr);
}

namespace {

// Runs the given function as the component is removed. It must be set by then, as calling an empty
// std::function throws an exception of its own.
struct FailsToLetGo : Component {
    std::function<void()> fail;
    void OnRemove() override { fail(); }
};
struct LetsGo : Component {
    int* removed = nullptr;
    void OnRemove() override { ++*removed; }
};

}  // namespace

TEST(EngineShutdown, AComponentThatThrowsAsItGoesIsLoggedAndTheOthersStillLetGo) {
    LogCapture log;
    // Declared outside the block because the engine's destruction writes to it through LetsGo's
    // pointer.
    int removed = 0;
    {
        Engine e;
        e.CreateObject("Store writer")->AddComponent<FailsToLetGo>().fail = [] {
            throw std::runtime_error("disk full");
        };
        // An int carries no message text, unlike a std::exception, so the log line checked for
        // this one ends without a reason.
        e.CreateObject("Odd thrower")->AddComponent<FailsToLetGo>().fail = [] { throw 7; };
        e.CreateObject("Sound")->AddComponent<LetsGo>().removed = &removed;
    }  // without the guard, the first throw ends the program here
    EXPECT_EQ(removed, 1);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "\"Store writer\" failed to let go: disk full"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "\"Odd thrower\" failed to let go"));
}

// Here the engine is still alive when the removal fails, so the exception reaches the caller of
// Remove instead of ending as a log line. The handle is emptied all the same.
TEST(EngineShutdown, ARemovalWhileTheGameRunsPassesTheFailureToWhoeverRemoved) {
    Engine e;
    auto o = e.CreateObject("Store writer");
    auto& c = o->AddComponent<FailsToLetGo>();
    c.fail = [] { throw std::runtime_error("disk full"); };
    EXPECT_THROW(e.Remove(o), std::runtime_error);
    EXPECT_FALSE(o);
    // The engine is destroyed at the end of the test; with the throwing function replaced, a
    // further OnRemove on this component would throw nothing.
    c.fail = [] {};
}
