// Counters of the reduced searches of late quiet moves, from which the prune
// statistics of the parameter file are measured. They exist only in the
// counting tool build (compiled with VMX_PRUNE_STATS); the engine's programs
// carry none of them.
#pragma once
#ifdef VMX_PRUNE_STATS
#include <cstdint>

// One cell per [ending][piece code][from][to], the squares seen from the
// mover (Black's moves mirrored top to bottom), as the search reads the rates.
struct PruneCount {
  uint64_t total;     // reduced searches of such a move
  uint64_t failHigh;  // ... whose reduced search scored above the best score
  uint64_t best;      // ... after which the move became the node's best move
  uint64_t cutoff;    // ... after which the move cut the node off
};
extern PruneCount PruneCounts[2][8][64][64];
#endif
