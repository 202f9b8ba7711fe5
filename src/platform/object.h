#pragma once
// Scene objects and the component base class.
#include <any>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/math.h"
#include "platform/ref.h"

namespace platform {

class Engine;
class Component;
class Routine;

/// Builds an object tree in the engine and returns its root (a template of an object, such as the
/// player). Kept here rather than in engine.h so that a component can hold one without pulling in
/// the whole engine.
using ObjectTemplate = std::function<ObjectRef(Engine&)>;
/// Fills the engine with a scene's objects.
using SceneBuilder = std::function<void(Engine&)>;

/// A table of a component class's named operations (name -> call). Buttons, displays, delayed
/// calls and named messages reach operations through it; a name the class lacks does nothing.
class OperationTable {
public:
    using Call = std::function<void(Component&, const std::any&)>;

    OperationTable() = default;
    OperationTable(std::initializer_list<std::pair<const std::string, Call>> ops) : ops_(ops) {}
    /// A derived class's table: the base's operations plus (or overriding) its own.
    OperationTable(const OperationTable& base,
                   std::initializer_list<std::pair<const std::string, Call>> ops)
        : ops_(base.ops_) {
        for (auto& [name, call] : ops) ops_[name] = call;
    }

    const Call* Find(std::string_view name) const {
        auto it = ops_.find(std::string(name));
        return it == ops_.end() ? nullptr : &it->second;
    }

private:
    std::unordered_map<std::string, Call> ops_;
};

/// Adapts a member function to a table entry: void(), void(float), void(int), or any void(A).
template <class T>
OperationTable::Call Op(void (T::*fn)()) {
    return [fn](Component& c, const std::any&) { (static_cast<T&>(c).*fn)(); };
}
template <class T, class A>
OperationTable::Call Op(void (T::*fn)(A)) {
    return [fn](Component& c, const std::any& a) {
        using Arg = std::decay_t<A>;
        if (const Arg* v = std::any_cast<Arg>(&a)) (static_cast<T&>(c).*fn)(*v);
    };
}
/// A timed routine started by name: the returned routine runs on by itself.
template <class T, class R, class A>
    requires std::is_same_v<R, Routine>
OperationTable::Call Op(R (T::*fn)(A)) {
    return [fn](Component& c, const std::any& a) {
        using Arg = std::decay_t<A>;
        if (const Arg* v = std::any_cast<Arg>(&a)) (void)(static_cast<T&>(c).*fn)(*v);
    };
}
template <class T, class R>
    requires std::is_same_v<R, Routine>
OperationTable::Call Op(R (T::*fn)()) {
    return [fn](Component& c, const std::any&) { (void)(static_cast<T&>(c).*fn)(); };
}

/// Position, rotation (Euler degrees) and scale relative to the parent. World values compose
/// translation and scale down the parent chain; rotations add up but do not turn child positions
/// (the game never rotates a parent that has children).
struct Transform {
    Vec3 localPosition;
    Vec3 localRotation;
    Vec3 localScale{1, 1, 1};
};

class SceneObject : public std::enable_shared_from_this<SceneObject> {
public:
    SceneObject(Engine& engine, std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    std::string name;
    std::string tag;

    Engine& engine() const { return *engine_; }
    ObjectRef ref() { return ObjectRef(shared_from_this()); }
    bool IsRemoved() const { return removed_; }

    // --- active flag -------------------------------------------------------------------------
    bool ActiveSelf() const { return active_; }
    /// Active and every ancestor active: only such objects update, draw, collide and are hit.
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    // --- transform ---------------------------------------------------------------------------
    Transform transform;
    Vec3 Position() const;  ///< world position
    void SetPosition(Vec3 world);
    Vec3 Rotation() const;  ///< world rotation, Euler degrees
    void SetRotation(Vec3 worldDegrees);
    Vec3 LossyScale() const;  ///< world scale
    void SetLocalScale(Vec3 s) { transform.localScale = s; }

    // --- hierarchy ---------------------------------------------------------------------------
    SceneObject* Parent() const { return parent_; }
    const std::vector<std::shared_ptr<SceneObject>>& Children() const { return children_; }
    SceneObject* Child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    /// Reparents; with keepWorld the object stays where it is in the scene.
    void SetParent(SceneObject* parent, bool keepWorld = true);
    /// The first descendant (depth first) whose name matches, or nullptr. "a/b" walks a path.
    SceneObject* FindChild(std::string_view path) const;

    /// Survives scene loads (and so does every child). Only root objects can be kept.
    void KeepAcrossLoads() { keepAcrossLoads_ = true; }
    bool KeptAcrossLoads() const { return keepAcrossLoads_; }

    // --- components --------------------------------------------------------------------------
    /// Adds a component; its SetUp runs at once (or when the batch that builds the object ends).
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto c = std::make_shared<T>(std::forward<Args>(args)...);
        T& ref = *c;
        Attach(std::move(c));
        return ref;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    Ref<T> GetRef() const {
        for (auto& c : components_)
            if (auto t = std::dynamic_pointer_cast<T>(c)) return Ref<T>(t);
        return {};
    }
    const std::vector<std::shared_ptr<Component>>& Components() const { return components_; }

    /// Calls the operation `name` on every component of this object that has it.
    void SendMessage(std::string_view name, const std::any& arg = {});

private:
    friend class Engine;
    void Attach(std::shared_ptr<Component> c);

    Engine* engine_;
    SceneObject* parent_ = nullptr;
    std::vector<std::shared_ptr<SceneObject>> children_;
    std::vector<std::shared_ptr<Component>> components_;
    bool active_ = true;
    bool removed_ = false;
    bool keepAcrossLoads_ = false;
    uint64_t id_ = 0;
};

/// Base of every controller and engine component. Lifecycle: SetUp once on creation, Start once
/// before its first frame, FrameUpdate every frame, GuiPass on every GUI pass — only while the
/// component is enabled and its object active.
class Component : public std::enable_shared_from_this<Component> {
public:
    virtual ~Component() = default;

    virtual void SetUp() {}
    virtual void Start() {}
    virtual void FrameUpdate() {}
    virtual void GuiPass() {}
    /// Called once when the component's object is removed (engine components free resources).
    virtual void OnRemove() {}
    /// The class's named operations; the default has none.
    virtual const OperationTable& Operations() const;

    bool enabled = true;

    SceneObject& object() const { return *object_; }
    ObjectRef objectRef() const { return object_->ref(); }
    Engine& engine() const { return object_->engine(); }
    bool IsRemoved() const { return object_ == nullptr || object_->IsRemoved(); }
    template <class T>
    Ref<T> RefTo(T* self) {
        return Ref<T>(std::static_pointer_cast<T>(self->shared_from_this()));
    }

    /// Runs the named operation of this component after `seconds` (0: later this frame, after the
    /// frame updates). Skipped if the object is gone by then.
    void Invoke(std::string_view operation, float seconds);
    /// Calls the named operation of this component at once, if it has one.
    bool Call(std::string_view operation, const std::any& arg = {});

private:
    friend class SceneObject;
    friend class Engine;
    enum class DrawKind : uint8_t { None, Sprite, Line, Text, Particles };
    DrawKind drawKind_ = DrawKind::None;
    SceneObject* object_ = nullptr;
    bool started_ = false;
    bool setUpDone_ = false;
};

}  // namespace platform
