#pragma once
// Input for one frame, filled by the backend (or by a headless test script).
#include <vector>

#include "platform/defaults.h"
#include "platform/math.h"

namespace platform {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };
/// One finger on a touchscreen in this frame.
struct Touch {
    int id = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position;  ///< screen pixels, origin bottom left
};

/// BackTab is Shift+Tab; Enter is either Enter key.
enum class Key {
    Space,
    Left,
    Right,
    Up,
    Down,
    P,
    M,
    H,
    S,
    F11,
    Escape,
    Tab,
    BackTab,
    Enter,
    Other
};

/// Everything a backend (or a headless script) tells the engine about one frame.
struct FrameInput {
    double dt = kFixedFrameSeconds;        ///< the frame's duration in seconds
    Vec2 screenSize = kDefaultScreenSize;  ///< logical pixels
    Vec2 pointer;                          ///< screen pixels, origin bottom left
    bool pointerPressed = false;           ///< the primary button went down this frame
    std::vector<Touch> touches;  ///< a touchscreen tap is a touch only, never also a press
    std::vector<Key> keysPressed;
};

/// The input of the current frame, as components read it. Valid from the frame's start to its
/// end; between frames it still holds the last frame's input.
class Input {
  public:
    /// The primary button went down in this frame (a touchscreen tap does not count here).
    bool GetMouseButtonDown() const { return frame_.pointerPressed; }
    /// The pointer in screen pixels, origin bottom left, z = 0.
    Vec3 MousePosition() const { return {frame_.pointer.x, frame_.pointer.y, 0}; }
    /// Fingers on the screen in this frame.
    int TouchCount() const { return static_cast<int>(frame_.touches.size()); }
    /// Touch i, for 0 <= i < TouchCount(); throws std::out_of_range for any other index.
    const Touch& GetTouch(int i) const { return frame_.touches.at(i); }
    /// The key went down in this frame.
    bool KeyPressed(Key k) const {
        for (Key p : frame_.keysPressed)
            if (p == k) return true;
        return false;
    }
    /// The whole frame input.
    const FrameInput& Frame() const { return frame_; }
    /// Engine side: takes the input of a new frame.
    void Set(FrameInput f) { frame_ = std::move(f); }

  private:
    FrameInput frame_;
};

}  // namespace platform
