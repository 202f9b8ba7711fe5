#pragma once
// Timed routines as C++20 coroutines. A member function of a component that returns Routine is a
// timed routine: calling it runs it at once up to its first wait, and it ends with its object.
//
//   Routine VegasSlots::BonusFade() {
//       inBonusGame = true;
//       co_await Seconds{3.1f};   // Seconds{0} and NextFrame{} wait until the next frame
//       co_await Until{[this] { return picks == 0; }};
//   }
#include <coroutine>
#include <functional>
#include <memory>
#include <type_traits>

#include "platform/object.h"

namespace platform {

class Scheduler;

/// Shared between a running routine and the handles to it; outlives both.
struct RoutineState {
    bool done = false;
};

class Routine {
public:
    struct promise_type {
        std::shared_ptr<RoutineState> state = std::make_shared<RoutineState>();
        ObjectRef owner;
        bool owned = false;  // bound to a component's object: ends with it
        Scheduler* scheduler = nullptr;

        /// Member routines of a component bind to that component's object.
        template <class C, class... A>
            requires std::is_base_of_v<Component, std::remove_cvref_t<C>>
        promise_type(C& self, A&&...) {
            Bind(static_cast<Component&>(self));
        }
        promise_type();
        ~promise_type() { state->done = true; }

        void Bind(Component& self);
        Routine get_return_object() { return Routine(state); }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() { state->done = true; }
        void unhandled_exception();
    };

    Routine() = default;
    /// The routine has finished, or was ended with its object. A default handle counts as done.
    bool Done() const { return !state_ || state_->done; }

private:
    explicit Routine(std::shared_ptr<RoutineState> s) : state_(std::move(s)) {}
    std::shared_ptr<RoutineState> state_;
};

using RoutineHandle = std::coroutine_handle<Routine::promise_type>;

/// Waits `value` seconds of scene time; 0 waits until the next frame.
struct Seconds {
    float value = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(RoutineHandle h) const;
    void await_resume() const noexcept {}
};

/// Waits until the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(RoutineHandle h) const;
    void await_resume() const noexcept {}
};

/// Waits until the predicate holds; tested once per frame from the next frame on.
struct Until {
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(RoutineHandle h) const;
    void await_resume() const noexcept {}
};

}  // namespace platform
