#pragma once
// Timed routines as C++20 coroutines. A member function of a component that returns Routine is a
// timed routine: calling it runs it at once up to its first wait, and it ends with its object.
//
//   Routine VegasSlots::BonusFade() {
//       inBonusGame = true;
//       co_await Seconds{3.1f};   // Seconds{0} and NextFrame{} wait until the next frame
//       co_await Until{[this] { return picks == 0; }};
//   }
#include <functional>
#include <memory>
#include <type_traits>

#include "platform/coroutine.h"
#include "platform/object.h"

namespace platform {

class Scheduler;

/// Shared between a running routine and the handles to it; outlives both.
struct RoutineState {
    bool done = false;
};

/// The handle a timed routine returns. Dropping it does not end the routine; the routine ends
/// when it returns, or when its component's object is removed (it is then destroyed at its wait,
/// and the code after that wait never runs). An exception thrown inside a routine ends it and is
/// logged as an error; it does not reach the caller.
class Routine {
  public:
    /// Engine side: the coroutine machinery (C++ calls these, game code never does).
    struct promise_type {
        std::shared_ptr<RoutineState> state = std::make_shared<RoutineState>();
        ObjectRef owner;
        bool owned = false;  // bound to a component's object: ends with it
        Scheduler* scheduler = nullptr;

        /// Member routines of a component bind to that component's object, and so do free
        /// routines whose first argument is the component they work for. There is no other
        /// kind: a routine reaches its engine's scheduler only through its component, so two
        /// engines in one process never share one (and a routine of neither does not compile).
        template <class C, class... A>
        requires std::is_base_of_v<Component, std::remove_cvref_t<C>> promise_type(C& self,
                                                                                   A&&...) {
            Bind(static_cast<Component&>(self));
        }
        ~promise_type() { state->done = true; }

        /// Ties the routine to the component's object (it ends with it) and engine.
        void Bind(Component& self);
        /// The coroutine protocol: runs at once, never parks at its end, logs what it throws.
        Routine get_return_object() { return Routine(state); }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() { state->done = true; }
        void unhandled_exception();
    };

    /// A handle to no routine.
    Routine() = default;
    /// The routine has finished, or was ended with its object. A default handle counts as done.
    bool Done() const { return !state_ || state_->done; }

  private:
    explicit Routine(std::shared_ptr<RoutineState> s) : state_(std::move(s)) {}
    std::shared_ptr<RoutineState> state_;
};

using RoutineHandle = std::coroutine_handle<Routine::promise_type>;

/// Waits `value` seconds of scene time; 0 (or less) waits until the next frame.
struct Seconds {
    float value = 0;
    /// The awaiter protocol (called by co_await): parks the routine with its scheduler.
    bool await_ready() const noexcept { return false; }
    void await_suspend(RoutineHandle h) const;
    void await_resume() const noexcept {}
};

/// Waits until the next frame.
struct NextFrame {
    /// The awaiter protocol (called by co_await).
    bool await_ready() const noexcept { return false; }
    void await_suspend(RoutineHandle h) const;
    void await_resume() const noexcept {}
};

/// Waits until the predicate holds; tested once per frame from the next frame on (so at least one
/// frame passes). The predicate must stay callable while the routine waits.
struct Until {
    std::function<bool()> predicate;
    /// The awaiter protocol (called by co_await).
    bool await_ready() const noexcept { return false; }
    void await_suspend(RoutineHandle h) const;
    void await_resume() const noexcept {}
};

}  // namespace platform
