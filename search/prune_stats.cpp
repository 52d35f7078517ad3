// The counters of the counting tool build and their file: at the end of the
// process (std::exit runs the destructors) every cell with a reduced search
// is written to "prune_counts_<pid>.txt" in the working folder, one cell a
// line: ending, piece code, from, to, total, fail-high, best, cutoff.
#include "search/prune_stats.h"

#ifdef VMX_PRUNE_STATS
#include "os/messages.h"
#include "os/process.h"

#include <cstdio>

PruneCount PruneCounts[2][8][64][64];

namespace {

struct CountsWriter {
  ~CountsWriter() {
    char name[64];
    std::snprintf(name, sizeof name, "prune_counts_%ld.txt", long(ProcessId()));
    FILE* f = std::fopen(name, "w");
    if (!f) {
      PrintMessage("cannot write %s", name);
      return;
    }
    std::fprintf(f, "prune counts: ending piece from to total failhigh best cutoff\n");
    for (int e = 0; e < 2; e++)
      for (int p = 0; p < 8; p++)
        for (int from = 0; from < 64; from++)
          for (int to = 0; to < 64; to++) {
            const PruneCount& c = PruneCounts[e][p][from][to];
            if (c.total)
              std::fprintf(f, "%d %d %d %d %llu %llu %llu %llu\n", e, p, from, to, (unsigned long long)c.total,
                           (unsigned long long)c.failHigh, (unsigned long long)c.best,
                           (unsigned long long)c.cutoff);
          }
    std::fclose(f);
  }
};
CountsWriter Writer;

}  // namespace
#endif
