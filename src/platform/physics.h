#pragma once
// Colliders and bodies. 2D bodies and boxes are simulated by Box2D (in the engine, out of sight
// of the game); 3D boxes only answer the scene views' ray casts.
#include <memory>

#include "platform/math.h"
#include "platform/object.h"

namespace platform {

struct PhysicsBody;  // the engine's side of a body (owns the Box2D body)

/// A dynamic 2D body (built at the next physics step): the object falls under gravity ×
/// gravityScale and collides with the 2D boxes of other objects. Its position is written back to
/// the object after every step.
class RigidBody2D : public Component {
  public:
    /// Fields may be set until the next physics step builds the body.
    RigidBody2D();
    float gravityScale = 1;
    bool freezeRotation = false;

    /// Scene units per second; before the body is built, the velocity it will start with.
    Vec2 Velocity() const;
    /// Sets the velocity at once, or the starting one of a body not yet built.
    void SetVelocity(Vec2 v);

    /// Queues the body for the next physics step.
    void SetUp() override;
    /// Takes the body (and the boxes on it) out of the world.
    void OnRemove() override;
    ~RigidBody2D() override;
    /// Engine side (the physics step): makes the body and moves the object's boxes onto it.
    void Build();
    /// Engine side: the body, or nullptr until the next physics step has built it.
    PhysicsBody* body() const { return body_.get(); }

  private:
    friend class Physics;
    std::unique_ptr<PhysicsBody> body_;
    Vec2 velocity_;  // kept while the body is not yet in the world
};

/// A 2D box collider. Sized to the object's sprite view when added (size 0), otherwise `size`
/// (scene units, before the object's scale). Without a RigidBody2D on the object it is static.
/// A hidden object's colliders leave the world until it is shown again.
class BoxCollider2D : public Component {
  public:
    /// Fields may be set until the next physics step builds the box.
    BoxCollider2D();
    Vec2 size;
    Vec2 offset;

    /// Queues the box for the next physics step (so fields set after AddComponent count).
    void SetUp() override;
    /// Takes a static box out of the world.
    void OnRemove() override;
    ~BoxCollider2D() override;
    /// Engine side (the physics step): puts the box on the object's body, or on a static body of
    /// its own; a second call does nothing.
    void Build();

  private:
    friend class Physics;
    friend class RigidBody2D;
    std::unique_ptr<PhysicsBody> staticBody_;
    bool attached_ = false;
};

/// An axis-aligned 3D box hit by scene-view ray casts (buttons, pickable items). Sized to the
/// object's sprite view when `size` is 0 (depth then 0.2).
class BoxCollider3D : public Component {
  public:
    Vec3 size;
    Vec3 center;
    /// World-space box: centre and full size (scaled by the object's world scale). Without a
    /// size and a sprite the box is the object's world scale in x and y, 0.2 deep. Needs the
    /// component to be on an object.
    void WorldBox(Vec3& centre, Vec3& fullSize) const;
};

}  // namespace platform
