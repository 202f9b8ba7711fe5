/*
 * Turns a list of weights into the columns that Sample reads. Weights are scaled to average 1,
 * then columns short of 1 are filled up from ones that hold more.
 */
#include "rules/alias_table.h"

#include <algorithm>
#include <numeric>

namespace common {

AliasTable::AliasTable(std::span<const double> weights)
    : count_(static_cast<uint32_t>(weights.size())) {
    const uint32_t n = count_;
    columns_.assign(n, Column{0xFFFFFFFFu, 0});
    for (uint32_t k = 0; k < n; ++k)
        columns_[k].alias = k;
    if (n <= 1) return;
    const double total = std::accumulate(weights.begin(), weights.end(), 0.0);
    std::vector<double> scaled(n);
    std::vector<uint32_t> small, large;
    for (uint32_t k = 0; k < n; ++k) {
        // A total of zero or less makes the outcomes equally likely.
        scaled[k] = total > 0 ? weights[k] / total * n : 1.0;
        (scaled[k] < 1.0 ? small : large).push_back(k);
    }
    while (!small.empty() && !large.empty()) {
        const uint32_t s = small.back(), l = large.back();
        small.pop_back();
        // Weights {1, 3} scale to 0.5 and 1.5: column 0 gets keep 2147483648 and alias 1, and
        // column 1 drops to 1.0, a whole column.
        columns_[s] = {static_cast<uint32_t>(std::min(scaled[s] * 4294967296.0, 4294967295.0)), l};
        scaled[l] -= 1.0 - scaled[s];
        if (scaled[l] < 1.0) {
            large.pop_back();
            small.push_back(l);
        }
    }
    // What is left is a whole column each (up to rounding).
    for (uint32_t k : small)
        columns_[k] = {0xFFFFFFFFu, k};
    for (uint32_t k : large)
        columns_[k] = {0xFFFFFFFFu, k};
}

}  // namespace common
