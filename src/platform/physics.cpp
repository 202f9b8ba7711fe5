/*
 * Simulates the scene's 2D bodies and boxes with Box2D and measures the 3D boxes. Components only
 * queue themselves in SetUp; the next Physics::Step builds them, bodies before boxes, then copies
 * object changes into the world, steps it and writes dynamic positions back. The object's
 * transform therefore leads before the simulation and the Box2D body leads after it. Both sides
 * share lastPosition, which tells a move made by game code from one made by the simulation.
 */
#include "platform/physics.h"

#include <algorithm>
#include <cmath>

#include "platform/drawing.h"
#include "platform/engine.h"
#include "platform/physics_internal.h"

namespace platform {

// The new body registers its own address with the physics, so it must stay in place until the
// destructor withdraws it; the components hold it through a unique_ptr. Box2D takes the angle in
// radians, hence the conversion from degrees.
PhysicsBody::PhysicsBody(Physics& p, SceneObject& o, bool dyn)
    : physics(p), object(&o), dynamic(dyn) {
    b2BodyDef def;
    def.type = dynamic ? b2_dynamicBody : b2_staticBody;
    Vec3 pos = o.Position();
    def.position.Set(pos.x, pos.y);
    def.angle = o.Rotation().z * b2_pi / 180.0f;
    def.enabled = o.ActiveInHierarchy();
    // Sleeping bodies would not notice a trap door opening under them.
    def.allowSleep = !dynamic;
    body = p.world_.CreateBody(&def);
    lastPosition = pos;
    p.bodies_.push_back(this);
}

PhysicsBody::~PhysicsBody() {
    auto& v = physics.bodies_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    if (body) physics.world_.DestroyBody(body);
}

Physics::Physics() : world_(b2Vec2(0, -9.81f)) {}
Physics::~Physics() = default;

void Physics::Enqueue(Component& c) {
    // The queue holds a weak handle, so a component removed before the next step yields null in
    // BuildPending and is skipped.
    pending_.push_back(Ref<Component>(c.shared_from_this()));
}

// A frame is split into sub-steps so that no body travels more than kMaxTravel in one: at 15
// times gravity a falling symbol covers up to 0.7 units in a 60 Hz frame, and in one step it would
// sink into the stack below and push the lower bodies down (re-arming their landing cues). Frames
// in which nothing moves fast keep a single step.
static constexpr float kMaxTravel = 0.2f;
static constexpr int kMaxSubSteps = 8;

// Estimates the fastest speed at the end of the frame, current speed plus gravity's gain, and
// splits the frame by the distance that gives. At 40 units per second, gravity scale 15 and dt
// 1/60, that is 40 + 147.15/60 = 42.45, or about 0.71 units; divided by 0.2 and rounded up, 4
// steps.
static int SubSteps(const std::vector<PhysicsBody*>& bodies, b2Vec2 gravity, double dt) {
    float fastest = 0;
    for (const PhysicsBody* b : bodies) {
        if (!b->dynamic || !b->body->IsEnabled() || !b->body->IsAwake()) continue;
        const float pull = gravity.Length() * std::abs(b->body->GetGravityScale());
        fastest = std::max(fastest,
                           b->body->GetLinearVelocity().Length() + pull * static_cast<float>(dt));
    }
    const int n = static_cast<int>(std::ceil(fastest * dt / kMaxTravel));
    // At least one step runs even when nothing moves. Above 1.6 units a frame the cap wins, and a
    // sub-step may then cover more than kMaxTravel.
    return std::clamp(n, 1, kMaxSubSteps);
}

void Physics::Step(double dt) {
    // Building comes before the early return, so queued components get their bodies even when dt
    // is 0.
    if (!pending_.empty()) BuildPending();
    if (bodies_.empty() || dt <= 0) return;
    for (PhysicsBody* b : bodies_) {
        if (b->rigid) {
            if (b->body->GetGravityScale() != b->rigid->gravityScale)
                b->body->SetGravityScale(b->rigid->gravityScale);
            if (b->body->IsFixedRotation() != b->rigid->freezeRotation)
                b->body->SetFixedRotation(b->rigid->freezeRotation);
        }
        bool active = b->object->ActiveInHierarchy();
        if (b->body->IsEnabled() != active) b->body->SetEnabled(active);
        Vec3 pos = b->object->Position();
        // Only x and y count as a move; z and rotation changes on the object do not reach the body
        // here. The body keeps its current angle.
        if (pos.x != b->lastPosition.x || pos.y != b->lastPosition.y) {
            b->body->SetTransform(b2Vec2(pos.x, pos.y), b->body->GetAngle());
            b->body->SetAwake(true);
            b->lastPosition = pos;
        }
    }
    const int steps = SubSteps(bodies_, world_.GetGravity(), dt);
    for (int i = 0; i < steps; ++i)
        world_.Step(static_cast<float>(dt) / steps, 8, 3);
    for (PhysicsBody* b : bodies_) {
        if (!b->dynamic || !b->body->IsEnabled()) continue;
        b2Vec2 p = b->body->GetPosition();
        Vec3 pos = b->object->Position();
        pos.x = p.x;
        pos.y = p.y;
        b->object->SetPosition(pos);
        // Read back from the object rather than copied from pos: the trip through the parent's
        // transform can round, and the exact comparison in the next step would take that
        // difference for a move by code.
        b->lastPosition = b->object->Position();
    }
}

// --- components --------------------------------------------------------------------------------

static void AddBox(PhysicsBody& pb, BoxCollider2D& box, SceneObject& o) {
    Vec2 size = box.size;
    Vec3 scale = o.LossyScale();
    if (size.x <= 0 || size.y <= 0) {
        // Sized to the drawn sprite, which already includes the world scale.
        if (auto* sv = o.GetComponent<SpriteView>(); sv && sv->sprite) {
            Vec2 e = sv->BoundsExtents();
            size = {2 * e.x, 2 * e.y};
        } else {
            size = {std::abs(scale.x), std::abs(scale.y)};
        }
    } else {
        size = {size.x * std::abs(scale.x), size.y * std::abs(scale.y)};
    }
    b2PolygonShape shape;
    // SetAsBox takes half extents, with a floor that keeps a very thin box from collapsing to
    // nothing. The offset keeps the scale's sign while the size drops it: width 2 and offset 1 at
    // scale -1.5 give half width 1.5, centred at -1.5.
    shape.SetAsBox(std::max(size.x * 0.5f, 0.005f), std::max(size.y * 0.5f, 0.005f),
                   b2Vec2(box.offset.x * scale.x, box.offset.y * scale.y), 0);
    b2FixtureDef fd;
    fd.shape = &shape;
    fd.density = 1;
    fd.friction = 0.4f;
    fd.restitution = 0;
    pb.body->CreateFixture(&fd);
    if (pb.dynamic) pb.body->ResetMassData();
}

void RigidBody2D::SetUp() {
    engine().physics().Enqueue(*this);
}

void RigidBody2D::Build() {
    SceneObject& o = object();
    body_ = std::make_unique<PhysicsBody>(engine().physics(), o, true);
    body_->rigid = this;
    body_->body->SetGravityScale(gravityScale);
    body_->body->SetFixedRotation(freezeRotation);
    body_->body->SetLinearVelocity(b2Vec2(velocity_.x, velocity_.y));
    // Boxes that were set up before the body move from their static bodies onto this one.
    for (auto& c : o.Components())
        if (auto* box = dynamic_cast<BoxCollider2D*>(c.get()); box && box->staticBody_) {
            // The static body goes first, so the box is never in the world twice; attached_ then
            // makes a later Build of this box return early.
            box->staticBody_.reset();
            AddBox(*body_, *box, o);
            box->attached_ = true;
        }
}

void RigidBody2D::OnRemove() {
    body_.reset();
}
RigidBody2D::RigidBody2D() = default;
RigidBody2D::~RigidBody2D() = default;

Vec2 RigidBody2D::Velocity() const {
    // velocity_ holds only the last value set, not the simulated one, so it is used just until the
    // body exists.
    if (!body_) return velocity_;
    b2Vec2 v = body_->body->GetLinearVelocity();
    return {v.x, v.y};
}

void RigidBody2D::SetVelocity(Vec2 v) {
    velocity_ = v;
    if (body_) body_->body->SetLinearVelocity(b2Vec2(v.x, v.y));
}

void BoxCollider2D::SetUp() {
    engine().physics().Enqueue(*this);
}

void BoxCollider2D::Build() {
    SceneObject& o = object();
    if (attached_ || staticBody_) return;
    if (auto* rb = o.GetComponent<RigidBody2D>(); rb && rb->body()) {
        AddBox(*rb->body(), *this, o);
        attached_ = true;
        return;
    }
    staticBody_ = std::make_unique<PhysicsBody>(engine().physics(), o, false);
    AddBox(*staticBody_, *this, o);
}

void BoxCollider2D::OnRemove() {
    staticBody_.reset();
}
BoxCollider2D::BoxCollider2D() = default;
BoxCollider2D::~BoxCollider2D() = default;

void Physics::BuildPending() {
    // Bodies first, so a box finds its object's body whatever order they were added in.
    auto pending = std::move(pending_);
    // A moved-from vector has no guaranteed content; clearing it makes sure that nothing is built
    // twice.
    pending_.clear();
    for (auto& r : pending)
        if (auto* rb = dynamic_cast<RigidBody2D*>(r.get()); rb && !rb->body()) rb->Build();
    for (auto& r : pending)
        if (auto* box = dynamic_cast<BoxCollider2D*>(r.get())) box->Build();
}

void BoxCollider3D::WorldBox(Vec3& centre, Vec3& full) const {
    SceneObject& o = object();
    Vec3 scale = o.LossyScale();
    Vec3 s = size;
    // Zero or less in x or y alone selects the fallback, and the given z is then ignored too.
    if (s.x <= 0 || s.y <= 0) {
        if (auto* sv = o.GetComponent<SpriteView>(); sv && sv->sprite) {
            Vec2 e = sv->BoundsExtents();
            full = {2 * e.x, 2 * e.y, 0.2f};
        } else {
            full = {std::abs(scale.x), std::abs(scale.y), 0.2f};
        }
    } else {
        full = {s.x * std::abs(scale.x), s.y * std::abs(scale.y), s.z * std::abs(scale.z)};
    }
    centre = o.Position() + Scale(center, scale);
}

}  // namespace platform
