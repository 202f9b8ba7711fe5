#pragma once
// What a screen reader says as the game goes: the end of each spin with the balance, a balance
// changed by something else (a gift, a reward), a level reached, and the machine's messages. The
// browser page puts each line in its live region.
#include <cstdint>
#include <string>
#include <vector>

#include "rules/money.h"

namespace platform {
class Engine;
}

namespace app {

class Announcer {
  public:
    /// The lines to say since the last call, oldest first. The first call only takes note of
    /// how things stand.
    std::vector<std::string> Update(platform::Engine& engine);

  private:
    bool started_ = false;
    const void* machine_ = nullptr;  ///< the machine seen last (compared, never used)
    uint64_t spins_ = 0;
    bool spinOpen_ = false;
    common::Coins balance_ = 0;
    int level_ = 0;
    std::string message_;
};

}  // namespace app
