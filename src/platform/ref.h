#pragma once
// Handles to scene objects and components. A handle turns empty the moment its target is
// removed from the scene, so game code never holds a pointer that can dangle.
#include <memory>

namespace platform {

class SceneObject;

/// Weak handle to an object or component. `T` needs `bool IsRemoved() const`.
template <class T>
class Ref {
  public:
    /// An empty handle.
    Ref() = default;
    Ref(std::nullptr_t) {}
    /// A handle to what `p` owns; it does not keep it alive.
    Ref(const std::shared_ptr<T>& p) : ptr_(p) {}
    /// A handle to a derived type's target, seen as a T.
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : ptr_(other.weak()) {}

    /// The target, or nullptr once it was removed (or was never set).
    T* get() const {
        if (ptr_.expired()) return nullptr;
        T* raw = ptr_.lock().get();
        return (raw && !raw->IsRemoved()) ? raw : nullptr;
    }
    /// Access to the target; the handle must not be empty (test it first, or use get()).
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    /// The target is alive and not removed.
    explicit operator bool() const { return get() != nullptr; }
    /// Empties the handle.
    void reset() { ptr_.reset(); }

    /// The underlying weak pointer (it does not know about removal: prefer get()).
    const std::weak_ptr<T>& weak() const { return ptr_; }
    /// Identity comparison: two handles are equal when they name the same live target.
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

  private:
    std::weak_ptr<T> ptr_;
};

using ObjectRef = Ref<SceneObject>;

}  // namespace platform
