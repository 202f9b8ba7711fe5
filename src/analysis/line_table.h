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
#include "rules/payout.h"

namespace analysis {

class LineTable {
  public:
    /// Largest number of drawn kinds tabulated (16^5 entries, a byte each).
    static constexpr int kMaxKinds = 16;

    LineTable() = default;
    /// Tabulates the model's lines for its machine; Usable() is false with too many kinds. With
    /// `outcomes`, every field of each line's outcome is kept too (see Lines).
    explicit LineTable(const MachineModel& model, bool outcomes = false);

    bool Usable() const { return !payOf_.empty(); }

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
            const Pay& pay = pays_[payOf_[index]];
            sum += pay.value;
            if constexpr (kWantPaid) paid = paid || pay.paid;
        }
        if constexpr (kWantPaid) *anyPaid = paid;
        return sum;
    }

    /// Whether some line of the window is paid (a run of three on a zero multiplier counts),
    /// without a branch on the kinds: the drop simulator asks it of every window it settles.
    bool AnyPaid(std::span<const int, kWindowCells> window) const {
        const int* w = window.data();
        const int k = kinds_;
        unsigned paid = 0;
        for (const std::array<int, 5>& c : cells_)
            paid |= paid_[w[c[0]] + k * (w[c[1]] + k * (w[c[2]] + k * (w[c[3]] + k * w[c[4]])))];
        return paid != 0;
    }

    /// The line outcomes EvaluatePayout gives for the window, field for field (table built with
    /// `outcomes`); `lines` gets one per configured line.
    void Lines(std::span<const int, kWindowCells> window,
               std::vector<common::LineOutcome>& lines) const {
        const int* w = window.data();
        const int k = kinds_;
        lines.resize(cells_.size());
        for (size_t j = 0; j < cells_.size(); ++j) {
            const std::array<int, 5>& c = cells_[j];
            const Outcome& o =
                outcome_[w[c[0]] + k * (w[c[1]] + k * (w[c[2]] + k * (w[c[3]] + k * w[c[4]])))];
            common::LineOutcome& line = lines[j];
            line.winningValue = o.value;
            line.winner = o.winner;
            line.paid = o.paid;
            line.runLength = o.runLength;
            line.lineSymbol = o.lineSymbol;
            line.bonusCount = o.bonusCount;
            line.rows = rows_[j];
        }
    }

  private:
    /// A line's outcome but for its rows, which belong to the line, not to its kinds.
    struct Outcome {
        float value = 0;
        bool winner = false, paid = false;
        uint8_t runLength = 0, lineSymbol = 0, bonusCount = 0;
    };
    std::vector<Outcome> outcome_;
    std::vector<std::array<int, 5>> rows_;  ///< each line's rows as its evaluation gives them
    int kinds_ = 0;
    std::vector<std::array<int, 5>> cells_;  ///< each line's cells in reading order
    /// The distinct pays a line can make (coins credited, and whether the line was paid), and the
    /// one of each assignment of kinds in reading order: a byte an entry, so that the table of a
    /// machine of up to 11 kinds stays in a core's own cache.
    struct Pay {
        float value = 0;
        bool paid = false;
    };
    std::vector<Pay> pays_;
    std::vector<uint8_t> payOf_;
    std::vector<uint8_t> paid_;
    std::vector<uint8_t> prefixLive_;  ///< the first two kinds leave some line paid
};

}  // namespace analysis
