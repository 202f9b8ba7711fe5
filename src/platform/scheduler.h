#pragma once
// The engine's scheduler of waiting routines and delayed calls (engine side; game code uses
// Routine, Seconds, NextFrame, Until and Component::Invoke).
#include <coroutine>
#include <functional>
#include <string>
#include <vector>

#include "platform/routine.h"

namespace platform {

class Scheduler {
public:
    explicit Scheduler(Engine& engine) : engine_(engine) {}
    ~Scheduler();

    void WaitSeconds(RoutineHandle h, double seconds);
    void WaitUntil(RoutineHandle h, std::function<bool()> predicate);
    void Invoke(Component& target, std::string operation, double seconds);

    /// Resumes every routine that is due and runs every delayed call that is due. Called once per
    /// frame, after the frame updates.
    void RunDue();
    /// Ends (destroys) every waiting routine whose object is gone.
    void DropDead();
    /// Ends every waiting routine and forgets every delayed call (engine shutdown).
    void Clear();

    size_t WaitingRoutines() const { return waiting_.size(); }
    size_t PendingCalls() const { return calls_.size(); }

    /// The scheduler that free-function routines (not members of a component) register with.
    static Scheduler*& Current();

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
