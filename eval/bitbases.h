// Endgame bitbases solved at build time (tools/bitbase_gen.cpp). A position is
// always seen with the pawn's side as White; Black pawns are probed rotated.
#pragma once
#include <cstdint>

// King and pawn against king. Index i = stm + 2*pawn + 128*pawnKing +
// 8192*defendingKing (stm 0: the pawn's side to move); byte i >> 3, bit i & 7.
// KpkScoreBitbase: the pawn's side wins. KpkBitbase: it wins by running the
// pawn (plus a few b- and g-file wins with extra king moves).
extern const uint8_t KpkBitbase[65536];
extern const uint8_t KpkScoreBitbase[65536];

// King and rook against king and pawn, the rook's side to move. Word
// [rook*1024 + rookKing*16 + slot], slot = 4*(rank - 4) + (file - e) for a
// pawn on e4..h7 (files a..d mirrored onto h..e); bit = the pawn side's king
// square. A set bit: the rook's side does not win.
extern const uint64_t RookPawnBitbase[65536];

inline int KpkIndex(int stm, int pawn, int pawnKing, int defendingKing) {
  return stm + 2 * pawn + 128 * pawnKing + 8192 * defendingKing;
}
inline bool KpkBit(const uint8_t* table, int index) { return (table[index >> 3] >> (index & 7)) & 1; }
