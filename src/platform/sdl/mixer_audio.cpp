/*
 * Turns sound commands into SDL_mixer channel operations. Submit loads a clip through a cache that
 * lives as long as the sink, starts it on a free channel and records which output the channel
 * serves. The voice-to-channel map can go stale when a sound ends by itself, so later commands
 * find their channel through ChannelOf, which checks it. Without an open device Submit does
 * nothing.
 */
#include "platform/sdl/mixer_audio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "platform/log.h"

namespace platform {

namespace {
constexpr int kChannels = 32;
}

MixerAudio::MixerAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log::Warning(std::string("no audio device, the game runs silent: ") + SDL_GetError());
        return;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log::Warning(std::string("no audio device, the game runs silent: ") + Mix_GetError());
        // Balances the SDL_InitSubSystem above; the destructor will not, since it returns early
        // while open_ is false.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    open_ = true;
    Mix_AllocateChannels(kChannels);
    channels_.assign(kChannels, Channel{});
}

MixerAudio::~MixerAudio() {
    if (!open_) return;
    // Every channel stops first, so no chunk is freed while it is still being mixed.
    Mix_HaltChannel(-1);
    for (auto& [path, chunk] : chunks_)
        if (chunk) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int MixerAudio::Level(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

Mix_Chunk* MixerAudio::Chunk(const AudioClipRef& clip) {
    if (!clip || clip->path.empty()) return nullptr;
    const std::string key = clip->path.string();
    if (auto it = chunks_.find(key); it != chunks_.end()) return it->second;
    Mix_Chunk* c = Mix_LoadWAV(key.c_str());
    if (!c) log::Warning("cannot load sound \"" + clip->relativePath + "\": " + Mix_GetError());
    chunks_[key] = c;  // a failure is remembered, so it is reported once
    return c;
}

int MixerAudio::ChannelOf(int voice) const {
    // A sound that ended leaves its entry here. If voice 7 finished on channel 3 and a one-shot
    // then took that channel, channels_[3].voice is 0 and the answer for voice 7 is -1.
    auto it = voiceChannel_.find(voice);
    if (it == voiceChannel_.end()) return -1;
    int ch = it->second;
    if (channels_[ch].voice != voice || !Mix_Playing(ch)) return -1;
    return ch;
}

int MixerAudio::PlayingChannels() const {
    return open_ ? Mix_Playing(-1) : 0;
}

int MixerAudio::Start(const SoundEvent& e, int loops) {
    Mix_Chunk* chunk = Chunk(e.clip);
    if (!chunk) return -1;
    int ch = Mix_PlayChannel(-1, chunk, loops);
    if (ch < 0) return -1;  // every channel busy: this sound is dropped
    Mix_Volume(ch, Level(e.volume));
    Channel c;
    c.startedAt = SDL_GetTicks();
    c.lengthMs = static_cast<Uint32>(std::lround(e.clip->length * 1000));
    channels_[ch] = c;
    return ch;
}

void MixerAudio::Submit(const SoundEvent& e) {
    if (!open_) return;
    switch (e.kind) {
        case SoundEvent::Play: {
            // An output has one voice of its own: a new play replaces what it played.
            if (int old = ChannelOf(e.voice); old >= 0) Mix_HaltChannel(old);
            // The old sound was halted before Start, so a channel is free even if all were busy.
            // If Start fails, the voice is left without an entry.
            voiceChannel_.erase(e.voice);
            int ch = Start(e, e.loop ? -1 : 0);
            if (ch >= 0) {
                channels_[ch].voice = e.voice;
                voiceChannel_[e.voice] = ch;
            }
            break;
        }
        case SoundEvent::PlayOneShot:
            if (int ch = Start(e, 0); ch >= 0) channels_[ch].oneShotOf = e.voice;
            break;
        case SoundEvent::Stop:
            // An output's stop ends its own sound and the one-shots it is still playing.
            if (int ch = ChannelOf(e.voice); ch >= 0) Mix_HaltChannel(ch);
            voiceChannel_.erase(e.voice);
            // oneShotOf stays set after a one-shot ends, hence the Mix_Playing test; 0 means no
            // owner and must not match.
            for (size_t ch = 0; ch < channels_.size(); ++ch)
                if (channels_[ch].oneShotOf == e.voice && e.voice > 0 &&
                    Mix_Playing(static_cast<int>(ch)))
                    Mix_HaltChannel(static_cast<int>(ch));
            break;
        case SoundEvent::Volume:
            if (int ch = ChannelOf(e.voice); ch >= 0) Mix_Volume(ch, Level(e.volume));
            break;
        case SoundEvent::Loop:
            // Looping switched off: let the current pass of the clip finish, then stop.
            if (int ch = ChannelOf(e.voice); ch >= 0) {
                const Channel& c = channels_[ch];
                // A 2000 ms clip started 5300 ms ago is 1300 ms into its third pass, so the
                // channel expires in 700 ms. An unknown length (0) ends it after 1 ms.
                Uint32 into = c.lengthMs > 0 ? (SDL_GetTicks() - c.startedAt) % c.lengthMs : 0;
                Uint32 left = c.lengthMs > into ? c.lengthMs - into : 1;
                Mix_ExpireChannel(ch, static_cast<int>(std::max<Uint32>(left, 1)));
            }
            break;
    }
}

void MixerAudio::SetMuted(bool muted) {
    muted_ = muted;
    if (open_) Mix_MasterVolume(muted ? 0 : MIX_MAX_VOLUME);
}

void MixerAudio::SetPaused(bool paused) {
    paused_ = paused;
    if (!open_) return;
    if (paused)
        Mix_Pause(-1);
    else
        Mix_Resume(-1);
}

}  // namespace platform
