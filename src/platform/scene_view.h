#pragma once
// Scene views: orthographic cameras that look along +z from their object's position.
#include <optional>
#include <string>

#include "platform/math.h"
#include "platform/object.h"

namespace platform {

class SoundOutput;

/// What a ray cast hit: the object (valid until it is removed), its tag, and how far in front of
/// the view.
struct RayHit {
    SceneObject* object = nullptr;
    std::string tag;
    float distance = 0;
};

/// An orthographic camera; the engine draws the scene through the one of lowest depth that
/// draws the scene (Engine::MainView). Its calls need it to be on an object.
class SceneView : public Component {
  public:
    float orthographicSize = 5;  ///< half the view's height in scene units
    int depth = 0;               ///< views draw in increasing depth
    bool drawsScene = true;      ///< false: used only for projection and ray casts
    Color background{0.05f, 0.05f, 0.1f, 1};

    /// Scene point -> screen pixels, origin bottom left (z is the distance along the view). The
    /// view's orthographicSize must not be 0.
    Vec3 WorldToScreenPoint(Vec3 world) const;
    /// Screen pixels (origin bottom left) -> scene point on the view's plane.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    /// The nearest enabled 3D box of an active object hit by the ray through a screen point,
    /// within `maxDistance` scene units in front of the view; nothing when no box is hit. A box
    /// the view stands inside counts at distance 0; on a tie the object made first wins.
    std::optional<RayHit> Raycast(Vec3 screen, float maxDistance) const;

    /// Screen size the view projects onto (the engine's display size).
    Vec2 ScreenSize() const;
};

}  // namespace platform
