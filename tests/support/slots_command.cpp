/*
 * Runs the command line in-process, handing back its exit status and captured output.
 */
#include "support/slots_command.h"

#include <gtest/gtest.h>

#include "app/cli.h"

namespace support {

SlotsRun RunSlots(std::vector<std::string> args) {
    args.insert(args.begin(), "slots");
    std::vector<char*> argv;
    // These pointers refer into the strings of args, which must not change until Main returns.
    for (std::string& a : args)
        argv.push_back(a.data());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    SlotsRun r;
    r.status = app::Main(static_cast<int>(argv.size()), argv.data());
    r.out = testing::internal::GetCapturedStdout();
    r.err = testing::internal::GetCapturedStderr();
    return r;
}

}  // namespace support
