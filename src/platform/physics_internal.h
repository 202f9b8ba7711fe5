#pragma once
// Engine side of the 2D physics: the Box2D world and the bodies of the scene's objects. Only
// platform sources include this (it pulls in Box2D).
#include <box2d/box2d.h>

#include <vector>

#include "platform/math.h"
#include "platform/object.h"

namespace platform {

class SceneObject;

/// One Box2D body for an object, registered with the physics while it lives.
struct PhysicsBody {
    /// Creates the body at the object's position (dynamic, or static for boxes alone).
    PhysicsBody(class Physics& p, SceneObject& o, bool dynamic);
    /// Destroys the body and its fixtures and leaves the physics' list.
    ~PhysicsBody();
    class Physics& physics;
    SceneObject* object;
    b2Body* body = nullptr;
    bool dynamic;
    class RigidBody2D* rigid = nullptr;  // the component that owns a dynamic body
    Vec3 lastPosition;  // where the body last put the object; a difference means code moved it
};

/// The Box2D world of one engine (gravity 9.81 down).
class Physics {
  public:
    Physics();
    /// Every body must be gone before (the engine removes its objects first).
    ~Physics();

    /// Brings bodies in line with their objects (shown/hidden, moved by code), steps the world,
    /// and writes the dynamic bodies' positions back to their objects.
    void Step(double dt);

    /// The Box2D world, for the bodies' own code.
    b2World& world() { return world_; }
    /// Bodies and boxes are built at the next step, so fields set right after AddComponent count.
    void Enqueue(Component& c);

  private:
    friend struct PhysicsBody;
    b2World world_;
    std::vector<PhysicsBody*> bodies_;
    std::vector<Ref<Component>> pending_;
    void BuildPending();
};

}  // namespace platform
