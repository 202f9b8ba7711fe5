// Scatter free spins: the award at the end of a spin, the panel's counter and the countdown that
// requests each free spin.
#include <algorithm>

#include "machine/slot_machine.h"
#include "overlays/style.h"
#include "platform/engine.h"
#include "platform/gui.h"
#include "rules/text_format.h"

namespace common {

namespace {

constexpr float kFirstFreeSpinDelay = 2;  // seconds from the award to the first request
constexpr float kFreeSpinDelay = 3;       // seconds between the end of one and the next request
constexpr size_t kFreeSpinCue = 2;
// The award's banner stays a little longer than the wait before the first free spin.
constexpr float kAwardBannerSeconds = 2.5f;

}  // namespace

void SlotMachine::AwardFreeSpins(bool playCue) {
    if (tempScatter <= 0) return;
    FreeSpinBanner();  // a run that has ended starts afresh
    freeSpinRun_ += tempScatter;
    lastAward_ = tempScatter;
    awardUntil_ = engine().Time() + kAwardBannerSeconds;
    scattersLeft += tempScatter;
    scatterTimer = kFirstFreeSpinDelay;
    aids.CelebrateMoment(Celebration::Moment::FreeSpinsWon, static_cast<float>(tempScatter));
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
    // A pick game, and a big-win celebration on the screen, hold the next free spin back (a
    // feature's moment does not: it closes before the next spin is due).
    const Celebration& shown = aids.celebration();
    const bool bigWinUp = shown.Showing() && shown.What() == Celebration::Moment::Win;
    if (!PicksPending() && !bigWinUp) scatterTimer -= engine().DeltaTime();
    if (scatterTimer < 0) {
        // Counted off at the request, accepted or not, so a refused spin cannot stall the run;
        // before it, so that the free spin's commit stores what is left after it.
        scatterTimer = kFreeSpinDelay;
        scattersLeft -= 1;
        ++freeSpinsPlayed_;
        RequestSpin(0);
        book.StoreFreeSpins();  // a refused request has not stored it
        if (scattersLeft == 0) {
            if (platform::SceneObject* p = scatterObject.get()) p->SetActive(false);
        }
    }
}

std::string SlotMachine::FreeSpinBanner() {
    const bool running = scattersLeft > 0 || (freeSpinsPlayed_ > 0 && SpinInProgress());
    if (!running) {
        freeSpinRun_ = freeSpinsPlayed_ = 0;
    } else if (freeSpinRun_ < freeSpinsPlayed_ + scattersLeft) {
        freeSpinRun_ = freeSpinsPlayed_ + scattersLeft;  // taken up from the store at start
    }
    if (engine().Time() < awardUntil_ && lastAward_ > 0)
        return FormatInteger(lastAward_) + (lastAward_ == 1 ? " FREE SPIN" : " FREE SPINS");
    if (!running || freeSpinsPlayed_ == 0 || PicksPending()) return {};
    return "FREE SPIN " + FormatInteger(freeSpinsPlayed_) + " OF " + FormatInteger(freeSpinRun_);
}

void SlotMachine::DrawFreeSpinBanner() {
    const std::string text = FreeSpinBanner();
    if (text.empty() || OverlayOpen()) return;
    platform::Gui& gui = engine().gui();
    const platform::Vec2 screen = engine().ScreenSize();
    const float s = style::Scale(screen);
    const float w = 520 * s, h = 58 * s;
    const platform::Color before = gui.color;
    gui.color = platform::Color::White();
    // Under the balance where the machine shows it at the top.
    const float y = std::max(72 * s, HudBottom() + 8 * s);
    gui.Label({(screen.x - w) / 2, y, w, h}, text, style::Banner(style::Px(36, screen)));
    gui.color = before;
}

}  // namespace common
