#pragma once
// `slots session SCENE --players N --coins C --spins S [--gift] [--videos] [--json] [--plot F]`:
// how long a balance lasts on a machine, with the lobby's gift and the rewarded videos as the
// game pays them.
#include <CLI/CLI.hpp>

namespace app {

void AddSessionCommand(CLI::App& cli);

}  // namespace app
