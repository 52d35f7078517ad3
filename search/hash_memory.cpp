// Memory of the pawn hash, the evaluation cache and the repetition table,
// and the allocation of every hash table at start-up.
#include "board/position.h"
#include "eval/evaluate.h"
#include "eval/pawn_entry.h"
#include "search/hash.h"
#include "search/repetition.h"

#include <cstdlib>

#if UINTPTR_MAX == 0xffffffffu
static constexpr int PAWN_ENTRY_SIZE = 36;
#else
static constexpr int PAWN_ENTRY_SIZE = 34;
#endif
static_assert(sizeof(PawnHashEntry) == PAWN_ENTRY_SIZE);
static constexpr int EVAL_CACHE_ENTRY_SIZE = 32;

void AllocPawnHash() {
  // Two entries beyond PawnHashEntries are allocated; with 1000 entries on the 64-bit build that
  // is 1002 × 34 = 34068 bytes, and ClearPawnHash must clear the same count.
  PawnHashTable = static_cast<PawnHashEntry*>(AllocTable((uint64_t(PawnHashEntries) + 2) * sizeof(PawnHashEntry)));
}

void AllocEvalCache() {
  // The stride is EVAL_CACHE_ENTRY_SIZE, not sizeof(EvalCacheEntry), so clearing must use the same
  // constant.
  EvalCache = static_cast<EvalCacheEntry*>(AllocTable((uint64_t(EvalCacheEntries) + 2) * EVAL_CACHE_ENTRY_SIZE));
}


void ClearPawnHash() {
  ClearKeyedTable(PawnHashTable, (uint64_t(PawnHashEntries) + 2) * sizeof(PawnHashEntry));
  InvalidatePawnEntry();
}

void ClearEvalCache() {
  ClearKeyedTable(EvalCache, (uint64_t(EvalCacheEntries) + 2) * EVAL_CACHE_ENTRY_SIZE);
}

// Every table must exist before the clears run; the repetition table is only allocated here, not
// cleared.
void AllocHashTables() {
  AllocTransTable();
  AllocPawnHash();
  AllocEvalCache();
  AllocRepetitionTable();
  ClearTransTable();
  ClearPawnHash();
  ClearEvalCache();
}

void FreeHashTables() {
  // Each pointer is reset to nullptr, so a second call only frees null pointers, which std::free
  // ignores.
  std::free(TransTable);
  TransTable = nullptr;
  std::free(EvalCache);
  EvalCache = nullptr;
  std::free(RepetitionTable);
  RepetitionTable = nullptr;
  std::free(PawnHashTable);
  PawnHashTable = nullptr;
}

void SetPawnHashSizeMb(int mb) {
  // The old block is released before the new one is sized and allocated, so both are never held at
  // once.
  std::free(PawnHashTable);
  PawnHashTable = nullptr;
  PawnHashEntries = int32_t(EntriesForMb(mb, int(sizeof(PawnHashEntry))));
  AllocPawnHash();
  ClearPawnHash();
}
