#pragma once
// The slots command line: play, validate, par, sim.

namespace app {

int Main(int argc, char** argv);

}  // namespace app
