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
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const std::shared_ptr<T>& p) : ptr_(p) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : ptr_(other.weak()) {}

    /// The target, or nullptr once it was removed (or was never set).
    T* get() const {
        if (ptr_.expired()) return nullptr;
        T* raw = ptr_.lock().get();
        return (raw && !raw->IsRemoved()) ? raw : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() { ptr_.reset(); }

    const std::weak_ptr<T>& weak() const { return ptr_; }
    /// Identity comparison: two handles are equal when they name the same live target.
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    std::weak_ptr<T> ptr_;
};

using ObjectRef = Ref<SceneObject>;

}  // namespace platform
