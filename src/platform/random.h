#pragma once
// The one random generator of the project (game and simulation alike): pcg32, seedable.
#include <cstdint>
#include <pcg_random.hpp>
#include <sstream>
#include <string>

namespace platform {

class Random {
  public:
    /// A fixed default seed keeps headless runs reproducible; the desktop game seeds from the
    /// clock.
    explicit Random(uint64_t seed = 0x5eed5107ULL, uint64_t stream = 0x0da1ULL)
        : gen_(seed, stream) {}

    /// Restarts the sequence: the same seed and stream give the same draws.
    void Seed(uint64_t seed, uint64_t stream = 0x0da1ULL) { gen_.seed(seed, stream); }

    /// Uniform integer in [min, max) — the upper bound is excluded. Returns min when max <= min.
    int Range(int min, int max) {
        if (max <= min) return min;
        uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(max) - min);
        return min + static_cast<int>(Bounded(span));
    }

    /// Uniform float in [0, 1): 24 random bits, so every value is exact in a float.
    float Value() { return static_cast<float>(gen_() >> 8) * (1.0f / 16777216.0f); }

    /// The next raw 32 bits.
    uint32_t Next() { return gen_(); }

    /// The whole state as text, and back: a game resumed after a kill goes on with the very
    /// draws it would have had. Restore changes nothing and returns false for a text that is no
    /// state of this generator.
    std::string State() const {
        std::ostringstream out;
        out << gen_;
        return out.str();
    }
    bool Restore(const std::string& state) {
        std::istringstream in(state);
        pcg32 g;
        in >> g;
        if (in.fail()) return false;
        gen_ = g;
        return true;
    }

    /// Uniform integer in [0, span) without modulo bias (Lemire's multiply-shift with rejection).
    /// `span` must be at least 1 (0 gives 0 and still draws).
    uint32_t Bounded(uint32_t span) {
        uint64_t m = static_cast<uint64_t>(gen_()) * span;
        uint32_t low = static_cast<uint32_t>(m);
        if (low < span) {
            uint32_t threshold = (0u - span) % span;
            while (low < threshold) {
                m = static_cast<uint64_t>(gen_()) * span;
                low = static_cast<uint32_t>(m);
            }
        }
        return static_cast<uint32_t>(m >> 32);
    }

  private:
    pcg32 gen_;
};

}  // namespace platform
