#include "analysis/sim.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <exception>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "analysis/distribution.h"
#include "analysis/line_table.h"
#include "analysis/par.h"
#include "drop/cascade_rule.h"
#include "platform/random.h"
#include "reels/reel_rules.h"
#include "rules/shuffle.h"

namespace analysis {

using common::MachineKind;
using common::PayoutOutcome;

int BucketOfByCount(double multiple) {
    int b = 0;
    for (int i = 1; i < kBuckets; ++i)
        b += multiple >= kBucketEdges[i];
    return b;
}

namespace {

// The bits of a double and back (std::bit_cast is missing from the browser build's library).
uint64_t BitsOf(double v) {
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}
double DoubleOf(uint64_t bits) {
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// By the sign and exponent bits of a double (its binade): the bucket of the binade's lowest value
// and the one edge inside the binade (NaN: none). No binade holds two edges, so a multiple's
// bucket is a table look-up and one comparison, without a branch.
struct BinadeBuckets {
    std::array<uint8_t, 4096> bucket{};
    std::array<double, 4096> edge{};
    BinadeBuckets() {
        for (uint64_t e = 0; e < 4096; ++e) {
            const double low = DoubleOf(e << 52);
            const double high = DoubleOf((e + 1) << 52);
            bucket[e] = static_cast<uint8_t>(BucketOfByCount(low));
            edge[e] = std::numeric_limits<double>::quiet_NaN();
            if (e >= 2047) continue;  // negative, infinite or NaN: counted, not looked up
            int inside = 0;
            for (int i = 1; i < kBuckets; ++i)
                if (kBucketEdges[i] > low && kBucketEdges[i] < high) {
                    edge[e] = kBucketEdges[i];
                    ++inside;
                }
            if (inside > 1) throw std::logic_error("two bucket edges within one binade");
        }
    }
};
const BinadeBuckets kBinades;

}  // namespace

int BucketOf(double multiple) {
    const uint64_t binade = BitsOf(multiple) >> 52;
    // Negative, infinite and NaN multiples take the count (no spin brings one).
    if (binade >= 2047) [[unlikely]]
        return BucketOfByCount(multiple);
    return kBinades.bucket[binade] + (multiple >= kBinades.edge[binade]);
}

void Tally::Add(const Tally& o) {
    paidSpins += o.paidSpins;
    spinsPlayed += o.spinsPlayed;
    sum += o.sum;
    sumSquares += o.sumSquares;
    sumCubes += o.sumCubes;
    sumFourths += o.sumFourths;
    maxWin = std::max(maxWin, o.maxWin);
    if (o.maxOwnWin > maxOwnWin) {
        maxOwnWin = o.maxOwnWin;
        maxOwnWinCount = o.maxOwnWinCount;
    } else if (o.maxOwnWin == maxOwnWin) {
        maxOwnWinCount += o.maxOwnWinCount;
    }
    for (size_t k = 0; k < o.runs.size(); ++k)
        for (int n = 0; n < 6; ++n)
            runs[k][n] += o.runs[k][n];
    hits += o.hits;
    lineCoins += o.lineCoins;
    pickCoins += o.pickCoins;
    freeSpinCoins += o.freeSpinCoins;
    freeSpinAwards += o.freeSpinAwards;
    freeSpinsAwarded += o.freeSpinsAwarded;
    freeSpinsPlayed += o.freeSpinsPlayed;
    pickGames += o.pickGames;
    pickGamesAll += o.pickGamesAll;
    picks += o.picks;
    cascadeSteps += o.cascadeSteps;
    cascadeStepsAll += o.cascadeStepsAll;
    maxCascade = std::max(maxCascade, o.maxCascade);
    for (int i = 0; i < kCascadeBins; ++i)
        cascadeLengths[i] += o.cascadeLengths[i];
    for (int i = 0; i < kBuckets; ++i)
        buckets[i] += o.buckets[i];
}

void Tally::AddPaidSpin(double x, double own) {
    sum += x;
    const double x2 = x * x;
    sumSquares += x2;
    sumCubes += x2 * x;
    sumFourths += x2 * x2;
    maxWin = std::max(maxWin, x);
    if (own > maxOwnWin) {
        maxOwnWin = own;
        maxOwnWinCount = 1;
    } else if (own == maxOwnWin) {
        ++maxOwnWinCount;
    }
    buckets[BucketOf(x)]++;
    paidSpins++;
}

SimReport SimReport::Of(const MachineModel& m, uint64_t seed) {
    SimReport r;
    r.name = m.name;
    r.kind = m.kind;
    r.seed = seed;
    r.lineCount = m.lineCount;
    r.lineBet = m.lineBet;
    r.totalBet = m.totalBet;
    r.carriesWindow = m.CarriesWindow();
    for (const common::IconInfo& k : m.iconInfo)
        r.kindNames.push_back(k.Name);
    return r;
}

double SimReport::Rtp() const {
    return Spins() ? tally.sum / double(Spins()) : 0;
}

double SimReport::Variance() const {
    const double n = double(Spins());
    if (n < 2) return 0;
    const double mean = tally.sum / n;
    return std::max(0.0, (tally.sumSquares - n * mean * mean) / (n - 1));
}

double SimReport::Sd() const {
    return std::sqrt(Variance());
}

double SimReport::Volatility() const {
    return VolatilityIndex(Sd(), 0.95);
}

std::array<double, 2> SimReport::Ci95() const {
    const double half = 1.96 * StandardError();
    return {Rtp() - half, Rtp() + half};
}

double SimReport::HitFrequency() const {
    return Spins() ? double(tally.hits) / double(Spins()) : 0;
}
double SimReport::LineRtp() const {
    return Spins() ? tally.lineCoins / totalBet / double(Spins()) : 0;
}
double SimReport::PickRtp() const {
    return Spins() ? tally.pickCoins / totalBet / double(Spins()) : 0;
}
double SimReport::FreeSpinsRtp() const {
    return Spins() ? tally.freeSpinCoins / totalBet / double(Spins()) : 0;
}

namespace {

/// What one spin (paid or free) brought.
struct SpinResult {
    double lines = 0;   ///< coins of line pays, every cascade step included
    double pick = 0;    ///< coins of the pick game
    int freeSpins = 0;  ///< free spins awarded at its end
    int picks = -1;     ///< picks of its pick game; -1: none
    int cascadeSteps = 0;
};

// --- reel machine --------------------------------------------------------------------------------

uint8_t FeatureBits(const common::IconInfo& k) {
    return static_cast<uint8_t>((k.iconType == common::IconType::Scatter) |
                                (k.iconType == common::IconType::Bonus) << 4);
}

}  // namespace

ColumnDraw::ColumnDraw(const MachineModel& m) {
    const int kinds = static_cast<int>(m.iconInfo.size()) - 1;  // the last is never drawn
    if (kinds < 1 || kinds * kinds * kinds > kMaxEntries) return;
    const int n = kinds * kinds * kinds;
    std::vector<double> weights(n);
    std::vector<uint32_t> packed(n);
    for (int i = 0; i < n; ++i) {
        const int top = i % kinds, middle = i / kinds % kinds, bottom = i / (kinds * kinds);
        weights[i] = m.drawChance[top] * m.drawChance[middle] * m.drawChance[bottom];
        const unsigned features = FeatureBits(m.iconInfo[top]) + FeatureBits(m.iconInfo[middle]) +
                                  FeatureBits(m.iconInfo[bottom]);
        packed[i] = static_cast<uint32_t>(top) | static_cast<uint32_t>(middle) << 8 |
                    static_cast<uint32_t>(bottom) << 16 | features << 24;
    }
    const common::AliasTable alias(weights);
    entries_.resize(n);
    count_ = static_cast<uint64_t>(n);
    for (int i = 0; i < n; ++i) {
        const common::AliasTable::Column& c = alias.ColumnAt(static_cast<uint32_t>(i));
        entries_[i] = {c.keep, packed[i], packed[c.alias]};
    }
}

SimTables::SimTables(const MachineModel& m) : lines(m, !m.IsReel()), columns(m), starts(m) {}

namespace {

class ReelRun {
  public:
    static constexpr bool kCascades = false;

    ReelRun(const MachineModel& m, const SimTables& tables, uint64_t seed, bool perCell)
        : m_(m),
          table_(tables.lines),
          columns_(perCell ? nullptr : &tables.columns),
          starts_(tables.starts),
          draw_(m.draw),
          rng_(seed),
          amounts_(m.winningAmounts),
          items_(m.pickItems) {
        for (const common::IconInfo& k : m.iconInfo)
            features_.push_back(FeatureBits(k));
        for (int i = 0; i < items_; ++i)
            order_.push_back(i);
        carries_ = m.CarriesWindow();
        byColumns_ = !carries_ && columns_ && columns_->Usable();
        // The window the machine opens on: every symbol drawn.
        for (int& c : window_)
            c = m.draw.Draw(rng_);
        out_.lines.reserve(m.lines.size());
        const bool fromLeft = m.order == common::PayoutOrder::fromLeft;
        std::vector<std::array<int, 3>> starts;
        for (int j = 0; j < m.lineCount; ++j) {
            const std::array<int, 5>& c = m.lines[j].cells;
            const std::array<int, 3> three = fromLeft ? std::array<int, 3>{c[0], c[1], c[2]}
                                                      : std::array<int, 3>{c[4], c[3], c[2]};
            firstThree_.push_back(three);
            const auto at = std::find(starts.begin(), starts.end(), three);
            startOf_.push_back(static_cast<uint8_t>(at - starts.begin()));
            if (at == starts.end()) starts.push_back(three);
        }
        // Lines share their first three cells (there are 27 ways to cross three reels): each
        // start is read once a window, when there are few enough of them for a mask.
        if (starts.size() <= 64) {
            linesOfStart_.assign(starts.size(), 0);
            for (int j = 0; j < m.lineCount; ++j)
                linesOfStart_[startOf_[j]] |= uint64_t{1} << j;
            lineStarts_ = std::move(starts);
        }
        paired_.resize(m.lines.size());
        pairedLines_.resize(m.lines.size() + 1);
    }

    /// Windows come a column at a time from the joint table and are read a byte a cell.
    bool ByColumns() const { return byColumns_; }

    // Inlined into the loop of paid spins, so that the result stays in registers; what is rare
    // (a window that may open the pick game, no table) is a call. kShuffle: the lines are read
    // with the byte shuffle (only called so where the processor has it).
    template <bool kShuffle = false>
    [[gnu::always_inline]] void Spin(SpinResult& s) {
        // Scatters in the low half, Bonus symbols in the high half of one byte sum.
        // The window by columns stays in registers (a store and a wide load of it would stall).
        LineTable::ByteWindow bytes;
        const unsigned features = byColumns_ ? NewColumns(bytes) : NewWindow();
        s.pick = 0;
        s.picks = -1;
        if (byColumns_) [[likely]] {
            if (table_.Usable()) [[likely]] {
                // The lines come from the table, which also tells whether some line opens the
                // pick game (left to the whole evaluation), and the scatters decide the free
                // spins by the shared rule.
                bool opensPick = false;
#if SLOTS_LINE_SHUFFLE
                // A line holds no more Bonus symbols than the window: with fewer than the pick
                // game wants in the window, no line can open it.
                if (kShuffle && (features >> 4) < common::kBonusesForPickGame) [[likely]] {
                    s.lines = table_.SumBytesShuffledNoPick(bytes);
                    const int scatters = static_cast<int>(features & 0xFu);
                    s.freeSpins = std::max(0, common::FreeSpinsForScatters(scatters));
                    return;
                }
                s.lines = kShuffle ? table_.SumBytesShuffled(bytes, opensPick)
                                   : table_.SumBytes(bytes, opensPick);
#else
                s.lines = table_.SumBytes(bytes, opensPick);
#endif
                if (!opensPick) [[likely]] {
                    const int scatters = static_cast<int>(features & 0xFu);
                    s.freeSpins = std::max(0, common::FreeSpinsForScatters(scatters));
                    return;
                }
            }
            for (int c = 0; c < kWindowCells; ++c)
                window_[c] = bytes[c];
        }
        if ((features >> 4) < common::kBonusesForPickGame) {
            // No pick game possible: as above, from the window cell by cell (or, with too many
            // kinds for the table, by evaluating the lines that can pay).
            s.lines = table_.Usable() ? table_.Sum(window_) : PairedLinesSum();
            const int scatters = static_cast<int>(features & 0xFu);
            s.freeSpins = std::max(0, common::FreeSpinsForScatters(scatters));
            return;
        }
        Evaluate(s);
    }

  private:
    // The line pays of a window that can open no pick game, from the evaluation of the lines
    // whose first three kinds can begin a paid run (a few of them): the others are paid nothing,
    // and the pays add up in line order, as Evaluate adds them.
    float PairedLinesSum() {
        int n = 0;
        if (!lineStarts_.empty()) {
            // The lines of the starts that may pay, in line order; no branch per start.
            uint64_t lines = 0;
            for (size_t i = 0; i < lineStarts_.size(); ++i) {
                const std::array<int, 3>& c = lineStarts_[i];
                const uint64_t may = starts_.May(window_[c[0]], window_[c[1]], window_[c[2]]);
                lines |= linesOfStart_[i] & (0 - may);
            }
            for (; lines != 0; lines &= lines - 1)
                paired_[n++] = m_.lines[std::countr_zero(lines)];
        } else {
            // The lines' numbers are gathered without a branch: which lines can pay is no guess.
            for (int j = 0; j < m_.lineCount; ++j) {
                pairedLines_[n] = j;
                const std::array<int, 3>& c = firstThree_[j];
                n += starts_.May(window_[c[0]], window_[c[1]], window_[c[2]]);
            }
            for (int i = 0; i < n; ++i)
                paired_[i] = m_.lines[pairedLines_[i]];
        }
        if (n == 0) return 0;
        common::EvaluatePayout(window_, m_.rules, std::span(paired_.data(), n), n, m_.order,
                               m_.lineBet, MachineKind::Reel, out_);
        float sum = 0;
        for (int j = 0; j < n; ++j) {
            const float v = out_.lines[j].winningValue;
            sum += v > 0 ? v : 0;
        }
        return sum;
    }

    [[gnu::noinline]] void Evaluate(SpinResult& s) {
        common::EvaluatePayout(window_, m_.rules, m_.lines, m_.lineCount, m_.order, m_.lineBet,
                               MachineKind::Reel, out_);
        float sum = 0;
        for (int j = 0; j < m_.lineCount; ++j) {
            const float v = out_.lines[j].winningValue;
            sum += v > 0 ? v : 0;
        }
        s.lines = sum;
        s.freeSpins = std::max(0, out_.freeSpins);
        if (out_.bonusState > 0) PickGame(s);
    }

    // One draw per reel from the joint table of a reel's three cells; the window is kept a
    // byte a cell, reel by reel (the cells of reel r are 3r to 3r + 2, top to bottom).
    [[gnu::always_inline]] unsigned NewColumns(LineTable::ByteWindow& bytes) {
        platform::Random rng = rng_;
        const ColumnDraw& columns = *columns_;
        uint32_t v[kReels];
        unsigned features = 0;
        for (int r = 0; r < kReels; ++r) {
            v[r] = columns.Sample(rng);
            features += v[r] >> 24;
        }
        rng_ = rng;
        const uint64_t low =
            (v[0] & 0xFFFFFFu) | uint64_t{v[1] & 0xFFFFFFu} << 24 | uint64_t{v[2] & 0xFFFFu} << 48;
        const uint64_t high = ((v[2] >> 16) & 0xFFu) | uint64_t{v[3] & 0xFFFFFFu} << 8 |
                              uint64_t{v[4] & 0xFFFFFFu} << 32;
        static_assert(kReels * kRows == 15, "five reels of three cells fill the two words");
        bytes = {low, high};
        return features;
    }

    unsigned NewWindow() {
        unsigned features = 0;
        if (!carries_) {
            // The generator and the draw's table stay in registers for the fifteen draws.
            platform::Random rng = rng_;
            const common::SymbolDraw& draw = draw_;
            const uint8_t* flags = features_.data();
            // Cells are independent, so the window is sampled from the draw's exact
            // distribution with one random number each (the game's rejection draw needs about
            // four); only the random stream differs from a game run, not the odds.
            for (int& c : window_) {
                const int k = draw.Sample(rng);
                c = k;
                features += flags[k];
            }
            rng_ = rng;
            return features;
        }
        // A short strip shows part of the old window again.
        const std::array<int, kWindowCells> previous = window_;
        reels::NextWindow(
            previous, m_.stripLength, [this] { return draw_.Draw(rng_); }, window_);
        for (int c : window_)
            features += features_[c];
        return features;
    }

    // The game caps the picks at the items there are, shuffles the whole prize list in place (and
    // keeps it), and the player picks distinct items at random.
    void PickGame(SpinResult& s) {
        const int picks = reels::PicksOf(out_.bonusState, items_);
        common::RandomArrangement(std::span<float>(amounts_), rng_);
        float won = 0;
        for (int j = 0; j < picks; ++j) {
            const int k = rng_.Range(j, items_);
            std::swap(order_[j], order_[k]);
            won += amounts_[order_[j]] * m_.lineBet;
        }
        s.pick = won;
        s.picks = picks;
    }

    const MachineModel& m_;
    const LineTable& table_;
    const ColumnDraw* columns_;  ///< null: cell by cell
    const LineStarts& starts_;
    std::vector<std::array<int, 3>> firstThree_;  ///< by line: its first three cells, read in order
    std::vector<std::array<int, 3>> lineStarts_;  ///< the distinct ones (empty: more than 64)
    std::vector<uint8_t> startOf_;                ///< by line: its index in lineStarts_
    std::vector<uint64_t> linesOfStart_;          ///< by start: its lines, a bit each
    std::vector<common::LineCells> paired_;       ///< the lines PairedLinesSum evaluates
    std::vector<int> pairedLines_;                ///< their numbers
    const common::SymbolDraw draw_;
    platform::Random rng_;
    std::array<int, kWindowCells> window_{};
    std::vector<uint8_t> features_;  ///< by kind: 1 for a Scatter, 16 for a Bonus
    std::vector<float> amounts_;
    std::vector<int> order_;
    int items_;
    bool carries_ = false;
    bool byColumns_ = false;
    PayoutOutcome out_;
};

// --- drop machine --------------------------------------------------------------------------------

class DropRun {
  public:
    static constexpr bool kCascades = true;

    DropRun(const MachineModel& m, const SimTables& tables, uint64_t seed)
        : m_(m), table_(tables.lines), columns_(tables.columns), rng_(seed) {
        for (const common::IconInfo& k : m.iconInfo)
            scatter_.push_back(k.iconType == common::IconType::Scatter ? 1 : 0);
        for (size_t k = 0; k < scatter_.size() && k < scatterMarks_.size(); ++k)
            scatterMarks_[k] = scatter_[k];
        lines_.lineInfo.resize(m.lines.size());
        for (common::LineInfo& line : lines_.lineInfo)
            line.winningIconIDs.reserve(kReels);
        out_.lines.reserve(m.lines.size());
        // Set-up draws every slot, column by column from the bottom; the first settle finds no
        // evaluation and ends at once, but its refill pass still draws.
        for (auto& column : kinds_)
            for (int& k : column)
                k = m.draw.Draw(rng_);
        drop::StepMarks none;
        RefillPass(none);
    }

    template <bool kShuffle = false>
    void Spin(SpinResult& s) {
        // PopulateFaceIcons(true): a new kind for every slot. Slots are independent draws, so a
        // column's three come from the joint table at once (or one at a time with too many
        // kinds for it); the odds are the game's, the stream of random numbers is not.
        for (auto& column : kinds_)
            column = NewKinds();
        Evaluate<kShuffle>();
        double coins = 0;
        int steps = 0;
        for (;;) {
            // A window on which no line was paid marks nothing and credits nothing.
            const drop::StepMarks marks =
                nothingPaid_ ? drop::StepMarks{} : drop::MarkWinningCells(lines_, m_.order);
            if (marks.sum > 0) coins += marks.sum;
            if (runs_ && !nothingPaid_) CountRuns();
            // Marked symbols explode even on a line worth 0, and their cells are refilled.
            const bool destroy = marks.AnyMarked();
            RefillPass(marks);
            if (!destroy) break;
            if (++steps > kMaxCascadeSteps)
                throw AnalysisError(m_.name + ": a cascade ran past " +
                                    std::to_string(kMaxCascadeSteps) +
                                    " steps without settling: every refill makes a new win "
                                    "(give the machine more kinds that do not pay together)");
            Evaluate<kShuffle>();
        }
        s.lines = coins;
        s.pick = 0;
        s.picks = -1;
        s.freeSpins = tempScatter_ > 0 ? tempScatter_ : 0;
        tempScatter_ = 0;
        s.cascadeSteps = steps;
    }

    /// Where the paying lines of the next spins are counted; null: nowhere.
    void CountRunsInto(Tally* t) { runs_ = t ? &t->runs : nullptr; }

  private:
    void CountRuns() {
        for (int j = 0; j < m_.lineCount; ++j) {
            const common::LineOutcome& line = out_.lines[j];
            if (line.winningValue > 0) (*runs_)[line.lineSymbol][line.runLength]++;
        }
    }

    // kShuffle: the lines are read with the byte shuffle (only called so where the processor
    // has it).
    template <bool kShuffle>
    void Evaluate() {
#if SLOTS_LINE_SHUFFLE
        if constexpr (kShuffle) {
            // The window a byte a cell, straight from the columns; no cell by cell copy.
            LineTable::ByteWindow bytes;
            for (int c = 0; c < drop::kColumns; ++c)
                for (int sl = 0; sl < drop::kSlots; ++sl) {
                    const int cell = drop::CellOf(c, sl);
                    (cell < 8 ? bytes.low : bytes.high) |= uint64_t(kinds_[c][sl])
                                                           << (8 * (cell % 8));
                }
            const int scatters = LineTable::CountShuffled(bytes, scatterMarks_);
            nothingPaid_ =
                scatters < common::kScattersForFreeSpins && !table_.AnyPaidShuffled(bytes);
            if (nothingPaid_) return;
            table_.Lines(bytes, out_.lines);
            out_.scatterCount = scatters;
            out_.freeSpins = common::FreeSpinsForScatters(scatters);
            common::ApplyPayout(out_, lines_, tempScatter_, nullptr);
            return;
        }
#endif
        for (int c = 0; c < drop::kColumns; ++c)
            for (int sl = 0; sl < drop::kSlots; ++sl)
                window_[drop::CellOf(c, sl)] = kinds_[c][sl];
        if (table_.Usable()) {
            int scatters = 0;
            for (int c : window_)
                scatters += scatter_[c];
            // Fewer than three scatters leave tempScatter alone, and with no line paid the
            // evaluation would leave nothing to mark or credit.
            nothingPaid_ = scatters < common::kScattersForFreeSpins && !table_.AnyPaid(window_);
            if (nothingPaid_) return;
            // The drop machine's evaluation is its lines' outcomes and the scatter count.
            table_.Lines(window_, out_.lines);
            out_.scatterCount = scatters;
            out_.freeSpins = common::FreeSpinsForScatters(scatters);
        } else {
            nothingPaid_ = false;
            common::EvaluatePayout(window_, m_.rules, m_.lines, m_.lineCount, m_.order, m_.lineBet,
                                   MachineKind::Drop, out_);
        }
        common::ApplyPayout(out_, lines_, tempScatter_, nullptr);
    }

    // The refill pass of a cascade step: survivors moved down, the cells left at the top filled
    // with new kinds. The game draws three kinds at every step it visits, most of them unused;
    // here a step gets three kinds that no earlier step has spawned, which are drawn again only
    // after a step spawned some. Every spawned kind is still a draw of its own, so the odds are
    // the game's, with a third of the random numbers or fewer.
    void RefillPass(const drop::StepMarks& marks) {
        for (int c = 0; c < drop::kColumns; ++c) {
            drop::ColumnCells column;
            bool untouched = true;
            for (int sl = 0; sl < drop::kSlots; ++sl) {
                column.filled[sl] = !marks.cells[drop::CellOf(c, sl)];
                column.kind[sl] = kinds_[c][sl];
                untouched = untouched && column.filled[sl];
            }
            // A full column keeps its symbols: the kinds the game draws there go unused, and
            // since cells are independent, leaving them undrawn changes no odds.
            if (untouched) continue;
            std::array<int, 3> drawn = NewKinds();
            for (int n = 0; n < drop::kSlots; ++n) {
                const drop::RefillAction act = drop::RefillStep(n, drawn, column);
                if (act.next == drop::RefillAction::Next::ColumnAtOnce ||
                    act.next == drop::RefillAction::Next::ColumnEnd)
                    break;
                if (act.spawnCount > 0) drawn = NewKinds();
            }
            for (int sl = 0; sl < drop::kSlots; ++sl)
                kinds_[c][sl] = column.kind[sl];
        }
    }

    // Three independent kinds for the slots 0, 1 and 2 of a refill step: one column of the joint
    // table, or three single draws.
    std::array<int, 3> NewKinds() {
        if (!columns_.Usable())
            return drop::DrawRefillKinds([this] { return m_.draw.Sample(rng_); });
        const uint32_t v = columns_.Sample(rng_);
        return {static_cast<int>((v >> 16) & 0xFFu), static_cast<int>((v >> 8) & 0xFFu),
                static_cast<int>(v & 0xFFu)};
    }

    const MachineModel& m_;
    const LineTable& table_;
    const ColumnDraw& columns_;
    platform::Random rng_;
    std::vector<uint8_t> scatter_;       ///< by kind
    LineTable::Bytes16 scatterMarks_{};  ///< the same for the first 16 kinds (the table's)
    bool nothingPaid_ = true;            ///< the latest evaluation paid no line (lines not written)
    std::array<std::array<int, drop::kSlots>, drop::kColumns> kinds_{};  ///< [column][slot]
    std::array<int, kWindowCells> window_{};
    common::LinesInfo lines_;
    int tempScatter_ = 0;
    PayoutOutcome out_;
    std::array<std::array<uint64_t, 6>, 64>* runs_ = nullptr;
};

// --- the chain of a paid spin --------------------------------------------------------------------

// A run that can count the paying lines of a spin by kind and run length.
template <class Run>
concept CountsRuns = requires(Run& run, Tally* t) {
    run.CountRunsInto(t);
};

template <class Run, bool kShuffle = false>
Tally RunShare(const MachineModel& m, Run& run, uint64_t spins, std::atomic<uint64_t>* progress) {
    Tally t;
    // What every paid spin adds to is kept here, in registers, and goes into the tally at the
    // end; the sums add up in the same order as one AddPaidSpin a spin would add them.
    double sum = 0, sumSquares = 0, sumCubes = 0, sumFourths = 0, maxWin = 0, lineCoins = 0;
    double maxOwnWin = 0;
    uint64_t hits = 0, maxOwnCount = 0;
    const double totalBet = m.totalBet;
    SpinResult s;
    constexpr uint64_t kReport = 1 << 14;
    for (uint64_t i = 0; i < spins; ++i) {
        // Only a paid spin's own play counts its lines, as par counts them.
        if constexpr (CountsRuns<Run>) run.CountRunsInto(&t);
        run.template Spin<kShuffle>(s);
        if constexpr (CountsRuns<Run>) run.CountRunsInto(nullptr);
        // Adding a pick or free spins that won 0 changes no sum, so only what was won is added.
        double coins = s.lines;
        lineCoins += s.lines;
        hits += s.lines > 0;
        if (s.picks >= 0) [[unlikely]] {
            coins += s.pick;
            t.pickCoins += s.pick;
            ++t.pickGames;
            ++t.pickGamesAll;
            t.picks += s.picks;
        }
        const double own = coins;
        if constexpr (Run::kCascades) {
            t.cascadeSteps += s.cascadeSteps;
            t.cascadeStepsAll += s.cascadeSteps;
            t.cascadeLengths[std::min(s.cascadeSteps, kCascadeBins - 1)]++;
            t.maxCascade = std::max(t.maxCascade, s.cascadeSteps);
        }
        if (s.freeSpins > 0) [[unlikely]] {
            uint64_t pending = s.freeSpins;
            ++t.freeSpinAwards;
            t.freeSpinsAwarded += pending;
            uint64_t chain = 0;
            double freeCoins = 0;
            while (pending > 0) {
                --pending;
                if (++chain > kMaxFreeSpinChain)
                    throw AnalysisError(m.name + ": free spins did not end: one paid spin ran " +
                                        std::to_string(kMaxFreeSpinChain) +
                                        " free spins; make Scatter symbols rarer");
                run.template Spin<kShuffle>(s);
                freeCoins += s.lines + s.pick;
                if (s.picks >= 0) {
                    ++t.pickGamesAll;
                    t.picks += s.picks;
                }
                if constexpr (Run::kCascades) t.cascadeStepsAll += s.cascadeSteps;
                pending += s.freeSpins;
                t.freeSpinsAwarded += s.freeSpins;
            }
            t.freeSpinsPlayed += chain;
            t.freeSpinCoins += freeCoins;
            coins += freeCoins;
        }
        const double x = coins / totalBet;
        sum += x;
        const double x2 = x * x;
        sumSquares += x2;
        sumCubes += x2 * x;
        sumFourths += x2 * x2;
        maxWin = std::max(maxWin, x);
        t.buckets[BucketOf(x)]++;
        // Without free spins the spin's own play is all it brought: the same quotient.
        const double ownX = own == coins ? x : own / totalBet;
        if (ownX >= maxOwnWin) [[unlikely]] {
            maxOwnCount = ownX == maxOwnWin ? maxOwnCount + 1 : 1;
            maxOwnWin = ownX;
        }
        if (progress && (i + 1) % kReport == 0) progress->fetch_add(kReport);
    }
    if (progress) progress->fetch_add(spins % kReport);
    t.paidSpins = spins;
    t.spinsPlayed = spins + t.freeSpinsPlayed;
    t.sum = sum;
    t.sumSquares = sumSquares;
    t.sumCubes = sumCubes;
    t.sumFourths = sumFourths;
    t.maxWin = maxWin;
    t.maxOwnWin = maxOwnWin;
    t.maxOwnWinCount = maxOwnCount;
    t.lineCoins = lineCoins;
    t.hits = hits;
    // A reel spin never cascades: every paid spin counts as settling at once.
    if constexpr (!Run::kCascades) t.cascadeLengths[0] += spins;
    return t;
}

#if SLOTS_LINE_SHUFFLE
// The loop of paid spins with the lines read by the byte shuffle: compiled for SSSE3 and
// flattened, so that the spin and the shuffle are inlined into it (and nowhere else is SSSE3
// code).
[[gnu::target("ssse3"), gnu::flatten]] Tally ShuffledReelShare(const MachineModel& m, ReelRun& run,
                                                               uint64_t spins,
                                                               std::atomic<uint64_t>* progress) {
    return RunShare<ReelRun, true>(m, run, spins, progress);
}

[[gnu::target("ssse3"), gnu::flatten]] Tally ShuffledDropShare(const MachineModel& m, DropRun& run,
                                                               uint64_t spins,
                                                               std::atomic<uint64_t>* progress) {
    return RunShare<DropRun, true>(m, run, spins, progress);
}
#endif

}  // namespace

Tally SimulateShare(const MachineModel& m, const SimTables& tables, uint64_t spins, uint64_t seed,
                    std::atomic<uint64_t>* progress, bool perCellDraws) {
    if (m.IsReel()) {
        ReelRun run(m, tables, seed, perCellDraws);
#if SLOTS_LINE_SHUFFLE
        if (run.ByColumns() && __builtin_cpu_supports("ssse3"))
            return ShuffledReelShare(m, run, spins, progress);
#endif
        return RunShare(m, run, spins, progress);
    }
    DropRun run(m, tables, seed);
#if SLOTS_LINE_SHUFFLE
    if (tables.lines.Usable() && __builtin_cpu_supports("ssse3"))
        return ShuffledDropShare(m, run, spins, progress);
#endif
    return RunShare(m, run, spins, progress);
}

Tally SimulateShare(const MachineModel& m, uint64_t spins, uint64_t seed,
                    std::atomic<uint64_t>* progress) {
    return SimulateShare(m, SimTables(m), spins, seed, progress);
}

struct PaidSpins::Impl {
    Impl(const MachineModel& m, const SimTables& tables, uint64_t seed) : m(m) {
        if (m.IsReel()) {
            reel.emplace(m, tables, seed, false);
        } else {
            drop.emplace(m, tables, seed);
        }
    }
    const MachineModel& m;
    std::optional<ReelRun> reel;
    std::optional<DropRun> drop;
};

PaidSpins::PaidSpins(const MachineModel& m, const SimTables& tables, uint64_t seed)
    : impl_(std::make_unique<Impl>(m, tables, seed)) {}
PaidSpins::~PaidSpins() = default;

double PaidSpins::Next() {
    // A share of one spin on the stream's own run, which carries on from the spin before.
    Impl& i = *impl_;
    const Tally t =
        i.reel ? RunShare(i.m, *i.reel, 1, nullptr) : RunShare(i.m, *i.drop, 1, nullptr);
    return t.sum * i.m.totalBet;
}

uint64_t ChunkSeed(uint64_t seed, uint64_t chunk) {
    // splitmix64 of the pair: neighbouring seeds and chunks give unrelated generators.
    auto mix = [](uint64_t z) {
        z += 0x9e3779b97f4a7c15ULL;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    };
    return mix(seed ^ mix(chunk));
}

void CheckRun(const MachineModel& m, const SimOptions& options) {
    if (options.threads < 1 || options.threads > kMaxThreads)
        throw AnalysisError("--threads must be a whole number from 1 to " +
                            std::to_string(kMaxThreads) + ", got " +
                            std::to_string(options.threads));
    if (options.chunkSpins < 1) throw AnalysisError("a chunk must hold at least one spin");
    if (m.IsReel()) {
        const double f = FreeSpinsPerSpin(m);
        if (f >= 1)
            throw AnalysisError(m.name + ": free spins never end: a spin awards " +
                                std::to_string(f) +
                                " free spins on average (F >= 1); make Scatter symbols rarer");
    }
}

uint64_t GroupCount(const SimOptions& options) {
    const uint64_t chunks = (options.spins + options.chunkSpins - 1) / options.chunkSpins;
    return (chunks + kGroupChunks - 1) / kGroupChunks;
}

std::vector<Tally> SimulateGroups(const MachineModel& m, const SimTables& tables,
                                  const SimOptions& options, const std::vector<uint64_t>& groups) {
    // The chunks of the groups, in order; idle threads take the next one, and finished chunks
    // wait until every earlier one of the list is added (a few per thread at most).
    const uint64_t chunk = options.chunkSpins;
    const uint64_t chunks = (options.spins + chunk - 1) / chunk;
    std::vector<uint64_t> list;
    for (uint64_t g : groups)
        for (uint64_t c = g * kGroupChunks; c < std::min(chunks, (g + 1) * kGroupChunks); ++c)
            list.push_back(c);
    std::vector<Tally> partials;
    partials.reserve(groups.size());
    Tally partial;
    std::mutex mutex;
    std::map<uint64_t, Tally> waiting;
    uint64_t added = 0;
    std::atomic<uint64_t> next{0};
    std::atomic<bool> failed{false};
    std::vector<std::exception_ptr> errors(options.threads);
    auto work = [&](int t) {
        try {
            for (uint64_t i = next++; i < list.size() && !failed; i = next++) {
                const uint64_t c = list[i];
                const uint64_t spins = std::min(chunk, options.spins - c * chunk);
                Tally tally = SimulateShare(m, tables, spins, ChunkSeed(options.seed, c),
                                            options.progress, options.perCellDraws);
                std::lock_guard<std::mutex> lock(mutex);
                waiting.emplace(i, std::move(tally));
                for (auto it = waiting.begin(); it != waiting.end() && it->first == added;
                     it = waiting.erase(it), ++added) {
                    partial.Add(it->second);
                    const uint64_t done = list[added];
                    if ((done + 1) % kGroupChunks == 0 || done + 1 == chunks) {
                        partials.push_back(partial);
                        partial = Tally{};
                    }
                }
            }
        } catch (...) {
            errors[t] = std::current_exception();
            failed = true;
        }
    };
    const int threads =
        static_cast<int>(std::min<uint64_t>(options.threads, std::max<uint64_t>(list.size(), 1)));
    if (threads == 1) {
        work(0);
    } else {
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t)
            pool.emplace_back(work, t);
        for (std::thread& th : pool)
            th.join();
    }
    for (const std::exception_ptr& e : errors)
        if (e) std::rethrow_exception(e);
    return partials;
}

SimReport Simulate(const MachineModel& m, const SimOptions& options) {
    CheckRun(m, options);
    SimReport report = SimReport::Of(m, options.seed);
    report.threads = options.threads;
    report.chunkSpins = options.chunkSpins;

    const auto start = std::chrono::steady_clock::now();
    const SimTables tables(m);
    std::vector<uint64_t> groups(GroupCount(options));
    for (uint64_t g = 0; g < groups.size(); ++g)
        groups[g] = g;
    for (const Tally& partial : SimulateGroups(m, tables, options, groups))
        report.tally.Add(partial);
    report.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return report;
}

}  // namespace analysis
