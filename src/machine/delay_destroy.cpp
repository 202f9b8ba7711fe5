/*
 * Starts a coroutine with the object that waits out the delay, then removes that object.
 */
#include "machine/delay_destroy.h"

#include "platform/engine.h"

namespace common {

void DelayDestroy::Start() {
    routine_ = RemoveAfterDelay();
}

platform::Routine DelayDestroy::RemoveAfterDelay() {
    co_await platform::Seconds{delay};
    engine().Remove(&object());
}

}  // namespace common
