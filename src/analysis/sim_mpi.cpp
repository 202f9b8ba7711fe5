/*
 * Splits a simulation's groups over MPI processes and puts their tallies together again on rank 0.
 * All ranks first agree whether one of them failed, and only then send tallies. The reduce,
 * broadcast and gather calls are collective, so every rank has to reach them in the same order.
 * Built without MPI, the same class throws on construction.
 */
#include "analysis/sim_mpi.h"

#include <chrono>
#include <cstring>
#include <type_traits>
#include <vector>

#if SLOTS_HAVE_MPI
#include <mpi.h>
#endif

namespace analysis {

#if SLOTS_HAVE_MPI

bool MpiAvailable() {
    return true;
}

MpiRun::MpiRun(int* argc, char*** argv) {
    int provided = 0;
    // Only the main thread calls MPI, once the simulation's threads have joined.
    MPI_Init_thread(argc, argv, MPI_THREAD_FUNNELED, &provided);
    MPI_Comm_rank(MPI_COMM_WORLD, &rank_);
    MPI_Comm_size(MPI_COMM_WORLD, &size_);
}

MpiRun::~MpiRun() {
    MPI_Finalize();
}

SimReport MpiRun::Simulate(const MachineModel& m, const SimOptions& options) {
    static_assert(std::is_trivially_copyable_v<Tally>, "tallies travel as bytes");
    SimReport report = SimReport::Of(m, options.seed);
    report.threads = options.threads;
    report.chunkSpins = options.chunkSpins;
    const auto start = std::chrono::steady_clock::now();

    // Every process fails or none goes on: a refusal (the same on all) or a fault in one share.
    std::string error;
    std::vector<Tally> mine;
    std::vector<uint64_t> groups;
    try {
        CheckRun(m, options);
        for (uint64_t g = static_cast<uint64_t>(rank_); g < GroupCount(options);
             g += static_cast<uint64_t>(size_))
            groups.push_back(g);
        const SimTables tables(m);
        mine = SimulateGroups(m, tables, options, groups);
    } catch (const AnalysisError& e) {
        error = e.what();
    }
    // A rank without an error offers size_, which is no valid rank, so the minimum is the lowest
    // failed rank, or size_ when all went well. With 4 ranks where 1 and 3 fail, the offers 4, 1,
    // 4, 3 give 1.
    int failedRank = error.empty() ? size_ : rank_, firstFailed = size_;
    MPI_Allreduce(&failedRank, &firstFailed, 1, MPI_INT, MPI_MIN, MPI_COMM_WORLD);
    if (firstFailed < size_) {
        // The message of the first rank that failed, on every rank.
        int length = static_cast<int>(error.size());
        // The length goes first because the other ranks must size their buffer before the text
        // arrives.
        MPI_Bcast(&length, 1, MPI_INT, firstFailed, MPI_COMM_WORLD);
        error.resize(static_cast<size_t>(length));
        MPI_Bcast(error.data(), length, MPI_CHAR, firstFailed, MPI_COMM_WORLD);
        throw AnalysisError(error);
    }

    // Rank 0 gathers every group's tally and adds them in group order.
    const int bytes = static_cast<int>(mine.size() * sizeof(Tally));
    std::vector<int> counts(static_cast<size_t>(size_)), offsets(static_cast<size_t>(size_));
    MPI_Gather(&bytes, 1, MPI_INT, counts.data(), 1, MPI_INT, 0, MPI_COMM_WORLD);
    std::vector<Tally> all;
    if (rank_ == 0) {
        int total = 0;
        for (int r = 0; r < size_; ++r) {
            offsets[static_cast<size_t>(r)] = total;
            total += counts[static_cast<size_t>(r)];
        }
        all.resize(static_cast<size_t>(total) / sizeof(Tally));
    }
    // The receive arguments count on rank 0 only, so the empty vector elsewhere is fine. Shares
    // may differ in size, hence the counts and offsets in bytes.
    MPI_Gatherv(mine.data(), bytes, MPI_BYTE, all.data(), counts.data(), offsets.data(), MPI_BYTE,
                0, MPI_COMM_WORLD);
    if (rank_ == 0) {
        // Rank r's k-th tally is group r + k * size.
        std::vector<size_t> taken(static_cast<size_t>(size_), 0);
        const uint64_t count = GroupCount(options);
        for (uint64_t g = 0; g < count; ++g) {
            const size_t r = static_cast<size_t>(g % static_cast<uint64_t>(size_));
            // With 3 ranks and 8 groups, rank 0 sent groups 0, 3, 6 and rank 1 sent 1, 4, 7. Group
            // 7 is then rank 1's third tally: offset 3 plus 2 already taken gives all[5].
            const size_t at = static_cast<size_t>(offsets[r]) / sizeof(Tally) + taken[r]++;
            report.tally.Add(all[at]);
        }
    } else {
        for (const Tally& t : mine)
            report.tally.Add(t);
    }
    report.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return report;
}

#else

bool MpiAvailable() {
    return false;
}

MpiRun::MpiRun(int*, char***) {
    throw AnalysisError(
        "--mpi: this build has no MPI (install Open MPI, libopenmpi-dev, and "
        "build again)");
}

MpiRun::~MpiRun() = default;

SimReport MpiRun::Simulate(const MachineModel& m, const SimOptions& options) {
    // The qualified name picks the free function; a plain Simulate would find this member.
    return analysis::Simulate(m, options);
}

#endif

}  // namespace analysis
