#pragma once
// The weighted symbol draw shared by both machines and the simulator. The order of the random
// draws (one integer, then one float, per attempt) is part of the game's determinism: a seeded
// run must give the same windows in the game and in the analysis tools.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/random.h"
#include "rules/alias_table.h"
#include "rules/records.h"

namespace common {

/// Chance that a candidate of this frequency is kept: 1 / (value + 1).
inline float AcceptanceThreshold(Frequency frequency) {
    return 1.0f / static_cast<float>(static_cast<int>(frequency) + 1);
}

/// The draw with its acceptance thresholds worked out once, for the hot loops.
///
/// Random::Value() is the top 24 bits of one generator output scaled by 2^-24, so `u < t` is
/// exactly `(output >> 8) < ceil(t * 2^24)`. The table keeps that integer bound and skips the
/// float conversion, which sits on the path to the accept branch that mispredicts about every
/// other attempt. It consumes the same outputs in the same order as DrawSymbol, and the tests
/// hold the two forms to the same results.
class SymbolDraw {
  public:
    SymbolDraw() = default;
    /// Throws std::invalid_argument for a kind whose frequency is not one of the four values.
    explicit SymbolDraw(std::span<const IconInfo> kinds);

    /// Number of configured kinds (the last of them is never drawn).
    int KindCount() const { return kindCount_; }

    /// One symbol kind: pick a candidate among all kinds but the last, keep it with its
    /// acceptance chance, else try again. Zero kinds give 0 without touching `random`.
    int Draw(platform::Random& random) const {
        if (kindCount_ == 0) return 0;
        const uint32_t* bound = bounds_.data();
        for (;;) {
            const int k = random.Range(0, kindCount_ - 1);
            if ((random.Next() >> 8) < bound[k]) return k;  // random.Value() < threshold of k
        }
    }

    /// The chance that Draw gives kind k, worked out from the same integer bounds: the kept
    /// fraction of each candidate over the sum of them (0 for the last kind).
    double Probability(int k) const;

    /// A kind with exactly the distribution of Draw, from one generator output (Walker's alias
    /// method over the Probability table). The analysis tools sample windows with it: the
    /// distribution is the game's, only the stream of random numbers differs from a game run.
    int Sample(platform::Random& random) const { return static_cast<int>(alias_.Sample(random)); }

  private:
    std::vector<uint32_t> bounds_;
    AliasTable alias_;
    int kindCount_ = 0;
};

/// The same draw straight from the records; gives exactly the draws of `SymbolDraw` built from
/// them, without allocating.
inline int DrawSymbol(std::span<const IconInfo> kinds, platform::Random& random) {
    const int n = static_cast<int>(kinds.size());
    if (n == 0) return 0;
    for (;;) {
        const int k = random.Range(0, n - 1);
        if (random.Value() < AcceptanceThreshold(kinds[k].frequency)) return k;
    }
}

}  // namespace common
