// The diagnostic log: on the desktop one spdlog logger writing to stderr; in the browser plain
// lines on stderr, which the page hands to its console (that keeps its own times and levels, and
// spdlog with fmt would be a tenth of the download). Every line also goes to the captures alive at
// the time (tests read what the game logged through them).
#include "platform/log.h"

#ifndef __EMSCRIPTEN__
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>

namespace platform {

struct LogCapture::Impl {
    std::vector<LogLine> lines;
};

namespace {

// The captures alive now, in the order they were made. Guarded by `mutex`, which also guards
// every capture's lines, so the analysis tool's threads may log while a test captures.
struct CaptureRegistry {
    std::mutex mutex;
    std::vector<std::vector<LogLine>*> captures;
};

CaptureRegistry& Registry() {
    // Never destroyed: a capture or a log call made during static destruction must still work.
    static auto* registry = new CaptureRegistry;
    return *registry;
}

void Capture(LogLevel level, std::string_view text) {
    CaptureRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    for (std::vector<LogLine>* lines : registry.captures)
        lines->push_back({level, std::string(text)});
}

#ifdef __EMSCRIPTEN__
std::atomic<bool> quietConsole{false};

void Console(LogLevel level, std::string_view text) {
    if (quietConsole) return;
    const char* tag = level == LogLevel::Error     ? "error"
                      : level == LogLevel::Warning ? "warning"
                                                   : "info";
    std::fprintf(stderr, "[%s] %.*s\n", tag, static_cast<int>(text.size()), text.data());
}

void SetConsoleQuiet(bool quiet) {
    quietConsole = quiet;
}
#else
struct Logger {
    std::shared_ptr<spdlog::sinks::stderr_color_sink_mt> console =
        std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    std::shared_ptr<spdlog::logger> logger;

    Logger() {
        console->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
        // Not registered with spdlog by name, so nobody else's logger can collide with it.
        logger = std::make_shared<spdlog::logger>("slots", console);
        logger->set_level(spdlog::level::info);
        logger->flush_on(spdlog::level::warn);
    }
};

Logger& TheLogger() {
    static auto* logger = new Logger;
    return *logger;
}

void Console(LogLevel level, std::string_view text) {
    const spdlog::level::level_enum to = level == LogLevel::Error     ? spdlog::level::err
                                         : level == LogLevel::Warning ? spdlog::level::warn
                                                                      : spdlog::level::info;
    // The text is passed as it is, never as a format string: "{}" in a message stays "{}".
    TheLogger().logger->log(to, spdlog::string_view_t(text.data(), text.size()));
}

void SetConsoleQuiet(bool quiet) {
    TheLogger().console->set_level(quiet ? spdlog::level::off : spdlog::level::trace);
}
#endif

void Write(LogLevel level, std::string_view text) {
    Console(level, text);
    Capture(level, text);
}

}  // namespace

namespace log {
void Info(std::string_view text) {
    Write(LogLevel::Info, text);
}
void Warning(std::string_view text) {
    Write(LogLevel::Warning, text);
}
void Error(std::string_view text) {
    Write(LogLevel::Error, text);
}
void SetQuiet(bool quiet) {
    SetConsoleQuiet(quiet);
}
}  // namespace log

LogCapture::LogCapture() : impl_(new Impl) {
    CaptureRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    registry.captures.push_back(&impl_->lines);
}

LogCapture::~LogCapture() {
    {
        CaptureRegistry& registry = Registry();
        std::lock_guard lock(registry.mutex);
        auto& captures = registry.captures;
        captures.erase(std::remove(captures.begin(), captures.end(), &impl_->lines),
                       captures.end());
    }
    delete impl_;
}

// Not locked: the caller reads its lines when no other thread is logging.
const std::vector<LogLine>& LogCapture::Lines() const {
    return impl_->lines;
}

// Contains finds `text` anywhere in a line of that level (a message with a number in it);
// Count counts whole lines equal to `text` (a fixed message logged n times).
bool LogCapture::Contains(LogLevel level, std::string_view text) const {
    std::lock_guard lock(Registry().mutex);
    return std::any_of(impl_->lines.begin(), impl_->lines.end(), [&](const LogLine& l) {
        return l.level == level && l.text.find(text) != std::string::npos;
    });
}

size_t LogCapture::Count(std::string_view text) const {
    std::lock_guard lock(Registry().mutex);
    return static_cast<size_t>(std::count_if(impl_->lines.begin(), impl_->lines.end(),
                                             [&](const LogLine& l) { return l.text == text; }));
}

void LogCapture::Clear() {
    std::lock_guard lock(Registry().mutex);
    impl_->lines.clear();
}

}  // namespace platform
