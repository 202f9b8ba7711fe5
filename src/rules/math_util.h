#pragma once
// Frame-time motion helpers: every position, speed, opacity and volume of the machines moves with
// these, so they must land exactly on their targets and never overshoot.
#include <cmath>

namespace common {

/// `current` moved by at most `maxDelta` toward `target`; returns `target` itself (bit for bit)
/// once it is within reach, so repeated steps settle instead of hovering around it.
inline float stepToward(float current, float target, float maxDelta) {
    const float gap = target - current;
    if (std::fabs(gap) <= maxDelta) return target;
    return gap > 0 ? current + maxDelta : current - maxDelta;
}

/// The same for a shown balance counting up to the real one.
inline double stepToward(double current, double target, double maxDelta) {
    const double gap = target - current;
    if (std::fabs(gap) <= maxDelta) return target;
    return gap > 0 ? current + maxDelta : current - maxDelta;
}

/// a + (b - a) * t with t clamped to [0, 1]: a frame-time factor above 1 must not overshoot.
inline float lerp(float a, float b, float t) {
    if (t < 0) t = 0;
    if (t > 1) t = 1;
    return a + (b - a) * t;
}

}  // namespace common
