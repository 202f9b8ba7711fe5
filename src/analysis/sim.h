#pragma once
// Monte Carlo of paid spins on the shared rule functions and the project's random source. A paid
// spin is followed through everything it brings: its free spins (which can retrigger), its pick
// games (the prize multipliers are shuffled in place at each opening and the shuffle is kept, as
// the machine keeps it; the player picks at random) and, in the drop machine, its cascade steps,
// with the kind draws in the game's order.
//
// Spins are cut into chunks of a fixed size, each drawn from its own generator seeded from the
// seed and the chunk's index; threads take chunks as they finish, and the chunks' tallies add up
// in chunk order within groups of kGroupChunks, whose partial tallies add up in group order, so a
// seed and a chunk size always give the same figures, on any thread count and any number of
// processes.
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analysis/line_table.h"
#include "analysis/machine_model.h"
#include "platform/random.h"
#include "rules/alias_table.h"

namespace analysis {

/// Buckets of the win multiple of a paid spin (everything it brought, in total bets). Bucket i
/// holds multiples in [kBucketEdges[i], kBucketEdges[i + 1]); bucket 0 is exactly 0 and the last
/// one is open above.
/// The edges include those of the bands par and sim report (distribution.h), so every bucket lies
/// in one band; no two share a binade (the bucket look-up relies on it), hence 25 and not 20.
inline constexpr std::array<double, 14> kBucketEdges = {0,  1e-9, 0.5, 1,   2,   5,    10,
                                                        25, 50,   100, 200, 500, 1000, 1e300};
constexpr int kBuckets = static_cast<int>(kBucketEdges.size()) - 1;
int BucketOf(double multiple);
/// The same bucket counted edge by edge (what BucketOf gives faster).
int BucketOfByCount(double multiple);

/// Longest cascade the statistics tell apart; longer ones count in the last entry.
constexpr int kCascadeBins = 16;

/// Everything counted over a share of the spins; shares add up in thread order.
struct Tally {
    uint64_t paidSpins = 0;
    uint64_t spinsPlayed = 0;        ///< paid and free
    double sum = 0, sumSquares = 0;  ///< of the win multiple per paid spin
    double sumCubes = 0, sumFourths = 0;
    double maxWin = 0;
    /// Largest win of a paid spin's own play (its window or cascade and its pick game, not its
    /// free spins), in total bets, and how many paid spins won it.
    double maxOwnWin = 0;
    uint64_t maxOwnWinCount = 0;
    uint64_t hits = 0;  ///< paid spins whose own line pays are above 0
    double lineCoins = 0, pickCoins = 0, freeSpinCoins = 0;
    uint64_t freeSpinAwards = 0;    ///< paid spins that won free spins
    uint64_t freeSpinsAwarded = 0;  ///< free spins won, retriggers included
    uint64_t freeSpinsPlayed = 0;
    uint64_t pickGames = 0;     ///< pick games of paid spins
    uint64_t pickGamesAll = 0;  ///< pick games of all spins
    uint64_t picks = 0;
    uint64_t cascadeSteps = 0;     ///< paying cascade steps of paid spins (drop machine)
    uint64_t cascadeStepsAll = 0;  ///< of all spins
    int maxCascade = 0;
    std::array<uint64_t, kCascadeBins> cascadeLengths{};  ///< paid spins by paying steps
    std::array<uint64_t, kBuckets> buckets{};
    /// Paying lines of paid spins' own play by [kind][run length] (drop machine: every cascade
    /// step; the reel machine's come exactly from par and are not counted).
    /// (Fixed in size so that a tally stays plain bytes: machines have at most 64 kinds.)
    std::array<std::array<uint64_t, 6>, 64> runs{};

    void Add(const Tally& other);
    /// Counts one paid spin that brought `multiple` total bets in all, `own` of them from its own
    /// play.
    void AddPaidSpin(double multiple, double own);
};

/// Most threads a simulation runs on (beyond the cores there is nothing to gain).
constexpr int kMaxThreads = 256;
/// Most paid spins one run plays.
constexpr uint64_t kMaxSpins = 1'000'000'000'000;

/// Paid spins per chunk of a run (see above).
constexpr uint64_t kChunkSpins = 1 << 16;

struct SimOptions {
    uint64_t spins = 1'000'000;
    int threads = 1;
    uint64_t seed = 1;
    uint64_t chunkSpins = kChunkSpins;
    /// Reel windows drawn cell by cell, as for machines with too many kinds for the column table
    /// (the benchmark compares the two; same odds, another random stream).
    bool perCellDraws = false;
    /// Counts finished paid spins while the run goes on (for a progress line); may be null.
    std::atomic<uint64_t>* progress = nullptr;
};

struct SimReport {
    std::string name;
    std::string engine = "rules";  ///< "rules" (this simulation) or "game" (the real machine)
    common::MachineKind kind = common::MachineKind::Reel;
    int threads = 1;
    uint64_t seed = 1;
    uint64_t chunkSpins = kChunkSpins;
    int lineCount = 0;
    float lineBet = 0, totalBet = 0;
    bool carriesWindow = false;
    std::vector<std::string> kindNames;  ///< by kind
    Tally tally;
    double seconds = 0;

    uint64_t Spins() const { return tally.paidSpins; }
    double Rtp() const;
    double Variance() const;  ///< of the win multiple per paid spin, in total bets squared
    double Sd() const;        ///< of the win multiple per paid spin, in total bets
    double StandardError() const { return Spins() ? Sd() / std::sqrt(double(Spins())) : 0; }
    std::array<double, 2> Ci95() const;
    double Volatility() const;  ///< the volatility index at 95% (VolatilityIndex)
    double HitFrequency() const;
    double LineRtp() const;
    double PickRtp() const;
    double FreeSpinsRtp() const;
    double SpinsPerSecond() const { return seconds > 0 ? double(Spins()) / seconds : 0; }

    /// A report on a machine, before any spin: what it is and how it is bet.
    static SimReport Of(const MachineModel& m, uint64_t seed);
};

/// Free spins in one paid spin's chain beyond which the run is abandoned as never ending.
constexpr uint64_t kMaxFreeSpinChain = 10'000'000;

/// Paying steps of one cascade beyond which the drop machine counts as never settling.
constexpr int kMaxCascadeSteps = 10'000;

struct SimTables;

/// Runs the simulation. Throws AnalysisError naming the machine when free spins never end (a
/// reel machine with F >= 1, or a chain longer than kMaxFreeSpinChain) or a cascade runs past
/// kMaxCascadeSteps, and when the options are unusable.
SimReport Simulate(const MachineModel& model, const SimOptions& options);

/// Chunks whose tallies add up (in chunk order) into one partial tally; a run's partials then add
/// up in group order. Groups are what the processes of a run on several machines share out, so
/// that every way of running a seed adds the same numbers in the same order.
constexpr uint64_t kGroupChunks = 64;

/// Throws AnalysisError for options Simulate refuses, or a machine whose free spins never end.
void CheckRun(const MachineModel& model, const SimOptions& options);
/// Groups of chunks in a run of these options.
uint64_t GroupCount(const SimOptions& options);
/// The partial tallies of the given groups (rising indices below GroupCount), one each, on
/// options.threads threads; added in group order with the other groups' they give Simulate's.
std::vector<Tally> SimulateGroups(const MachineModel& model, const SimTables& tables,
                                  const SimOptions& options, const std::vector<uint64_t>& groups);

/// One draw per reel: a reel's three window cells are independent draws of one distribution, so
/// a table of their joint odds (kinds^3 entries, each the product of three draw chances) gives a
/// whole column from one generator output. Same odds as three draws, another random stream.
class ColumnDraw {
  public:
    /// Largest table (32 drawn kinds); machines with more kinds draw cell by cell.
    static constexpr int kMaxEntries = 1 << 15;

    ColumnDraw() = default;
    explicit ColumnDraw(const MachineModel& model);
    bool Usable() const { return !entries_.empty(); }

    /// The kinds of one column (bits 0-7 the top row, 8-15 the middle, 16-23 the bottom) and in
    /// bits 24-31 its Scatter count plus 16 times its Bonus count. The draw of an alias table
    /// (common::AliasTable) of the joint odds, with each outcome's column stored in its entry.
    uint32_t Sample(platform::Random& random) const {
        const uint64_t product = static_cast<uint64_t>(random.Next()) * count_;
        const Entry& e = entries_.data()[product >> 32];
        return static_cast<uint32_t>(product) < e.keep ? e.own : e.alias;
    }

  private:
    struct Entry {
        uint32_t keep;   ///< fraction (of 2^32) of the entry that stays with its own column
        uint32_t own;    ///< that column
        uint32_t alias;  ///< the column of the rest
    };
    std::vector<Entry> entries_;
    uint64_t count_ = 0;  ///< entries_.size(), kept so that a draw need not work it out
};

/// What a run works out once and its chunks share.
struct SimTables {
    explicit SimTables(const MachineModel& model);
    LineTable lines;
    ColumnDraw columns;
    LineStarts starts;  ///< for machines with too many kinds for the line table
};

/// Paid spins one at a time on one generator, each followed through everything it brings, as a
/// run plays them: for what follows a balance spin by spin (the session's players).
class PaidSpins {
  public:
    PaidSpins(const MachineModel& model, const SimTables& tables, uint64_t seed);
    ~PaidSpins();
    PaidSpins(const PaidSpins&) = delete;
    PaidSpins& operator=(const PaidSpins&) = delete;
    /// Coins the next paid spin brings, its free spins, pick games and cascades included. The
    /// model and tables must outlive the stream.
    double Next();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

/// The generator seed of chunk `chunk` of a run seeded with `seed`.
uint64_t ChunkSeed(uint64_t seed, uint64_t chunk);

/// One chunk of spins on one generator (what a thread runs); exposed for the benchmark and the
/// soak. The first form works out the tables itself.
Tally SimulateShare(const MachineModel& model, uint64_t spins, uint64_t seed,
                    std::atomic<uint64_t>* progress = nullptr);
Tally SimulateShare(const MachineModel& model, const SimTables& tables, uint64_t spins,
                    uint64_t seed, std::atomic<uint64_t>* progress = nullptr,
                    bool perCellDraws = false);

}  // namespace analysis
