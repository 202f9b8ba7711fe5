#pragma once
// Removes its own object a fixed time after the object starts; placed on objects and templates by
// the scene, so that such objects vanish by themselves.
#include "platform/object.h"
#include "platform/routine.h"

namespace common {

class DelayDestroy : public platform::Component {
  public:
    /// Seconds from the object's start to its removal.
    float delay = 0;

    void Start() override;
    /// Waits `delay` seconds, then removes the object with its children.
    virtual platform::Routine RemoveAfterDelay();

  private:
    platform::Routine routine_;
};

}  // namespace common
