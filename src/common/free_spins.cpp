// Scatter free spins: the award at the end of a spin, the panel's counter and the countdown that
// requests each free spin.
#include "common/slot_machine.h"
#include "common/text_format.h"
#include "platform/engine.h"

namespace common {

namespace {

constexpr float kFirstFreeSpinDelay = 2;  // seconds from the award to the first request
constexpr float kFreeSpinDelay = 3;       // seconds between the end of one and the next request
constexpr size_t kFreeSpinCue = 2;

}  // namespace

void SlotMachine::AwardFreeSpins(bool playCue) {
    if (tempScatter <= 0) return;
    scattersLeft += tempScatter;
    scatterTimer = kFirstFreeSpinDelay;
    tempScatter = 0;
    platform::SoundOutput* output = specialAudio.get();
    if (!playCue || !output || audioInfo.size() <= kFreeSpinCue) return;
    if (output->IsPlaying()) output->Stop();
    output->SetVolume(audioInfo[kFreeSpinCue].audioVolume);
    output->PlayOneShot(audioInfo[kFreeSpinCue].audioClip);
}

void SlotMachine::UpdateScatterCounter() {
    if (scattersLeft <= 0) return;
    platform::TextLabel* counter = scatterCountObject.get();
    if (!counter) return;
    std::string text = FormatInteger(scattersLeft);
    if (counter->text != text) counter->text = std::move(text);
}

void SlotMachine::EngageScatters() {
    platform::SceneObject* panel = scatterObject.get();
    if (panel && !panel->ActiveSelf()) panel->SetActive(true);
    if (spinning) {
        scatterTimer = kFreeSpinDelay;
        return;
    }
    // A pick game, and a big-win celebration on the screen, hold the next free spin back.
    if (!PicksPending() && !aids.celebration().Showing()) scatterTimer -= engine().DeltaTime();
    if (scatterTimer < 0) {
        // Counted off at the request, accepted or not, so a refused spin cannot stall the run;
        // before it, so that the free spin's commit stores what is left after it.
        scatterTimer = kFreeSpinDelay;
        scattersLeft -= 1;
        RequestSpin(0);
        StoreFreeSpins();  // a refused request has not stored it
        if (scattersLeft == 0) {
            if (platform::SceneObject* p = scatterObject.get()) p->SetActive(false);
        }
    }
}

}  // namespace common
