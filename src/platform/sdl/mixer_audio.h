#pragma once
// The desktop sound sink: plays the engine's sound commands through SDL_mixer (Desktop's
// CreateAudioSink hands it out). The header names no SDL type, so tests can look inside.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/audio.h"

struct Mix_Chunk;

namespace platform {

class MixerAudio : public AudioSink {
  public:
    /// Opens the audio device; without one the sink stays silent and says so once.
    MixerAudio();
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    /// Plays, stops or changes a voice; silent (and never throwing) without a device or with a
    /// clip it cannot load.
    void Submit(const SoundEvent& e) override;
    /// Mutes every channel, now and for sounds started later.
    void SetMuted(bool muted) override;
    /// Pauses every channel, or resumes them.
    void SetPaused(bool paused) override;
    bool Paused() const { return paused_; }

    /// The audio device opened.
    bool Open() const { return open_; }
    bool Muted() const { return muted_; }
    /// The channel a voice plays on, or -1 when its sound is not playing.
    int ChannelOf(int voice) const;
    /// Channels playing anything (voices and one-shots).
    int PlayingChannels() const;

  private:
    Mix_Chunk* Chunk(const AudioClipRef& clip);
    int Start(const SoundEvent& e, int loops);
    static int Level(float volume);

    struct Channel {
        int voice = 0;           // the output's own sound; 0 for a one-shot
        int oneShotOf = 0;       // a one-shot: the output that played it
        uint32_t startedAt = 0;  // SDL ticks
        uint32_t lengthMs = 0;
    };
    bool open_ = false;
    bool muted_ = false;
    bool paused_ = false;
    std::map<std::string, Mix_Chunk*> chunks_;
    std::map<int, int> voiceChannel_;
    std::vector<Channel> channels_;
};

}  // namespace platform
