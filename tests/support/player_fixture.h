#pragma once
// The player object as the lobby makes it, built in code: tag "Player", the profile, its three
// labels, the experience bar and the count-up sound.
#include "platform/engine.h"

namespace support {

/// A template of the player object. Its UserData loads itself from the store at set-up.
platform::ObjectTemplate PlayerObjectTemplate();

}  // namespace support
