/*
 * Turns a press on this object into a named operation sent to another one. Each frame the pointer
 * and then the beginning touches are offered to Press, which casts a ray through the view and
 * sends only if this object is what it hit. Start merely checks the wiring and logs what is
 * missing.
 */
#include "machine/tap_trigger.h"

#include <optional>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"

namespace common {

void TapTrigger::Start() {
    platform::SceneObject* t = target.get();
    if (!t) {
        platform::log::Warning("TapTrigger on \"" + object().name +
                               "\" has no target: its presses do nothing");
        return;
    }
    // One component knowing the operation is enough to stay silent.
    for (const auto& c : t->Components())
        if (c->Operations().Find(operation)) return;
    platform::log::Warning("TapTrigger on \"" + object().name + "\": no component of \"" + t->name +
                           "\" has the operation \"" + operation + "\"; its presses do nothing");
}

platform::SceneView* TapTrigger::View() const {
    if (platform::SceneView* v = view.get()) return v;
    return engine().MainView();
}

bool TapTrigger::Press(platform::Vec3 screen) {
    platform::SceneView* v = View();
    platform::SceneObject* t = target.get();
    // The target is looked up at each press, so one that has gone since Start makes the press do
    // nothing.
    if (!v || !t) return false;
    const std::optional<platform::RayHit> hit = v->Raycast(screen, kTapTriggerReach);
    // Another object hit by the ray takes no press for this one.
    if (!hit || hit->object != &object()) return false;
    t->SendMessage(operation);
    return true;
}

void TapTrigger::FrameUpdate() {
    const platform::Input& input = engine().input();
    // One press per frame at most: a pointer press and a touch in the same frame are one tap.
    if (input.GetMouseButtonDown() && Press(input.MousePosition())) return;
    for (int i = 0; i < input.TouchCount(); ++i) {
        const platform::Touch& touch = input.GetTouch(i);
        if (touch.phase == platform::TouchPhase::Began &&
            Press({touch.position.x, touch.position.y, 0}))
            return;
    }
}

}  // namespace common
