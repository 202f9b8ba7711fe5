#pragma once
// The pick game's prize shuffle. The candidate index never reaches the entry being placed, so
// every entry leaves its place: the result is always one cycle through all entries (two entries
// always swap). The simulator shuffles with the same function so its prize orders match.
#include <span>
#include <utility>
#include <vector>

#include "platform/random.h"

namespace common {

/// Shuffles `values` in place: for n from the last index down to 1, swap entry n with entry
/// Range(0, n). Zero or one entry is left as it is, without a draw.
template <class T>
void RandomArrangement(std::span<T> values, platform::Random& random) {
    for (int n = static_cast<int>(values.size()) - 1; n >= 1; --n) {
        const int k = random.Range(0, n);
        using std::swap;
        swap(values[n], values[k]);
    }
}

template <class T>
void RandomArrangement(std::vector<T>& values, platform::Random& random) {
    RandomArrangement(std::span<T>(values), random);
}

/// The game's own use: the prize multipliers of the pick game.
inline void RandomArrangement(std::span<float> values, platform::Random& random) {
    RandomArrangement<float>(values, random);
}

}  // namespace common
