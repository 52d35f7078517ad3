// The pawn-hash entry: pawn-structure results that depend on the pawns alone.
// The position record keeps a copy of the last one the evaluation used; the
// evaluation fills it and keeps the pawn hash (eval/pawn_entry.h).
#pragma once
#include "board/types.h"

#include <cstdint>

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

#if UINTPTR_MAX == 0xffffffffu
static_assert(sizeof(PawnHashEntry) == 36);
#else
static_assert(sizeof(PawnHashEntry) == 34);
#endif
