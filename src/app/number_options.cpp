/*
 * Turns option text into checked numbers. Each parser builds its complete error text first, with
 * the user's value quoted, so that every refusal throws the same message whichever test failed.
 */
#include "app/number_options.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace app {

namespace {

std::string Quoted(const std::string& text) {
    std::string out = "\"";
    // Only the first 40 characters are echoed and control characters become '?', so the message
    // stays on one short line.
    for (char c : text.substr(0, 40)) {
        const auto u = static_cast<unsigned char>(c);
        out += u < 0x20 || u == 0x7f ? '?' : c;
    }
    return out + (text.size() > 40 ? "...\"" : "\"");
}

}  // namespace

uint64_t ParseWhole(const std::string& option, const std::string& text, uint64_t min,
                    uint64_t max) {
    const std::string range = max == kNoUpperBound
                                  ? "of at least " + std::to_string(min)
                                  : "from " + std::to_string(min) + " to " + std::to_string(max);
    const std::string message =
        option + " must be a whole number " + range + ", got " + Quoted(text);
    // The largest uint64_t has 20 digits, so longer text is refused unread, leading zeros
    // included. The digits-only test has to come first because strtoull would skip spaces and
    // accept a minus sign.
    bool digits = !text.empty() && text.size() <= 20;
    for (char c : text)
        digits = digits && c >= '0' && c <= '9';
    if (!digits) throw OptionError(message);
    errno = 0;
    const unsigned long long v = std::strtoull(text.c_str(), nullptr, 10);
    if (errno == ERANGE || v < min || v > max) throw OptionError(message);
    return v;
}

double ParsePositive(const std::string& option, const std::string& text, double max) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", max);
    const std::string message =
        option + " must be a number above 0 and at most " + buffer + ", got " + Quoted(text);
    if (text.empty() || text.size() > 40) throw OptionError(message);
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    // Comparing `end` with the end of the text refuses trailing characters, as in "1.5x". Writing
    // !(v > 0) refuses NaN as well as zero.
    if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(v) || !(v > 0) ||
        v > max)
        throw OptionError(message);
    return v;
}

}  // namespace app
