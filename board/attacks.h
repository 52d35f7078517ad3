// Attack tables built once at start-up, the magic slider lookups, and the
// bit routines that walk bitboards.
#pragma once
#include "board/types.h"

#include <cassert>
#include <cstdint>

// ---------------------------------------------------------------------------
// Bit routines. Callers of the scans pass a non-empty set.

inline int LowestBit(uint64_t set) {
  assert(set != 0);
  return __builtin_ctzll(set);
}

inline int HighestBit(uint64_t set) {
  assert(set != 0);
  return 63 - __builtin_clzll(set);
}

// Returns the index of the lowest set bit and clears it in the caller's set.
inline int PopLowestBit(uint64_t* set) {
  int sq = LowestBit(*set);
  *set &= *set - 1;
  return sq;
}

// Returns the index of the highest set bit and clears it in the caller's set.
inline int PopHighestBit(uint64_t* set) {
  int sq = HighestBit(*set);
  *set ^= uint64_t(1) << sq;
  return sq;
}

// Number of set bits: the popcnt instruction where the build allows it,
// otherwise the parallel count over pairs, nibbles and bytes.
inline int PopCount(uint64_t set) {
#if defined(VMX_POPCNT)
  return __builtin_popcountll(set);
#else
  set = set - ((set >> 1) & 0x5555555555555555ULL);
  set = (set & 0x3333333333333333ULL) + ((set >> 2) & 0x3333333333333333ULL);
  set = (set + (set >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  return int((set * 0x0101010101010101ULL) >> 56);
#endif
}

// ---------------------------------------------------------------------------
// Tables (filled by InitializeBitBoards and InitMagics, read-only afterwards).

extern uint64_t PawnAttacks[2][64];
extern uint64_t KnightAttacks[64];
extern uint64_t KingAttacks[64];
// InBetween[a][b]: a and the squares strictly between a and b when they share
// a line; empty otherwise. Not symmetric.
extern uint64_t InBetween[64][64];
extern uint64_t RectangleMask[64][64];
extern uint64_t PassedPawnMask[2][64];

// Rays[d][s] for a step d in {+1,-1,+7,-7,+8,-8,+9,-9}: the squares s - d,
// s - 2d, ... to the edge; entry 64 is empty. Rows are stored for every
// d in -9..+9 so that a step read from Direction indexes them directly; the
// rows of other values (0 included) stay empty.
extern uint64_t RaysStorage[19][65];
constexpr uint64_t (*Rays)[65] = RaysStorage + 9;

// Direction[a][b]: the unit step d with a = b + k*d (k >= 1), 0 when none.
extern int8_t Direction[64][64];

extern uint64_t RookMask[64], BishopMask[64];
extern uint64_t RookMagic[64], BishopMagic[64];
extern int32_t RookShift[64], BishopShift[64];
extern const uint64_t* RookAttackPtr[64];
extern const uint64_t* BishopAttackPtr[64];
constexpr int ROOK_TABLE_SIZE = 102400;
constexpr int BISHOP_TABLE_SIZE = 5248;
extern uint64_t RookTable[ROOK_TABLE_SIZE];
extern uint64_t BishopTable[BISHOP_TABLE_SIZE];
extern uint64_t RookPseudoAttacks[64], BishopPseudoAttacks[64], QueenPseudoAttacks[64];
extern const int32_t MagicBoosters[8];

// ---------------------------------------------------------------------------
// Start-up: InitializeBitBoards first, then InitMagics (which needs Rays).

void InitializeBitBoards();
void InitMagics();

// ---------------------------------------------------------------------------
// Lookups.

// Rook attacks from sq over the occupancy occ, up to and including the first
// man on each line.
inline uint64_t RookAttacks(int sq, uint64_t occ) {
  return RookAttackPtr[sq][uint32_t(((occ & RookMask[sq]) * RookMagic[sq]) >> RookShift[sq])];
}

inline uint64_t BishopAttacks(int sq, uint64_t occ) {
  return BishopAttackPtr[sq][uint32_t(((occ & BishopMask[sq]) * BishopMagic[sq]) >> BishopShift[sq])];
}

inline uint64_t QueenAttacks(int sq, uint64_t occ) { return RookAttacks(sq, occ) | BishopAttacks(sq, occ); }

// The part of the slider attacks from square (over the current board) that
// runs in the direction of -step; empty for a value that is not a step.
uint64_t RayAttacks(int square, int step);

// The men of colour that attack square on the current board.
uint64_t AttackersOfSquare(int colour, int square);
