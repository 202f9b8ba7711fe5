#pragma once
// A scene's background music: a quiet loop, played only once the player has switched it on, and
// ducked under a machine's bonus music while that plays.
#include "platform/assets.h"
#include "platform/audio.h"
#include "platform/object.h"

namespace common {

class SlotMachine;

class BackgroundMusic : public platform::Component {
  public:
    // --- configured in the scene ---
    platform::AudioClipRef clip;
    float volume = 0.4f;  ///< at full music volume

    /// How far the bonus music pushes this one down: at full bonus volume it plays at 20%.
    static constexpr float kDucking = 0.8f;
    /// The player's music switch is read from the store every this many frames.
    static constexpr int kPollFrames = 30;

    void SetUp() override;
    void FrameUpdate() override;

    /// The output the loop plays on (a child object "Music").
    platform::SoundOutput* Output() const;
    /// The volume the loop is heading for this frame.
    float Target() const { return target_; }

  private:
    platform::ObjectRef output_;
    platform::Ref<SlotMachine> machine_;
    float playerVolume_ = 0;  ///< 1 while the player has the music on
    int poll_ = 0;
    float target_ = 0;
};

}  // namespace common
