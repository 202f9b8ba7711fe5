#pragma once
// The headless sound sink: records every sound command, so tests can assert on what was heard.
#include <string>
#include <vector>

#include "platform/audio.h"

namespace platform {

class RecordingAudio : public AudioSink {
  public:
    /// Keeps the command; never throws but for lack of memory.
    void Submit(const SoundEvent& e) override { events.push_back(e); }
    /// How many plays and one-shots of a clip (by clip name) were recorded.
    size_t CountPlays(const std::string& clipName) const {
        size_t n = 0;
        for (auto& e : events)
            if ((e.kind == SoundEvent::Play || e.kind == SoundEvent::PlayOneShot) && e.clip &&
                e.clip->name == clipName)
                ++n;
        return n;
    }
    std::vector<SoundEvent> events;
};

}  // namespace platform
