/*
 * Plays a looping track on a child object and fades it toward a volume made from the player's
 * music setting and the machines' bonus level. SetUp creates the output silent; FrameUpdate then
 * works out the target, starts playback when it is above zero and moves the volume toward it.
 */
#include "common/background_music.h"

#include <algorithm>

#include "common/math_util.h"
#include "common/preferences.h"
#include "common/slot_machine.h"
#include "platform/engine.h"

namespace common {

void BackgroundMusic::SetUp() {
    output_ = engine().CreateObject("Music");
    output_->SetParent(&object(), false);
    platform::SoundOutput& out = output_->AddComponent<platform::SoundOutput>();
    out.loop = true;
    out.clip = clip;
    out.volume = 0;
}

platform::SoundOutput* BackgroundMusic::Output() const {
    platform::SceneObject* o = output_.get();
    return o ? o->GetComponent<platform::SoundOutput>() : nullptr;
}

void BackgroundMusic::FrameUpdate() {
    // The setting is read from the store once, then reused for kPollFrames frames, so a change can
    // take that long to be heard.
    if (poll_-- <= 0) {
        playerVolume_ = Preferences::Music(engine().store()) ? 1.0f : 0.0f;
        poll_ = kPollFrames;
    }
    float bonus = 0;
    for (platform::SceneObject* o : engine().Roots())
        if (auto* m = o->GetComponent<SlotMachine>(); m && m->enabled)
            bonus = std::max(bonus, m->BonusMusicLevel());
    target_ = playerVolume_ * volume * (1 - kDucking * bonus);

    platform::SoundOutput* out = Output();
    if (!out || !clip) return;
    if (target_ > 0 && !out->IsPlaying()) {
        out->clip = clip;
        out->loop = true;
        out->SetVolume(0);
        out->Play();
    }
    if (!out->IsPlaying()) return;
    // Half a second from silence to full, in and out.
    if (out->volume != target_)
        out->SetVolume(stepToward(out->volume, target_, 2 * engine().DeltaTime()));
    // Stops only after the fade has reached silence, so the track is not cut off.
    if (target_ == 0 && out->volume == 0) out->Stop();
}

}  // namespace common
