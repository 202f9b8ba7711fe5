#pragma once
// The designer's commands: `slots par SCENE` (exact figures of a reel machine) and
// `slots sim SCENE --spins N` (simulation of either machine, on the shared rules or, with
// --engine game, on the real machine components).
#include <CLI/CLI.hpp>

namespace app {

void AddAnalysisCommands(CLI::App& cli);

}  // namespace app
