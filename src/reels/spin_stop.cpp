// The spin and the reel stop. A spin draws and evaluates its window before the reels move; the
// stop of reel 4 hands out what was decided: credits, free spins, the pick game.
#include <algorithm>

#include "platform/engine.h"
#include "platform/store.h"
#include "profile/user_data.h"
#include "reels/reel_rules.h"
#include "reels/vegas_slots.h"

namespace reels {

using platform::SceneObject;
using platform::SoundOutput;

void VegasSlots::Spin(common::Coins Deduction) {
    common::UserData* user = userData.get();
    if (inert_ || spinning || inBonusGame || !user || !user->CanStake(Deduction)) return;

    effectsTimer = 0;
    totalPayout = 0;
    anticipating_ = false;
    displayWinningEffects = false;
    if (auto* e = Emission()) e->enabled = false;
    deck.DarkenButtons();
    deck.UpdateText();

    if (!audioInfo.empty() && audioInfo[0].audioClip) {
        if (SoundOutput* own = OwnSound()) {
            own->SetVolume(audioInfo[0].audioVolume);
            own->PlayOneShot(audioInfo[0].audioClip);
        }
    }

    // The outcome is decided before the reels move and leaves the store with the bet.
    GenerateNewReels();
    CalculatePayout();
    if (!book.CommitSpin(*user, Deduction)) {
        deck.LightenButtons();
        return;
    }

    spinning = true;
    const float stopVolume = audioInfo.size() > 1 ? audioInfo[1].audioVolume : 1.0f;
    for (int k = 0; k < 5 && k < static_cast<int>(reelInfo.size()); ++k) {
        common::ReelInfo& reel = reelInfo[k];
        reel.spinning = true;
        if (SceneObject* o = reel.reel.get()) {
            if (auto* sound = o->GetComponent<SoundOutput>()) {
                sound->SetVolume(stopVolume);
                sound->rollOff = platform::RollOff::Linear;
                sound->spatialBlend = 0;  // heard the same wherever the reel stands
            }
        }
    }
}

void VegasSlots::StopReel(int key) {
    if (key < 0 || key >= static_cast<int>(reelInfo.size())) return;
    common::ReelInfo& stopped = reelInfo[key];
    stopped.spinning = false;
    if (audioInfo.size() > 1 && audioInfo[1].audioClip) {
        if (SceneObject* o = stopped.reel.get())
            if (auto* sound = o->GetComponent<SoundOutput>())
                sound->PlayOneShot(audioInfo[1].audioClip);
    }
    CheckAnticipation(key);
    if (key != 4) return;

    // Reel 4 has the longest strip and stops last. The win is shown once every reel has sprung
    // back to rest: lines and credits over reels still bouncing would be read off the wrong
    // symbols.
    if (!ReelsAtRest()) {
        settling_ = true;
        return;
    }
    FinishSpin();
}

bool VegasSlots::ReelsAtRest() const {
    for (int k = 0; k < 5 && k < static_cast<int>(reelInfo.size()); ++k) {
        const common::ReelInfo& reel = reelInfo[k];
        if (reel.spinning) return false;
        const SceneObject* o = reel.reel.get();
        if (o && reel.targetPosition - o->Position().y > kRestTolerance) return false;
    }
    return true;
}

void VegasSlots::FinishSpin() {
    settling_ = false;
    spinning = false;
    anticipating_ = false;
    curSpinSpeed = 0;
    if (SoundOutput* own = OwnSound()) own->Stop();

    common::Coins sum = 0;
    for (common::LineInfo& line : linesInfo.lineInfo) {
        if (line.winner) {
            for (size_t j = 0; j < line.winningIconIDs.size() && j < 5; ++j) {
                const int reelIndex = payoutOrder == common::PayoutOrder::fromLeft
                                          ? static_cast<int>(j)
                                          : 4 - static_cast<int>(j);
                if (reelIndex >= static_cast<int>(reelInfo.size())) continue;
                auto& strip = reelInfo[reelIndex].slotOrder;
                const int slot = static_cast<int>(strip.size()) - 1 - line.winningIconIDs[j];
                if (slot >= 0 && slot < static_cast<int>(strip.size()))
                    strip[slot].canAnimate = true;
            }
            line.winningIconIDs.clear();
        }
        if (line.winningValue > 0) sum = common::ToHundredths(sum + line.winningValue);
    }

    // Everything the spin won moves in one commit: the credit, the free spins and an open pick
    // game with its prizes laid out; without a pick game the play is settled with it.
    platform::SettingsStore::Transaction settle(engine().store());
    if (book.play) book.play->freeSpinsAwarded = tempScatter;
    // A pick game won by the same spin plays its own sounds; the free-spin cue would clash.
    if (tempScatter > 0) AwardFreeSpins(tempBonusState == 0);

    if (tempBonusState > 0) {
        int pickable = 0;
        for (const common::BonusItemInfo& item : bonusInfo.bonusItemInfo)
            if (item.object) ++pickable;
        picks = PicksOf(tempBonusState, pickable);
        BonusFade();
    }

    if (sum > 0) {
        book.Credit(sum);
        displayWinningEffects = true;
    }
    if (book.play) {
        book.play->paidSteps = 1;
        if (inBonusGame) {
            book.play->picks = picks;
            book.play->pickGame = common::PickGame{bonusInfo.winningAmounts, {}, picks, 0};
            book.StorePlay();
        } else {
            book.Settle();
        }
    }
    book.StoreFreeSpins();
    settle.Commit();
    if (scattersLeft == 0) deck.LightenButtons();

    for (int j = 0; j < 5 && j < static_cast<int>(reelInfo.size()); ++j) {
        const int len = static_cast<int>(reelInfo[j].slotOrder.size());
        for (int row = 0; row < 3 && len - 1 - row >= 0; ++row)
            CheckForAnimatedIcons(j, len - 1 - row);
    }
    deck.UpdateText();
}

}  // namespace reels
