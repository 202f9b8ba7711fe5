#pragma once
// The engine's scheduler of waiting routines and delayed calls (engine side; game code uses
// Routine, Seconds, NextFrame, Until and Component::Invoke).
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/coroutine.h"
#include "platform/routine.h"

namespace platform {

/// One per engine, owned by it.
class Scheduler {
  public:
    /// Reads the engine's time and frame count; the engine must outlive it.
    explicit Scheduler(Engine& engine) : engine_(engine) {}
    /// Ends every waiting routine (as Clear).
    ~Scheduler();

    /// Parks a suspended routine until `seconds` of scene time have passed, and at least until
    /// the next frame.
    void WaitSeconds(RoutineHandle h, double seconds);
    /// Parks a suspended routine until the predicate holds, tested from the next frame on.
    void WaitUntil(RoutineHandle h, std::function<bool()> predicate);
    /// Queues a call of `target`'s named operation `seconds` from now; skipped if the target is
    /// gone by then. The target must be on an object.
    void Invoke(Component& target, std::string operation, double seconds);

    /// Resumes every routine that is due and runs every delayed call that is due. Called once per
    /// frame, after the frame updates.
    void RunDue();
    /// Ends (destroys) every waiting routine whose object is gone.
    void DropDead();
    /// Ends every waiting routine and forgets every delayed call (engine shutdown).
    void Clear();

    /// The earliest scene time at which a routine waiting out seconds or a delayed call is due,
    /// or nothing when none is queued. Routines waiting on a condition have no time and are not
    /// counted: they are tested frame by frame.
    std::optional<double> NextDueAt() const;

    /// Routines parked at a wait (for tests).
    size_t WaitingRoutines() const { return waiting_.size(); }

  private:
    struct Waiting {
        RoutineHandle handle;
        double wakeAt;
        uint64_t frame;  // registered in this frame: not resumed before the next one
        std::function<bool()> predicate;
    };
    struct Call {
        Ref<Component> target;
        std::string operation;
        double dueAt;
    };
    Engine& engine_;
    std::vector<Waiting> waiting_, scratch_;
    std::vector<Call> calls_;
};

}  // namespace platform
