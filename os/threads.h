// Thread counts for the start-up loops of the OpenMP programs.
#pragma once
#include <cstdint>

// Instructions of loop work that one more thread must get before starting it
// pays: waking a thread and joining it again costs tens of microseconds,
// this much work about half a millisecond.
constexpr int64_t PARALLEL_WORK_PER_THREAD = 2000000;

// Returns the number of threads worth running a start-up loop of about `work`
// instructions on (1 = run it in order): one per PARALLEL_WORK_PER_THREAD,
// at most OpenMP's thread count, and, unless OMP_NUM_THREADS sets that count,
// at most the cores the load average leaves idle, since on a busy machine an
// extra thread waits for a core and the loop waits for its slowest thread.
// Always 1 in the programs without OpenMP.
int ParallelThreads(int64_t work);
