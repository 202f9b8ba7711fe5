// The player's spin press, and whether the balance can pay the spin it asks for.
#include "machine/slot_machine.h"
#include "profile/user_data.h"

namespace common {

void SlotMachine::PressSpin() {
    // A press first stops autoplay, slams the reels or skips a celebration, when one of those
    // is on; only otherwise is it a new spin.
    if (aids.TakeSpinPress()) return;
    if (scattersLeft > 0) return;
    // A spin the balance cannot pay is refused; the player is told so, not left guessing.
    const bool refused = !IsBusy() && ShortOfCoins();
    RequestSpin(TotalBet());
    if (refused) OfferCoins();
}

bool SlotMachine::ShortOfCoins() const {
    const UserData* profile = userData.get();
    return profile && scattersLeft == 0 && !profile->CanStake(TotalBet());
}

}  // namespace common
