// File and rank masks, king distance and the colour-rotated square, shared by
// the evaluation modules.
#pragma once
#include "board/types.h"

#include <cstdint>

constexpr uint64_t FILE_A = 0x0101010101010101ULL;
constexpr uint64_t FILE_H = FILE_A << 7;
constexpr uint64_t FileMask(int f) { return FILE_A << f; }
constexpr uint64_t RankMask(int r) { return 0xffULL << (8 * r); }
constexpr uint64_t FILES_AC = FileMask(0) | FileMask(1) | FileMask(2);
constexpr uint64_t FILES_FH = FileMask(5) | FileMask(6) | FileMask(7);

// King moves from a to b.
constexpr int Chebyshev(int a, int b) {
  int df = FileOf(a) - FileOf(b), dr = RankOf(a) - RankOf(b);
  df = df < 0 ? -df : df;
  dr = dr < 0 ? -dr : dr;
  return df > dr ? df : dr;
}

// A square seen with `colour` as White: a Black position is rotated.
constexpr int AsWhite(int colour, int sq) { return colour == WHITE ? sq : 63 - sq; }
