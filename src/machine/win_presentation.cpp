// The win presentation both machines share: crediting, the coin shower, the blinking of the
// winning lines and the frame animation of the winning symbols.
#include "machine/slot_machine.h"
#include "platform/engine.h"
#include "profile/user_data.h"

namespace common {

namespace {

// A cycle of the blinking: winning lines show for the first 0.75 s and hide until 1.0 s.
constexpr float kBlinkShown = 0.75f;
constexpr float kBlinkCycle = 1.0f;
constexpr int kTurboCountUp = 4;

}  // namespace

void SlotMachine::AddCoins(Coins amount, bool increment) {
    // Turbo counts up four times as fast: the count-up speed grows by 1000 coins a second per
    // step of the speed argument.
    const int speed = aids.Turbo() ? (currentBet + 1) * kTurboCountUp - 1 : currentBet;
    // What the balance took: a credit stops at the balance's cap.
    Coins credited = ToHundredths(amount);
    if (UserData* profile = userData.get()) {
        const Coins before = profile->coins;
        profile->AddCoins(amount, increment, speed);
        credited = ToHundredths(profile->coins - before);
    }
    totalPayout = ToHundredths(totalPayout + credited);
    book.Credited(credited);
}

void SlotMachine::AddExperience(double amount) {
    if (UserData* profile = userData.get()) profile->AddExperience(amount);
}

void SlotMachine::RunWinningEffects() {
    if (settings.reducedMotion) {
        // Nothing moves: no coin shower, and the winning lines stay lit instead of blinking.
        if (platform::ParticleEmitter::Emission* emission = Emission();
            emission && emission->enabled)
            emission->enabled = false;
        for (LineInfo& line : linesInfo.lineInfo) {
            platform::SceneObject* parent = line.lineParent.get();
            if (line.winner && parent && !parent->ActiveSelf()) parent->SetActive(true);
        }
        return;
    }
    if (UserData* profile = userData.get()) {
        if (platform::ParticleEmitter::Emission* emission = Emission()) {
            if (profile->fluxCoins != profile->coins && !emission->enabled) {
                emission->enabled = true;
            }
            if (profile->fluxCoins == profile->coins && emission->enabled) {
                emission->enabled = false;
            }
        }
    }
    if (showLine_ >= 0) {
        // One line at a time after the flash of them all: the one in view stands lit.
        for (size_t i = 0; i < linesInfo.lineInfo.size(); ++i) {
            LineInfo& line = linesInfo.lineInfo[i];
            platform::SceneObject* parent = line.lineParent.get();
            if (line.winner && parent) parent->SetActive(static_cast<int>(i) == showLine_);
        }
        return;
    }
    effectsTimer += engine().DeltaTime();
    // The reset happens inside the walk: lines after the one that resets see a fresh cycle and
    // show in the same frame.
    for (LineInfo& line : linesInfo.lineInfo) {
        if (!line.winner) continue;
        platform::SceneObject* parent = line.lineParent.get();
        if (effectsTimer < kBlinkShown && parent && !parent->ActiveSelf()) parent->SetActive(true);
        if (effectsTimer > kBlinkShown) {
            if (parent && parent->ActiveSelf()) parent->SetActive(false);
            if (effectsTimer >= kBlinkCycle) effectsTimer = 0;
        }
    }
}

platform::Routine SlotMachine::CheckForAnimatedIcons(int r, int s) {
    // The records are looked up afresh after every wait: a spin may rebuild the reels meanwhile.
    auto kindOf = [this](const SlotInfo& slot) -> const IconInfo* {
        if (slot.ID < 0 || static_cast<size_t>(slot.ID) >= iconInfo.size()) return nullptr;
        return &iconInfo[slot.ID];
    };
    auto show = [](const SlotInfo& slot, const platform::SpriteRef& sprite) {
        if (platform::SceneObject* symbol = slot.sprite.get()) {
            if (auto* view = symbol->GetComponent<platform::SpriteView>()) view->sprite = sprite;
        }
    };

    SlotInfo* slot = SlotAt(r, s);
    if (!slot || !slot->canAnimate) co_return;
    const IconInfo* kind = kindOf(*slot);
    if (!kind || kind->spriteAnimation.empty()) co_return;

    for (size_t i = 0;; ++i) {
        slot = SlotAt(r, s);
        if (!slot) co_return;
        kind = kindOf(*slot);
        if (!kind || i >= kind->spriteAnimation.size()) co_return;
        const size_t frames = kind->spriteAnimation.size();
        if (kind->spriteAnimation[i]) show(*slot, kind->spriteAnimation[i]);
        // While a spin runs the remaining frames go by at once, leaving the last one on screen.
        if (spinning) continue;
        co_await platform::Seconds{kind->animatedFramesPerSecond};
        if (!spinning && i == frames - 1) {
            slot = SlotAt(r, s);
            if (!slot) co_return;
            kind = kindOf(*slot);
            // An empty first frame would blank the symbol; it keeps its last picture then.
            if (kind && !kind->spriteAnimation.empty() && kind->spriteAnimation[0]) {
                show(*slot, kind->spriteAnimation[0]);
            }
            slot->canAnimate = false;
        }
    }
}

}  // namespace common
