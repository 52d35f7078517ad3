// Puts the engine's pawn hash, evaluation cache and lazy margins back as they
// were when a test swaps in tables of its own, also when an assertion ends
// the test early.
#pragma once
#include <cstdint>
#include "eval/eval_inputs.h"
#include "eval/evaluate.h"
#include "eval/pawn_entry.h"
#include "search/drivers.h"

struct EvalTablesGuard {
  PawnHashEntry* pawnTable = PawnHashTable;
  int32_t pawnEntries = PawnHashEntries;
  EvalCacheEntry* cache = EvalCache;
  int32_t cacheEntries = EvalCacheEntries;
  int32_t side = ComputerSide, low = LazyMarginLow, high = LazyMarginHigh;
  ~EvalTablesGuard() {
    PawnHashTable = pawnTable;
    PawnHashEntries = pawnEntries;
    EvalCache = cache;
    EvalCacheEntries = cacheEntries;
    ComputerSide = side;
    LazyMarginLow = low;
    LazyMarginHigh = high;
    InvalidatePawnEntry();
  }
};
