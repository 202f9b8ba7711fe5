#include <cstdio>
#include <exception>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scheduler.h"

#include <algorithm>

namespace platform {

// Small tolerance so a wait of 0.1 s at 60 frames per second ends on the 6th frame, not the 7th,
// despite the sum of frame times being a hair short of 0.1.
static constexpr double kTimeEpsilon = 1e-7;

void Routine::promise_type::Bind(Component& self) {
    owner = self.objectRef();
    owned = true;
    scheduler = &self.engine().scheduler();
}

void Routine::promise_type::unhandled_exception() {
    state->done = true;
    try {
        throw;
    } catch (const std::exception& e) {
        log::Error(std::string("a timed routine failed: ") + e.what());
    } catch (...) {
        log::Error("a timed routine failed");
    }
}

static Scheduler& SchedulerOf(RoutineHandle h) {
    Scheduler* s = h.promise().scheduler;
    if (!s) {
        std::fprintf(stderr,
                     "A routine waited without a scheduler: make it a member of a component, or "
                     "give it the component it works for as its first argument.\n");
        std::terminate();
    }
    return *s;
}

void Seconds::await_suspend(RoutineHandle h) const {
    SchedulerOf(h).WaitSeconds(h, value);
}
void NextFrame::await_suspend(RoutineHandle h) const {
    SchedulerOf(h).WaitSeconds(h, 0);
}
void Until::await_suspend(RoutineHandle h) const {
    SchedulerOf(h).WaitUntil(h, predicate);
}

Scheduler::~Scheduler() {
    Clear();
}

void Scheduler::WaitSeconds(RoutineHandle h, double seconds) {
    waiting_.push_back({h, engine_.Time() + seconds, engine_.FrameCount(), {}});
}

void Scheduler::WaitUntil(RoutineHandle h, std::function<bool()> predicate) {
    waiting_.push_back({h, engine_.Time(), engine_.FrameCount(), std::move(predicate)});
}

void Scheduler::Invoke(Component& target, std::string operation, double seconds) {
    calls_.push_back({Ref<Component>(target.shared_from_this()), std::move(operation),
                      engine_.Time() + seconds});
}

static bool OwnerGone(RoutineHandle h) {
    const auto& p = h.promise();
    return p.owned && !p.owner;
}

void Scheduler::RunDue() {
    const double now = engine_.Time() + kTimeEpsilon;
    const uint64_t frame = engine_.FrameCount();

    // Routines: take the due ones out first, so that a routine that waits again (or starts
    // another) registers into the fresh list and is not resumed twice in one frame.
    scratch_.clear();
    size_t keep = 0;
    for (size_t i = 0; i < waiting_.size(); ++i) {
        Waiting& w = waiting_[i];
        bool due = w.frame < frame && (w.predicate || w.wakeAt <= now);  // predicates: below
        if (due) {
            scratch_.push_back(std::move(w));
        } else {
            if (keep != i) waiting_[keep] = std::move(w);  // never self-move: it empties
            ++keep;
        }
    }
    waiting_.resize(keep);
    for (Waiting& w : scratch_) {
        if (OwnerGone(w.handle)) {
            w.handle.destroy();
            continue;
        }
        if (w.predicate && !w.predicate()) {
            waiting_.push_back(std::move(w));  // keeps its old frame: tested again next frame
            continue;
        }
        w.handle.resume();
    }
    scratch_.clear();

    // Delayed calls: only those queued before this pass began; later ones wait for next frame.
    if (calls_.empty()) return;
    std::vector<Call> due;
    size_t k = 0;
    for (size_t i = 0; i < calls_.size(); ++i) {
        if (calls_[i].dueAt <= now) {
            due.push_back(std::move(calls_[i]));
        } else {
            if (k != i) calls_[k] = std::move(calls_[i]);
            ++k;
        }
    }
    calls_.resize(k);
    // Calls queued by these calls land in calls_ and wait for the next frame's pass.
    for (Call& c : due) {
        if (Component* target = c.target.get()) target->Call(c.operation);
    }
}

std::optional<double> Scheduler::NextDueAt() const {
    std::optional<double> next;
    auto take = [&](double t) { next = next ? std::min(*next, t) : t; };
    for (const Waiting& w : waiting_)
        if (!w.predicate) take(w.wakeAt);
    for (const Call& c : calls_)
        take(c.dueAt);
    return next;
}

void Scheduler::DropDead() {
    size_t keep = 0;
    for (size_t i = 0; i < waiting_.size(); ++i) {
        if (OwnerGone(waiting_[i].handle)) {
            waiting_[i].handle.destroy();
        } else {
            if (keep != i) waiting_[keep] = std::move(waiting_[i]);
            ++keep;
        }
    }
    waiting_.resize(keep);
}

void Scheduler::Clear() {
    // Destroying a frame may destroy objects whose removal touches the scheduler; move out first.
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (Waiting& w : waiting)
        w.handle.destroy();
    calls_.clear();
}

}  // namespace platform
