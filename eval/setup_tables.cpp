// Start-up tables of the evaluation: masks, byte tables, the knight tables
// and the packed piece-square tables.
#include "eval/setup_tables.h"

#include "board/attacks.h"
#include "board/position.h"
#include "eval/params.h"
#include "eval/squares.h"
#include "os/threads.h"

#include <algorithm>

// Each entry is every square except those of file f.
uint64_t NotFileMask[8];
// Ranks strictly above and strictly below the rank of s; a square on rank 0 has an empty
// RanksBelow and one on rank 7 an empty RanksAbove.
uint64_t RanksAbove[64], RanksBelow[64];
uint64_t AdjacentFiles[64];
// The three squares on the own and neighbouring files one rank ahead, toward rank 7 for White and
// rank 0 for Black; empty on the last rank.
uint64_t FrontThreeWhite[64], FrontThreeBlack[64];
uint64_t FileAheadWhite[64], FileAheadBlack[64];
// King regions of the promotion square, filled only for pawns on ranks 2 to 7; the entries of the
// other ranks stay empty.
uint64_t WhitePawnSquare[64], WhitePawnSquareWide[64];
uint64_t BlackPawnSquareWide[64], BlackPawnSquare[64];
uint64_t EdgeOpposition[64];
uint64_t LightSquares, DarkSquares;
uint64_t TrappedRookMask[12];
// The high and low tables hold 8 for an empty byte.
uint8_t ByteHighBit[256], ByteLowBit[256], ByteBitCount[256];
int32_t ByteReverse[256];
int32_t PawnFileClass[256];

int16_t MoveGainTableMg[8][2][64], MoveGainTableEg[8][2][64];

// Knight moves from the first square to the second, found by a breadth-first search; 0 for the
// square itself.
int32_t KnightDistance[64][64];
uint64_t KnightIntercept[48][64];

namespace {

// Squares within king distance d of square s.
uint64_t KingDistanceSet(int s, int d) {
  // Example: a corner with d = 1 gives the corner and its three neighbours.
  uint64_t set = 0;
  for (int t = 0; t < 64; t++)
    if (Chebyshev(s, t) <= d) set |= Bit(t);
  return set;
}
// The word with only bit 63 set, shifted right by t: bit 63 - t.
constexpr uint64_t TopBit() { return uint64_t(1) << 63; }
constexpr uint64_t MirroredBit(int t) { return TopBit() >> t; }

// Square-of-the-pawn regions of a pawn on s (ranks 2 to 7).
void BuildPawnSquares(int s) {
  const int file = s & 7, rank = s >> 3;
  // A pawn on its start rank may step two squares, so it counts as 5 moves from promotion, not 6;
  // elsewhere it is 7 - rank (e4: 4 moves to e8).
  const int whiteDistance = rank == 1 ? 5 : 7 - rank;
  const int blackDistance = rank == 6 ? 5 : rank;
  // White promotes on rank 7 (square 56 + file), Black on rank 0 (square file); the wide region
  // allows one king move more.
  WhitePawnSquare[s] = KingDistanceSet(56 + file, whiteDistance);
  WhitePawnSquareWide[s] = KingDistanceSet(56 + file, whiteDistance + 1);
  BlackPawnSquare[s] = KingDistanceSet(file, blackDistance);
  BlackPawnSquareWide[s] = KingDistanceSet(file, blackDistance + 1);
}

}  // namespace

void InitializeBitMasks() {
  for (int f = 0; f < 8; f++) NotFileMask[f] = ~FileMask(f);
  for (int s = 0; s < 64; s++) {
    const int file = s & 7, rank = s >> 3;
    RanksAbove[s] = RanksBelow[s] = 0;
    for (int r = rank + 1; r < 8; r++) RanksAbove[s] |= RankMask(r);
    for (int r = 0; r < rank; r++) RanksBelow[s] |= RankMask(r);
    AdjacentFiles[s] = (file > 0 ? FileMask(file - 1) : 0) | (file < 7 ? FileMask(file + 1) : 0);
    const uint64_t threeFiles = FileMask(file) | AdjacentFiles[s];
    FrontThreeWhite[s] = rank < 7 ? threeFiles & RankMask(rank + 1) : 0;
    FrontThreeBlack[s] = rank > 0 ? threeFiles & RankMask(rank - 1) : 0;
    FileAheadWhite[s] = FileMask(file) & RanksAbove[s];
    FileAheadBlack[s] = FileMask(file) & RanksBelow[s];
    // Clears the pawn regions so that the squares of ranks 1 and 8, which BuildPawnSquares skips,
    // stay empty.
    WhitePawnSquare[s] = WhitePawnSquareWide[s] = BlackPawnSquare[s] = BlackPawnSquareWide[s] = 0;
  }

  for (int s = 8; s < 56; s++) BuildPawnSquares(s);

  // King opposition on the edge: squares t of the other king, bit 63 - t.
  for (int s = 0; s < 64; s++) {
    const int file = s & 7, rank = s >> 3;
    uint64_t e = 0;
    // A non-corner edge square takes the square two steps inward: a king on e1 (4) pairs with e3
    // (20), stored as bit 43. Corners pass none of these tests and are set below.
    if (rank == 0 && file >= 1 && file <= 6) e = MirroredBit(s + 16);
    if (rank == 7 && file >= 1 && file <= 6) e = MirroredBit(s - 16);
    if (file == 0 && rank >= 1 && rank <= 6) e = MirroredBit(s + 2);
    if (file == 7 && rank >= 1 && rank <= 6) e = MirroredBit(s - 2);
    EdgeOpposition[s] = e;
  }
  constexpr int a1 = 0, b1 = 1, c1 = 2, f1 = 5, g1 = 6, h1 = 7, c2 = 10, f2 = 13;
  constexpr int a3 = 16, b3 = 17, g3 = 22, h3 = 23, a6 = 40, b6 = 41, g6 = 46, h6 = 47;
  constexpr int c7 = 50, f7 = 53, a8 = 56, c8 = 58, f8 = 61, h8 = 63;
  // Each corner has four partners; a1 pairs with a3, c1, b3 and c2.
  EdgeOpposition[a1] = MirroredBit(a3) | MirroredBit(c1) | MirroredBit(b3) | MirroredBit(c2);
  EdgeOpposition[h1] = MirroredBit(h3) | MirroredBit(f1) | MirroredBit(g3) | MirroredBit(f2);
  EdgeOpposition[a8] = MirroredBit(a6) | MirroredBit(c8) | MirroredBit(b6) | MirroredBit(c7);
  EdgeOpposition[h8] = MirroredBit(h6) | MirroredBit(f8) | MirroredBit(g6) | MirroredBit(f7);

  LightSquares = 0;
  for (int s = 0; s < 64; s++)
    if (((s & 7) + (s >> 3)) & 1) LightSquares |= Bit(s);
  DarkSquares = ~LightSquares;

  // Rook squares shut in by the own king: king side by 7 - file of the king,
  // queen side by its file.
  constexpr int a2 = 8, h2 = 15, a7 = 48, h7 = 55, b8 = 57, g8 = 62;
  // Four groups of three: White's h-side, White's a-side, then Black's h-side and a-side. Each
  // group grows from the second-rank edge square to three squares; entry 5 is a1, b1, a2.
  const uint64_t rooks[12] = {
      Bit(h2), Bit(h1) | Bit(h2), Bit(g1) | Bit(h1) | Bit(h2),
      Bit(a2), Bit(a1) | Bit(a2), Bit(a1) | Bit(b1) | Bit(a2),
      Bit(h7), Bit(h8) | Bit(h7), Bit(g8) | Bit(h8) | Bit(h7),
      Bit(a7), Bit(a8) | Bit(a7), Bit(a8) | Bit(b8) | Bit(a7)};
  std::copy(rooks, rooks + 12, TrappedRookMask);

  for (int b = 0; b < 256; b++) {
    ByteHighBit[b] = ByteLowBit[b] = 8;
    ByteBitCount[b] = 0;
    ByteReverse[b] = 0;
    for (int i = 0; i < 8; i++)
      if (b & (1 << i)) {
        // The first set bit gives the low bit and the last one the high bit; ByteReverse moves bit
        // i to bit 7 - i. Example: 6 gives low 1, high 2, count 2, reverse 96.
        if (ByteLowBit[b] == 8) ByteLowBit[b] = uint8_t(i);
        ByteHighBit[b] = uint8_t(i);
        ByteBitCount[b]++;
        ByteReverse[b] |= 1 << (7 - i);
      }
    int cls;
    // Classes: 0 no file, 1 only the a or h file, 2 only b or g, 3 any other single file, 4
    // exactly a and b or g and h, 5 the rest. The named bytes are tested before the bit count, so
    // they never fall into class 3.
    if (b == 0) cls = 0;
    else if (b == 1 || b == 128) cls = 1;
    else if (b == 2 || b == 64) cls = 2;
    else if (ByteBitCount[b] == 1) cls = 3;
    else if (b == 3 || b == 192) cls = 4;
    else cls = 5;
    PawnFileClass[b] = cls;
  }
}

void BuildPieceSquareTables() {
  struct { int code; const int16_t* mg; const int16_t* eg; } const tables[] = {
      {KING, PstKingMg, PstKingEg},       {KNIGHT, PstKnightMg, PstKnightEg},
      {PAWN, PstPawnMg, PstPawnEg},       {ROOK, PstRookMg, PstRookEg},
      {BISHOP, PstBishopMg, PstBishopEg}, {QUEEN, PstQueenMg, PstQueenEg}};
  // Clears all eight codes first, so codes missing from the list below stay zero.
  for (int code = 0; code < 8; code++)
    for (int c = 0; c < 2; c++)
      for (int s = 0; s < 64; s++) PieceSquareTable[code][c][s] = 0;
  for (const auto& t : tables)
    for (int s = 0; s < 64; s++) {
      PieceSquareTable[t.code][BLACK][s] = MakeScorePair(t.mg[s], t.eg[s]);
      // The source tables are laid out for Black; White reads the vertically mirrored square, so
      // e2 (12) takes entry 52 (e7).
      PieceSquareTable[t.code][WHITE][s] = MakeScorePair(t.mg[s ^ 56], t.eg[s ^ 56]);
    }
  for (int code = 0; code < 8; code++)
    for (int s = 0; s < 64; s++) {
      // Index 0 of PstBuiltIn holds the middlegame value and index 1 the endgame value, mirrored
      // for White in the same way.
      MoveGainTableMg[code][BLACK][s] = PstBuiltIn[code][0][s];
      MoveGainTableEg[code][BLACK][s] = PstBuiltIn[code][1][s];
      MoveGainTableMg[code][WHITE][s] = PstBuiltIn[code][0][s ^ 56];
      MoveGainTableEg[code][WHITE][s] = PstBuiltIn[code][1][s ^ 56];
    }
}

void InitKnightDistance() {
  for (int from = 0; from < 64; from++) {
    for (int to = 0; to < 64; to++) KnightDistance[from][to] = 0;
    // The start square counts as reached, so it keeps distance 0; the search ends when a step
    // finds no new square.
    uint64_t reached = Bit(from), frontier = Bit(from);
    for (int step = 1; frontier; step++) {
      uint64_t next = 0;
      for (uint64_t f = frontier; f; f &= f - 1) next |= KnightAttacks[__builtin_ctzll(f)];
      next &= ~reached;
      for (uint64_t n = next; n; n &= n - 1) KnightDistance[from][__builtin_ctzll(n)] = step;
      reached |= next;
      frontier = next;
    }
  }
}

void InitKnightIntercept() {
  // Each king square writes only its own column of the table, so any split
  // among threads builds the same table (about 15 million instructions).
  [[maybe_unused]] const int threads = ParallelThreads(15000000);
#ifdef _OPENMP
#pragma omp parallel for schedule(static) num_threads(threads) if (threads > 1)
#endif
  for (int king = 0; king < 64; king++) {
    for (int pawn = 8; pawn < 56; pawn++) {
      uint64_t knights = 0;
      for (int n = 0; n < 64; n++) {
        bool caught = false;
        // Follows the pawn l steps toward rank 1 (q = pawn - 8l). The knight catches it when it
        // reaches q within l + 1 moves. Example: a pawn on d3 with l = 2 is met on d1 by any
        // knight at most 3 moves from d1.
        for (int l = 0; l <= (pawn >> 3) && !caught; l++) {
          const int q = pawn - 8 * l;
          const int d = KnightDistance[q][n];
          if (d <= l + 1) {
            caught = true;
          } else if (d == l + 2) {
            // A shortest route through a square that checks the king gains a tempo.
            for (uint64_t t = KnightAttacks[king]; t && !caught; t &= t - 1) {
              const int sq = __builtin_ctzll(t);
              if (KnightDistance[n][sq] + KnightDistance[sq][q] - 1 <= l + 1) caught = true;
            }
          }
        }
        if (caught) knights |= Bit(n);
      }
      // Rows are indexed by pawn square minus 8, so row 0 is the first square of rank 2.
      KnightIntercept[pawn - 8][king] = knights;
    }
  }
}
