#pragma once
// The desktop backend: an SDL2 window that turns the player's mouse, touch and keys into frame
// inputs, draws the engine's draw lists (and the local ad network's card), and mixes its sound
// commands. This header stays free of SDL so that the app layer can drive the window.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/input.h"

namespace platform {

/// Pixels read back from the window, row by row from the top, each 0xRRGGBBAA.
struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;

    /// The pixel at column x, row y (from the top); both must lie inside the image.
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    /// No pixels (a capture or a read that failed).
    bool Empty() const { return pixels.empty(); }
};

struct DesktopOptions {
    std::string title = "Golden Reels Casino";
    Vec2 logicalSize = kDefaultScreenSize;
    /// The font of every text that does not name its own.
    std::filesystem::path fontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::filesystem::path boldFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    bool vsync = true;
};

/// What happened in the window since the last poll, besides the frame's input.
struct WindowEvents {
    FrameInput input;  ///< dt left at its default; the caller times the frame
    bool closeRequested = false;
    /// The window is minimised or hidden (as of the last event): nothing of it can be seen.
    bool hidden = false;
    /// The window's picture was lost or resized (uncovered, restored): draw the next frame even
    /// if it shows nothing new.
    bool redraw = false;
};

class Desktop {
  public:
    /// Opens the window. Returns nullptr, with `error` saying why, when there is no display to
    /// open it on (no DISPLAY/WAYLAND_DISPLAY, or SDL cannot start its video).
    static std::unique_ptr<Desktop> Open(const DesktopOptions& options, std::string* error);
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    /// A sink that mixes sound commands through SDL_mixer. Without an audio device it stays
    /// silent and logs one warning.
    std::unique_ptr<AudioSink> CreateAudioSink();

    /// Drains the window's events into the next frame's input (positions in logical pixels,
    /// origin bottom left).
    WindowEvents Poll();
    /// Waits until an event is pending (input, a window change, a posted event) or `seconds`
    /// have passed, whichever comes first, and leaves the events for Poll. Returns at once with
    /// true when one is pending already (0 seconds only looks). True when an event is pending.
    bool WaitForEvents(double seconds);
    /// Draws a frame: the scene, then the GUI (the ad card's among it). Call Present after.
    void Draw(const DrawList& list);
    void Present();
    /// The frame drawn last, read before Present: the game area (without letterbox bars) in
    /// output pixels.
    Image Capture();

    /// Refresh rate of the window's display in Hz (60 when the display does not say).
    int RefreshRate() const;
    void ToggleFullscreen();
    /// Tells the player something that stops the game, in a message box titled `title` (no
    /// window needs to be open); returns when the player closes it. A box that cannot be shown
    /// is logged as a warning.
    static void ShowError(const std::string& title, const std::string& text);
    bool Fullscreen() const;
    Vec2 LogicalSize() const;
    /// Asks for a window of this many screen points (as the player dragging its border does);
    /// the game keeps its logical size, scaled and letter-boxed.
    void ResizeWindow(int width, int height);
    /// The drawing surface in pixels (larger than the window's points on a high-DPI display).
    Vec2 OutputSize() const;

    // --- scripted sessions (tests, screenshots): real SDL events, read by the next Poll ------
    /// A primary-button click at a logical point, origin top left as the player sees it.
    /// `madeUpFromTouch`: the click a touchscreen adds to a tap (which must not count twice).
    void PushTap(Vec2 logicalTopLeft, bool madeUpFromTouch = false);
    /// A touchscreen tap (finger down, then up a poll later) at a logical point, origin top left.
    void PushFingerTap(Vec2 logicalTopLeft);
    void PushKey(Key key);
    /// Asks the window to close, as the window manager's close button does.
    void PushClose();
    /// The window manager's word that the window was minimised, or restored.
    void PushMinimised(bool minimised);

    /// Text pictures held by the text cache (for tests of its bound).
    size_t CachedTexts() const;

    struct Impl;

  private:
    explicit Desktop(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

/// Writes an image as a PNG file. False, with `error` set, when it cannot be written.
bool SavePng(const Image& image, const std::filesystem::path& file, std::string* error);
/// Reads a PNG file (tests compare screenshots). An empty image when it cannot be read.
Image LoadPng(const std::filesystem::path& file);

/// Whether an X11 or Wayland display is named in the environment.
bool DisplayNamed();

}  // namespace platform
