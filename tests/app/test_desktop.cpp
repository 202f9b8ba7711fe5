// The desktop backend on small scenes built in code: what a draw list puts on the screen, how
// window events become frame inputs, the ad card, and the SDL_mixer sink.
#if defined(SLOTS_HAVE_SDL)

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include "desktop_fixture.h"
#include "platform/ad_card.h"
#include "platform/drawing.h"
#include "platform/engine.h"
#include "platform/local_ads.h"
#include "platform/log.h"
#include "platform/scene_view.h"
#include "platform/sdl/desktop.h"
#include "platform/sdl/mixer_audio.h"
#include "support/support.h"

namespace {

using apptest::Near;
using apptest::PixelAt;
using apptest::Rgba;
using apptest::Show;
using platform::Color;
using platform::Key;
using platform::Rect;
using platform::TouchPhase;
using platform::Vec2;
using platform::Vec3;

// Sends small scenes through the whole path from window events to screen pixels, and sound events
// to the mixer. DesktopTest opens a window and an engine on a folder of generated pictures; its
// Frame polls, runs the engine, draws, captures and presents, and the tests sample the captured
// picture at computed points. GuiProbe lets a test supply its GUI drawing as a function.
// MixerAudioTest needs no window: it picks an SDL audio driver through the environment and counts
// playing channels. The last test covers PNG files alone.
class GuiProbe : public platform::Component {
  public:
    std::function<void(platform::Gui&)> draw;
    void GuiPass() override {
        if (draw) draw(engine().gui());
    }
};

// A window and an engine whose assets folder holds two generated pictures: "white.png" (100 px
// square, one scene unit) and "halves.png" (red left half, white right half).
class DesktopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SKIP_WITHOUT_DISPLAY();
        platform::Image white{100, 100, std::vector<uint32_t>(100 * 100, 0xffffffffu)};
        platform::Image halves{100, 100, std::vector<uint32_t>(100 * 100, 0xffffffffu)};
        // Pixels are stored row by row with red in the top byte and alpha in the lowest, so
        // 0xff0000ff is opaque red.
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 50; ++x)
                halves.pixels[y * 100 + x] = 0xff0000ffu;
        std::string error;
        ASSERT_TRUE(platform::SavePng(white, dir.path() / "white.png", &error)) << error;
        ASSERT_TRUE(platform::SavePng(halves, dir.path() / "halves.png", &error)) << error;

        platform::DesktopOptions options;
        options.vsync = false;  // frames as fast as they go
        desktop = platform::Desktop::Open(options, &error);
        ASSERT_TRUE(desktop) << error;
        platform::EngineServices services;
        // The scratch folder is the assets root, so LoadTexture("white.png") finds the picture
        // saved above.
        services.assetsRoot = dir.path();
        engine = std::make_unique<platform::Engine>(std::move(services));
        auto view = engine->CreateObject("View");
        // The view stands at z = -10 and the sprites near z = 0, so a smaller z is nearer to it.
        view->SetPosition({0, 0, -10});
        auto& v = view->AddComponent<platform::SceneView>();
        // The size is half the visible height: 10 units over 720 pixels.
        v.orthographicSize = 5;  // 72 pixels per unit on 1280 x 720
        // In bytes this is 25.5, 51 and 76.5, which the background member holds rounded as 26, 51
        // and 77.
        v.background = {0.1f, 0.2f, 0.3f, 1};
    }

    // Screen pixel (origin top left) of a scene point.
    static Vec2 Px(float x, float y) { return {640 + 72 * x, 360 - 72 * y}; }

    // The reference is returned so that a test can still turn or flip the sprite before the first
    // frame.
    platform::SpriteView& AddSprite(const std::string& picture, Vec3 at, Color tint) {
        auto o = engine->CreateObject(picture);
        o->SetPosition(at);
        auto& s = o->AddComponent<platform::SpriteView>();
        s.sprite = engine->assets().LoadTexture(picture);
        s.color = tint;
        return s;
    }

    // The order matters: the engine must run before its draw list is drawn, and the capture must
    // precede Present, after which SDL does not keep the picture dependable. The window's input is
    // kept in lastInput, so a test can compare it with what the engine passed on to the game.
    platform::Image Frame() {
        platform::WindowEvents ev = desktop->Poll();
        lastInput = ev.input;
        engine->RunFrame(ev.input);
        desktop->Draw(engine->LastDrawList());
        platform::Image img = desktop->Capture();
        desktop->Present();
        return img;
    }

    // Fractions are cut off: Px(2.2, -2) is (798.4, 504) and reads pixel (798, 504).
    Rgba At(const platform::Image& img, Vec2 p) {
        return PixelAt(img, static_cast<int>(p.x), static_cast<int>(p.y));
    }

    // Members are destroyed in reverse order: the engine goes first, then the window, and the
    // folder last.
    support::ScratchDir dir{"app"};
    std::unique_ptr<platform::Desktop> desktop;
    std::unique_ptr<platform::Engine> engine;
    platform::FrameInput lastInput;
    const Rgba background{26, 51, 77, 255};
};

TEST_F(DesktopTest, SpritesShowTintOpacityRotationFlipAndDepth) {
    AddSprite("white.png", {-4, 2, 0}, {1, 0, 0, 1});
    AddSprite("white.png", {0, 2, 0}, {0, 1, 0, 1}).object().SetRotation({0, 0, 45});
    // White at half opacity over the background gives (255 + 26) / 2 = 140, (255 + 51) / 2 = 153
    // and (255 + 77) / 2 = 166.
    AddSprite("white.png", {4, 2, 0}, {1, 1, 1, 0.5f});
    AddSprite("halves.png", {-4, -2, 0}, Color::White()).flipX = true;
    AddSprite("white.png", {2, -2, 0}, {0, 1, 0, 1});
    AddSprite("white.png", {2.4f, -2, -1}, {0, 0, 1, 1});  // nearer the view: drawn over
    platform::Image img = Frame();
    // The size is asserted, not just expected, because the points below are computed for 1280 x
    // 720.
    ASSERT_EQ(img.width, 1280);
    ASSERT_EQ(img.height, 720);

    EXPECT_TRUE(Near(At(img, Px(-4, 2)), {255, 0, 0, 255})) << Show(At(img, Px(-4, 2)));
    // The sprite reaches 36 pixels from its centre, so 40 is just outside.
    EXPECT_TRUE(Near(At(img, Px(-4, 2) + Vec2{40, 0}), background)) << "a sprite is one unit wide";

    // Turned by 45 degrees the square is a diamond: its old corner is empty, a point beyond its
    // old side is covered.
    EXPECT_TRUE(Near(At(img, Px(0, 2) + Vec2{33, 33}), background));
    // The diamond's points lie 36 x 1.414 = 51 pixels from the centre. So 45 to the side is inside
    // it, though outside the unturned square, while (33, 33) is inside the square but outside the
    // diamond, as 33 + 33 exceeds 51.
    EXPECT_TRUE(Near(At(img, Px(0, 2) + Vec2{45, 0}), {0, 255, 0, 255}));

    // Half opacity blends white over the background.
    EXPECT_TRUE(Near(At(img, Px(4, 2)), {140, 153, 166, 255}, 8)) << Show(At(img, Px(4, 2)));

    // Flipped: the red half is on the right.
    EXPECT_TRUE(Near(At(img, Px(-4, -2) + Vec2{-20, 0}), {255, 255, 255, 255}));
    EXPECT_TRUE(Near(At(img, Px(-4, -2) + Vec2{20, 0}), {255, 0, 0, 255}));

    // Where the two squares overlap, the nearer (blue) one is seen.
    EXPECT_TRUE(Near(At(img, Px(2.2f, -2)), {0, 0, 255, 255})) << Show(At(img, Px(2.2f, -2)));
    // Green spans x from 1.5 to 2.5 and blue from 1.9 to 2.9, so 2.2 lies in both and 1.7 in green
    // alone.
    EXPECT_TRUE(Near(At(img, Px(1.7f, -2)), {0, 255, 0, 255}));
}

TEST_F(DesktopTest, LineStripsAreThickWithRoundEnds) {
    auto o = engine->CreateObject("Line");
    auto& line = o->AddComponent<platform::LineStrip>();
    // The strip runs right along the bottom and then turns up, which gives one free end on the
    // left and one bend to check.
    line.points = {{-5, -3, 0}, {5, -3, 0}, {5, -1, 0}};
    line.startWidth = line.endWidth = 0.25f;  // 18 px
    line.material = std::make_shared<platform::Material>();
    line.material->color = {1, 1, 0, 1};
    platform::Image img = Frame();
    const Rgba yellow{255, 255, 0, 255};
    EXPECT_TRUE(Near(At(img, Px(0, -3)), yellow));
    // The line reaches 9 pixels to each side of its middle: 7 is inside, 12 outside.
    EXPECT_TRUE(Near(At(img, Px(0, -3) + Vec2{0, 7}), yellow)) << "the line is 18 px thick";
    EXPECT_TRUE(Near(At(img, Px(0, -3) + Vec2{0, 12}), background));
    // The round end reaches past the first point; the bend is closed on its outer corner.
    EXPECT_TRUE(Near(At(img, Px(-5, -3) + Vec2{-6, 0}), yellow));
    // The point (5, 5) beyond the bend is 7.1 pixels away, within the radius of 9. Two plain
    // rectangles meeting there would leave it uncovered.
    EXPECT_TRUE(Near(At(img, Px(5, -3) + Vec2{5, 5}), yellow));
    EXPECT_TRUE(Near(At(img, Px(5, -2)), yellow)) << "the second segment goes up";
}

TEST_F(DesktopTest, SceneTextAndParticlesAreDrawnWhereTheyStand) {
    auto label = engine->CreateObject("Label");
    label->SetPosition({-3, 0, 0});
    auto& text = label->AddComponent<platform::TextLabel>();
    text.text = "8888";
    text.fontSize = 1;  // 72 px lines
    auto fx = engine->CreateObject("Sparks");
    fx->SetPosition({3, 0, 0});
    auto& emitter = fx->AddComponent<platform::ParticleEmitter>();
    emitter.sprite = engine->assets().LoadTexture("white.png");
    emitter.color = {0, 1, 0, 1};
    // With no speed, spread or gravity the particles stay on the emitter, so its own position can
    // be sampled. At size 0.5 each is 36 pixels wide.
    emitter.speed = emitter.spread = emitter.gravity = 0;
    emitter.size = 0.5f;
    Frame();
    // The burst comes between the two frames, so only the second, captured one can show it.
    emitter.Burst(5);
    platform::Image img = Frame();

    // Asking for both red and blue counts the white digits but neither the green particles nor the
    // dark background.
    auto bright = [&](Rect r) {
        int n = 0;
        for (int y = static_cast<int>(r.y); y < r.y + r.h; ++y)
            for (int x = static_cast<int>(r.x); x < r.x + r.w; ++x)
                if (PixelAt(img, x, y).r > 200 && PixelAt(img, x, y).b > 200) ++n;
        return n;
    };
    Vec2 c = Px(-3, 0);
    EXPECT_GT(bright({c.x - 100, c.y - 40, 200, 80}), 500) << "four digits about 60 px high";
    // The same-sized area 100 pixels higher must be empty, which shows that the text stands at its
    // label's height and not merely somewhere on the screen.
    EXPECT_EQ(bright({c.x - 100, c.y - 140, 200, 80}), 0);
    EXPECT_TRUE(Near(At(img, Px(3, 0)), {0, 255, 0, 255}, 12)) << Show(At(img, Px(3, 0)));
}

TEST_F(DesktopTest, GuiDrawsStylesColourClippingGroupsAndTitles) {
    auto o = engine->CreateObject("Gui");
    auto& gui = o->AddComponent<GuiProbe>();
    platform::TextureRef white = engine->assets().LoadTexture("white.png");
    // The function captures by reference and runs during Frame, so gui.draw must not be called
    // once this test's locals are gone. The GUI colour stays set for later calls, hence the return
    // to white after each tinted item.
    gui.draw = [&](platform::Gui& g) {
        platform::GuiStyle red;
        red.backgroundColor = {1, 0, 0, 1};
        g.Label({100, 100, 200, 50}, "", red);

        platform::GuiStyle plain;
        plain.backgroundColor = {1, 1, 1, 1};
        g.color = {0, 1, 0, 1};
        g.Button({100, 200, 200, 50}, "", plain);  // the GUI colour tints the background
        g.color = Color::White();

        platform::GuiStyle blue;
        blue.backgroundColor = {0, 0, 1, 1};
        // Positions inside a group count from its corner: the label's (50, 10) becomes (450, 110)
        // on the screen.
        g.BeginGroup({400, 100, 100, 100});
        g.Label({50, 10, 200, 30}, "", blue);  // at 450..650, cut at the group's edge 500
        g.EndGroup();

        platform::GuiStyle words;
        words.fontSize = 40;
        words.alignment = platform::GuiAlign::MiddleCenter;
        g.color = {1, 0, 0, 1};
        g.Label({100, 300, 300, 60}, "WWWW", words);  // white text in red GUI colour
        g.color = Color::White();

        platform::GuiStyle box;
        box.backgroundColor = {0.5f, 0.5f, 0.5f, 1};
        box.alignment = platform::GuiAlign::UpperCenter;
        g.BeginGroup({700, 100, 300, 200}, "Title", box);
        g.EndGroup();

        g.color = {0, 0, 1, 1};
        g.DrawTexture({100, 450, 100, 40}, white);
        g.color = Color::White();
    };
    Frame();
    platform::Image img = Frame();

    EXPECT_TRUE(Near(PixelAt(img, 150, 120), {255, 0, 0, 255}));
    EXPECT_TRUE(Near(PixelAt(img, 150, 220), {0, 255, 0, 255})) << Show(PixelAt(img, 150, 220));
    // Both this point and the next lie within the label's rectangle; only the group's edge at x =
    // 500 separates them.
    EXPECT_TRUE(Near(PixelAt(img, 480, 125), {0, 0, 255, 255}));
    EXPECT_TRUE(Near(PixelAt(img, 520, 125), background)) << "the group clips its contents";
    EXPECT_TRUE(Near(PixelAt(img, 150, 470), {0, 0, 255, 255})) << "a texture tinted blue";

    int redText = 0, otherText = 0;
    for (int y = 300; y < 360; ++y)
        for (int x = 100; x < 400; ++x) {
            Rgba c = PixelAt(img, x, y);
            // Red text has little green or blue. Text drawn without the tint would be white and
            // show up in otherText through its green, which the background, at 51, does not reach.
            if (c.r > 200 && c.g < 60 && c.b < 60) ++redText;
            if (c.g > 150) ++otherText;
        }
    EXPECT_GT(redText, 300) << "text colour times GUI colour";
    EXPECT_EQ(otherText, 0);

    const Rgba grey{128, 128, 128, 255};
    // The box covers y from 100 to 300. Any pixel that is not its grey counts as lettering: some
    // is required in the top 35 rows, none in rows 200 to 289.
    int titlePixels = 0, bodyPixels = 0;
    for (int x = 700; x < 1000; ++x) {
        for (int y = 100; y < 135; ++y)
            titlePixels += !Near(PixelAt(img, x, y), grey, 10);
        for (int y = 200; y < 290; ++y)
            bodyPixels += !Near(PixelAt(img, x, y), grey, 10);
    }
    EXPECT_GT(titlePixels, 40) << "the box's title is drawn at its top";
    EXPECT_EQ(bodyPixels, 0);
}

TEST_F(DesktopTest, PicturesComposedInCodeShowTheirLayers) {
    using Layer = platform::TextureLayer;
    // Layers are painted in list order, each over those before it.
    std::vector<Layer> layers(4);
    layers[0].fill = true;
    layers[0].rect = {0, 0, 200, 100};
    layers[0].color = {0, 0, 1, 1};
    layers[1].fill = true;
    layers[1].rect = {0, 0, 100, 100};
    layers[1].color = {1, 0, 0, 1};  // over the blue: the left half is red
    layers[2].picture = engine->assets().LoadTexture("white.png");
    layers[2].rect = {150, 10, 40, 40};
    layers[2].color = {0, 1, 0, 1};
    layers[3].text = "WWW";
    layers[3].rect = {100, 50, 100, 50};
    layers[3].fontSize = 30;
    layers[3].align = Layer::Align::Center;
    // The picture is 200 x 100 and is drawn below at that same size from (100, 100), so a layer
    // position plus 100 is its screen position. The green square at (150, 10) with side 40 is thus
    // centred on (270, 130).
    platform::TextureRef composed = engine->assets().AddGenerated("Card", 200, 100, layers);
    auto o = engine->CreateObject("Gui");
    o->AddComponent<GuiProbe>().draw = [&](platform::Gui& g) {
        g.DrawTexture({100, 100, 200, 100}, composed);
    };
    Frame();
    platform::Image img = Frame();
    EXPECT_TRUE(Near(PixelAt(img, 150, 150), {255, 0, 0, 255})) << Show(PixelAt(img, 150, 150));
    EXPECT_TRUE(Near(PixelAt(img, 230, 120), {0, 0, 255, 255}));
    EXPECT_TRUE(Near(PixelAt(img, 270, 130), {0, 255, 0, 255}));
    int white = 0;
    // These bounds are the text layer's rectangle moved by 100. White is the only layer colour
    // with both red and green high, so the coloured layers do not count.
    for (int y = 150; y < 200; ++y)
        for (int x = 200; x < 300; ++x)
            white += PixelAt(img, x, y).r > 200 && PixelAt(img, x, y).g > 200;
    EXPECT_GT(white, 100) << "the text layer";
    // The picture ends at x = 300.
    EXPECT_TRUE(Near(PixelAt(img, 310, 150), background)) << "nothing outside the picture";
}

TEST_F(DesktopTest, ClicksTouchesAndKeysBecomeFrameInput) {
    // The window's own first events (the X pointer entering it) come first.
    for (int i = 0; i < 5; ++i) {
        // Polling with short sleeps drains those events, which could otherwise move the pointer
        // during the checks.
        desktop->Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    desktop->PushTap({100, 50});
    platform::FrameInput in = desktop->Poll().input;
    EXPECT_TRUE(in.pointerPressed);
    // The tap is given from the top and the input from the bottom: 720 - 50 = 670.
    EXPECT_EQ(in.pointer, (Vec2{100, 670})) << "logical pixels with the origin bottom left";
    EXPECT_TRUE(in.touches.empty());

    in = desktop->Poll().input;
    // A press is reported in one frame only, while the position carries over.
    EXPECT_FALSE(in.pointerPressed);
    EXPECT_EQ(in.pointer, (Vec2{100, 670})) << "the pointer stays where it was";

    // Two clicks within one frame: one press per frame, the second in the next.
    desktop->PushTap({10, 10});
    desktop->PushTap({20, 20});
    in = desktop->Poll().input;
    // Both taps are queued before this poll, yet it must hand out only the first. Merging them
    // would lose a press, since a frame has a single pressed flag.
    EXPECT_TRUE(in.pointerPressed);
    EXPECT_EQ(in.pointer, (Vec2{10, 710}));
    in = desktop->Poll().input;
    EXPECT_TRUE(in.pointerPressed);
    EXPECT_EQ(in.pointer, (Vec2{20, 700}));

    // A touchscreen tap is a touch, once: its made-up click is dropped.
    desktop->PushFingerTap({200, 100});
    desktop->PushTap({200, 100}, /*madeUpFromTouch=*/true);
    in = desktop->Poll().input;
    EXPECT_FALSE(in.pointerPressed);
    // The count is asserted because the next lines index the first touch.
    ASSERT_EQ(in.touches.size(), 1u);
    EXPECT_EQ(in.touches[0].phase, TouchPhase::Began);
    // SDL gives finger positions as fractions of the window, so converting back to pixels may be
    // slightly off.
    EXPECT_NEAR(in.touches[0].position.x, 200, 1.5);
    EXPECT_NEAR(in.touches[0].position.y, 620, 1.5);
    in = desktop->Poll().input;
    // The tap's down and up were queued together but arrive in separate frames, so the game sees
    // the touch begin before it ends; the third poll has none.
    ASSERT_EQ(in.touches.size(), 1u);
    EXPECT_EQ(in.touches[0].phase, TouchPhase::Ended);
    EXPECT_TRUE(desktop->Poll().input.touches.empty());

    desktop->PushKey(Key::Space);
    desktop->PushKey(Key::Escape);
    in = desktop->Poll().input;
    // Keys pressed within one frame are all kept, in the order they came.
    EXPECT_EQ(in.keysPressed, (std::vector<Key>{Key::Space, Key::Escape}));
    EXPECT_EQ(in.screenSize, (Vec2{1280, 720}));

    desktop->PushClose();
    EXPECT_TRUE(desktop->Poll().closeRequested);
}

TEST_F(DesktopTest, ALargerWindowScalesTheGameAndLetterBoxesIt) {
    AddSprite("white.png", {-4, 2, 0}, {1, 0, 0, 1});
    // The scale is the smaller of 1920 / 1280 = 1.5 and 1280 / 720 = 1.78. The game becomes 1920 x
    // 1080, leaving 200 rows for the bars.
    desktop->ResizeWindow(1920, 1280);  // 1.5 times wider, and taller still: bars above and below
    // A window may take its new size some time after the request, so this waits up to about a
    // second, polling to receive the change.
    for (int i = 0; i < 50 && desktop->OutputSize() != Vec2{1920, 1280}; ++i) {
        desktop->Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(desktop->OutputSize(), (Vec2{1920, 1280})) << "the window did not grow";
    // The renderer hears of the new size a little after the window has it.
    platform::Image img = Frame();
    // The frame is drawn again until the corner shows the background, at most 50 times.
    for (int i = 0; i < 50 && !Near(PixelAt(img, 20, 20), background); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        img = Frame();
    }
    // The capture holds the game area without the bars, so its height is 1080 and not 1280.
    ASSERT_EQ(img.width, 1920) << "the game area, scaled by 1.5";
    ASSERT_EQ(img.height, 1080);
    EXPECT_TRUE(Near(
        PixelAt(img, static_cast<int>(Px(-4, 2).x * 1.5f), static_cast<int>(Px(-4, 2).y * 1.5f)),
        {255, 0, 0, 255}));
    // With the bars included, this corner would lie in the upper one.
    EXPECT_TRUE(Near(PixelAt(img, 20, 20), background));

    // Presses come back in the game's own 1280 x 720 pixels, wherever the bars put the game.
    desktop->PushTap({100, 50});
    platform::FrameInput in = desktop->Poll().input;
    EXPECT_TRUE(in.pointerPressed);
    // The tap passes through the scaled window and back, so a pixel of rounding is allowed.
    EXPECT_NEAR(in.pointer.x, 100, 1);
    EXPECT_NEAR(in.pointer.y, 670, 1);
}

TEST_F(DesktopTest, TheAdCardTakesEveryPressAndItsSkipButtonSkips) {
    platform::LocalAdOptions options;
    // With no loading time an ad need not be waited for.
    options.loadSeconds = 0;
    auto network = std::make_unique<platform::LocalAdNetwork>(options);
    // The engine takes ownership below, but the object itself does not move, so this reference
    // stays valid as long as the engine keeps it.
    platform::LocalAdNetwork& ads = *network;
    engine->SetAds(std::move(network));
    ads.Initialize("desktop-test", true);
    Frame();
    std::vector<platform::ShowResult> results;
    // A failed ASSERT in here leaves only the lambda. Each result is appended, so a callback that
    // came twice would show as two entries.
    auto show = [&](const char* placement) {
        auto content = ads.GetPlacementContent(placement);
        ASSERT_TRUE(content) << placement;
        ads.Show(content, [&](platform::ShowResult r) { results.push_back(r); });
        ASSERT_TRUE(ads.Showing());
    };
    const Rect skip = platform::AdSkipButton({1280, 720});
    const Vec2 onSkip{skip.x + skip.w / 2, skip.y + skip.h / 2};

    platform::Image before = Frame();
    show(platform::LocalAdNetwork::kInterstitialPlacement);
    // The press lands where a rewarded ad has its Skip button, which must do nothing on an
    // interstitial.
    desktop->PushTap(onSkip);
    platform::Image card = Frame();
    // The two checks look at both ends of one press: lastInput is what the window reported,
    // engine->input() what the game may see.
    EXPECT_TRUE(lastInput.pointerPressed) << "the window passes the press on";
    EXPECT_FALSE(engine->input().GetMouseButtonDown()) << "the game under the card hears nothing";
    EXPECT_TRUE(ads.Showing()) << "an interstitial has no Skip button";
    // More than half of the 921,600 pixels must change by over 8 in some channel.
    EXPECT_GT(apptest::CountDiffering(before, card, {0, 0, 1280, 720}), 1280 * 720 / 2);
    Rgba corner = PixelAt(card, 5, 5);
    EXPECT_LT(corner.b, background.b) << "the game is dimmed behind the card";
    ads.Fail();
    Frame();
    // The interstitial's ending may have added a result, so the list is emptied to leave only the
    // rewarded ad's.
    results.clear();

    show(platform::LocalAdNetwork::kRewardedPlacement);
    desktop->PushTap({640, 200});  // on the card, not on the button
    Frame();
    EXPECT_FALSE(engine->input().GetMouseButtonDown());
    EXPECT_TRUE(ads.Showing());
    desktop->PushTap(onSkip);
    Frame();
    // The press that closes the card is itself withheld, so it does not also act on the game
    // beneath.
    EXPECT_FALSE(engine->input().GetMouseButtonDown());
    EXPECT_FALSE(ads.Showing());
    EXPECT_EQ(results, (std::vector<platform::ShowResult>{platform::ShowResult::Skipped}));

    // This is the same point as before, so only the card's absence explains the different outcome.
    desktop->PushTap(onSkip);
    Frame();
    EXPECT_TRUE(engine->input().GetMouseButtonDown())
        << "with the card gone presses reach the game again";
}

TEST_F(DesktopTest, TextPicturesOfOldFramesAreDropped) {
    auto label = engine->CreateObject("Counter");
    auto& text = label->AddComponent<platform::TextLabel>();
    for (int i = 0; i < 400; ++i) {
        // Each frame shows a number not drawn before, so 400 different texts pass through the
        // cache. The limit below holds only if older ones are dropped while the window runs.
        text.text = std::to_string(1000 + i);  // a balance counting up
        engine->RunFrame(desktop->Poll().input);
        desktop->Draw(engine->LastDrawList());
        desktop->Present();
    }
    EXPECT_LE(desktop->CachedTexts(), 130u);
    // The text just drawn must still be there, so emptying the cache entirely would fail too.
    EXPECT_GE(desktop->CachedTexts(), 1u);
}

// --- sound ---------------------------------------------------------------------------------------

class MixerAudioTest : public ::testing::Test {
  protected:
    // The test's own audio object is already gone by now. An empty saved_ means the variable was
    // not set, so it is removed rather than set to an empty text.
    void TearDown() override {
        if (saved_)
            setenv("SDL_AUDIODRIVER", saved_->c_str(), 1);
        else
            unsetenv("SDL_AUDIODRIVER");
    }
    // Must be called before MixerAudio::Open, as SDL reads the variable when audio starts. Call it
    // once per test: a second call would save the first call's driver as the value to restore.
    void UseDriver(const char* name) {
        if (const char* v = std::getenv("SDL_AUDIODRIVER")) saved_ = v;
        setenv("SDL_AUDIODRIVER", name, 1);
    }
    platform::SoundEvent Event(platform::SoundEvent::Kind kind, int voice, const char* clip,
                               bool loop = false) {
        platform::SoundEvent e;
        e.kind = kind;
        e.voice = voice;
        // A null name gives an event without a clip.
        e.clip = clip ? assets.LoadClip(clip) : nullptr;
        e.loop = loop;
        e.volume = 0.5f;
        return e;
    }
    platform::Assets assets{support::AssetsDir()};
    std::optional<std::string> saved_;
};

TEST_F(MixerAudioTest, VoicesReplaceTheirOwnSoundOneShotsPlayOverThem) {
    // SDL's dummy driver accepts sound and discards it, so no sound card is needed.
    UseDriver("dummy");
    platform::MixerAudio audio;
    ASSERT_TRUE(audio.Open());
    using K = platform::SoundEvent;
    // The looping sound cannot run out on its own, so it leaves its channel only when something
    // replaces or stops it.
    audio.Submit(Event(K::Play, 1, "sounds/bonus_music.wav", true));
    int first = audio.ChannelOf(1);
    EXPECT_GE(first, 0);
    audio.Submit(Event(K::PlayOneShot, 1, "sounds/coin_count.wav"));
    EXPECT_EQ(audio.ChannelOf(1), first) << "a one-shot keeps the voice's sound going";
    // One channel holds the loop and one the one-shot, which belongs to voice 1 but does not count
    // as its main sound.
    EXPECT_EQ(audio.PlayingChannels(), 2);

    audio.Submit(Event(K::Play, 1, "sounds/spin_start.wav"));
    EXPECT_GE(audio.ChannelOf(1), 0);
    EXPECT_EQ(audio.PlayingChannels(), 2) << "the new play replaced the loop, the one-shot goes on";

    audio.Submit(Event(K::Play, 2, "sounds/reel_stop.wav"));
    EXPECT_EQ(audio.PlayingChannels(), 3);
    // Three channels play here: voice 1's sound, its one-shot and voice 2's sound. The stop ends
    // the first two and leaves one.
    audio.Submit(Event(K::Stop, 1, "sounds/spin_start.wav"));
    EXPECT_EQ(audio.ChannelOf(1), -1);
    EXPECT_GE(audio.ChannelOf(2), 0) << "a stop silences only its own output";
    EXPECT_EQ(audio.PlayingChannels(), 1) << "and the one-shots that output was playing";
    audio.Submit(Event(K::Stop, 7, "sounds/spin_start.wav"));  // a voice that never played
    EXPECT_EQ(audio.PlayingChannels(), 1);

    audio.SetMuted(true);
    EXPECT_TRUE(audio.Muted());
    audio.SetMuted(false);
    EXPECT_FALSE(audio.Muted());
}

TEST_F(MixerAudioTest, WithoutADeviceItRunsSilentWithOneWarning) {
    UseDriver("no-such-driver");
    // Created before Open, so that the warning of the failed opening is captured.
    platform::LogCapture log;
    platform::MixerAudio audio;
    EXPECT_FALSE(audio.Open());
    using K = platform::SoundEvent;
    // Sounds sent after the failed opening must be ignored quietly: these three events may add no
    // line to the one warning.
    audio.Submit(Event(K::Play, 1, "sounds/spin_start.wav"));
    audio.Submit(Event(K::PlayOneShot, 1, "sounds/spin_start.wav"));
    audio.Submit(Event(K::Stop, 1, "sounds/spin_start.wav"));
    EXPECT_EQ(audio.ChannelOf(1), -1);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, platform::LogLevel::Warning);
    EXPECT_NE(log.Lines()[0].text.find("silent"), std::string::npos) << log.Lines()[0].text;
}

TEST_F(MixerAudioTest, AMissingSoundIsReportedOnce) {
    UseDriver("dummy");
    support::ScratchDir dir{"app"};
    std::filesystem::create_directories(dir.path() / "sounds");
    {
        // A WAV file in a format the mixer does not decode (MPEG layer 3 inside RIFF).
        std::ofstream f(dir.path() / "sounds/broken.wav", std::ios::binary);
        const char head[] =
            "RIFF\x24\0\0\0WAVEfmt "
            "\x10\0\0\0\x55\0\x01\0\x44\xac\0\0\x88\x58\x01\0\x02\0\x10\0data\x10\0\0\0";
        // The length comes from sizeof because the header contains zero bytes, at which a string
        // function would stop. The 1 taken off is the literal's closing zero.
        f.write(head, sizeof head - 1);
        const char data[16] = {};  // as many bytes as the data chunk claims
        f.write(data, sizeof data);
    }
    // A second Assets on the scratch folder is needed, as the fixture's own reads the shipped
    // sounds.
    platform::Assets broken(dir.path());
    platform::MixerAudio audio;
    ASSERT_TRUE(audio.Open());
    platform::LogCapture log;
    platform::SoundEvent e;
    e.kind = platform::SoundEvent::PlayOneShot;
    e.clip = broken.LoadClip("sounds/broken.wav");
    // The same clip is sent twice, so the second attempt must remember the failure and stay quiet.
    audio.Submit(e);
    audio.Submit(e);
    EXPECT_EQ(audio.PlayingChannels(), 0);
    size_t reports = 0;
    // Each comparison adds 0 or 1, so other log lines do not disturb the count.
    for (const platform::LogLine& l : log.Lines())
        reports += l.text.find("cannot load sound \"sounds/broken.wav\"") != std::string::npos;
    EXPECT_EQ(reports, 1u);
}

// A screenshot lands at its name as a new file: a symlink planted there is replaced, and the
// file it led to is left alone. No window is needed to encode one.
TEST(Png, AScreenshotReplacesALinkAtItsNameAndReadsBack) {
    support::ScratchDir dir{"app"};
    const std::filesystem::path victim = dir.path() / "victim.txt", shot = dir.path() / "s.png";
    // The unnamed stream closes at the end of the statement, so the text is in the file before the
    // link is made.
    std::ofstream(victim) << "precious";
    std::filesystem::create_symlink(victim, shot);
    // Six different pixels in an uneven 3 x 2 shape reveal swapped sides or rows. The last three
    // are black with alpha 1, 2 and 3, so a file that lost its alpha would not compare equal.
    platform::Image image{3, 2, {0xff0000ffu, 0x00ff00ffu, 0x0000ffffu, 1, 2, 3}};
    std::string error;
    ASSERT_TRUE(platform::SavePng(image, shot, &error)) << error;
    EXPECT_FALSE(std::filesystem::is_symlink(shot));
    std::ifstream in(victim);
    std::string kept;
    std::getline(in, kept);
    // Writing through the link would have replaced this text with picture data.
    EXPECT_EQ(kept, "precious");
    const platform::Image back = platform::LoadPng(shot);
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.pixels, image.pixels);
}

}  // namespace

#endif  // SLOTS_HAVE_SDL
