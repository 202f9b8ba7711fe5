#pragma once
// Engine side of the 2D physics: the Box2D world and the bodies of the scene's objects. Only
// platform sources include this (it pulls in Box2D).
#include <box2d/box2d.h>

#include <vector>

#include "platform/math.h"
#include "platform/object.h"

namespace platform {

class Engine;
class SceneObject;

struct PhysicsBody {
    PhysicsBody(class Physics& p, SceneObject& o, bool dynamic);
    ~PhysicsBody();
    class Physics& physics;
    SceneObject* object;
    b2Body* body = nullptr;
    bool dynamic;
    class RigidBody2D* rigid = nullptr;  // the component that owns a dynamic body
    Vec3 lastPosition;  // where the body last put the object; a difference means code moved it
};

class Physics {
public:
    explicit Physics(Engine& engine);
    ~Physics();

    /// Brings bodies in line with their objects (shown/hidden, moved by code), steps the world,
    /// and writes the dynamic bodies' positions back to their objects.
    void Step(double dt);

    b2World& world() { return world_; }
    /// Bodies and boxes are built at the next step, so fields set right after AddComponent count.
    void Enqueue(Component& c);
    Vec2 Gravity() const { return {world_.GetGravity().x, world_.GetGravity().y}; }

private:
    friend struct PhysicsBody;
    Engine& engine_;
    b2World world_;
    std::vector<PhysicsBody*> bodies_;
    std::vector<Ref<Component>> pending_;
    void BuildPending();
};

}  // namespace platform
