#pragma once
// The slots command line run inside the test process, as the tests of its commands use it.
#include <string>
#include <vector>

namespace support {

struct SlotsRun {
    int status = 0;        ///< the exit status
    std::string out, err;  ///< what it printed on stdout and stderr
};

/// Runs `slots <args>` through app::Main with stdout and stderr captured.
SlotsRun RunSlots(std::vector<std::string> args);

}  // namespace support
