#pragma once
// Coins are counted to the hundredth. The balance, every amount credited or debited and the
// experience are doubles that hold a whole number of hundredths: each sum is rounded back to the
// hundredth at once, so no spin is free at a high balance and no credit drifts.
//
// Why doubles and not integer hundredths: the stored "Coins" is an SQLite REAL in coins, and the
// scenes, displays and tools all speak coins. A double holds the nearest value to every hundredth
// with room to spare below kMaxExactCoins (its unit of the last place stays under a thousandth of
// a coin), so rounding after each operation lands on exactly the value that integer hundredths
// would give; what is stored reads back bit for bit.
#include <cmath>

namespace common {

/// An amount of coins: a bet, a pay, a prize, a balance. Always a whole number of hundredths
/// (ToHundredths after every operation); the one type money is carried in, from the bet table to
/// the recall log.
using Coins = double;

/// The largest balance (and experience) kept exact to the hundredth.
inline constexpr Coins kMaxExactCoins = 1e13;

/// `coins` to the nearest whole hundredth, halves away from zero. An amount computed in float
/// (a bet of 0.1 per line, a line pay) becomes the hundredth it stands for.
inline Coins ToHundredths(double coins) {
    return std::round(coins * 100) / 100;
}

/// What a multiplier of the line bet pays (a line, a prize): to the hundredth.
inline Coins TimesBet(double multiplier, Coins lineBet) {
    return ToHundredths(multiplier * lineBet);
}

}  // namespace common
