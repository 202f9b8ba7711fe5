/*
 * Turns the frequencies of the kinds into integer acceptance bounds, then feeds those same bounds
 * to the alias table and to Probability, so the chances reported and sampled follow from what Draw
 * accepts.
 */
#include "rules/symbol_draw.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace common {

SymbolDraw::SymbolDraw(std::span<const IconInfo> kinds)
    : kindCount_(static_cast<int>(kinds.size())) {
    bounds_.reserve(kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i) {
        const int value = static_cast<int>(kinds[i].frequency);
        if (value < 0 || value > 3) {
            throw std::invalid_argument("symbol kind " + std::to_string(i) + " has frequency " +
                                        std::to_string(value) + ", expected 0 to 3");
        }
        const double threshold = AcceptanceThreshold(kinds[i].frequency);
        // Rounding up keeps the test exact: the float 1/3 times 2^24 is 5592405.5, so 5592405 must
        // still pass and the bound is 5592406.
        bounds_.push_back(static_cast<uint32_t>(std::ceil(threshold * 16777216.0)));
    }
    // The alias table over the drawable kinds, weighted by the same bounds.
    const int n = kindCount_ > 1 ? kindCount_ - 1 : kindCount_;
    const std::vector<double> weights(bounds_.begin(), bounds_.begin() + n);
    alias_ = AliasTable(weights);
}

// With frequencies 0 and 1 before the last kind, the bounds 16777216 and 8388608 give 2/3 and 1/3.
double SymbolDraw::Probability(int k) const {
    if (kindCount_ < 2 || k < 0 || k >= kindCount_ - 1) return kindCount_ == 1 && k == 0 ? 1 : 0;
    double total = 0;
    for (int i = 0; i < kindCount_ - 1; ++i)
        total += bounds_[i];
    return bounds_[k] / total;
}

}  // namespace common
