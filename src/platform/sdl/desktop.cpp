/*
 * Runs the game's window on SDL: it turns queued events into one WindowEvents per frame, draws a
 * DrawList, and reads, saves and loads pictures. The window, renderer, caches and input state sit
 * in one Impl that Desktop's methods share. A frame goes through Poll, Draw and Present; Poll
 * carries fingers and held-over clicks from one call to the next, and WaitForEvents looks at the
 * same state. The Push functions put events into SDL's own queue, so scripted input takes the same
 * way through Poll as real input.
 */
#include "platform/sdl/desktop.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/log.h"
#include "platform/safe_file.h"
#include "platform/sdl/mixer_audio.h"
#include "platform/sdl/painter.h"

// The system libraries behind a window (the session bus, the GL driver, fonts) keep allocations
// for the life of the process; the sanitizer builds should report our leaks, not theirs.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer finds this function by its C name and leaves out leaks whose stack passes
    // through a module or function matching the text after "leak:".
    return "leak:libdbus-1.so\n"
           "leak:libubsan.so\n"
           "leak:libX11.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:swrast_dri.so\n"
           "leak:libLLVM\n"
           "leak:libfontconfig.so\n";
}

namespace platform {

// Open fills this step by step and drops it when a step fails, so the handles start out null and
// the destructor tests them before it releases them.
struct Desktop::Impl {
    DesktopOptions options;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<TextureCache> textures;
    std::unique_ptr<TextCache> text;
    std::unique_ptr<Painter> painter;
    bool ttf = false;

    Vec2 pointer;  // logical pixels, origin top left
    struct Finger {
        // SDL's id serves to match later events to this entry; the game sees the small number in
        // `id` instead.
        SDL_FingerID sdlId = 0;
        int id = 0;
        Vec2 position;  // logical, origin top left
        // These flags describe the current frame. An entry with `up` set is still reported once,
        // as Ended, and the next Poll removes it.
        bool began = false, moved = false, up = false;
        bool upNextFrame = false;  // down and up within one frame: seen as Began, then Ended
    };
    std::vector<Finger> fingers;
    int nextFingerId = 0;
    std::vector<SDL_Event> deferred;  // a second click in one frame goes to the next frame
    bool hidden = false;              // minimised or hidden, as the last window event said

    ~Impl() {
        // Reverse order of building: the painter was given both caches, the texture cache was
        // given the text cache, and all of them were given the renderer. TTF_Quit runs only when
        // TTF_Init succeeded.
        painter.reset();
        textures.reset();
        text.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        if (ttf) TTF_Quit();
        // SDL's video stays initialised until the process ends: shutting it down unloads the X
        // libraries it opened, and a window opened later (tests open many) starts it up again
        // anyway.
    }

    float Scale() const {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer, &w, &h);
        // Output pixels per logical pixel. The smaller ratio wins so that the whole game fits: 800
        // x 600 in an output of 1600 x 900 gives min(2, 1.5) = 1.5, and bars fill the rest. The
        // floor of 0.25 keeps a tiny window from bringing the scale down to 0.
        return std::max(0.25f, std::min(w / options.logicalSize.x, h / options.logicalSize.y));
    }
    bool InsideScreen(Vec2 p) const {
        // The far edges are excluded: with a width of 800, x = 800 is already outside.
        return p.x >= 0 && p.y >= 0 && p.x < options.logicalSize.x && p.y < options.logicalSize.y;
    }
    // Flips y from a top left origin to a bottom left one: at a height of 600, 10 from the top
    // becomes 590 from the bottom.
    Vec2 ToScreen(Vec2 topLeft) const { return {topLeft.x, options.logicalSize.y - topLeft.y}; }
    // The pointer leads into `fingers` and is valid only until that vector grows or shrinks.
    Finger* FindFinger(SDL_FingerID id) {
        for (Finger& f : fingers)
            if (f.sdlId == id) return &f;
        return nullptr;
    }
    void HandleFinger(const SDL_Event& e);
    void HandlePress(Vec2 at, WindowEvents& out, bool& pressed, const SDL_Event& e);
};

// A variable that is set but empty counts as not set. On platforms other than Linux the answer is
// yes, and a missing display shows up when SDL starts its video.
bool DisplayNamed() {
#ifdef __linux__
    auto named = [](const char* var) {
        const char* v = std::getenv(var);
        return v && *v;
    };
    return named("DISPLAY") || named("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

Desktop::Desktop(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defaulted here, where Impl is a complete type, as the unique_ptr needs it to be in order to
// delete it.
Desktop::~Desktop() = default;

// Any failure returns null, with the reason in `error` when the caller passed one; what was built
// up to then is released by Impl's destructor. Missing text drawing is not such a failure: it is
// logged and the window opens anyway.
std::unique_ptr<Desktop> Desktop::Open(const DesktopOptions& options, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<Desktop> {
        if (error) *error = why;
        return nullptr;
    };
    if (!DisplayNamed())
        return fail(
            "no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)");
    // A mouse is a mouse: no touches made up from clicks (touches made up into clicks are
    // filtered by their device id in Poll).
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Linear filtering for scaled textures. SDL reads the hint when a texture is created, so it
    // has to be set before the caches make any.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return fail(std::string("cannot open the display: ") + SDL_GetError());

    auto impl = std::make_unique<Impl>();
    impl->options = options;
    int w = static_cast<int>(options.logicalSize.x), h = static_cast<int>(options.logicalSize.y);
    // A display smaller than the game gets a smaller window of the same shape.
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0 &&
        (usable.w < w || usable.h < h)) {
        // A game of 1600 x 1200 on a usable area of 1280 x 900 gets min(0.8, 0.75) = 0.75, a
        // window of 1200 x 900. Only the window shrinks; the logical size stays as it was.
        float s = std::min(usable.w / static_cast<float>(w), usable.h / static_cast<float>(h));
        w = static_cast<int>(w * s);
        h = static_cast<int>(h * s);
    }
    impl->window =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w,
                         h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!impl->window) return fail(std::string("cannot open a window: ") + SDL_GetError());
    // The software renderer is the second choice when no accelerated one can be made; it is asked
    // for without the vsync flag.
    Uint32 flags = SDL_RENDERER_ACCELERATED | (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    impl->renderer = SDL_CreateRenderer(impl->window, -1, flags);
    if (!impl->renderer)
        impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE);
    if (!impl->renderer) return fail(std::string("cannot draw in a window: ") + SDL_GetError());
    // From here on SDL scales and centres what is drawn, and reports mouse positions in logical
    // pixels. Poll, InsideScreen and the painting all count on that.
    SDL_RenderSetLogicalSize(impl->renderer, static_cast<int>(options.logicalSize.x),
                             static_cast<int>(options.logicalSize.y));
    SDL_SetRenderDrawBlendMode(impl->renderer, SDL_BLENDMODE_BLEND);

    if (TTF_Init() == 0)
        impl->ttf = true;
    else
        log::Warning(std::string("no text drawing: ") + TTF_GetError());
    IMG_Init(IMG_INIT_PNG);
    impl->text =
        std::make_unique<TextCache>(impl->renderer, options.fontFile, options.boldFontFile);
    impl->textures = std::make_unique<TextureCache>(impl->renderer, *impl->text);
    impl->painter = std::make_unique<Painter>(impl->renderer, *impl->textures, *impl->text);
    // Keys are read from key events, not as typed text, so SDL's text input, which can be on from
    // the start, is switched off.
    SDL_StopTextInput();
    return std::unique_ptr<Desktop>(new Desktop(std::move(impl)));
}

std::unique_ptr<AudioSink> Desktop::CreateAudioSink() {
    return std::make_unique<MixerAudio>();
}

// --- input -----------------------------------------------------------------------------------

static Key ToKey(SDL_Keycode k, Uint16 mods) {
    switch (k) {
        case SDLK_TAB:
            // KMOD_SHIFT is a mask of both Shift keys, so either one makes a BackTab. For the
            // other keys the modifiers are ignored.
            return mods & KMOD_SHIFT ? Key::BackTab : Key::Tab;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Enter;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_p:
            return Key::P;
        case SDLK_h:
            return Key::H;
        case SDLK_m:
            return Key::M;
        case SDLK_s:
            return Key::S;
        case SDLK_F11:
            return Key::F11;
        case SDLK_ESCAPE:
            return Key::Escape;
        default:
            // A key without a name of its own still reaches keysPressed, as Other.
            return Key::Other;
    }
}

// The way back from ToKey, for PushKey. Tab and BackTab share one keycode, and PushKey adds the
// Shift that tells them apart; SDLK_UNKNOWN comes back from ToKey as Other.
static SDL_Keycode ToKeycode(Key k) {
    switch (k) {
        case Key::Space:
            return SDLK_SPACE;
        case Key::Left:
            return SDLK_LEFT;
        case Key::Right:
            return SDLK_RIGHT;
        case Key::Up:
            return SDLK_UP;
        case Key::Down:
            return SDLK_DOWN;
        case Key::P:
            return SDLK_p;
        case Key::H:
            return SDLK_h;
        case Key::M:
            return SDLK_m;
        case Key::S:
            return SDLK_s;
        case Key::F11:
            return SDLK_F11;
        case Key::Escape:
            return SDLK_ESCAPE;
        case Key::Tab:
        case Key::BackTab:
            return SDLK_TAB;
        case Key::Enter:
            return SDLK_RETURN;
        case Key::Other:
            return SDLK_UNKNOWN;
    }
    return SDLK_UNKNOWN;
}

// Reports at most one press per frame, since WindowEvents holds a single pointer position.
// `pressed` belongs to the running Poll; a further click is kept as a whole event and handled by
// the next Poll, with its own position.
void Desktop::Impl::HandlePress(Vec2 at, WindowEvents& out, bool& pressed, const SDL_Event& e) {
    if (!InsideScreen(at)) return;  // a click on a letterbox bar
    if (pressed) {
        deferred.push_back(e);
        return;
    }
    pressed = true;
    out.input.pointerPressed = true;
    out.input.pointer = ToScreen(at);
}

void Desktop::Impl::HandleFinger(const SDL_Event& e) {
    // The renderer has already mapped finger positions into the logical screen (0..1 of it).
    Vec2 at{e.tfinger.x * options.logicalSize.x, e.tfinger.y * options.logicalSize.y};
    Finger* f = FindFinger(e.tfinger.fingerId);
    switch (e.type) {
        case SDL_FINGERDOWN:
            // A finger that lands on a bar gets no entry, so its later motion and lift find
            // nothing and are ignored too.
            if (f || !InsideScreen(at)) return;
            fingers.push_back({e.tfinger.fingerId, nextFingerId++, at, true, false, false, false});
            // Touching down also moves the pointer that Draw passes to the painter; later motion
            // of the finger does not.
            pointer = at;
            break;
        case SDL_FINGERMOTION:
            if (f) {
                // A tracked finger may slide out of the game area; its position is kept as it is,
                // not clamped.
                f->position = at;
                f->moved = true;
            }
            break;
        case SDL_FINGERUP:
            // A finger that came down in this same Poll must first be seen as Began, so its lift
            // is put off: this Poll reports Began, the next one Ended, and the one after that
            // drops the entry. A finger from an earlier frame ends at once.
            if (f) {
                f->position = at;
                (f->began ? f->upNextFrame : f->up) = true;
            }
            break;
        default:
            break;
    }
}

// Works in three steps: bring the fingers of the last frame up to date, handle held-over and new
// events, then build the touch list. It has to be called once per frame, because each call moves
// the finger phases on by one.
WindowEvents Desktop::Poll() {
    Impl& m = *impl_;
    WindowEvents out;
    out.input.screenSize = m.options.logicalSize;

    // Fingers lifted last frame are gone; the others start this frame unchanged.
    m.fingers.erase(std::remove_if(m.fingers.begin(), m.fingers.end(),
                                   [](const Impl::Finger& f) { return f.up; }),
                    m.fingers.end());
    // This must follow the removal above. If a put-off lift became `up` before it, the finger
    // would vanish without its Ended being reported.
    for (Impl::Finger& f : m.fingers) {
        f.began = f.moved = false;
        if (f.upNextFrame) f.up = true, f.upNextFrame = false;
    }
    // Ids start again at 0 only when no finger is left, so two fingers that are down together
    // cannot share one.
    if (m.fingers.empty()) m.nextFingerId = 0;

    bool pressed = false;
    // Held-over clicks go ahead of new events to keep their order. Of three clicks in one frame,
    // the first counts now and the other two are held; the next Poll takes the second and holds
    // the third again. The list is moved out first because HandlePress adds to `deferred` during
    // the loop.
    std::vector<SDL_Event> events = std::move(m.deferred);
    m.deferred.clear();
    SDL_Event e;
    while (SDL_PollEvent(&e))
        events.push_back(e);
    for (const SDL_Event& ev : events) {
        switch (ev.type) {
            case SDL_QUIT:
                out.closeRequested = true;
                break;
            case SDL_WINDOWEVENT:
                switch (ev.window.event) {
                    case SDL_WINDOWEVENT_CLOSE:
                        out.closeRequested = true;
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        // SDL reports only changes, so the state is kept in Impl and copied into
                        // the result of each Poll.
                        m.hidden = true;
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                        m.hidden = false;
                        out.redraw = true;
                        break;
                    case SDL_WINDOWEVENT_EXPOSED:
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        out.redraw = true;
                        break;
                    default:
                        break;
                }
                break;
            case SDL_MOUSEMOTION:
                if (ev.motion.which != SDL_TOUCH_MOUSEID)
                    m.pointer = {static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)};
                break;
            case SDL_MOUSEBUTTONDOWN:
                // A tap on a touchscreen also arrives as a made-up click; it is routed once, as
                // a touch.
                if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT)
                    break;
                // The click's own position is taken, so a held-over click lands where it was made
                // even if the mouse has moved on since.
                m.pointer = {static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)};
                m.HandlePress(m.pointer, out, pressed, ev);
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
                m.HandleFinger(ev);
                break;
            case SDL_KEYDOWN:
                // Repeats from a key held down are dropped: one press gives one entry.
                if (!ev.key.repeat)
                    out.input.keysPressed.push_back(ToKey(ev.key.keysym.sym, ev.key.keysym.mod));
                break;
            default:
                break;
        }
    }
    // After a press, the input keeps the place of that press, even when the mouse moved on within
    // the same frame.
    if (!out.input.pointerPressed) out.input.pointer = m.ToScreen(m.pointer);
    for (const Impl::Finger& f : m.fingers) {
        // The order matters when several flags are set: a finger that moved and lifted in one
        // frame is Ended, at its last position, and a new finger that also moved is Began.
        TouchPhase phase = f.began   ? TouchPhase::Began
                           : f.up    ? TouchPhase::Ended
                           : f.moved ? TouchPhase::Moved
                                     : TouchPhase::Stationary;
        out.input.touches.push_back({f.id, phase, m.ToScreen(f.position)});
    }
    out.hidden = m.hidden;
    return out;
}

bool Desktop::WaitForEvents(double seconds) {
    Impl& m = *impl_;
    // A click held over for the next frame, or a finger still to be lifted, is input as well.
    const bool held = !m.deferred.empty() ||
                      std::any_of(m.fingers.begin(), m.fingers.end(),
                                  [](const Impl::Finger& f) { return f.upNextFrame || f.up; });
    if (held) return true;
    // A negative wait becomes 0 and returns at once; 0.25 becomes 250. The cap of an hour, 3600000
    // ms, keeps the product within an int.
    const int ms = static_cast<int>(std::clamp(seconds, 0.0, 3600.0) * 1000);
    // With a null event pointer SDL leaves the event in the queue, where the next Poll finds it.
    return SDL_WaitEventTimeout(nullptr, ms) == 1;
}

// --- drawing ---------------------------------------------------------------------------------

void Desktop::Draw(const DrawList& list) {
    Impl& m = *impl_;
    const float scale = m.Scale();
    const Vec2 size = m.options.logicalSize;
    // The clip rectangle is renderer state that outlives a frame; one left set would cut off the
    // background fill.
    SDL_RenderSetClipRect(m.renderer, nullptr);
    SDL_SetRenderDrawColor(m.renderer, 0, 0, 0, 255);  // letterbox bars
    SDL_RenderClear(m.renderer);
    // The game area in the scene's background colour, written without blending (one full-screen
    // pass fewer for a software rasteriser).
    SDL_SetRenderDrawBlendMode(m.renderer, SDL_BLENDMODE_NONE);
    // Clamped before the cast, because converting a float outside 0 to 255 to Uint8 is undefined.
    // A channel of 0.5 gives 127.
    SDL_SetRenderDrawColor(
        m.renderer, static_cast<Uint8>(std::clamp(list.clearColor.r, 0.0f, 1.0f) * 255),
        static_cast<Uint8>(std::clamp(list.clearColor.g, 0.0f, 1.0f) * 255),
        static_cast<Uint8>(std::clamp(list.clearColor.b, 0.0f, 1.0f) * 255), 255);
    SDL_FRect area{0, 0, size.x, size.y};
    SDL_RenderFillRectF(m.renderer, &area);
    m.painter->Scene(list, scale);
    m.painter->Gui(list.gui, size, m.pointer, scale);
    m.text->EndFrame();
}

void Desktop::Present() {
    SDL_RenderPresent(impl_->renderer);
}

// Belongs between Draw and Present, since SDL no longer guarantees the back buffer's contents
// after presenting.
Image Desktop::Capture() {
    Impl& m = *impl_;
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(m.renderer, &outW, &outH);
    // The game area inside the letterbox bars, in output pixels, read with the logical scaling
    // switched off for the moment (reading through it mixes logical and output pixels).
    const float s = m.Scale();
    Image img;
    // For 800 x 600 in an output of 1600 x 900 the scale is 1.5, so the picture is 1200 x 900 and
    // starts at x = (1600 - 1200) / 2 = 200. The min keeps the area inside the output when
    // rounding, or the floor in Scale, would make it larger.
    img.width = std::min(outW, static_cast<int>(std::lround(m.options.logicalSize.x * s)));
    img.height = std::min(outH, static_cast<int>(std::lround(m.options.logicalSize.y * s)));
    const SDL_Rect area{(outW - img.width) / 2, (outH - img.height) / 2, img.width, img.height};
    img.pixels.assign(static_cast<size_t>(img.width) * img.height, 0);
    SDL_RenderSetClipRect(m.renderer, nullptr);
    SDL_RenderSetLogicalSize(m.renderer, 0, 0);
    SDL_RenderSetViewport(m.renderer, nullptr);
    SDL_RenderSetScale(m.renderer, 1, 1);
    const int rc = SDL_RenderReadPixels(m.renderer, &area, SDL_PIXELFORMAT_RGBA8888,
                                        img.pixels.data(), img.width * 4);
    // Restored before the result is checked, so that a failed read does not leave the next frame
    // without its logical scaling.
    SDL_RenderSetLogicalSize(m.renderer, static_cast<int>(m.options.logicalSize.x),
                             static_cast<int>(m.options.logicalSize.y));
    if (rc != 0) {
        log::Warning(std::string("cannot read the window's pixels: ") + SDL_GetError());
        return {};
    }
    return img;
}

int Desktop::RefreshRate() const {
    SDL_DisplayMode mode;
    // SDL gives a rate of 0 when it does not know it; 60 is used then.
    if (SDL_GetWindowDisplayMode(impl_->window, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    return 60;
}

void Desktop::ShowError(const std::string& title, const std::string& text) {
    // The box has no parent window, so it can be shown without relying on this one.
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) != 0)
        log::Warning("cannot show the message \"" + text + "\": " + SDL_GetError());
}

void Desktop::ToggleFullscreen() {
    SDL_SetWindowFullscreen(impl_->window, Fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

bool Desktop::Fullscreen() const {
    // SDL_WINDOW_FULLSCREEN_DESKTOP is made of more than one bit, one of them shared with plain
    // fullscreen, so this is true for either kind.
    return (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

Vec2 Desktop::LogicalSize() const {
    return impl_->options.logicalSize;
}

void Desktop::ResizeWindow(int width, int height) {
    SDL_SetWindowSize(impl_->window, width, height);
}

Vec2 Desktop::OutputSize() const {
    int w = 0, h = 0;
    // Counted in pixels, which on a high-DPI display can be more than the window size that
    // ResizeWindow sets.
    SDL_GetRendererOutputSize(impl_->renderer, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

size_t Desktop::CachedTexts() const {
    return impl_->text->Size();
}

// --- scripted events -------------------------------------------------------------------------

void Desktop::PushTap(Vec2 at, bool madeUpFromTouch) {
    Impl& m = *impl_;
    int wx = 0, wy = 0;
    // Mouse events carry window positions, and the renderer turns them back into logical ones. In
    // a 1600 x 900 window showing 800 x 600, with one pixel per window unit, (400, 300) goes in as
    // (800, 450).
    SDL_RenderLogicalToWindow(m.renderer, at.x, at.y, &wx, &wy);
    const Uint32 id = SDL_GetWindowID(m.window);
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = id;
    e.motion.which = madeUpFromTouch ? SDL_TOUCH_MOUSEID : 0;
    e.motion.x = wx;
    e.motion.y = wy;
    SDL_PushEvent(&e);
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        // SDL_Event is a union, so it is zeroed first; otherwise bytes of the event before it
        // would remain in fields not set here.
        e = SDL_Event{};
        e.type = type;
        e.button.windowID = id;
        e.button.which = madeUpFromTouch ? SDL_TOUCH_MOUSEID : 0;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = wx;
        e.button.y = wy;
        SDL_PushEvent(&e);
    }
}

void Desktop::PushFingerTap(Vec2 at) {
    Impl& m = *impl_;
    int wx = 0, wy = 0, ww = 1, wh = 1;
    SDL_RenderLogicalToWindow(m.renderer, at.x, at.y, &wx, &wy);
    SDL_GetWindowSize(m.window, &ww, &wh);
    // Both events are queued before Poll runs, so a tap takes two Polls, Began and then Ended. The
    // finger id is fixed: two taps pushed before one Poll count as a single one.
    for (Uint32 type : {SDL_FINGERDOWN, SDL_FINGERUP}) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = 1;
        e.tfinger.windowID = SDL_GetWindowID(m.window);
        // The renderer maps finger positions from 0..1 of the window (with its last pixel at 1).
        e.tfinger.x = static_cast<float>(wx) / static_cast<float>(std::max(ww - 1, 1));
        // The divisor is at least 1, for a window one pixel high. At a height of 601, wy = 300
        // gives 0.5.
        e.tfinger.y = static_cast<float>(wy) / static_cast<float>(std::max(wh - 1, 1));
        e.tfinger.pressure = type == SDL_FINGERDOWN ? 1.0f : 0.0f;
        SDL_PushEvent(&e);
    }
}

void Desktop::PushKey(Key key) {
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = SDL_GetWindowID(impl_->window);
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = ToKeycode(key);
        e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
        // ToKey reads the modifiers from the event itself, so this is enough to turn the Tab
        // keycode back into BackTab.
        if (key == Key::BackTab) e.key.keysym.mod = KMOD_LSHIFT;
        SDL_PushEvent(&e);
    }
}

void Desktop::PushClose() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

// Only queues the event; the window itself stays as it is. Poll then changes its hidden state, and
// asks for a redraw on the restore.
void Desktop::PushMinimised(bool minimised) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(impl_->window);
    e.window.event = minimised ? SDL_WINDOWEVENT_MINIMIZED : SDL_WINDOWEVENT_RESTORED;
    SDL_PushEvent(&e);
}

// --- PNG files -------------------------------------------------------------------------------

namespace {

// SDL_image encodes into memory through this stream; the bytes then go to the file the way every
// file of the program is written (platform/safe_file.h), never through a path SDL opens itself.
SDL_RWops* BytesStream(std::string* bytes) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->type = SDL_RWOPS_UNKNOWN;
    // The stream borrows the string, which must outlive it; closing frees the stream alone.
    rw->hidden.unknown.data1 = bytes;
    rw->hidden.unknown.data2 = nullptr;  // the position, as an offset
    rw->size = [](SDL_RWops* self) -> Sint64 {
        return static_cast<Sint64>(static_cast<std::string*>(self->hidden.unknown.data1)->size());
    };
    rw->seek = [](SDL_RWops* self, Sint64 offset, int whence) -> Sint64 {
        auto* b = static_cast<std::string*>(self->hidden.unknown.data1);
        const Sint64 at = reinterpret_cast<intptr_t>(self->hidden.unknown.data2);
        const Sint64 to = whence == RW_SEEK_SET   ? offset
                          : whence == RW_SEEK_CUR ? at + offset
                                                  : static_cast<Sint64>(b->size()) + offset;
        // A position before the start is refused and the old one kept. One past the end is
        // allowed; the next write fills the gap with zeros.
        if (to < 0) return -1;
        self->hidden.unknown.data2 = reinterpret_cast<void*>(static_cast<intptr_t>(to));
        return to;
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* self, const void* data, size_t size, size_t count) -> size_t {
        auto* b = static_cast<std::string*>(self->hidden.unknown.data1);
        const size_t at =
            static_cast<size_t>(reinterpret_cast<intptr_t>(self->hidden.unknown.data2));
        const size_t n = size * count;
        // Grows only when needed: 4 bytes written at 8 into a string of 10 make it 12, overwriting
        // the last two. A write further back, to fill in an earlier value, leaves the length
        // alone.
        if (b->size() < at + n) b->resize(at + n);
        std::memcpy(b->data() + at, data, n);
        self->hidden.unknown.data2 = reinterpret_cast<void*>(static_cast<intptr_t>(at + n));
        return count;
    };
    rw->close = [](SDL_RWops* self) -> int {
        SDL_FreeRW(self);
        return 0;
    };
    return rw;
}

}  // namespace

bool SavePng(const Image& image, const std::filesystem::path& file, std::string* error) {
    if (image.Empty()) {
        if (error) *error = "nothing was drawn to save";
        return false;
    }
    std::vector<uint32_t> pixels = image.pixels;  // SDL wants a non-const buffer
    // The surface uses `pixels` without copying it, so the vector has to live until
    // SDL_FreeSurface.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
        pixels.data(), image.width, image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA8888);
    if (!s) {
        if (error) *error = SDL_GetError();
        return false;
    }
    std::string bytes;
    SDL_RWops* stream = BytesStream(&bytes);
    // The last argument makes SDL_image close the stream whether or not it succeeds, so it is not
    // closed again here. A stream that could not be made counts as a failed encoding.
    const int rc = stream ? IMG_SavePNG_RW(s, stream, 1) : -1;
    SDL_FreeSurface(s);
    if (rc != 0) {
        if (error) *error = "cannot encode " + QuotedPath(file) + ": " + IMG_GetError();
        return false;
    }
    std::error_code ec;
    // The error code is not looked at: if the folder is still missing, WriteNewFile fails with a
    // message that names it.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    try {
        WriteNewFile(file, bytes);
    } catch (const FileWriteError& e) {
        if (error) *error = e.what();
        return false;
    }
    return true;
}

// Returns an empty Image when the file cannot be loaded or converted. Pixels come out in the
// format that Capture reads and SavePng takes, so pictures from either can be compared directly.
Image LoadPng(const std::filesystem::path& file) {
    Image img;
    SDL_Surface* s = IMG_Load(file.c_str());
    if (!s) return img;
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA8888, 0);
    SDL_FreeSurface(s);
    if (!c) return img;
    img.width = c->w;
    img.height = c->h;
    img.pixels.resize(static_cast<size_t>(c->w) * c->h);
    // Copied row by row because the surface may pad its rows: with a width of 5 and a pitch of 32,
    // row 1 starts at byte 32 there but at element 5 here.
    for (int y = 0; y < c->h; ++y)
        std::memcpy(&img.pixels[static_cast<size_t>(y) * c->w],
                    static_cast<const char*>(c->pixels) + static_cast<size_t>(y) * c->pitch,
                    static_cast<size_t>(c->w) * 4);
    SDL_FreeSurface(c);
    return img;
}

}  // namespace platform
