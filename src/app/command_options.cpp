/*
 * Turns the known failures of a command body into one stderr line and exit status 1; other
 * exceptions pass through RunRefusing unchanged.
 */
#include "app/command_options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <iostream>
#include <thread>

#include "analysis/sim.h"
#include "app/number_options.h"
#include "platform/safe_file.h"

namespace app {

void Fail(const std::string& command, const std::string& message) {
    std::cerr << "slots " << command << ": " << message << std::endl;
    throw CLI::RuntimeError(1);
}

int ParseThreads(const std::string& text, unsigned mostByDefault) {
    if (text.empty()) {
        const unsigned cores = std::thread::hardware_concurrency();
        // hardware_concurrency may return 0, which the clamp lifts to 1; 16 cores with
        // mostByDefault 8 give 8. mostByDefault must be at least 1 to keep the bounds in order.
        return static_cast<int>(std::clamp<unsigned>(
            cores, 1, std::min<unsigned>(mostByDefault, analysis::kMaxThreads)));
    }
    return static_cast<int>(ParseWhole("--threads", text, 1, analysis::kMaxThreads));
}

void RunRefusing(const std::string& command, const std::function<void()>& body) {
    try {
        body();
    } catch (const OptionError& e) {
        Fail(command, e.what());
    } catch (const analysis::AnalysisError& e) {
        Fail(command, e.what());
    } catch (const platform::FileWriteError& e) {
        Fail(command, e.what());
    }
}

}  // namespace app
