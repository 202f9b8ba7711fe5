#pragma once
// Walker's alias table: a draw from any finite distribution with one generator output. Each of the
// n columns holds probability 1/n, split between its own outcome and one other, so a sample is
// one column pick and one comparison (taken without a branch: the comparison is a coin flip on
// random data, which a branch would mispredict half the time).
#include <cstdint>
#include <span>
#include <vector>

#include "platform/random.h"

namespace common {

class AliasTable {
  public:
    AliasTable() = default;
    /// Outcome i comes out with chance weights[i] / sum(weights), to 2^-32 per column.
    explicit AliasTable(std::span<const double> weights);

    uint32_t Size() const { return count_; }

    /// Column i (below Size()): a draw that picks it keeps outcome i when the rest of its random
    /// word is below `keep`, and gives `alias` otherwise. A caller that stands something else for
    /// each outcome can fold it into a table of its own and draw it with one load, not two.
    struct Column {
        uint32_t keep;  ///< fraction (of 2^32) of the column that stays with its own outcome
        uint32_t alias;
    };
    const Column& ColumnAt(uint32_t i) const { return columns_[i]; }

    /// One outcome from one output of `random`; 0 for an empty table, without touching `random`.
    uint32_t Sample(platform::Random& random) const {
        if (count_ == 0) return 0;
        const uint64_t product = static_cast<uint64_t>(random.Next()) * count_;
        const uint32_t column = static_cast<uint32_t>(product >> 32);
        const uint32_t fraction = static_cast<uint32_t>(product);
        const Column& c = columns_[column];
        const uint32_t stay = 0u - static_cast<uint32_t>(fraction < c.keep);  // all ones or zero
        return c.alias ^ ((column ^ c.alias) & stay);
    }

  private:
    std::vector<Column> columns_;
    uint32_t count_ = 0;
};

}  // namespace common
