#pragma once
// Numeric command-line options, read as text and checked here, so that a bad value gets one plain
// line that says what is wanted ("--spins must be a whole number of at least 1, got \"0\"")
// instead of the parser's own wording and its limits of the type.
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

namespace app {

/// A value an option cannot take; what() is the whole message.
class OptionError : public std::invalid_argument {
  public:
    using std::invalid_argument::invalid_argument;
};

inline constexpr uint64_t kNoUpperBound = std::numeric_limits<uint64_t>::max();

/// `text` as a whole number in [min, max]. Throws OptionError naming `option` and the range
/// ("of at least min" when there is no upper bound) for anything else: a sign, a fraction, a
/// letter, nothing at all, or a number outside the range.
uint64_t ParseWhole(const std::string& option, const std::string& text, uint64_t min,
                    uint64_t max = kNoUpperBound);

/// `text` as a number above 0 and at most `max`. Throws OptionError likewise.
double ParsePositive(const std::string& option, const std::string& text, double max);

}  // namespace app
