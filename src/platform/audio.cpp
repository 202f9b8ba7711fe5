/*
 * Each output keeps its own record of what should be sounding, as start times on the engine's
 * clock, and reports changes to the sink as SoundEvents; nothing is read back from the sink. The
 * first play gives the output a voice number, which its later events all carry. Play notes the
 * volume and loop flag it sent, and FrameUpdate compares the fields with those notes to find what
 * has changed.
 */
#include "platform/audio.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"

namespace platform {

static int NextVoice() {
    static int next = 1;
    return next++;
}

void SoundOutput::Start() {
    if (playOnStart) Play();
}

float SoundOutput::Heard() const {
    return volume * engine().ChannelVolume(channel);
}

void SoundOutput::Play() {
    if (voice_ < 0) voice_ = NextVoice();
    // A start time of -1 means no own sound, so a null clip also ends the record of an earlier
    // one.
    startedAt_ = clip ? engine().Time() : -1;
    sentVolume_ = Heard();
    sentLoop_ = loop;
    SoundEvent e{SoundEvent::Play, engine().Time(), voice_, object().name, clip, sentVolume_, loop};
    engine().audio().Submit(e);
}

void SoundOutput::PlayOneShot(const AudioClipRef& c) {
    if (voice_ < 0) voice_ = NextVoice();
    // The later end wins: a 3 s clip at 10 and a 1 s clip at 11 leave 13.
    if (c) oneShotsUntil_ = std::max(oneShotsUntil_, engine().Time() + c->length);
    SoundEvent e{
        SoundEvent::PlayOneShot, engine().Time(), voice_, object().name, c, Heard(), false};
    engine().audio().Submit(e);
}

void SoundOutput::Stop() {
    // Stops the output's own sound and every one-shot it is playing.
    if ((startedAt_ >= 0 || oneShotsUntil_ > engine().Time()) && voice_ >= 0) {
        SoundEvent e{SoundEvent::Stop, engine().Time(), voice_, object().name, clip, volume, loop};
        engine().audio().Submit(e);
    }
    startedAt_ = -1;
    oneShotsUntil_ = -1;
}

bool SoundOutput::IsPlaying() const {
    if (oneShotsUntil_ > engine().Time()) return true;
    if (startedAt_ < 0 || !clip) return false;
    // A looping sound has no end time, so its length is not consulted.
    if (loop) return true;
    return engine().Time() - startedAt_ < clip->length;
}

void SoundOutput::SetVolume(float v) {
    volume = v;
    // Sends the change now instead of at the next frame, along with any pending loop change.
    FrameUpdate();
}

// Volumes and the loop flag set directly on the fields, and a changed channel volume, reach a
// playing sound once per frame.
void SoundOutput::FrameUpdate() {
    // The length check keeps fmod from dividing by zero, which would make the start time NaN.
    if (startedAt_ >= 0 && sentLoop_ && !loop && clip && clip->length > 0) {
        // Looping switched off: the sound ends after the play it is in.
        double into = std::fmod(engine().Time() - startedAt_, clip->length);
        // Started at 10 with a 4 s clip, at 21 it is 3 s in; the start moves to 18, so IsPlaying
        // turns false at 22.
        startedAt_ = engine().Time() - into;
        SoundEvent e{SoundEvent::Loop, engine().Time(), voice_, object().name, clip, volume, false};
        engine().audio().Submit(e);
    }
    sentLoop_ = loop;
    if (const float heard = Heard(); startedAt_ >= 0 && heard != sentVolume_ && voice_ >= 0) {
        sentVolume_ = heard;
        SoundEvent e{SoundEvent::Volume, engine().Time(), voice_, object().name, clip, heard, loop};
        engine().audio().Submit(e);
    }
}

void SoundOutput::OnRemove() {
    // startedAt_ stays set after a clip runs out, hence the further check.
    if (startedAt_ >= 0 && voice_ >= 0 && (loop || IsPlaying())) {
        SoundEvent e{SoundEvent::Stop, engine().Time(), voice_, object().name, clip, volume, loop};
        engine().audio().Submit(e);
    }
    startedAt_ = -1;
}

}  // namespace platform
