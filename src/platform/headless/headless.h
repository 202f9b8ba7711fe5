#pragma once
// The headless backend: no window; the caller steps time by a fixed frame duration and scripts
// the input. What would be drawn and heard is kept for tests.
#include <optional>
#include <string>

#include "platform/defaults.h"
#include "platform/engine.h"
#include "platform/headless/recording_audio.h"

namespace platform {

/// An engine with a fixed frame time and scripted input. The input queued before a Step goes into
/// that Step's first frame only.
class Headless {
  public:
    /// framesPerSecond must be above 0. Without an audio sink in `services`, a RecordingAudio.
    explicit Headless(EngineServices services = {}, double framesPerSecond = 60);

    /// The engine, for the headless object's lifetime.
    Engine& engine() { return *engine_; }
    Engine* operator->() { return engine_.get(); }
    /// The recorder of sound commands, or nullptr when the services brought their own sink.
    RecordingAudio* audio() { return audio_; }

    /// Runs frames; input queued with Tap/Touch/Key goes into the first of them. Between taps the
    /// pointer stays where it was.
    void Step(int frames = 1);
    /// Runs frames until at least `seconds` of scene time have passed (none for 0 or less).
    void StepSeconds(double seconds);
    /// Runs frames until the predicate holds or `maxSeconds` pass; returns whether it held. The
    /// predicate is tested before the first frame too.
    bool StepUntil(const std::function<bool()>& predicate, double maxSeconds);

    /// A primary-button press at a screen point (pixels, origin bottom left) in the next frame.
    void Tap(Vec2 screen);
    /// A touch that begins at a screen point in the next frame; further fingers (touchCount > 1)
    /// rest at the same point.
    void TouchBegin(Vec2 screen, int touchCount = 1);
    /// A key press in the next frame (several may be queued).
    void Key(platform::Key k);
    /// Taps the centre of the visible part of the first GUI button drawn last frame with this
    /// text; false if none is visible.
    bool PressGuiButton(const std::string& text);
    /// The GUI commands of the last frame whose text is `text`.
    std::vector<GuiCommand> GuiWithText(const std::string& text) const;

    /// The duration of every frame, seconds; may be changed between steps.
    double frameTime = kFixedFrameSeconds;
    /// The display size every frame reports.
    Vec2 screenSize = kDefaultScreenSize;

  private:
    std::unique_ptr<Engine> engine_;
    RecordingAudio* audio_ = nullptr;
    FrameInput next_;
};

}  // namespace platform
