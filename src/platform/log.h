#pragma once
// Diagnostic log with three levels, on spdlog. Tests capture what was logged.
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
void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
/// Silences the console (headless runs, tools that print JSON).
void SetQuiet(bool quiet);
}  // namespace log

/// While alive, records every line logged (in addition to the normal output).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<LogLine>& Lines() const;
    bool Contains(LogLevel level, std::string_view text) const;
    size_t Count(std::string_view text) const;
    void Clear();

private:
    struct Impl;
    Impl* impl_;
};

}  // namespace platform
