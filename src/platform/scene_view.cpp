/*
 * Projects points between the scene and the screen for an orthographic view, and finds the nearest
 * box under a screen point. Both projections take their scale from the engine's screen size and
 * orthographicSize, so one undoes the other. Raycast gets its starting point from
 * ScreenToWorldPoint and needs no direction, because its ray runs straight along z.
 */
#include "platform/scene_view.h"

#include <limits>

#include "platform/engine.h"
#include "platform/physics.h"

namespace platform {

Vec2 SceneView::ScreenSize() const {
    return engine().ScreenSize();
}

// The view looks along +z from its object; a scene unit is H / (2 * orthographicSize) pixels.
Vec3 SceneView::WorldToScreenPoint(Vec3 p) const {
    Vec2 screen = ScreenSize();
    Vec3 eye = object().Position();
    // With a height of 600 and an orthographicSize of 5 this is 60 pixels per unit; on a screen
    // 800 wide, a point 2 units right of the eye lands at 2 * 60 + 400 = 520.
    float ppu = screen.y / (2 * orthographicSize);
    return {(p.x - eye.x) * ppu + screen.x * 0.5f, (p.y - eye.y) * ppu + screen.y * 0.5f,
            p.z - eye.z};
}

Vec3 SceneView::ScreenToWorldPoint(Vec3 s) const {
    Vec2 screen = ScreenSize();
    Vec3 eye = object().Position();
    float ppu = screen.y / (2 * orthographicSize);
    return {(s.x - screen.x * 0.5f) / ppu + eye.x, (s.y - screen.y * 0.5f) / ppu + eye.y,
            eye.z + s.z};
}

std::optional<RayHit> SceneView::Raycast(Vec3 screen, float maxDistance) const {
    Vec3 origin = ScreenToWorldPoint({screen.x, screen.y, 0});
    float eyeZ = object().Position().z;
    std::optional<RayHit> best;
    float bestDist = std::numeric_limits<float>::max();
    for (SceneObject* o : engine().AllObjects()) {
        if (!o->ActiveInHierarchy()) continue;
        for (auto& c : o->Components()) {
            auto* box = dynamic_cast<BoxCollider3D*>(c.get());
            if (!box || !box->enabled) continue;
            Vec3 centre, full;
            box->WorldBox(centre, full);
            // Half the full size lies on each side, edges included: centre 3 and size 2 cover 2 to
            // 4.
            if (origin.x < centre.x - full.x / 2 || origin.x > centre.x + full.x / 2) continue;
            if (origin.y < centre.y - full.y / 2 || origin.y > centre.y + full.y / 2) continue;
            float nearZ = centre.z - full.z / 2, farZ = centre.z + full.z / 2;
            if (farZ < eyeZ) continue;  // behind the view
            float dist = std::max(0.0f, nearZ - eyeZ);
            if (dist > maxDistance) continue;
            if (dist < bestDist) {
                bestDist = dist;
                best = RayHit{o, o->tag, dist};
            }
        }
    }
    return best;
}

}  // namespace platform
