#pragma once
// Binds a press on a scene object to a named operation of another object: a pointer press or a
// beginning touch whose ray hits this object's own 3D box sends `operation` to `target`. It lets a
// scene wire a button to any component (the earn-credits button to the rewarded video) without
// the machine knowing about it.
#include <string>

#include "platform/object.h"
#include "platform/scene_view.h"

namespace common {

class TapTrigger : public platform::Component {
  public:
    /// The view the press is cast through; empty: the main view (the one that draws the scene).
    platform::Ref<platform::SceneView> view;
    platform::ObjectRef target;
    std::string operation;

    /// Warns once when the target is missing or none of its components has the operation, so a
    /// scene mistake shows in the log instead of as a dead button.
    void Start() override;
    void FrameUpdate() override;

    /// Sends the operation when a press at `screen` (pixels, origin bottom left) hits this object.
    /// True when it did.
    bool Press(platform::Vec3 screen);

  private:
    platform::SceneView* View() const;
};

/// Longest reach of a press's ray into the scene, in scene units (as the machines' buttons).
inline constexpr float kTapTriggerReach = 100;

}  // namespace common
