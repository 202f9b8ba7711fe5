/*
 * Implements the scene tree and the named calls on its components. An object stores only its local
 * transform and works out world values by walking up its parents on every request, so moving a
 * parent moves what hangs below it with no update step. A message goes from the object to its
 * attached components, and each looks the name up in its own operation table.
 */
#include "platform/object.h"

#include <cxxabi.h>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scheduler.h"

namespace platform {

SceneObject::SceneObject(Engine& engine, std::string n) : name(std::move(n)), engine_(&engine) {}
SceneObject::~SceneObject() = default;

// One inactive or removed ancestor is enough to switch off the whole branch below it, whatever the
// object's own flag says.
bool SceneObject::ActiveInHierarchy() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (!o->active_ || o->removed_) return false;
    return true;
}

void SceneObject::SetActive(bool active) {
    active_ = active;
}

Vec3 SceneObject::Position() const {
    if (!parent_) return transform.localPosition;
    // The parent's scale stretches the local offset, but its rotation does not turn it: a parent
    // at x 10 with scale 2 and a local x of 3 give 16.
    return parent_->Position() + Scale(parent_->LossyScale(), transform.localPosition);
}

void SceneObject::SetPosition(Vec3 world) {
    if (!parent_) {
        transform.localPosition = world;
        return;
    }
    Vec3 ps = parent_->LossyScale();
    Vec3 d = world - parent_->Position();
    // Inverts Position(): world x 16 under a parent at 10 with scale 2 gives (16 - 10) / 2 = 3. An
    // axis scaled to 0 gets 0 instead of a division by zero.
    auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    transform.localPosition = {div(d.x, ps.x), div(d.y, ps.y), div(d.z, ps.z)};
}

Vec3 SceneObject::Rotation() const {
    return parent_ ? parent_->Rotation() + transform.localRotation : transform.localRotation;
}

void SceneObject::SetRotation(Vec3 world) {
    transform.localRotation = parent_ ? world - parent_->Rotation() : world;
}

Vec3 SceneObject::LossyScale() const {
    return parent_ ? Scale(parent_->LossyScale(), transform.localScale) : transform.localScale;
}

void SceneObject::SetParent(SceneObject* parent, bool keepWorld) {
    if (parent == parent_ || parent == this || removed_) return;
    // World values are read first, because they change as soon as parent_ does.
    Vec3 pos = Position(), rot = Rotation(), scale = LossyScale();
    // Holds a reference while the object is in neither list; the erase could otherwise destroy it.
    std::shared_ptr<SceneObject> self = shared_from_this();
    auto& from = parent_ ? parent_->children_ : engine_->roots_;
    from.erase(std::remove(from.begin(), from.end(), self), from.end());
    parent_ = parent;
    (parent ? parent->children_ : engine_->roots_).push_back(self);
    if (keepWorld) {
        Vec3 ps = parent ? parent->LossyScale() : Vec3{1, 1, 1};
        auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
        transform.localScale = {div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z)};
        SetPosition(pos);
        SetRotation(rot);
    }
}

SceneObject* SceneObject::FindChild(std::string_view path) const {
    auto slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    // Siblings may share a name: when the rest of the path fails under one, the next is tried.
    for (auto& c : children_) {
        if (c->removed_) continue;
        if (c->name == head) {
            if (slash == std::string_view::npos) return c.get();
            if (SceneObject* r = c->FindChild(path.substr(slash + 1))) return r;
        }
    }
    // Only the last name of a path is searched at any depth, direct children first: "a/b" needs a
    // as a direct child but finds b anywhere below it.
    if (slash == std::string_view::npos) {
        for (auto& c : children_)
            if (!c->removed_)
                if (SceneObject* r = c->FindChild(path)) return r;
    }
    return nullptr;
}

void SceneObject::Attach(std::shared_ptr<Component> c) {
    c->object_ = this;
    components_.push_back(c);
    engine_->Attached(c.get());
}

void SceneObject::SendMessage(std::string_view op, const std::any& arg) {
    // Copy: an operation may add components to this object.
    auto comps = components_;
    // The removed check is repeated before every call, so once an operation removes this object
    // the remaining components are skipped.
    for (auto& c : comps)
        if (!removed_) c->Call(op, arg);
}

const OperationTable& Component::Operations() const {
    static const OperationTable none;
    return none;
}

void Component::Invoke(std::string_view operation, float seconds) {
    engine().scheduler().Invoke(*this, std::string(operation), seconds);
}

#if !defined(NDEBUG) || defined(SLOTS_CHECKED)
namespace {

std::string Readable(const std::type_info& type) {
    if (type == typeid(void)) return "nothing";
    int status = 0;
    // The demangler allocates the name with malloc, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

}  // namespace
#endif

bool Component::Call(std::string_view operation, const std::any& arg) {
    if (IsRemoved()) return false;
    const OperationTable::Call* call = Operations().Find(operation);
    if (!call) return false;
    if ((*call)(*this, arg)) return true;
#if !defined(NDEBUG) || defined(SLOTS_CHECKED)
    // Release builds stay silent, as every named call does; a debug build says who got it wrong.
    log::Error("named call \"" + std::string(operation) + "\" on " + Readable(typeid(*this)) +
               " of \"" + object().name + "\" was given " + Readable(arg.type()) +
               ", which the operation does not take; it did not run");
#endif
    return false;
}

}  // namespace platform
