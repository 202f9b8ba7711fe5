// The frame steps both machines share: the rewarded-video poll and the routing of presses.
#include "machine/slot_machine.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "profile/stored_keys.h"
#include "profile/user_data.h"
#include "rules/text_format.h"

namespace common {

namespace {

// The store is read once in this many frames, not every frame.
constexpr int kAdPollFrames = 50;
constexpr double kRewardMessageSeconds = 3;

}  // namespace

void SlotMachine::PollRewardedVideo() {
    AdCreditCheck = (AdCreditCheck + 1) % kAdPollFrames;
    if (AdCreditCheck == 0 && engine().store().GetInt(keys::AdRewaardCredited.name, 0) != 0)
        adRewardEarned = true;
    if (!adRewardEarned) return;
    adRewardEarned = false;
    UserData* profile = userData.get();
    if (!profile) return;  // the mark stays for a machine with a profile
    // The mark is cleared in the commit that pays it: a kill between two commits would lose
    // the reward (mark first) or pay it twice (coins first).
    profile->CreditWith(kAdRewardCoins, true, currentBet, [](platform::SettingsStore& store) {
        Store(store, keys::AdRewaardCredited, 0);
    });
    // Said in its own words: the WIN display keeps the spin's win (the reward was not won there).
    deck.CreditedNotWon(kAdRewardCoins);
    Tell({"+" + FormatGrouped(kAdRewardCoins, 0) + " coins", "Your reward for the video"},
         kRewardMessageSeconds);
}

void SlotMachine::RouteInput() {
    platform::Input& input = engine().input();
    // The recall panel covers the machine: its presses are the panel's.
    if (historyPanel.IsOpen()) return;
    // An open overlay takes the press in its own GUI ("X" and the panel's buttons); what lies
    // hidden behind it must not be hit, or a bet could be taken that the player never saw.
    const bool covered = OverlayOpen();
    if (input.GetMouseButtonDown() && !covered && !aids.TakePress(input.MousePosition()))
        OnPress(input.MousePosition());
    const int touches = input.TouchCount();
    if (touches > 0 && !touching) {
        const platform::Touch& first = input.GetTouch(0);
        if (first.phase == platform::TouchPhase::Began) {
            touching = true;
            const platform::Vec3 at{first.position.x, first.position.y, 0};
            if (!covered && !aids.TakePress(at)) OnPress(at);
        }
    }
    if ((touches == 3 || touches == 4) && touching) touching = false;
    // Re-armed once the finger is lifted, so every tap on a touchscreen is routed, not only the
    // first one.
    if (touches == 0) touching = false;
}

}  // namespace common
