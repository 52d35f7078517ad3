// The pawn-hash entry: pawn-structure results that depend on the pawns alone.
#pragma once
#include <cstdint>
#include "board/types.h"

// PawnHashEntry, packed (34 bytes; the 32-bit build pads to 36):
//   offset  0  Key           u64   pawn key of the structure it describes
//   offset  8  Score[4]      ScorePair, Black-positive, per king-flank configuration 0..3
//   offset 24  PassedVector  u8[2] files with passed pawns: [BLACK] at 24, [WHITE] at 25
//   offset 26  PawnFiles     u8[2] files holding pawns: [WHITE] at 26, [BLACK] at 27
//   offset 28  WeakFiles     u8[2] files of weak pawns with no pawn in front: [BLACK] 28, [WHITE] 29
//   offset 30  Shelter       u8[4] shelter codes: W king side, W queen side, B king side, B queen side
#pragma pack(push, 1)
struct PawnHashEntry {
  uint64_t Key;
  ScorePair Score[4];
  uint8_t PassedVector[2];
  uint8_t PawnFiles[2];
  uint8_t WeakFiles[2];
  uint8_t Shelter[4];
#if UINTPTR_MAX == 0xffffffffu
  uint8_t Padding[2];
#endif
};
#pragma pack(pop)

// The pawn hash: PawnHashEntries records (0 = no table), allocated, cleared
// and resized with the other hash tables. Slot of a key: its low 32 bits,
// unsigned, modulo the number of entries.
extern PawnHashEntry* PawnHashTable;
extern int32_t PawnHashEntries;
constexpr int32_t PAWN_HASH_DEFAULT_ENTRIES = 0x40000;

// Marks thread_board.PawnEntry as describing no pawn structure; called when
// the pawn hash is cleared or reallocated.
void InvalidatePawnEntry();

#if UINTPTR_MAX == 0xffffffffu
static_assert(sizeof(PawnHashEntry) == 36);
#else
static_assert(sizeof(PawnHashEntry) == 34);
#endif
