#pragma once
// The headless backend: no window; the caller steps time by a fixed frame duration and scripts
// the input. What would be drawn and heard is kept for tests.
#include <optional>
#include <string>

#include "platform/engine.h"
#include "platform/headless/recording_audio.h"

namespace platform {

class Headless {
public:
    explicit Headless(EngineServices services = {}, double framesPerSecond = 60);

    Engine& engine() { return *engine_; }
    Engine* operator->() { return engine_.get(); }
    /// The recorder of sound commands (when the services did not bring their own sink).
    RecordingAudio* audio() { return audio_; }

    /// Runs frames; input queued with Tap/Touch/Key goes into the first of them.
    void Step(int frames = 1);
    /// Runs frames until at least `seconds` of scene time have passed.
    void StepSeconds(double seconds);
    /// Runs frames until the predicate holds or `maxSeconds` pass; returns whether it held.
    bool StepUntil(const std::function<bool()>& predicate, double maxSeconds);

    /// A primary-button press at a screen point (pixels, origin bottom left) in the next frame.
    void Tap(Vec2 screen);
    /// A touch that begins at a screen point in the next frame.
    void TouchBegin(Vec2 screen, int touchCount = 1);
    void Key(platform::Key k);
    /// Taps the centre of the GUI button drawn last frame with this text; false if none.
    bool PressGuiButton(const std::string& text);
    /// The GUI commands of the last frame whose text is `text`.
    std::vector<GuiCommand> GuiWithText(const std::string& text) const;

    double frameTime = 1.0 / 60.0;
    Vec2 screenSize{1280, 720};

private:
    std::unique_ptr<Engine> engine_;
    RecordingAudio* audio_ = nullptr;
    FrameInput next_;
};

}  // namespace platform
