// Autoplay in a real window, through real SDL input: started from the deck's AUTO button and
// its menu, played to its end, shown on the screen while it runs, and stopped by Space.
#if defined(SLOTS_HAVE_SDL)

#include <gtest/gtest.h>

#include "app/play_command.h"
#include "desktop_fixture.h"
#include "machine/slot_machine.h"
#include "platform/sdl/desktop.h"
#include "profile/user_data.h"

namespace {

using apptest::PixelAt;
using platform::Vec2;

// Works autoplay as a player would: taps and keys are pushed to the window, and each session step
// advances the game by a fixed sixtieth of a second. Buttons are found by their text in the last
// frame's draw list, so a button must have been drawn before it can be tapped. The outcome is read
// from the machine's aids and book, and the lit button from captured pixels.
constexpr double kFrame = 1.0 / 60.0;

class AutoplayWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        // A skip returns from SetUp and the test body does not run, so session and machine may
        // stay null.
        SKIP_WITHOUT_DISPLAY();
        app::PlayOptions o;
        o.scene = "VegasReels";
        o.dataDir = dir.path();
        o.seed = 11;
        o.vsync = false;
        o.assetsRoot = platform::DefaultAssetsRoot();
        std::string error;
        int code = 0;
        session = app::PlaySession::Open(o, error, code);
        ASSERT_TRUE(session) << error;
        Step(10);
        machine = app::FindMachine(session->engine());
        ASSERT_TRUE(machine);
    }
    // A failed ASSERT here leaves only this helper; the calling test goes on.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            ASSERT_TRUE(session->Step(kFrame));
            session->Present();
        }
    }
    // The condition is tested before each frame and once more after the last, so one that already
    // holds costs no frame. Time is game time: 180 seconds are about 10,800 steps, however long
    // they take.
    bool StepUntil(const std::function<bool()>& done, double seconds) {
        for (double t = 0; t < seconds; t += kFrame) {
            if (done()) return true;
            if (!session->Step(kFrame)) return false;
            session->Present();
        }
        return done();
    }
    // Taps the centre of the GUI button drawn last frame with this text.
    void TapButton(const std::string& text) {
        for (const platform::GuiCommand& c : session->engine().LastDrawList().gui)
            if (c.kind == platform::GuiCommand::Button && c.text == text) {
                // Stepping draws a new list, so the function returns at once instead of continuing
                // the loop over the old one.
                session->desktop().PushTap({c.clip.x + c.clip.w / 2, c.clip.y + c.clip.h / 2});
                Step();
                return;
            }
        ADD_FAILURE() << "no button \"" << text << "\" on the screen";
    }
    // The colour in the middle of the AUTO button's left edge, on the screen.
    apptest::Rgba AutoButtonColour() {
        const platform::Rect r = machine->aids.AutoRect();
        EXPECT_TRUE(session->Step(kFrame));
        // The capture comes before Present, because SDL does not keep the drawn picture dependable
        // after presenting.
        platform::Image img = session->Capture();
        session->Present();
        return PixelAt(img, static_cast<int>(r.x + 4), static_cast<int>(r.y + r.h / 2));
    }

    // Declared before session, so the folder outlives the session that uses it.
    support::ScratchDir dir{"app"};
    std::unique_ptr<app::PlaySession> session;
    common::SlotMachine* machine = nullptr;
};

TEST_F(AutoplayWindow, PlaysItsSpinsFromTheMenuAndShowsItself) {
    const apptest::Rgba idle = AutoButtonColour();
    TapButton("AUTO");
    ASSERT_TRUE(machine->aids.MenuOpen());
    TapButton("10");
    const uint64_t before = machine->book.SpinsTaken();
    TapButton("START");
    Step();
    ASSERT_TRUE(machine->aids.AutoplayRunning());
    const apptest::Rgba running = AutoButtonColour();
    EXPECT_FALSE(apptest::Near(idle, running, 40))
        << "the button lights while autoplay runs: " << apptest::Show(idle) << " then "
        << apptest::Show(running);

    ASSERT_TRUE(StepUntil([&] { return !machine->aids.AutoplayRunning(); }, 180));
    EXPECT_EQ(machine->aids.LastAutoplayEnd(), common::AutoplayEnd::Done);
    EXPECT_GE(machine->book.SpinsTaken() - before, 10u) << "ten paid spins, and any free spins won";
    EXPECT_TRUE(apptest::Near(AutoButtonColour(), idle));
}

TEST_F(AutoplayWindow, SpaceStopsIt) {
    TapButton("AUTO");
    TapButton("No limit");
    TapButton("START");
    // Waiting for two spins makes sure Space interrupts autoplay that is really under way.
    ASSERT_TRUE(StepUntil([&] { return machine->book.SpinsTaken() >= 2; }, 30));
    session->desktop().PushKey(platform::Key::Space);
    Step();
    EXPECT_FALSE(machine->aids.AutoplayRunning());
    EXPECT_EQ(machine->aids.LastAutoplayEnd(), common::AutoplayEnd::Pressed);
    const uint64_t spins = machine->book.SpinsTaken();
    bool freeSpins = machine->scattersLeft > 0;
    // The condition never holds, so this plays the full ten seconds, noting free spins in any
    // frame. They would raise the spin count without autoplay, so the count is compared only if
    // none were seen.
    StepUntil(
        [&] {
            freeSpins = freeSpins || machine->scattersLeft > 0;
            return false;
        },
        10);
    if (!freeSpins) {
        EXPECT_EQ(machine->book.SpinsTaken(), spins) << "no spin after it stopped";
    }
}

}  // namespace

#endif  // SLOTS_HAVE_SDL
