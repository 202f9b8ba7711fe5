#pragma once
// The prize a pick-game item hides. The machine writes it when a game opens and reads it back
// when the item is picked; the GUI pass draws it while displayValue is set.
#include "platform/object.h"
#include "rules/money.h"

namespace common {

class BonusObjectValue : public platform::Component {
  public:
    Coins Value = 0;            ///< the item's prize in coins for the current game
    bool displayValue = false;  ///< the prize label of the item is drawn
};

}  // namespace common
