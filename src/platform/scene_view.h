#pragma once
// Scene views: orthographic cameras that look along +z from their object's position.
#include <optional>
#include <string>

#include "platform/math.h"
#include "platform/object.h"

namespace platform {

class SoundOutput;

struct RayHit {
    SceneObject* object = nullptr;
    std::string tag;
    float distance = 0;
};

class SceneView : public Component {
public:
    float orthographicSize = 5;  ///< half the view's height in scene units
    int depth = 0;               ///< views draw in increasing depth
    bool drawsScene = true;      ///< false: used only for projection and ray casts
    Color background{0.05f, 0.05f, 0.1f, 1};

    /// Scene point -> screen pixels, origin bottom left (z is the distance along the view).
    Vec3 WorldToScreenPoint(Vec3 world) const;
    /// Screen pixels (origin bottom left) -> scene point on the view's plane.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    /// The nearest enabled 3D box of an active object hit by the ray through a screen point,
    /// within `maxDistance` scene units in front of the view.
    std::optional<RayHit> Raycast(Vec3 screen, float maxDistance) const;

    /// Screen size the view projects onto (the engine's display size).
    Vec2 ScreenSize() const;
};

}  // namespace platform
