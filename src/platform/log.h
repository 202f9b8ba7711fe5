#pragma once
// Diagnostic log with three levels (on spdlog on the desktop). Tests capture what was logged.
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

namespace log {
/// One line at a level: to the console (unless quiet) and to every live LogCapture.
void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
/// Silences the console (headless runs, tools that print JSON).
void SetQuiet(bool quiet);
}  // namespace log

/// While alive, records every line logged (in addition to the normal output). Captures may be
/// alive at once (each sees every line); one thread.
class LogCapture {
  public:
    /// Starts recording; stops when destroyed.
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    /// Every line logged since the capture began (or was cleared), in order.
    const std::vector<LogLine>& Lines() const;
    /// Some line of that level contains `text` (a message with a number in it).
    bool Contains(LogLevel level, std::string_view text) const;
    /// The lines, of any level, equal to `text` as a whole (a fixed message logged n times).
    size_t Count(std::string_view text) const;
    /// Forgets the lines so far.
    void Clear();

  private:
    struct Impl;
    Impl* impl_;
};

}  // namespace platform
