/*
 * Prints numbers with snprintf into fixed buffers, then edits the text: trims zeros, inserts
 * commas and drops the sign of a zero. NaN and the infinities take their spelling from
 * FormatGeneral in all the floating-point forms.
 */
#include "rules/text_format.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace common {

std::string FormatGeneral(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0) return "0";  // also drops the sign of -0
    char buffer[32];
    // %G already strips trailing zeros and picks exponent form only where seven digits cannot
    // show the number in positional form.
    std::snprintf(buffer, sizeof buffer, "%.7G", static_cast<double>(value));
    return buffer;
}

std::string FormatCoins(double coins) {
    if (!std::isfinite(coins)) return FormatGeneral(static_cast<float>(coins));
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.2f", coins);
    std::string out(buffer);
    // Two decimals guarantee a point, which stops the trimming: 100.00 becomes "100." and then
    // "100", not "1".
    while (out.back() == '0')
        out.pop_back();
    if (out.back() == '.') out.pop_back();
    // An amount such as -0.004 prints as "-0.00" and is trimmed to "-0".
    if (out == "-0") out = "0";
    return out;
}

std::string FormatGrouped(double value, int decimals) {
    if (decimals < 0 || decimals > 9) {
        throw std::invalid_argument("FormatGrouped: decimals must be 0..9, got " +
                                    std::to_string(decimals));
    }
    if (!std::isfinite(value)) return FormatGeneral(static_cast<float>(value));
    char buffer[400];  // the largest double has 309 integer digits
    // Printing the magnitude keeps a minus out of the digit count that places the commas.
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, std::fabs(value));
    std::string digits(buffer);

    // Judged on the rounded text, not on the value: -0.004 with two decimals gives "0.00" and so
    // gets no minus.
    bool zero = true;
    for (char c : digits)
        zero = zero && (c == '0' || c == '.');

    const size_t point = digits.find('.');
    const size_t integerDigits = point == std::string::npos ? digits.size() : point;
    std::string out;
    out.reserve(digits.size() + integerDigits / 3 + 1);
    if (value < 0 && !zero) out += '-';
    for (size_t i = 0; i < integerDigits; ++i) {
        // A comma precedes a digit when a multiple of three digits is left: 1234567 gets them at i
        // = 1 and i = 4, while i > 0 keeps 123456 from starting with one.
        if (i > 0 && (integerDigits - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    out.append(digits, integerDigits, std::string::npos);
    return out;
}

std::string FormatInteger(int64_t value) {
    return std::to_string(value);
}

}  // namespace common
