/*
 * Prints a failed check's message and place to the error output, then aborts the program.
 */
#include "platform/debug_check.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

void DebugCheckFailed(const char* message, const char* file, int line) {
    std::fprintf(stderr, "misuse: %s (%s:%d)\n", message, file, line);
    std::fflush(stderr);
    std::abort();
}

}  // namespace platform
