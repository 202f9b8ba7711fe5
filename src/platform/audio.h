#pragma once
// Sound outputs. The engine turns plays and stops into commands for the backend's audio sink;
// whether an output is playing follows from its clip's length and the scene clock, so headless
// and desktop runs agree.
#include <string>
#include <vector>

#include "platform/assets.h"
#include "platform/object.h"

namespace platform {

enum class RollOff { Logarithmic, Linear };

/// What a sound output plays, for the player's two volumes: every output is an effect unless it
/// says it plays music.
enum class SoundChannel { Effects, Music };

/// A sound output on an object. Its calls need it to be on an object (after AddComponent); each
/// becomes a command for the engine's audio sink at once.
class SoundOutput : public Component {
  public:
    AudioClipRef clip;
    float volume = 1;
    bool loop = false;
    RollOff rollOff = RollOff::Logarithmic;
    int priority = 128;
    float spatialBlend = 0;  ///< 0: heard the same wherever it stands
    bool playOnStart = false;
    SoundChannel channel = SoundChannel::Effects;

    /// Plays `clip` from its start (replacing the output's own sound; one-shots keep going).
    /// Without a clip it plays nothing and IsPlaying stays false.
    void Play();
    /// Plays `c` once over whatever this output already plays, at the current volume; a null
    /// clip sends the command but counts as nothing playing.
    void PlayOneShot(const AudioClipRef& c);
    /// Stops the output's own sound and its one-shots; nothing playing sends nothing.
    void Stop();
    /// Something is playing on the output: its own sound (looping, or within its length) or a
    /// one-shot within its length.
    bool IsPlaying() const;
    /// Changes the volume, also of the sound already playing.
    void SetVolume(float v);

    /// Plays the clip when playOnStart is set.
    void Start() override;
    /// Sends changes of `volume` and `loop` made directly on the fields to the sound that plays.
    void FrameUpdate() override;
    /// Stops a sound still playing.
    void OnRemove() override;

  private:
    /// The volume the backend gets: the output's own, times its channel's volume.
    float Heard() const;

    double startedAt_ = -1;
    double oneShotsUntil_ = -1;
    int voice_ = -1;
    float sentVolume_ = -1;
    bool sentLoop_ = false;
};

/// One sound command, as the backend receives it and the headless backend records it.
struct SoundEvent {
    enum Kind { Play, PlayOneShot, Stop, Volume, Loop } kind = Play;
    double time = 0;
    int voice = -1;  ///< the output; Stop ends its own sound and its one-shots
    std::string object;
    AudioClipRef clip;
    float volume = 1;
    bool loop = false;
};

/// Where sound commands go: the desktop backend mixes them, the headless backend records them.
class AudioSink {
  public:
    virtual ~AudioSink() = default;
    /// Takes one command, in the order the game sends them; must not throw (a sink that cannot
    /// play stays silent).
    virtual void Submit(const SoundEvent& e) = 0;
    /// Silences (or restores) everything; commands keep coming and keep counting.
    virtual void SetMuted(bool) {}
    /// Holds every sound where it is (the window is minimised: the game's time stands still too),
    /// or lets them go on from there.
    virtual void SetPaused(bool) {}
};

/// A sink that drops every command: the engine's own when no backend brings one.
class NullAudio : public AudioSink {
  public:
    void Submit(const SoundEvent&) override {}
};

}  // namespace platform
