/*
 * Keeps a looping music output on a child object and steers its volume every frame. The target
 * combines the player's switch, the configured volume and the machine's bonus music level, and the
 * output glides toward it rather than jumping. Playback starts at silence once the target rises
 * above zero, and stops when a fade has brought both target and volume to zero.
 */
#include "machine/background_music.h"

#include <algorithm>

#include "machine/slot_machine.h"
#include "platform/engine.h"
#include "profile/preferences.h"
#include "rules/math_util.h"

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
    if (poll_-- <= 0) {
        playerVolume_ = Preferences::Music(engine().store()) ? 1.0f : 0.0f;
        poll_ = kPollFrames;
        // The scene's machine, if it has one, is looked for only now and then.
        if (!machine_)
            for (platform::SceneObject* o : engine().AllObjects())
                if (platform::Ref<SlotMachine> m = o->GetRef<SlotMachine>()) {
                    machine_ = m;
                    break;
                }
    }
    const SlotMachine* m = machine_.get();
    const float bonus = m && m->enabled ? std::clamp(m->BonusMusicLevel(), 0.0f, 1.0f) : 0.0f;
    // At the default volume of 0.4, a full bonus level gives 0.4 * (1 - 0.8) = 0.08. A
    // switched-off player volume gives exactly 0, which the stop test below relies on.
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
    if (target_ == 0 && out->volume == 0) out->Stop();
}

}  // namespace common
