/*
 * Drives an engine without a window: scripted input gathers in one pending frame, which the next
 * step hands to the engine while time advances by a fixed amount per frame. The GUI lookups read
 * the draw list of the last frame run, and a button press they find is only queued until the next
 * step.
 */
#include "platform/headless/headless.h"

namespace platform {

Headless::Headless(EngineServices services, double fps) : frameTime(1.0 / fps) {
    if (!services.audio) {
        auto rec = std::make_unique<RecordingAudio>();
        audio_ = rec.get();
        services.audio = std::move(rec);
    }
    engine_ = std::make_unique<Engine>(std::move(services));
}

void Headless::Step(int frames) {
    for (int i = 0; i < frames; ++i) {
        FrameInput in = std::move(next_);
        // Emptied before the frame runs, so with Step(3) only the first frame carries the queued
        // input.
        next_ = FrameInput{};
        in.dt = frameTime;
        in.screenSize = screenSize;
        if (!in.pointerPressed && in.pointer.x == 0 && in.pointer.y == 0)
            in.pointer = engine_->input().Frame().pointer;  // the pointer stays where it was
        engine_->RunFrame(in);
    }
}

void Headless::StepSeconds(double seconds) {
    // The small margin absorbs rounding: sixty frames of 1/60 s may sum to just under 1 and must
    // not cost a sixty-first.
    double until = engine_->Time() + seconds - 1e-9;
    while (engine_->Time() < until)
        Step();
}

bool Headless::StepUntil(const std::function<bool()>& predicate, double maxSeconds) {
    double until = engine_->Time() + maxSeconds;
    while (!predicate()) {
        if (engine_->Time() >= until) return false;
        Step();
    }
    return true;
}

void Headless::Tap(Vec2 screen) {
    next_.pointerPressed = true;
    next_.pointer = screen;
}

void Headless::TouchBegin(Vec2 screen, int count) {
    next_.touches.clear();
    for (int i = 0; i < count; ++i)
        next_.touches.push_back({i, i == 0 ? TouchPhase::Began : TouchPhase::Stationary, screen});
}

void Headless::Key(platform::Key k) {
    next_.keysPressed.push_back(k);
}

std::vector<GuiCommand> Headless::GuiWithText(const std::string& text) const {
    std::vector<GuiCommand> r;
    for (const GuiCommand& c : engine_->LastDrawList().gui)
        if (c.text == text) r.push_back(c);
    return r;
}

bool Headless::PressGuiButton(const std::string& text) {
    for (const GuiCommand& c : engine_->LastDrawList().gui) {
        if (c.kind != GuiCommand::Button || c.text != text || c.clip.w <= 0) continue;
        Vec2 centre{c.clip.x + c.clip.w / 2, c.clip.y + c.clip.h / 2};
        // GUI y runs down from the top, input y up from the bottom: on a screen 600 high, a centre
        // at y 100 is tapped at 500.
        Tap({centre.x, screenSize.y - centre.y});
        return true;
    }
    return false;
}

}  // namespace platform
