#include "common/symbol_draw.h"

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
        bounds_.push_back(static_cast<uint32_t>(std::ceil(threshold * 16777216.0)));
    }
    BuildAlias();
}

// With frequencies 0 and 1 before the last kind, the bounds 16777216 and 8388608 give 2/3 and 1/3.
double SymbolDraw::Probability(int k) const {
    if (kindCount_ < 2 || k < 0 || k >= kindCount_ - 1) return kindCount_ == 1 && k == 0 ? 1 : 0;
    double total = 0;
    for (int i = 0; i < kindCount_ - 1; ++i)
        total += bounds_[i];
    return bounds_[k] / total;
}

// Walker's alias table: each of the n columns holds probability 1/n, split between its own kind
// and one other, so a sample is one column pick and one comparison.
void SymbolDraw::BuildAlias() {
    const int n = kindCount_ > 1 ? kindCount_ - 1 : kindCount_;
    aliasCount_ = static_cast<uint32_t>(n);
    alias_.assign(n, Column{0xFFFFFFFFu, 0});
    if (n <= 1) return;
    std::vector<double> scaled(n);
    std::vector<int> small, large;
    for (int k = 0; k < n; ++k) {
        scaled[k] = Probability(k) * n;
        (scaled[k] < 1.0 ? small : large).push_back(k);
    }
    while (!small.empty() && !large.empty()) {
        const int s = small.back(), l = large.back();
        small.pop_back();
        alias_[s] = {static_cast<uint32_t>(std::min(scaled[s] * 4294967296.0, 4294967295.0)), l};
        scaled[l] -= 1.0 - scaled[s];
        if (scaled[l] < 1.0) {
            large.pop_back();
            small.push_back(l);
        }
    }
    // What is left is a whole column each (up to rounding).
    for (int k : small)
        alias_[k] = {0xFFFFFFFFu, k};
    for (int k : large)
        alias_[k] = {0xFFFFFFFFu, k};
}

}  // namespace common
