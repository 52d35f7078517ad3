// The pawn hash, the table of pawn-hash entries, kept by the evaluation.
#pragma once
#include "board/pawn_hash_entry.h"
#include "board/table_index.h"

#include <cstdint>

// The pawn hash: PawnHashEntries records (0 = no table), allocated, cleared
// and resized with the other hash tables. Slot of a key: its low 32 bits,
// unsigned, modulo the number of entries.
extern PawnHashEntry* PawnHashTable;
extern int32_t PawnHashEntries;
// Reciprocal of PawnHashEntries for the slot computation.
extern TableDivisor PawnHashDivisor;
constexpr int32_t PAWN_HASH_DEFAULT_ENTRIES = 0x40000;

// The slot of pawn key `key` (the table must exist).
inline PawnHashEntry& PawnHashSlot(uint64_t key) {
  return PawnHashTable[TableIndex(uint32_t(key), uint32_t(PawnHashEntries), PawnHashDivisor)];
}

// Marks thread_board.PawnEntry as describing no pawn structure; called when
// the pawn hash is cleared or reallocated.
void InvalidatePawnEntry();
