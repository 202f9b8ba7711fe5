#pragma once
// The number texts shown to the player: displays, the balance, experience and prize labels.
#include <cstdint>
#include <string>

namespace common {

/// General number form: up to seven significant digits, no grouping, no trailing zeros
/// ("0.1", "12.5", "1000"). Seven digits is what a float holds, so float noise such as
/// 0.1f * 9 = 0.90000004 reads "0.9". Magnitudes of 1e7 and above (or below 1e-4) switch to
/// exponent form ("1.234568E+07"), as seven digits cannot show them otherwise.
std::string FormatGeneral(float value);

/// An amount of coins as the deck shows it: every hundredth it holds and no trailing zeros, no
/// grouping ("0.1", "2250", "809999.19"), so a bet or a win never reads rounded.
std::string FormatCoins(double coins);

/// Thousands separators and a fixed number of decimals: FormatGrouped(1234567.5, 2) is
/// "1,234,567.50", FormatGrouped(1000, 0) is "1,000". A value that rounds to zero has no sign.
std::string FormatGrouped(double value, int decimals);

/// Integers in plain decimal ("-42", "1000").
std::string FormatInteger(int64_t value);

}  // namespace common
