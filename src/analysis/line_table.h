#pragma once
// Every line's pay as a function of its five kinds, worked out once by the shared evaluation and
// looked up by the simulation. A line's result depends on nothing but the kinds on it, read in
// the machine's order, so a table over all drawn kinds^5 gives exactly what EvaluatePayout gives,
// at the cost of one lookup. Windows that can award free spins or open a pick game (three or more
// Scatter or Bonus symbols) still go through the whole evaluation, which decides those.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "analysis/machine_model.h"

namespace analysis {

class LineTable {
  public:
    /// Largest number of drawn kinds tabulated (16^5 entries, 4 MB of pays).
    static constexpr int kMaxKinds = 16;

    LineTable() = default;
    /// Tabulates the model's lines for its machine; Usable() is false with too many kinds.
    explicit LineTable(const MachineModel& model);

    bool Usable() const { return !value_.empty(); }

    /// Line pays of a window on the model's lines: their sum, and (when asked) whether any line
    /// was paid (a run of three on a zero multiplier is paid with 0). Only for windows that hold
    /// drawn kinds.
    template <bool kWantPaid = false>
    float Sum(std::span<const int, kWindowCells> window, bool* anyPaid = nullptr) const {
        const int* w = window.data();
        const int k = kinds_;
        float sum = 0;
        bool paid = false;
        for (const std::array<int, 5>& c : cells_) {
            const int prefix = w[c[0]] + k * w[c[1]];
            if (!prefixLive_[prefix]) continue;
            const int index = prefix + k * k * (w[c[2]] + k * (w[c[3]] + k * w[c[4]]));
            sum += value_[index];
            if constexpr (kWantPaid) paid = paid || paid_[index];
        }
        if constexpr (kWantPaid) *anyPaid = paid;
        return sum;
    }

  private:
    int kinds_ = 0;
    std::vector<std::array<int, 5>> cells_;  ///< each line's cells in reading order
    std::vector<float> value_;               ///< coins, by the kinds in reading order
    std::vector<uint8_t> paid_;
    std::vector<uint8_t> prefixLive_;  ///< the first two kinds leave some line paid
};

}  // namespace analysis
