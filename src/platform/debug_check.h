#pragma once
// Checks of how the platform is used. They are on in every build but Release (the tests run with
// them) and cost nothing in Release. A failed check says what was misused and how to put it
// right, then stops the program, as a failed assert does.
namespace platform {

#if defined(SLOTS_DEBUG_CHECKS)
inline constexpr bool kDebugChecks = true;
#else
inline constexpr bool kDebugChecks = false;
#endif

/// Writes "misuse: <message> (file:line)" to the error output and aborts.
[[noreturn]] void DebugCheckFailed(const char* message, const char* file, int line);

}  // namespace platform

/// Stops the program with `message` (a string literal) when `condition` is false; Release builds
/// do not evaluate the condition.
#if defined(SLOTS_DEBUG_CHECKS)
#define SLOTS_DEBUG_CHECK(condition, message) \
    ((condition) ? void(0) : ::platform::DebugCheckFailed(message, __FILE__, __LINE__))
#else
#define SLOTS_DEBUG_CHECK(condition, message) void(0)
#endif
