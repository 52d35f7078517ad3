// Thread counts for the start-up loops, and the OpenMP wait policy.
#include "os/threads.h"

#include <cstdlib>

#ifdef _OPENMP
#include <omp.h>

// The OpenMP runtime reads its wait policy once, when it is loaded. By
// default a thread that finds no work spins for milliseconds before it
// sleeps, and between the few parallel loops of the start-up that spinning
// costs several cores' time and, on a busy machine, slows the loops' own
// thread. The program's pre-initialisers run before any library is set up,
// so this one asks for sleeping waiters unless the user chose a policy.
static void PassiveWaitPolicy(int, char**, char**) { setenv("OMP_WAIT_POLICY", "passive", 0); }
__attribute__((used, section(".preinit_array"))) static void (*const PassiveWaitPolicyHook)(int, char**,
                                                                                           char**) = PassiveWaitPolicy;

int ParallelThreads(int64_t work) {
  int64_t threads = work / PARALLEL_WORK_PER_THREAD;
  const int64_t allowed = omp_get_max_threads();
  if (threads > allowed) threads = allowed;
  if (!std::getenv("OMP_NUM_THREADS")) {
    double load = 0;
    if (getloadavg(&load, 1) == 1) {
      const int64_t idle = omp_get_num_procs() - int64_t(load + 0.5);
      if (threads > idle) threads = idle;
    }
  }
  return threads < 1 ? 1 : int(threads);
}
#else
int ParallelThreads(int64_t) { return 1; }
#endif
