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
    /// Runs the operation; false when the argument is not of the type the operation takes (the
    /// operation then does not run).
    using Call = std::function<bool(Component&, const std::any&)>;

    /// An empty table, or the listed operations (a name listed twice keeps its first call).
    OperationTable() = default;
    OperationTable(std::initializer_list<std::pair<const std::string, Call>> ops) : ops_(ops) {}
    /// A derived class's table: the base's operations plus (or overriding) its own.
    OperationTable(const OperationTable& base,
                   std::initializer_list<std::pair<const std::string, Call>> ops)
        : ops_(base.ops_) {
        for (auto& [name, call] : ops)
            ops_[name] = call;
    }

    /// The call of an operation, or nullptr when the class has none of that name. The pointer
    /// lives as long as the table (tables are static: for the program's life).
    const Call* Find(std::string_view name) const {
        auto it = ops_.find(std::string(name));
        return it == ops_.end() ? nullptr : &it->second;
    }

  private:
    std::unordered_map<std::string, Call> ops_;
};

/// Adapts a member function to a table entry: void(), void(float), void(int), or any void(A).
/// The call casts the component to T, so an entry belongs in T's own table (or a derived one's).
/// An operation without a parameter ignores the argument; one with a parameter runs only when the
/// argument holds exactly A after decay (an int does not stand in for a float).
template <class T>
OperationTable::Call Op(void (T::*fn)()) {
    return [fn](Component& c, const std::any&) {
        (static_cast<T&>(c).*fn)();
        return true;
    };
}
/// An operation with one argument, passed as `A`.
template <class T, class A>
OperationTable::Call Op(void (T::*fn)(A)) {
    return [fn](Component& c, const std::any& a) {
        using Arg = std::decay_t<A>;
        const Arg* v = std::any_cast<Arg>(&a);
        if (v) (static_cast<T&>(c).*fn)(*v);
        return v != nullptr;
    };
}
/// A timed routine started by name: the returned routine runs on by itself.
template <class T, class R, class A>
requires std::is_same_v<R, Routine> OperationTable::Call Op(R (T::*fn)(A)) {
    return [fn](Component& c, const std::any& a) {
        using Arg = std::decay_t<A>;
        const Arg* v = std::any_cast<Arg>(&a);
        if (v) (void)(static_cast<T&>(c).*fn)(*v);
        return v != nullptr;
    };
}
/// A timed routine without an argument, started by name.
template <class T, class R>
requires std::is_same_v<R, Routine> OperationTable::Call Op(R (T::*fn)()) {
    return [fn](Component& c, const std::any&) {
        (void)(static_cast<T&>(c).*fn)();
        return true;
    };
}

/// Position, rotation (Euler degrees) and scale relative to the parent. World values compose
/// translation and scale down the parent chain; rotations add up but do not turn child positions
/// (the game never rotates a parent that has children).
struct Transform {
    Vec3 localPosition;
    Vec3 localRotation;
    Vec3 localScale{1, 1, 1};
};

/// A named object of the scene with a transform and components. Owned by its engine (made by
/// Engine::CreateObject or a template, ended by Engine::Remove); game code keeps ObjectRef
/// handles, not pointers, across frames.
class SceneObject : public std::enable_shared_from_this<SceneObject> {
  public:
    /// Engine side: objects are made through Engine::CreateObject, which registers them.
    SceneObject(Engine& engine, std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    std::string name;
    std::string tag;

    /// The engine that owns the object; valid as long as the object.
    Engine& engine() const { return *engine_; }
    /// A handle to this object, empty once it is removed.
    ObjectRef ref() { return ObjectRef(shared_from_this()); }
    /// Removed from the scene (with an ancestor or itself); a removed object is never found.
    bool IsRemoved() const { return removed_; }

    // --- active flag -------------------------------------------------------------------------
    /// The object's own flag, whatever its ancestors' are.
    bool ActiveSelf() const { return active_; }
    /// Active and every ancestor active, and not removed: only such objects update, draw,
    /// collide, are hit and are found by Engine::Find*.
    bool ActiveInHierarchy() const;
    /// Sets the object's own flag; takes effect at once (a hidden object's colliders leave the
    /// world at the next physics step).
    void SetActive(bool active);

    // --- transform ---------------------------------------------------------------------------
    /// Relative to the parent; edit it directly for local values.
    Transform transform;
    /// World position: the parents' positions and scales composed.
    Vec3 Position() const;
    /// Moves the object to a world position (under a parent scaled 0 on an axis, that axis's
    /// local coordinate becomes 0).
    void SetPosition(Vec3 world);
    /// World rotation, Euler degrees: the sum of the chain's local rotations.
    Vec3 Rotation() const;
    void SetRotation(Vec3 worldDegrees);
    /// World scale: the chain's local scales multiplied.
    Vec3 LossyScale() const;
    void SetLocalScale(Vec3 s) { transform.localScale = s; }

    // --- hierarchy ---------------------------------------------------------------------------
    /// The parent, or nullptr for a root object.
    SceneObject* Parent() const { return parent_; }
    /// The children in the order they were attached (active or not; removed ones are gone).
    const std::vector<std::shared_ptr<SceneObject>>& Children() const { return children_; }
    /// The i-th child, or nullptr when there are not that many.
    SceneObject* Child(size_t i) const {
        return i < children_.size() ? children_[i].get() : nullptr;
    }
    /// Reparents (nullptr: makes it a root, the last root); with keepWorld
    /// the object stays where it is in the scene. Its own parent, itself, or a removed object
    /// does nothing. The parent must not be one of the object's own descendants.
    void SetParent(SceneObject* parent, bool keepWorld = true);
    /// The first descendant (depth first) whose name matches, or nullptr; "a/b" walks a path of
    /// names. Unlike Engine::Find, it finds inactive descendants too (never removed ones).
    SceneObject* FindChild(std::string_view path) const;

    /// Survives scene loads (and so does every child). Only root objects can be kept: the flag
    /// of a child is ignored while it has a parent.
    void KeepAcrossLoads() { keepAcrossLoads_ = true; }
    bool KeptAcrossLoads() const { return keepAcrossLoads_; }

    // --- components --------------------------------------------------------------------------
    /// Adds a component built from `args` and returns it; its SetUp runs at once (or when the
    /// batch that builds the object ends), its Start before its first frame update. The reference
    /// lives as long as the object; keep a Ref (GetRef, RefTo) across frames.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto c = std::make_shared<T>(std::forward<Args>(args)...);
        T& ref = *c;
        Attach(std::move(c));
        return ref;
    }
    /// The first component that is a T (in the order they were added), or nullptr.
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    /// A handle to the first component that is a T, empty when there is none.
    template <class T>
    Ref<T> GetRef() const {
        for (auto& c : components_)
            if (auto t = std::dynamic_pointer_cast<T>(c)) return Ref<T>(t);
        return {};
    }
    /// Every component, in the order they were added.
    const std::vector<std::shared_ptr<Component>>& Components() const { return components_; }

    /// Calls the operation `name` at once on every component of this object that has it, in the
    /// order they were added, enabled or not; stops when an operation removes the object. A name
    /// none of them has does nothing.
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

    /// Once, when added (after the batch that builds its object, for scenes and templates): the
    /// object and its configured fields exist, other objects may not have run theirs yet.
    virtual void SetUp() {}
    /// Once, at the start of the first frame in which the component is enabled and its object
    /// active: every object of the scene has run SetUp.
    virtual void Start() {}
    /// Every frame while enabled and active, after the physics step and every Start.
    virtual void FrameUpdate() {}
    /// Every frame while enabled and active, after routines and delayed calls: the only place
    /// where Gui drawing calls are valid.
    virtual void GuiPass() {}
    /// Called once when the component's object is removed (engine components free resources).
    /// Handles to the object are already empty. May throw while the game runs (the exception
    /// reaches whoever removed the object); during the engine's shutdown it is logged instead.
    virtual void OnRemove() {}
    /// The class's named operations; the default has none. A class that adds operations
    /// overrides it and returns a static table built on its base's.
    virtual const OperationTable& Operations() const;

    /// A disabled component neither starts, updates, draws nor takes part in the GUI pass.
    bool enabled = true;

    /// The object the component is on. Valid from the moment AddComponent returns; not in the
    /// constructor.
    SceneObject& object() const { return *object_; }
    /// A handle to the component's object.
    ObjectRef objectRef() const { return object_->ref(); }
    /// The engine of the component's object.
    Engine& engine() const { return object_->engine(); }
    /// Not yet added, or its object was removed.
    bool IsRemoved() const { return object_ == nullptr || object_->IsRemoved(); }
    /// A handle to `self` (pass `this`) of its own type, for routines and callbacks that may
    /// outlive the object.
    template <class T>
    Ref<T> RefTo(T* self) {
        return Ref<T>(std::static_pointer_cast<T>(self->shared_from_this()));
    }

    /// Runs the named operation of this component after `seconds` (0: later this frame, after the
    /// frame updates; queued while delayed calls run: next frame). Skipped if the object is gone
    /// by then. Needs the component to be on an object.
    void Invoke(std::string_view operation, float seconds);
    /// Calls the named operation of this component at once, if it has one (enabled or not).
    /// Returns false when it has none or is removed, or when the argument is not of the type the
    /// operation takes: that is a caller's mistake, so the operation does not run and checked
    /// builds (debug, and the sanitizer build the tests run in) log an error naming the
    /// operation, the component and both types.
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
