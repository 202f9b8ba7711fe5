#pragma once
// Every line's pay as a function of its five kinds, worked out once by the shared evaluation and
// looked up by the simulation. A line's result depends on nothing but the kinds on it, read in
// the machine's order, so a table over all drawn kinds^5 gives exactly what EvaluatePayout gives,
// at the cost of one lookup. Windows that can award free spins or open a pick game (three or more
// Scatter or Bonus symbols) still go through the whole evaluation, which decides those.
//
// The table is kept in two parts so that it stays in a core's own cache: the first three kinds of
// a line pick a row (an offset), and the last two an entry of that row. Rows that are alike are
// kept once, so the many first-three runs that can never pay all share one row of nothing. Each
// entry is a byte, an index into the line's distinct pays. A line then costs two loads and no
// branch on its kinds.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <tmmintrin.h>
// The byte shuffle reads a batch of sixteen lines' kinds in one instruction; the simulator uses
// it where the processor has it (SSSE3) and the plain loop elsewhere.
#define SLOTS_LINE_SHUFFLE 1
#else
#define SLOTS_LINE_SHUFFLE 0
#endif

#include "analysis/machine_model.h"
#include "rules/config_bounds.h"
#include "rules/payout.h"

namespace analysis {

/// Which first three kinds of a line (in reading order) can begin a paid run
/// (common::LineMayBePaid), for any number of kinds, a bit each: a line whose first three kinds
/// fail it is paid nothing, whatever the rest holds.
class LineStarts {
  public:
    LineStarts() = default;
    explicit LineStarts(const MachineModel& model);
    bool May(int first, int second, int third) const {
        return (may_[static_cast<size_t>(first) * kinds_ + static_cast<size_t>(second)] >> third) &
               1u;
    }

  private:
    size_t kinds_ = 0;
    std::vector<uint64_t> may_;  ///< by first and second kind: a bit for each third kind
};

class LineTable {
  public:
    /// Largest number of drawn kinds tabulated (16^5 assignments are worked out when it is made).
    static constexpr int kMaxKinds = 16;

    LineTable() = default;
    /// Tabulates the model's lines for its machine; Usable() is false with too many kinds. With
    /// `outcomes`, every field of each line's outcome is kept too (see Lines).
    explicit LineTable(const MachineModel& model, bool outcomes = false);

    bool Usable() const { return !rows_.empty(); }

    /// Bytes of the two parts the simulation reads (what has to stay in cache).
    size_t Bytes() const { return prefix_.size() * sizeof(uint32_t) + rows_.size(); }

    /// Line pays of a window on the model's lines: their sum, and (when asked) whether any line
    /// was paid (a run of three on a zero multiplier is paid with 0). Only for windows that hold
    /// drawn kinds. The pays are added in line order, as the evaluation's callers add them.
    template <bool kWantPaid = false>
    float Sum(std::span<const int, kWindowCells> window, bool* anyPaid = nullptr) const {
        uint8_t ids[common::bounds::kMaxLines];
        const unsigned any = PayIds(window.data(), ids);
        if constexpr (kWantPaid) {
            bool paid = false;
            for (size_t j = 0; j < cells_.size(); ++j)
                paid = paid || (flagsOf_[ids[j]] & kPaid);
            *anyPaid = paid;
        }
        bool opensPick = false;
        return AddPays(any, ids, opensPick);
    }

    /// A window's kinds a byte a cell, in two words: cell c is byte c % 8 (from the lowest) of
    /// `low` for c < 8, else of `high` (the top byte of `high` is not read).
    struct ByteWindow {
        uint64_t low = 0, high = 0;
        int operator[](int cell) const {
            return static_cast<int>(((cell < 8 ? low : high) >> (8 * (cell % 8))) & 0xFFu);
        }
    };
    using Bytes16 = std::array<uint8_t, 16>;

    /// Sum(window) of the same window held a byte a cell; `opensPick` tells whether some line
    /// holds Bonus symbols enough for the pick game (whose prizes the evaluation decides).
    float SumBytes(const ByteWindow& window, bool& opensPick) const {
        Bytes16 bytes;
        for (int c = 0; c < 16; ++c)
            bytes[c] = static_cast<uint8_t>(window[c]);
        uint8_t ids[common::bounds::kMaxLines];
        return AddPays(PayIds(bytes.data(), ids), ids, opensPick);
    }
#if SLOTS_LINE_SHUFFLE
    /// SumBytes with the byte shuffle: only where the processor has SSSE3.
    [[gnu::target("ssse3")]] float SumBytesShuffled(const ByteWindow& window,
                                                    bool& opensPick) const {
        uint8_t ids[common::bounds::kMaxLines + 16];
        return AddPays(PayIdsShuffled(window, ids), ids, opensPick);
    }

    /// SumBytesShuffled of a window with too few Bonus symbols for the pick game, so that no
    /// line opens it. Only the lines with a pay are added, in line order: the others would add
    /// +0, which leaves the sum as it is, and most windows have one paying line or none.
    /// Only the lines whose first two kinds can begin a paid run are looked up (a few in most
    /// windows); the first two kinds of all sixteen lines of a batch are read by the shuffle.
    [[gnu::target("ssse3")]] float SumBytesShuffledNoPick(const ByteWindow& window) const {
        const __m128i w =
            _mm_set_epi64x(static_cast<long long>(window.high), static_cast<long long>(window.low));
        float sum = 0;
        const int n = static_cast<int>(cells_.size());
        // Lane 16 stands for no line: its entry is row 0's first, masked to pay index 0.
        alignas(16) uint16_t head[24] = {}, tail[24] = {};
        for (int b = 0; b * 16 < n; ++b) {
            unsigned may = BatchShuffled(w, b, head, tail);
            // The first three such lines without a branch, so that how many there are is no
            // guess for the processor; a window with more takes the loop.
            for (int i = 0; i < kFirstLines; ++i) {
                const unsigned j = __builtin_ctz(may | 0x10000u);
                const uint32_t keep = 0u - static_cast<uint32_t>(may != 0);
                sum += pays_[rows_[prefix_[head[j]] + tail[j]] & keep].value;
                may &= may - 1;
                // Hidden from the compiler, which would otherwise leave the loop with a branch
                // once no line is left.
                __asm__("" : "+r"(may));
            }
            for (; may != 0; may &= may - 1)
                [[unlikely]] {
                    const unsigned j = __builtin_ctz(may);
                    sum += pays_[rows_[prefix_[head[j]] + tail[j]]].value;
                }
        }
        return sum;
    }

    /// Lines of a batch that SumBytesShuffledNoPick reads without a branch.
    static constexpr int kFirstLines = 3;

    /// Batch `b` of sixteen lines of the window: each line's head (k0 + k k1 + k^2 k2) and tail
    /// (k3 + k k4) in `head` and `tail`, and the lines whose first two kinds (in reading order)
    /// can begin a paid run, bit j for line 16 b + j: every paid line is among them.
    [[gnu::target("ssse3")]] unsigned BatchShuffled(__m128i w, int b, uint16_t* head,
                                                    uint16_t* tail) const {
        auto load = [](const Bytes16& bytes) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data()));
        };
        const Bytes16* mask = &shuffles_[5 * static_cast<size_t>(b)];
        __m128i kind[5];
        for (int i = 0; i < 5; ++i)
            kind[i] = _mm_shuffle_epi8(w, load(mask[i]));
        const __m128i k = _mm_set1_epi16(static_cast<int16_t>(kinds_));
        const __m128i kk = _mm_set1_epi16(static_cast<int16_t>(kinds_ * kinds_));
        const __m128i zero = _mm_setzero_si128();
        for (int half = 0; half < 2; ++half) {
            __m128i x[5];
            for (int i = 0; i < 5; ++i)
                x[i] = half ? _mm_unpackhi_epi8(kind[i], zero) : _mm_unpacklo_epi8(kind[i], zero);
            const __m128i h = _mm_add_epi16(
                x[0], _mm_add_epi16(_mm_mullo_epi16(x[1], k), _mm_mullo_epi16(x[2], kk)));
            const __m128i t = _mm_add_epi16(x[3], _mm_mullo_epi16(x[4], k));
            _mm_store_si128(reinterpret_cast<__m128i*>(head + 8 * half), h);
            _mm_store_si128(reinterpret_cast<__m128i*>(tail + 8 * half), t);
        }
        // The row of k0 holds a bit for each k1 that may follow it: the low eight kinds' bits in
        // one byte, the high eight's in another.
        const __m128i low = _mm_and_si128(_mm_shuffle_epi8(load(pairsLow_), kind[0]),
                                          _mm_shuffle_epi8(load(kBitLow), kind[1]));
        const __m128i high = _mm_and_si128(_mm_shuffle_epi8(load(pairsHigh_), kind[0]),
                                           _mm_shuffle_epi8(load(kBitHigh), kind[1]));
        const __m128i none = _mm_cmpeq_epi8(_mm_or_si128(low, high), zero);
        return ~static_cast<unsigned>(_mm_movemask_epi8(none)) & laneMasks_[b];
    }

    /// Cells of the window held a byte a cell whose kind is marked in `marks` (a byte a kind, 0
    /// or 1; only for up to 16 kinds), with the byte shuffle (SSSE3 only).
    [[gnu::target("ssse3")]] static int CountShuffled(const ByteWindow& window,
                                                      const Bytes16& marks) {
        // The 16th byte reads nothing (a lane with its top bit set gives 0).
        const __m128i w = _mm_set_epi64x(
            static_cast<long long>((window.high & 0x00FFFFFFFFFFFFFFull) | 0x8000000000000000ull),
            static_cast<long long>(window.low));
        const __m128i hits =
            _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(marks.data())), w);
        const __m128i sums = _mm_sad_epu8(hits, _mm_setzero_si128());
        return _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
    }

    /// AnyPaid of the window held a byte a cell, with the byte shuffle (SSSE3 only).
    [[gnu::target("ssse3")]] bool AnyPaidShuffled(const ByteWindow& window) const {
        // Every line is read, without a branch on which may pay: the drop machine's windows
        // pay on more lines than the reel machine's, and a branch a line costs more than the
        // reads.
        uint8_t ids[common::bounds::kMaxLines + 16];
        const unsigned any = PayIdsShuffled(window, ids);
        if (any == 0 || everyPayPaid_) return any != 0;
        unsigned paid = 0;
        for (size_t j = 0; j < cells_.size(); ++j)
            paid |= flagsOf_[ids[j]] & kPaid;
        return paid != 0;
    }

    // Each line's pay index into `ids` (room for a whole last batch of sixteen); returns their
    // bitwise or.
    [[gnu::target("ssse3")]] unsigned PayIdsShuffled(const ByteWindow& window, uint8_t* ids) const {
        const __m128i w =
            _mm_set_epi64x(static_cast<long long>(window.high), static_cast<long long>(window.low));
        const __m128i k = _mm_set1_epi16(static_cast<int16_t>(kinds_));
        const __m128i kk = _mm_set1_epi16(static_cast<int16_t>(kinds_ * kinds_));
        const __m128i zero = _mm_setzero_si128();
        alignas(16) uint16_t head[16], tail[16];
        unsigned any = 0;
        const int n = static_cast<int>(cells_.size());
        for (int b = 0; b * 16 < n; ++b) {
            const Bytes16* mask = &shuffles_[5 * static_cast<size_t>(b)];
            __m128i kind[5];
            for (int i = 0; i < 5; ++i)
                kind[i] = _mm_shuffle_epi8(
                    w, _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask[i].data())));
            // head = k0 + k k1 + k^2 k2 and tail = k3 + k k4, in sixteen bits a line.
            for (int half = 0; half < 2; ++half) {
                __m128i x[5];
                for (int i = 0; i < 5; ++i)
                    x[i] =
                        half ? _mm_unpackhi_epi8(kind[i], zero) : _mm_unpacklo_epi8(kind[i], zero);
                const __m128i h = _mm_add_epi16(
                    x[0], _mm_add_epi16(_mm_mullo_epi16(x[1], k), _mm_mullo_epi16(x[2], kk)));
                const __m128i t = _mm_add_epi16(x[3], _mm_mullo_epi16(x[4], k));
                _mm_store_si128(reinterpret_cast<__m128i*>(head + 8 * half), h);
                _mm_store_si128(reinterpret_cast<__m128i*>(tail + 8 * half), t);
            }
            const int lines = n - 16 * b < 16 ? n - 16 * b : 16;
            uint8_t* out = ids + 16 * b;
            for (int j = 0; j < lines; ++j) {
                out[j] = rows_[prefix_[head[j]] + tail[j]];
                any |= out[j];
            }
        }
        return any;
    }
#endif

    /// Whether some line of the window is paid (a run of three on a zero multiplier counts),
    /// without a branch on the kinds: the drop simulator asks it of every window it settles.
    bool AnyPaid(std::span<const int, kWindowCells> window) const {
        const int* w = window.data();
        unsigned paid = 0;
        for (const Cells& c : cells_)
            paid |= flagsOf_[rows_[Entry(w, c)]] & kPaid;
        return paid != 0;
    }

    /// The line outcomes EvaluatePayout gives for the window, field for field (table built with
    /// `outcomes`); `lines` gets one per configured line.
    void Lines(std::span<const int, kWindowCells> window,
               std::vector<common::LineOutcome>& lines) const {
        LinesOf(window.data(), lines);
    }
    /// Lines(window) of the window held a byte a cell.
    void Lines(const ByteWindow& window, std::vector<common::LineOutcome>& lines) const {
        Bytes16 bytes;
        for (int c = 0; c < 16; ++c)
            bytes[c] = static_cast<uint8_t>(window[c]);
        LinesOf(bytes.data(), lines);
    }

  private:
    template <class Kind>
    void LinesOf(const Kind* w, std::vector<common::LineOutcome>& lines) const {
        lines.resize(cells_.size());
        for (size_t j = 0; j < cells_.size(); ++j) {
            const Cells& c = cells_[j];
            const uint32_t head =
                static_cast<uint32_t>(w[c[0]] + kinds_ * (w[c[1]] + kinds_ * w[c[2]]));
            const Outcome& o =
                outcomes_[outcomeRows_[outcomePrefix_[head] +
                                       static_cast<uint32_t>(w[c[3]] + kinds_ * w[c[4]])]];
            common::LineOutcome& line = lines[j];
            line.winningValue = o.value;
            line.winner = o.winner;
            line.paid = o.paid;
            line.runLength = o.runLength;
            line.lineSymbol = o.lineSymbol;
            line.bonusCount = o.bonusCount;
            line.rows = rows_of_[j];
        }
    }

    using Cells = std::array<uint8_t, 5>;  ///< a line's cells in reading order

    // The pays of the lines' indices in line order (0 when `any`, their bitwise or, is 0).
    float AddPays(unsigned any, const uint8_t* ids, bool& opensPick) const {
        float sum = 0;
        unsigned flags = 0;
        // Most windows pay on no line: one branch for the window, none per line (a line that
        // pays nothing adds +0, which leaves the sum as it is).
        if (any != 0) {
            const int n = static_cast<int>(cells_.size());
            for (int j = 0; j < n; ++j) {
                sum += pays_[ids[j]].value;
                flags |= flagsOf_[ids[j]];
            }
        }
        opensPick = (flags & kOpensPick) != 0;
        return sum;
    }

    template <class Kind>
    uint32_t Entry(const Kind* w, const Cells& c) const {
        return prefix_[static_cast<uint32_t>(w[c[0]] + kinds_ * (w[c[1]] + kinds_ * w[c[2]]))] +
               static_cast<uint32_t>(w[c[3]] + kinds_ * w[c[4]]);
    }

    // Each line's pay index into `ids`; returns their bitwise or (0: no line pays or is paid).
    template <class Kind>
    unsigned PayIds(const Kind* w, uint8_t* ids) const {
        const int n = static_cast<int>(cells_.size());
        unsigned any = 0;
        for (int j = 0; j < n; ++j) {
            ids[j] = rows_[Entry(w, cells_[j])];
            any |= ids[j];
        }
        return any;
    }

    /// A line's outcome but for its rows, which belong to the line, not to its kinds.
    struct Outcome {
        common::Coins value = 0;
        bool winner = false, paid = false;
        uint8_t runLength = 0, lineSymbol = 0, bonusCount = 0;
    };
    /// The distinct outcomes, and the rows of their indices kept like the pays' (built with
    /// `outcomes`): the drop simulator reads every line of each window that pays.
    std::vector<Outcome> outcomes_;
    std::vector<uint32_t> outcomePrefix_;
    std::vector<uint16_t> outcomeRows_;
    std::vector<std::array<int, 5>> rows_of_;  ///< each line's rows as its evaluation gives them
    int kinds_ = 0;
    std::vector<Cells> cells_;
    /// The distinct pays a line can make (coins credited, whether the line was paid, whether it
    /// opens the pick game); index 0 is nothing at all.
    struct Pay {
        float value = 0;
        bool paid = false;
        bool opensPick = false;  ///< Bonus symbols enough on the line for the pick game
        bool operator==(const Pay&) const = default;
    };
    static constexpr uint8_t kPaid = 1, kOpensPick = 2;
    std::vector<Pay> pays_;
    std::array<uint8_t, 256> flagsOf_{};  ///< by pay index: kPaid, kOpensPick
    bool everyPayPaid_ = true;            ///< every pay index but 0 is of a paid line
    std::vector<uint32_t> prefix_;        ///< by the first three kinds: the offset of their row
    std::vector<uint8_t> rows_;           ///< rows of kinds^2 pay indices, by the last two kinds
#if SLOTS_LINE_SHUFFLE
    /// By batch of sixteen lines and reading position: the cell of each line (lanes past the
    /// last line read nothing).
    std::vector<Bytes16> shuffles_;
    /// By batch: the lanes that hold a line.
    std::vector<unsigned> laneMasks_;
    /// By first kind: the second kinds with which a line can be paid, kinds 0-7 a bit each in
    /// pairsLow_, 8-15 in pairsHigh_ (worked out from the whole table, so exact).
    Bytes16 pairsLow_{}, pairsHigh_{};
    /// By kind: its bit in the low byte (kinds 0-7) and in the high byte (8-15).
    static constexpr Bytes16 kBitLow = {1, 2, 4, 8, 16, 32, 64, 128, 0, 0, 0, 0, 0, 0, 0, 0};
    static constexpr Bytes16 kBitHigh = {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 4, 8, 16, 32, 64, 128};
#endif
};

}  // namespace analysis
