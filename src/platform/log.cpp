// The diagnostic log: one spdlog logger writing to stderr, plus a sink that hands every line to
// the captures alive at the time (tests read what the game logged through them).
#include "platform/log.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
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

LogLevel FromSpdlog(spdlog::level::level_enum level) {
    switch (level) {
        case spdlog::level::warn:
            return LogLevel::Warning;
        case spdlog::level::err:
        case spdlog::level::critical:
            return LogLevel::Error;
        default:
            return LogLevel::Info;
    }
}

class CaptureSink final : public spdlog::sinks::base_sink<spdlog::details::null_mutex> {
  protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        CaptureRegistry& registry = Registry();
        std::lock_guard lock(registry.mutex);
        if (registry.captures.empty()) return;
        const LogLine line{FromSpdlog(msg.level),
                           std::string(msg.payload.data(), msg.payload.size())};
        for (std::vector<LogLine>* lines : registry.captures)
            lines->push_back(line);
    }
    void flush_() override {}
};

struct Logger {
    std::shared_ptr<spdlog::sinks::stderr_color_sink_mt> console =
        std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
    std::shared_ptr<spdlog::logger> logger;

    Logger() {
        console->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
        auto capture = std::make_shared<CaptureSink>();
        // Not registered with spdlog by name, so nobody else's logger can collide with it.
        logger = std::make_shared<spdlog::logger>(
            "slots", spdlog::sinks_init_list{
                         console, std::static_pointer_cast<spdlog::sinks::sink>(capture)});
        logger->set_level(spdlog::level::info);
        logger->flush_on(spdlog::level::warn);
    }
};

Logger& TheLogger() {
    static auto* logger = new Logger;
    return *logger;
}

void Write(spdlog::level::level_enum level, std::string_view text) {
    // The text is passed as it is, never as a format string: "{}" in a message stays "{}".
    TheLogger().logger->log(level, spdlog::string_view_t(text.data(), text.size()));
}

}  // namespace

namespace log {
void Info(std::string_view text) {
    Write(spdlog::level::info, text);
}
void Warning(std::string_view text) {
    Write(spdlog::level::warn, text);
}
void Error(std::string_view text) {
    Write(spdlog::level::err, text);
}
void SetQuiet(bool quiet) {
    TheLogger().console->set_level(quiet ? spdlog::level::off : spdlog::level::trace);
}
}  // namespace log

LogCapture::LogCapture() : impl_(new Impl) {
    TheLogger();  // the capture sink must exist before the first line it should see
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
