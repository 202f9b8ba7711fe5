#pragma once
// What the designer commands share: their one-line refusal, the --threads option, and the guard
// that turns a bad option or an analysis error into that refusal.
#include <functional>
#include <string>

namespace app {

/// "slots COMMAND: MESSAGE" on stderr, and exit 1 (through the parser's RuntimeError).
[[noreturn]] void Fail(const std::string& command, const std::string& message);

/// --threads as typed: empty gives the machine's cores, at most `mostByDefault` (the figures do
/// not depend on it); otherwise a whole number from 1 to the simulator's limit. Throws
/// OptionError.
int ParseThreads(const std::string& text, unsigned mostByDefault);

/// Runs a command's body: an OptionError, AnalysisError or FileWriteError it throws becomes its
/// refusal.
void RunRefusing(const std::string& command, const std::function<void()>& body);

}  // namespace app
