#pragma once
// What a player lives through: the range of return after a number of paid spins and the chance of
// ending above the stake. From the variance where the normal approximation holds (the skewness of
// the mean of n spins, skewness / sqrt(n), is small), simulated where it does not.
#include <array>
#include <cstdint>
#include <vector>

#include "analysis/distribution.h"
#include "analysis/machine_model.h"

namespace analysis {

/// The sessions the view looks at, in paid spins.
inline constexpr std::array<uint64_t, 4> kViewSpins = {100, 1'000, 10'000, 100'000};

/// Largest skewness of the mean of n spins at which the normal approximation is taken.
constexpr double kNormalSkewness = 0.1;

struct ViewOptions {
    int players = 1000;  ///< simulated sessions of each length where the normal one fails
    uint64_t seed = 1;
    int threads = 1;  ///< the figures do not depend on it
};

struct SessionView {
    uint64_t spins = 0;
    double low = 0, high = 0;  ///< 5th and 95th percentile of the return (won / staked)
    double aboveStake = 0;     ///< chance of ending with more than was staked
    bool simulated = false;
    int players = 0;  ///< simulated sessions behind the figures; 0 when from the variance
};

/// The view for every length of kViewSpins. Each simulated session is one generator seeded from
/// the seed, the length and the session's index, so the figures do not depend on the threads.
std::vector<SessionView> PlayerView(const MachineModel& m, const WinSpread& spread,
                                    const ViewOptions& options);

}  // namespace analysis
