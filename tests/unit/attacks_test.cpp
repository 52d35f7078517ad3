// Attack tables and magic lookups against naive board walks.
#include <gtest/gtest.h>
#include <initializer_list>
#include "board/attacks.h"
#include "board/position.h"

namespace {

// Maps a square name to its index as rank * 8 + file, so "a1" is 0, "h8" is 63 and "e4" is (4 - 1)
// * 8 + 4 = 28.
int Sq(const char* s) { return (s[1] - '1') * 8 + (s[0] - 'a'); }

uint64_t Set(std::initializer_list<const char*> squares) {
  uint64_t b = 0;
  for (const char* s : squares) b |= Bit(Sq(s));
  return b;
}

// Slider attacks by walking the board square by square.
uint64_t NaiveSlider(int sq, uint64_t occ, std::initializer_list<std::pair<int, int>> dirs) {
  // Each direction walks until it leaves the board; the first occupied square is included as
  // attacked and ends that direction, which is the result the magic lookups must reproduce.
  uint64_t att = 0;
  for (auto [df, dr] : dirs) {
    int f = FileOf(sq) + df, r = RankOf(sq) + dr;
    while (f >= 0 && f < 8 && r >= 0 && r < 8) {
      att |= Bit(r * 8 + f);
      if (occ & Bit(r * 8 + f)) break;
      f += df;
      r += dr;
    }
  }
  return att;
}

uint64_t NaiveRook(int sq, uint64_t occ) { return NaiveSlider(sq, occ, {{1, 0}, {-1, 0}, {0, 1}, {0, -1}}); }
uint64_t NaiveBishop(int sq, uint64_t occ) { return NaiveSlider(sq, occ, {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}}); }

// The multipliers of a1 and h8 must equal these fixed values.
TEST(Magics, MultipliersOfTheCornersReproduce) {
  EXPECT_EQ(RookMagic[0], 0x008000400020801AULL);
  EXPECT_EQ(RookMagic[63], 0x0012192404430182ULL);
  EXPECT_EQ(BishopMagic[0], 0x4404700420508600ULL);
  EXPECT_EQ(BishopMagic[63], 0x4002901008831040ULL);
}

// Every relevant occupancy subset of every square, plus the same subset with
// men added outside the mask (which must not change the lookup).
TEST(Magics, EveryOccupancySubsetMatchesARayWalk) {
  for (int sq = 0; sq < 64; sq++) {
    for (int kind = 0; kind < 2; kind++) {
      uint64_t mask = kind ? BishopMask[sq] : RookMask[sq];
      uint64_t sub = 0;
      do {
        // Three occupancies per subset: the subset alone, plus a fixed set of men outside the
        // mask, plus every square outside the mask except sq. The naive walk sees all of them, so
        // agreement shows men outside the mask never change the lookup.
        const uint64_t noises[3] = {0, ~mask & 0x8100000000000081ULL, ~mask & ~Bit(sq)};
        for (uint64_t noise : noises) {
          uint64_t occ = sub | noise;
          if (kind)
            ASSERT_EQ(BishopAttacks(sq, occ), NaiveBishop(sq, occ)) << sq << " " << occ;
          else
            ASSERT_EQ(RookAttacks(sq, occ), NaiveRook(sq, occ)) << sq << " " << occ;
        }
        // Steps through every subset of mask: for mask 0b1010 the values run 0, 0b0010, 0b1000,
        // 0b1010 and then wrap back to 0, which ends the loop.
        sub = (sub - mask) & mask;
      } while (sub);
    }
  }
}

// Each square's slice must start where the previous one ended, holding 2^(mask bits) entries, so
// the sums land exactly on the table sizes.
TEST(Magics, SlicesFillTheTablesExactly) {
  int rook = 0, bishop = 0;
  for (int sq = 0; sq < 64; sq++) {
    EXPECT_EQ(RookAttackPtr[sq], RookTable + rook);
    EXPECT_EQ(BishopAttackPtr[sq], BishopTable + bishop);
    rook += 1 << PopCount(RookMask[sq]);
    bishop += 1 << PopCount(BishopMask[sq]);
    // The shift keeps only the top popcount bits of the product as the index.
    EXPECT_EQ(RookShift[sq], 64 - PopCount(RookMask[sq]));
    EXPECT_EQ(BishopPseudoAttacks[sq], NaiveBishop(sq, 0));
    EXPECT_EQ(QueenPseudoAttacks[sq], NaiveBishop(sq, 0) | NaiveRook(sq, 0));
  }
  EXPECT_EQ(rook, ROOK_TABLE_SIZE);
  EXPECT_EQ(bishop, BISHOP_TABLE_SIZE);
  // The relevant squares exclude the board edges: a2..a7 and b1..g1 give 12 for a1, and d2, d3,
  // d5..d7 with b4, c4, e4..g4 give 10 for d4.
  EXPECT_EQ(PopCount(RookMask[Sq("a1")]), 12);
  EXPECT_EQ(PopCount(RookMask[Sq("d4")]), 10);
  // The blockers a3 and c1 are themselves attacked; nothing beyond them is.
  EXPECT_EQ(RookAttacks(Sq("a1"), Set({"a3", "c1"})), Set({"a2", "a3", "b1", "c1"}));
}

TEST(BitRoutines, ScansAndCounts) {
  struct Case { uint64_t set; int low, high, count; };
  const Case cases[] = {
      {1, 0, 0, 1},
      {0x8000000000000000ULL, 63, 63, 1},
      {0x8000000000000001ULL, 0, 63, 2},
      {0x00F0000000001000ULL, 12, 55, 5},
      {~0ULL, 0, 63, 64},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LowestBit(c.set), c.low);
    EXPECT_EQ(HighestBit(c.set), c.high);
    EXPECT_EQ(PopCount(c.set), c.count);
    uint64_t a = c.set, b = c.set;
    // Each pop returns the bit's index and clears just that bit from the word.
    EXPECT_EQ(PopLowestBit(&a), c.low);
    EXPECT_EQ(a, c.set & (c.set - 1));
    EXPECT_EQ(PopHighestBit(&b), c.high);
    EXPECT_EQ(b, c.set & ~Bit(c.high));
  }
  EXPECT_EQ(PopCount(0), 0);
}

// InBetween includes the first square and excludes the second; it is empty for equal squares or
// squares off a common line. Rays[d][sq] runs from sq with the index falling by d and stops at the
// edge instead of wrapping, so Rays[1][a4] is empty.
TEST(LineTables, EdgeCases) {
  struct Case { const char* name; uint64_t got, want; };
  const Case cases[] = {
      {"InBetween e1 e4", InBetween[Sq("e1")][Sq("e4")], Set({"e1", "e2", "e3"})},
      {"InBetween e4 e1", InBetween[Sq("e4")][Sq("e1")], Set({"e4", "e3", "e2"})},
      {"InBetween e1 e2", InBetween[Sq("e1")][Sq("e2")], Set({"e1"})},
      {"InBetween e1 e1", InBetween[Sq("e1")][Sq("e1")], 0},
      {"InBetween a1 b3", InBetween[Sq("a1")][Sq("b3")], 0},
      {"InBetween h1 a8", InBetween[Sq("h1")][Sq("a8")], Set({"h1", "g2", "f3", "e4", "d5", "c6", "b7"})},
      {"Rays +9 a1", Rays[9][Sq("a1")], 0},
      {"Rays -9 h8", Rays[-9][Sq("h8")], 0},
      {"Rays -9 a1", Rays[-9][Sq("a1")], Set({"b2", "c3", "d4", "e5", "f6", "g7", "h8"})},
      {"Rays +8 e4", Rays[8][Sq("e4")], Set({"e3", "e2", "e1"})},
      {"Rays -1 e4", Rays[-1][Sq("e4")], Set({"f4", "g4", "h4"})},
      {"Rays +1 a4", Rays[1][Sq("a4")], 0},
      {"Rays -7 h1", Rays[-7][Sq("h1")], Set({"g2", "f3", "e4", "d5", "c6", "b7", "a8"})},
      {"PawnAttacks W h2", PawnAttacks[WHITE][Sq("h2")], Set({"g3"})},
      {"PawnAttacks W a8", PawnAttacks[WHITE][Sq("a8")], 0},
      {"PawnAttacks B a1", PawnAttacks[BLACK][Sq("a1")], 0},
      {"PawnAttacks B e5", PawnAttacks[BLACK][Sq("e5")], Set({"d4", "f4"})},
      {"PassedPawnMask W a7", PassedPawnMask[WHITE][Sq("a7")], Set({"a8", "b8"})},
      {"PassedPawnMask B h2", PassedPawnMask[BLACK][Sq("h2")], Set({"g1", "h1"})},
      {"PassedPawnMask W h8", PassedPawnMask[WHITE][Sq("h8")], 0},
      {"RectangleMask b2 c4", RectangleMask[Sq("c4")][Sq("b2")], Set({"b2", "c2", "b3", "c3", "b4", "c4"})},
      {"RectangleMask d5 d5", RectangleMask[Sq("d5")][Sq("d5")], Set({"d5"})},
      {"KnightAttacks a1", KnightAttacks[Sq("a1")], Set({"b3", "c2"})},
      {"KingAttacks h8", KingAttacks[Sq("h8")], Set({"g8", "g7", "h7"})},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
  // Index 64 of every ray direction must be empty.
  for (int d : {1, -1, 7, -7, 8, -8, 9, -9}) EXPECT_EQ(Rays[d][64], 0u) << d;

  // Direction[a][b] is the step that carries b towards a, 0 off a line or for equal squares.
  EXPECT_EQ(Direction[Sq("h8")][Sq("a1")], 9);
  EXPECT_EQ(Direction[Sq("a1")][Sq("h8")], -9);
  EXPECT_EQ(Direction[Sq("b1")][Sq("a3")], 0);
  EXPECT_EQ(Direction[Sq("e4")][Sq("e1")], 8);
  EXPECT_EQ(Direction[Sq("a8")][Sq("h1")], 7);
  EXPECT_EQ(Direction[Sq("e4")][Sq("e4")], 0);
}

// Every pair of squares: InBetween, Direction and Rays agree with each other.
TEST(LineTables, ConsistentOverAllPairs) {
  for (int a = 0; a < 64; a++) {
    for (int b = 0; b < 64; b++) {
      int d = Direction[a][b];
      // Two distinct squares share a line on the same file, rank, or either diagonal.
      bool line = a != b && (FileOf(a) == FileOf(b) || RankOf(a) == RankOf(b) ||
                             FileOf(a) - FileOf(b) == RankOf(a) - RankOf(b) ||
                             FileOf(a) - FileOf(b) == RankOf(b) - RankOf(a));
      ASSERT_EQ(d != 0, line) << a << " " << b;
      if (!line) {
        EXPECT_EQ(InBetween[a][b], 0u);
        continue;
      }
      EXPECT_TRUE(Rays[d][a] & Bit(b));
      // For e1 and e4, d is -8: Rays[-8][e1] is e2..e8, minus Rays[-8][e4] (e5..e8) and e4 leaves
      // e2, e3, and adding e1 gives e1, e2, e3.
      EXPECT_EQ(InBetween[a][b], (Rays[d][a] & ~Rays[d][b] & ~Bit(b)) | Bit(a));
    }
  }
}

TEST(RayAttacks, StepsAndNonSteps) {
  // RayAttacks reads the global board's occupancy, so the test saves it and restores it at the
  // end.
  ThreadBoard saved = thread_board;
  thread_board.AllPieces = 0;
  // A step that is no line direction, or 0, attacks nothing.
  EXPECT_EQ(RayAttacks(Sq("e4"), 5), 0u);
  EXPECT_EQ(RayAttacks(Sq("e4"), 0), 0u);
  EXPECT_EQ(RayAttacks(Sq("e4"), 8), Set({"e3", "e2", "e1"}));
  thread_board.AllPieces = Set({"g6", "e8"});
  // The ray stops at and includes the first occupied square, g6.
  EXPECT_EQ(RayAttacks(Sq("e4"), -9), Set({"f5", "g6"}));
  EXPECT_EQ(RayAttacks(Sq("e4"), -8), Set({"e5", "e6", "e7", "e8"}));
  thread_board = saved;
}

}  // namespace
