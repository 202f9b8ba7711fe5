#pragma once
// A simulation shared among the processes of an MPI run (mpirun -np N slots sim ... --mpi): each
// process takes every N-th group of chunks and runs it on its own threads, and the first process
// adds the groups' tallies in group order, so the figures are those of one process with the same
// seed and chunk size, bit for bit.
#include <string>

#include "analysis/sim.h"

namespace analysis {

/// Whether this build can take part in an MPI run.
bool MpiAvailable();

/// One process of an MPI run. Starts MPI on construction and ends it on destruction.
class MpiRun {
  public:
    MpiRun(int* argc, char*** argv);
    ~MpiRun();
    MpiRun(const MpiRun&) = delete;
    MpiRun& operator=(const MpiRun&) = delete;

    int Rank() const { return rank_; }
    int Size() const { return size_; }

    /// The run's report on rank 0 (the other ranks get their own share's timing only). Every
    /// process must call it with the same model and options. Throws AnalysisError on every rank
    /// when one of them failed (the message is that rank's, on the rank that failed first).
    SimReport Simulate(const MachineModel& model, const SimOptions& options);

  private:
    int rank_ = 0, size_ = 1;
};

}  // namespace analysis
