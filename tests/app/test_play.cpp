// The shipped game in a real window, driven through real SDL input events as a player would:
// the lobby, a reel machine spin, desktop keys, closing mid-spin, the drop machine.
#if defined(SLOTS_HAVE_SDL)

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/play_command.h"
#include "desktop_fixture.h"
#include "drop/drop_slots.h"
#include "lobby/lobby.h"
#include "machine/slot_machine.h"
#include "platform/physics.h"
#include "platform/scene_view.h"
#include "platform/sdl/desktop.h"
#include "platform/store.h"
#include "profile/user_data.h"
#include "reels/vegas_slots.h"
#include "rules/text_format.h"
#include "support/support.h"

namespace {

using apptest::CountDiffering;
using apptest::PixelAt;
using common::ButtonInfo;
using platform::Key;
using platform::Rect;
using platform::Vec2;

// Plays the game in process, one fixed frame of 1/60 s at a time, by pushing taps and keys into
// the session's desktop and reading the result from game objects, the last draw list, the store
// and captured pixels. Tap and Press queue one event and step one frame, so its direct effect can
// be checked at once, while a scene change is checked after a further Step. Pointers got through
// Find and Profile belong to the running session, so tests look them up again after reopening it.
// The scratch data folder outlives a session, which lets a second one show what the first saved.
constexpr double kFrame = 1.0 / 60.0;

class PlayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SKIP_WITHOUT_DISPLAY();
        Open();
    }

    // May be called again after session.reset(): the data folder stays the same, so the new
    // session starts from what the old one stored.
    void Open(const std::string& scene = "Lobby") {
        app::PlayOptions o;
        o.scene = scene;
        o.dataDir = dir.path();
        // A fixed seed keeps spin outcomes repeatable from run to run.
        o.seed = 7;
        // Frames do not wait for the display; game time comes only from the kFrame passed to Step.
        o.vsync = false;
        o.assetsRoot = platform::DefaultAssetsRoot();  // SLOTS_ASSETS can point elsewhere
        std::string error;
        int code = 0;
        session = app::PlaySession::Open(o, error, code);
        ASSERT_TRUE(session) << error;
    }

    platform::Engine& engine() { return session->engine(); }

    // A false result from the session's Step fails the test here, so a test that expects the
    // session to end must call session->Step itself.
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            ASSERT_TRUE(session->Step(kFrame));
            session->Present();
        }
    }
    // The capture comes before Present because the contents of an SDL back buffer are not to be
    // relied on once presented. Each shot also advances the game by one frame.
    platform::Image Shot() {
        EXPECT_TRUE(session->Step(kFrame));
        platform::Image img = session->Capture();
        session->Present();
        return img;
    }
    // The time limit is game time: 2 seconds is about 120 frames. A condition that already holds
    // costs no frame, and it is tested once more after the last step. False means either the time
    // ran out or the session ended.
    bool StepUntil(const std::function<bool()>& done, double seconds) {
        for (double t = 0; t < seconds; t += kFrame) {
            if (done()) return true;
            if (!session->Step(kFrame)) return false;
            session->Present();
        }
        return done();
    }
    // Takes window pixels with y growing downwards. The tap is queued before the step so that this
    // very frame handles it.
    void Tap(Vec2 topLeft) {
        session->desktop().PushTap(topLeft);
        Step();
    }
    void Press(Key k) {
        session->desktop().PushKey(k);
        Step();
    }

    // Returns the first match in the engine's object order, or null. The component goes with its
    // object, so the pointer must not be kept across a scene change that removes it.
    template <class T>
    T* Find() {
        for (platform::SceneObject* o : engine().AllObjects())
            if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    // Null when no object is tagged as the player or when that object carries no UserData.
    common::UserData* Profile() {
        platform::SceneObject* player = engine().FindWithTag("Player");
        return player ? player->GetComponent<common::UserData>() : nullptr;
    }

    // Where the lobby draws entry i of its machine row (the group is centred, 190 px down).
    Rect LobbyEntry(const lobby::Lobby& l, int i) {
        const float w = engine().ScreenSize().x;
        // The group's width is fixed at eight buttons plus 30 px, however many machines there are.
        // With buttons 100 px wide in a 1280 px window it is 830, so gx is 640 - 415 = 225, entry
        // 0 starts at 233 and entry 1 at 341.
        const float gw = 8 * l.buttonSize.x + 30;
        const float gx = static_cast<float>(static_cast<int>(w) / 2) - gw * 0.5f;
        return {gx + 8 + static_cast<float>(i) * (l.buttonSize.x + 8), 198, l.buttonSize.x,
                l.buttonSize.y};
    }

    // A machine button as the player sees it: its object projected by the machine's view.
    Vec2 ButtonPoint(common::SlotMachine& m, ButtonInfo::FunctionType type) {
        for (const ButtonInfo& b : m.buttonInfo)
            if (b.functionType == type && b.sprite) {
                platform::Vec3 s = m.MachineView()->WorldToScreenPoint(b.sprite->Position());
                // Screen points count y from the bottom while taps count it from the top: in a 720
                // px window a y of 100 becomes 620.
                return {s.x, engine().ScreenSize().y - s.y};
            }
        // The failure is not fatal, so the caller carries on with the point (0, 0).
        ADD_FAILURE() << "the machine has no button of type " << static_cast<int>(type);
        return {};
    }

    // The ASSERTs here leave only this helper, so a caller has to check HasFatalFailure() before
    // it goes on.
    void EnterReelMachine() {
        Step(5);
        auto* l = Find<lobby::Lobby>();
        ASSERT_TRUE(l);
        ASSERT_FALSE(l->slotData.empty());
        Rect entry = LobbyEntry(*l, 0);
        Vec2 centre{entry.x + entry.w / 2, entry.y + entry.h / 2};
        // Tells a layout fault apart from a tap that was ignored: a tap outside the window could
        // never open the machine.
        ASSERT_TRUE(centre.x > 0 && centre.x < 1280 && centre.y > 0 && centre.y < 720)
            << "the lobby draws its first machine entry off the screen, at x " << entry.x;
        const std::string scene = l->slotData[0].sceneName;  // the lobby goes with its scene
        Tap(centre);
        Step();
        ASSERT_EQ(engine().CurrentScene(), scene);
    }

    // Declared before the session, so it is destroyed after it and the folder object outlives the
    // session that writes there.
    support::ScratchDir dir{"app"};
    std::unique_ptr<app::PlaySession> session;
};

TEST_F(PlayTest, TheLobbyShowsItsGiftWhereTheSceneDrawsItAndTheGiftPays) {
    Step(5);
    ASSERT_EQ(engine().CurrentScene(), "Lobby");
    // Taken before the tap, as the reference for both pixel comparisons below.
    platform::Image lobby = Shot();
    EXPECT_GT(apptest::DistinctColours(lobby, {0, 0, 1280, 720}), 100) << "not a blank screen";

    auto* l = Find<lobby::Lobby>();
    ASSERT_TRUE(l);
    common::UserData* profile = Profile();
    ASSERT_TRUE(profile);
    const float before = profile->coins;

    // The gift button stands at (W div 3, H - 200, 350, 175): collecting the gift changes that
    // rectangle (the countdown replaces the picture, centred in the room between the
    // background's coins) and leaves the screen left of that room as it was.
    const Rect gift{1280 / 3, 720 - 200, 350, 175};
    // The strip runs from the left edge to 10 px short of the countdown's room, which is centred
    // on x 640. A room of 300 px would give a strip 640 - 150 - 10 = 480 px wide.
    const Rect beside{0, gift.y, 640 - lobby::Lobby::kCountdownRoom / 2 - 10, gift.h};
    EXPECT_GT(apptest::DistinctColours(lobby, gift), 20) << "a picture, not a plain area";

    Tap({gift.x + gift.w / 2, gift.y + gift.h / 2});
    // Checked in the frame of the tap itself: the payment does not wait for the picture to change.
    EXPECT_FLOAT_EQ(profile->coins, before + l->collectionAmount);
    Step(2);
    platform::Image after = Shot();
    const int giftArea = static_cast<int>(gift.w * gift.h);
    // The gift covers 350 x 175 = 61250 pixels, so more than 15312 of them must differ. The strip
    // beside it may change in less than one pixel in a hundred, which leaves room for small
    // animations.
    EXPECT_GT(CountDiffering(lobby, after, gift), giftArea / 4) << "the gift is where it was drawn";
    EXPECT_LT(CountDiffering(lobby, after, beside), static_cast<int>(beside.w * beside.h) / 100);
}

TEST_F(PlayTest, AReelMachineEntryLoadsItsSceneAndItsSpinButtonSpins) {
    EnterReelMachine();
    if (HasFatalFailure()) return;
    auto* m = Find<reels::VegasSlots>();
    ASSERT_TRUE(m);
    common::UserData* profile = Profile();
    ASSERT_TRUE(profile);
    // Half a second of game time passes before the picture of the resting reels is taken.
    Step(30);
    const Rect window{240, 76, 800, 480};
    platform::Image rest = Shot();
    const float balance = profile->coins;
    // Balance and bet are both read before the tap, since the tap already takes the bet from the
    // balance.
    const float bet = m->TotalBet();

    Tap(ButtonPoint(*m, ButtonInfo::FunctionType::Spin));
    ASSERT_TRUE(m->spinning) << "a tap on the spin button starts a spin";
    EXPECT_FLOAT_EQ(profile->coins, balance - bet) << "the bet is paid at once";
    Step(6);
    platform::Image moving = Shot();
    // At least a fifth of the window, 76800 of 384000 pixels, has to change, which a blinking lamp
    // or a counter would not reach.
    EXPECT_GT(CountDiffering(rest, moving, window), 800 * 480 / 5) << "the reels move";

    // Two waits are needed: the reels stop first, and fluxCoins then counts up to the real
    // balance. The label is compared only after the second wait, when it has caught up.
    ASSERT_TRUE(StepUntil([&] { return !m->spinning; }, 30));
    ASSERT_TRUE(StepUntil([&] { return profile->fluxCoins == profile->coins; }, 60))
        << "the balance counts up to the credited win";
    Step();
    EXPECT_FLOAT_EQ(profile->coins, balance - bet + m->totalPayout);
    ASSERT_TRUE(profile->coinText);
    EXPECT_EQ(profile->coinText->text, common::FormatGrouped(profile->coins, 2))
        << "the balance label shows the profile's balance";
    // A missing key reads as 0, so the check also fails when the balance was never written.
    EXPECT_FLOAT_EQ(engine().store().GetNumber("Coins").value_or(0), profile->coins);

    // Only the way back to the lobby is left out; the checks above have already run by then,
    // although the test is reported as skipped.
    if (m->inBonusGame || m->scattersLeft > 0)
        GTEST_SKIP() << "this seed's spin opened a feature; Escape is refused then";
    Press(Key::Escape);
    Step();
    EXPECT_EQ(engine().CurrentScene(), "Lobby");
}

TEST_F(PlayTest, DesktopKeysSpinStepTheBetAndLinesAndOpenThePayTable) {
    Step(5);
    engine().LoadScene("VegasReels");
    Step(5);
    auto* m = Find<reels::VegasSlots>();
    ASSERT_TRUE(m);
    // The steps below need at least one bet above and one below the starting one, and a line to
    // take away. From a bet of 3 the keys give 4, then 3, then 2, and the test goes on with that
    // lower bet.
    const int bet = m->currentBet, lines = m->lineCount;

    Press(Key::Right);
    EXPECT_EQ(m->currentBet, bet + 1);
    Press(Key::Left);
    Press(Key::Left);
    EXPECT_EQ(m->currentBet, bet - 1);
    Press(Key::Down);
    EXPECT_EQ(m->lineCount, lines - 1);
    Press(Key::Up);
    EXPECT_EQ(m->lineCount, lines);

    Press(Key::P);
    EXPECT_TRUE(m->showPayTable);
    platform::Image table = Shot();
    Press(Key::P);
    EXPECT_FALSE(m->showPayTable);
    platform::Image none = Shot();
    // More than 243866 of the 731600 pixels must differ between the open and the closed table.
    EXPECT_GT(CountDiffering(table, none, {50, 50, 1180, 620}), 1180 * 620 / 3)
        << "the pay table covers the machine";

    EXPECT_FALSE(session->Muted());
    Press(Key::M);
    EXPECT_TRUE(session->Muted());

    const float balance = Profile()->coins;
    Press(Key::Space);
    EXPECT_TRUE(m->spinning);
    EXPECT_FLOAT_EQ(Profile()->coins, balance - m->TotalBet());
    Press(Key::Right);
    EXPECT_EQ(m->currentBet, bet - 1) << "the bet stays while the reels turn";
    Press(Key::Escape);
    // A scene change would show only after another frame, so without this step the check below
    // could pass too early.
    Step();
    EXPECT_EQ(engine().CurrentScene(), "VegasReels") << "no way out of a running spin";
}

// Every control of the machine is reached with Tab and Shift+Tab, in one round, and pressed with
// Enter or Space; a click puts the focus away, and Space spins again.
TEST_F(PlayTest, TheKeyboardReachesEveryControlAndSpaceSpinsWhenNoneHasTheFocus) {
    Step(5);
    engine().LoadScene("VegasReels");
    Step(5);
    auto* m = Find<reels::VegasSlots>();
    ASSERT_TRUE(m);
    // Names come in draw order from the last drawn frame. A control clipped to zero width is left
    // out, because the player cannot see it.
    auto controls = [&] {
        std::vector<std::string> names;
        for (const platform::GuiCommand& c : engine().LastDrawList().gui)
            if ((c.kind == platform::GuiCommand::Button ||
                 c.kind == platform::GuiCommand::Target) &&
                c.clip.w > 0)
                names.push_back(c.name);
        return names;
    };
    // An empty string stands for no focus, which is what the click on the reels is checked against
    // further down.
    auto focused = [&] {
        for (const platform::GuiCommand& c : engine().LastDrawList().gui)
            if (c.focused) return c.name;
        return std::string();
    };
    const std::vector<std::string> all = controls();
    // Only the presence of these names is required; the machine may draw further controls.
    for (const char* name :
         {"Spin", "Raise bet", "Lower bet", "More lines", "Fewer lines", "Pay table", "Max bet",
          "Settings", "Back to the lobby", "TURBO", "AUTO", "History"})
        EXPECT_NE(std::find(all.begin(), all.end(), name), all.end()) << name << " is not reached";
    std::vector<std::string> forward, backward;
    // Starts with nothing focused, so as many Tabs as there are controls must give the list
    // exactly, from first to last.
    for (size_t i = 0; i < all.size(); ++i) {
        Press(Key::Tab);
        forward.push_back(focused());
    }
    EXPECT_EQ(forward, all) << "Tab goes through them in order";
    std::vector<std::string> expected;
    const size_t n = all.size();
    for (size_t i = 1; i <= n; ++i) {
        Press(Key::BackTab);
        backward.push_back(focused());
        // The forward round ended on the last control, n - 1. With n = 12 the first step back
        // gives (11 + 12 - 1) % 12 = 10 and the twelfth gives 11, the last one again. Adding n
        // keeps the unsigned sum from going below zero.
        expected.push_back(all[(n - 1 + n - i) % n]);
    }
    EXPECT_EQ(backward, expected) << "Shift+Tab goes round backwards";

    while (focused() != "Raise bet")
        Press(Key::Tab);
    const int bet = m->currentBet;
    const double balance = Profile()->coins;
    Press(Key::Enter);
    Step();
    EXPECT_EQ(m->currentBet, bet + 1) << "Enter presses the focused button";
    Press(Key::Space);
    Step();
    EXPECT_EQ(m->currentBet, bet + 2) << "so does Space";
    EXPECT_FALSE(m->spinning) << "Space on a focused button does not spin";
    // An unchanged balance confirms that neither key paid for a spin.
    EXPECT_EQ(Profile()->coins, balance);

    Tap({640, 300});  // on the reels: a click, nothing more
    EXPECT_EQ(focused(), "");
    Press(Key::Space);
    EXPECT_TRUE(m->spinning) << "with no focus Space spins";
}

// A row of the settings panel as drawn last frame: the button with `text` beside the label.
std::optional<Rect> PanelButton(platform::Engine& engine, const std::string& row,
                                const std::string& text) {
    // The label and its button count as one row when their y is exactly equal. The button's text
    // is part of the match, so asking for "ON" or "OFF" also tests the state of the switch.
    // Without a match the result is empty.
    const auto& gui = engine.LastDrawList().gui;
    for (const platform::GuiCommand& label : gui) {
        if (label.text != row) continue;
        for (const platform::GuiCommand& c : gui)
            if (c.kind == platform::GuiCommand::Button && c.text == text &&
                c.rect.y == label.rect.y)
                return c.rect;
    }
    return std::nullopt;
}

// The overlays hide the machine, so while one is up the keys and the rims of the buttons it
// leaves in sight do nothing but close it.
TEST_F(PlayTest, WhileThePayTableIsUpSpaceAndTheSpinButtonsRimSpinNothing) {
    Step(5);
    engine().LoadScene("VegasReels");
    Step(5);
    auto* m = Find<reels::VegasSlots>();
    ASSERT_TRUE(m);
    const float balance = Profile()->coins;
    Press(Key::P);
    ASSERT_TRUE(m->showPayTable);
    // The point is computed from the machine's view, so it can be found even while the table
    // covers the button.
    const Vec2 spin = ButtonPoint(*m, ButtonInfo::FunctionType::Spin);
    Tap({spin.x, 700});  // the part of the button below the table
    Press(Key::Space);
    Press(Key::Right);
    Tap(ButtonPoint(*m, ButtonInfo::FunctionType::Lobby));
    Step();
    EXPECT_FALSE(m->spinning);
    EXPECT_FLOAT_EQ(Profile()->coins, balance);
    EXPECT_EQ(engine().CurrentScene(), "VegasReels");
    Press(Key::Escape);
    EXPECT_FALSE(m->showPayTable) << "Escape closes the table";
    Step();
    EXPECT_EQ(engine().CurrentScene(), "VegasReels") << "and only the table";
    // The same key now spins, which shows that it was the table that held it back before.
    Press(Key::Space);
    EXPECT_TRUE(m->spinning);
}

TEST_F(PlayTest, TheSettingsPanelOpensFromTheDeckAndItsChoiceOutlivesTheSession) {
    Step(5);
    engine().LoadScene("VegasReels");
    Step(5);
    auto* m = Find<reels::VegasSlots>();
    ASSERT_TRUE(m);
    platform::Image before = Shot();
    Tap(ButtonPoint(*m, ButtonInfo::FunctionType::Settings));
    ASSERT_TRUE(m->settingsPanel.IsOpen());
    platform::Image panel = Shot();
    // More than 74666 of the 224000 pixels in the middle must change.
    EXPECT_GT(CountDiffering(before, panel, {360, 160, 560, 400}), 560 * 400 / 3)
        << "the panel covers the middle of the machine";

    const float balance = Profile()->coins;
    Tap(ButtonPoint(*m, ButtonInfo::FunctionType::Spin));
    Press(Key::Space);
    EXPECT_FALSE(m->spinning) << "the machine behind the panel takes no press";
    EXPECT_FLOAT_EQ(Profile()->coins, balance);

    // Finding the button under "OFF" also shows that a new profile starts with motion on.
    std::optional<Rect> off = PanelButton(engine(), "Reduced motion", "OFF");
    ASSERT_TRUE(off);
    Tap({off->x + off->w / 2, off->y + off->h / 2});
    EXPECT_TRUE(m->settings.reducedMotion);
    // PanelButton reads the last drawn frame, so one more is drawn with the new state.
    Step();
    EXPECT_TRUE(PanelButton(engine(), "Reduced motion", "ON"));
    Press(Key::S);
    EXPECT_FALSE(m->settingsPanel.IsOpen()) << "S closes it";
    Press(Key::S);
    EXPECT_TRUE(m->settingsPanel.IsOpen()) << "and opens it";
    Press(Key::Escape);
    EXPECT_FALSE(m->settingsPanel.IsOpen());
    Step();
    EXPECT_EQ(engine().CurrentScene(), "VegasReels") << "Escape closed only the panel";

    // The old session has to go first: Open builds the new one before the assignment would release
    // the old, and both would then use the same folder at once. It also ends the life of m, which
    // is looked up again below.
    session.reset();
    Open("VegasReels");
    Step(5);
    m = Find<reels::VegasSlots>();
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->settings.reducedMotion) << "read back from the store";
    Press(Key::S);
    Step();
    EXPECT_TRUE(PanelButton(engine(), "Reduced motion", "ON"));
    // A switch nobody touched is still off, so only the chosen setting was carried over.
    EXPECT_TRUE(PanelButton(engine(), "Confirm large bets", "OFF"));
}

TEST_F(PlayTest, StartingInAMachineBringsTheSavedProfileAlong) {
    session.reset();
    // The store is closed at the end of this statement, before the new session opens the same
    // file.
    platform::SettingsStore::OpenFile(dir.path() / "settings.db")->SetFloat("Coins", 1234);
    Open("VegasReels");
    Step(5);
    common::UserData* profile = Profile();
    ASSERT_TRUE(profile) << "the player object comes with the session";
    EXPECT_FLOAT_EQ(profile->coins, 1234);
    auto* m = Find<reels::VegasSlots>();
    ASSERT_TRUE(m);
    Press(Key::Space);
    EXPECT_TRUE(m->spinning);
}

TEST_F(PlayTest, EscapeInTheLobbyQuits) {
    Step(5);
    Press(Key::Escape);
    // Quitting is only a request at this point: the step that handled the key still returned true,
    // or Press would have failed.
    EXPECT_TRUE(engine().QuitRequested());
}

TEST_F(PlayTest, ClosingTheWindowMidSpinCreditsAndSavesTheWin) {
    Step(5);
    engine().LoadScene("VegasReels");
    Step(5);
    auto* m = Find<reels::VegasSlots>();
    ASSERT_TRUE(m);
    Press(Key::Space);
    ASSERT_TRUE(m->spinning);
    Step(3);
    session->desktop().PushClose();
    // Calls the session directly, because the fixture's Step treats a false result as a failure.
    EXPECT_FALSE(session->Step(kFrame)) << "the close is seen";
    session->FinishBusyMachine();
    EXPECT_FALSE(m->spinning);
    common::UserData* profile = Profile();
    ASSERT_TRUE(profile);
    // Copied out now, since the profile is gone after the reset below.
    const float coins = profile->coins;
    session.reset();

    // The next start finds what the spin left.
    auto store = platform::SettingsStore::OpenFile(dir.path() / "settings.db");
    EXPECT_FLOAT_EQ(store->GetNumber("Coins").value_or(0), coins);
}

TEST_F(PlayTest, TheDropMachinesSymbolsComeToRestInsideTheWindow) {
    Step(5);
    engine().LoadScene("GemDrop");
    Step(5);
    auto* m = Find<drop::DropSlots>();
    ASSERT_TRUE(m);
    // The machine fills its window first; the tap waits until that is over.
    ASSERT_TRUE(StepUntil([&] { return !m->IsBusy() && !m->generatingSymbols; }, 30));
    Tap(ButtonPoint(*m, ButtonInfo::FunctionType::Spin));
    // Without this wait the next one could be met at once by a machine that has not started yet.
    ASSERT_TRUE(StepUntil([&] { return m->spinning || m->dropping; }, 2)) << "the spin starts";
    ASSERT_TRUE(StepUntil([&] { return !m->IsBusy() && !m->generatingSymbols; }, 60))
        << "every cascade ends";
    Step(30);

    platform::SceneObject* bundle = m->currentSymbolBundle.get();
    ASSERT_TRUE(bundle);
    int symbols = 0;
    for (const auto& child : bundle->Children()) {
        auto* sprite = child->GetComponent<platform::SpriteView>();
        // Children without a sprite and inactive ones are skipped, so the count covers only
        // symbols on show.
        if (!sprite || !child->ActiveInHierarchy()) continue;
        ++symbols;
        platform::Vec3 c = m->MachineView()->WorldToScreenPoint(child->Position());
        // The orthographic size is half the view's height in world units, so a size of 5 gives 720
        // / 10 = 72 pixels per unit, and an extent of 0.5 becomes 36 pixels. Extents are half
        // sizes, hence the plus and minus around the centre.
        Vec2 half = sprite->BoundsExtents() * (720 / (2 * m->MachineView()->orthographicSize));
        EXPECT_GE(c.x - half.x, 0) << child->name;
        EXPECT_LE(c.x + half.x, 1280) << child->name;
        // No flip of y is needed, since the limits 0 and 720 are the same from either edge.
        EXPECT_GE(c.y - half.y, 0) << child->name;
        EXPECT_LE(c.y + half.y, 720) << child->name;
        // A body is optional; where there is one it must be almost still, so a symbol caught in
        // mid-fall does not pass.
        if (auto* body = child->GetComponent<platform::RigidBody2D>()) {
            EXPECT_LT(std::hypot(body->Velocity().x, body->Velocity().y), 0.05f) << child->name;
        }
    }
    EXPECT_EQ(symbols, 15) << "a full window of symbols";
}

}  // namespace

#endif  // SLOTS_HAVE_SDL
