// The deck under a feature's own screen: dimmed while it stands, its colour given back after.
#include "machine/slot_machine.h"

namespace common {

void SlotMachine::ShowDeckCover() {
    const bool covered = DeckCovered();
    if (covered == deckCovered_) return;
    deckCovered_ = covered;
    if (covered) {
        // Every button, the ones a spin leaves lit too: none of them answers under the cover.
        for (const ButtonInfo& button : buttonInfo)
            if (platform::SceneObject* o = button.sprite.get())
                TintButton(*o, platform::Color::Grey());
        return;
    }
    if (SpinInProgress() || scattersLeft > 0)
        deck.DarkenButtons();
    else
        deck.LightenButtons();
}

}  // namespace common
