#pragma once
// `slots report SCENE -o FILE.xlsx | FILE.html | DIR/`: the machine's whole sheet as a file to
// pass around, with the very figures `slots par --json` gives.
#include <CLI/CLI.hpp>

namespace app {

void AddReportCommand(CLI::App& cli);

}  // namespace app
