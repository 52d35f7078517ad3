// Start-up tables of the evaluation: masks, byte tables, knight tables and
// the piece-square tables.
#include <gtest/gtest.h>

#include <algorithm>

#include "board/attacks.h"
#include "board/position.h"
#include "eval/params.h"
#include "eval/setup_tables.h"
#include "eval/sigmoid.h"

namespace {
// Single-bit mask of a square numbered rank-major from a1 = 0, so a2 = 8 and h8 = 63.
constexpr uint64_t B(int sq) { return uint64_t(1) << sq; }
// Only the squares these tests use are named. The file is sq & 7 and the rank is sq >> 3.
enum : int { a1 = 0, b1, c1, d1, e1, f1, g1, h1, a2 = 8, b2, c2, d2, e2, f2, g2, h2,
             a3 = 16, b3, c3, a4 = 24, e4 = 28, e5 = 36, h6 = 47, a7 = 48, b7, h7 = 55,
             a8 = 56, b8, h8 = 63 };
}  // namespace

// A zero byte has no set bit, so both bit lookups give 8 for it. 0x50 has bits 4 and 6, giving low
// 4 and high 6.
TEST(SetupTables, ByteTables) {
  EXPECT_EQ(ByteHighBit[0], 8);
  EXPECT_EQ(ByteLowBit[0], 8);
  EXPECT_EQ(ByteHighBit[0x50], 6);
  EXPECT_EQ(ByteLowBit[0x50], 4);
  EXPECT_EQ(ByteBitCount[255], 8);
  EXPECT_EQ(ByteReverse[0], 0);
  EXPECT_EQ(ByteReverse[1], 128);
  EXPECT_EQ(ByteReverse[2], 64);
  EXPECT_EQ(ByteReverse[3], 192);
  // Single files map symmetrically from the edges: 1/128 give 1, 2/64 give 2, 4/32 give 3. The
  // sets 3 and 192 give 4, while 129, 6 and 255 give 5.
  struct Case { int files, cls; };
  const Case classes[] = {{0, 0}, {1, 1}, {128, 1}, {2, 2}, {64, 2}, {4, 3}, {32, 3},
                          {3, 4}, {192, 4}, {129, 5}, {6, 5}, {255, 5}};
  for (const Case& c : classes) EXPECT_EQ(PawnFileClass[c.files], c.cls) << c.files;
}

TEST(SetupTables, Masks) {
  EXPECT_EQ(RanksAbove[h8], 0u);
  EXPECT_EQ(RanksBelow[a1], 0u);
  // e4 is square 28, so the ranks above it start at bit 32 (rank 5).
  EXPECT_EQ(RanksAbove[e4], ~uint64_t(0) << 32);
  EXPECT_EQ(FileAheadWhite[a8], 0u);
  EXPECT_EQ(FileAheadBlack[h1], 0u);
  EXPECT_EQ(FileAheadWhite[e4], B(e5) | B(e5 + 8) | B(e5 + 16) | B(e5 + 24));
  EXPECT_EQ(AdjacentFiles[a3], 0x0202020202020202ULL);
  EXPECT_EQ(NotFileMask[0], ~0x0101010101010101ULL);
  // On an edge file only two front squares exist, and on the last rank none.
  EXPECT_EQ(FrontThreeWhite[a2], B(a3) | B(b3));
  EXPECT_EQ(FrontThreeBlack[b2], B(a1) | B(b1) | B(c1));
  EXPECT_EQ(FrontThreeWhite[b8], 0u);
  EXPECT_EQ(LightSquares & B(a1), 0u);
  EXPECT_NE(LightSquares & B(b1), 0u);
  EXPECT_EQ(LightSquares | DarkSquares, ~uint64_t(0));
  // Index 2 holds the g1, h1, h2 corner and index 11 the a8, b8, a7 corner.
  EXPECT_EQ(TrappedRookMask[2], B(g1) | B(h1) | B(h2));
  EXPECT_EQ(TrappedRookMask[11], B(a8) | B(b8) | B(a7));
}

TEST(SetupTables, SquareOfThePawn) {
  // Builds ranks 3 to 8 on files a to f, a 6 by 6 block.
  uint64_t filesAtoF = 0;
  for (int r = 2; r < 8; r++)
    for (int f = 0; f < 6; f++) filesAtoF |= B(r * 8 + f);
  EXPECT_EQ(WhitePawnSquare[a2], filesAtoF);
  // a2 and a3 share one square, both reaching a8 in the same count of moves.
  EXPECT_EQ(WhitePawnSquare[a2], WhitePawnSquare[a3]);
  EXPECT_EQ(WhitePawnSquare[a7], B(a7) | B(b7) | B(a8) | B(b8));
  // The wide square of a black pawn on a2 is the 3 by 3 block a1 to c3.
  EXPECT_EQ(BlackPawnSquareWide[a2], B(a1) | B(b1) | B(c1) | B(a2) | B(b2) | B(c2) | B(a3) | B(b3) | B(c3));
  EXPECT_EQ(BlackPawnSquare[h7], BlackPawnSquare[h6]);
  // Beyond the narrow a7 square this adds a6, b6, c7 (a7 + 2), c6 (a7 - 6) and c8 (a7 + 10).
  EXPECT_EQ(WhitePawnSquareWide[a7], B(a7) | B(b7) | B(a8) | B(b8) | B(a7 - 8) | B(b7 - 8) | B(a7 + 2) |
                                         B(a7 - 6) | B(a7 + 10));
}

TEST(SetupTables, EdgeOpposition) {
  // Entries are stored as 63 minus the square, a 180-degree turn of the board. The central e4 has
  // none.
  EXPECT_EQ(EdgeOpposition[e4], 0u);
  EXPECT_EQ(EdgeOpposition[b1], B(63 - b3));
  EXPECT_EQ(EdgeOpposition[a4], B(63 - (a4 + 2)));
  EXPECT_EQ(EdgeOpposition[a1], B(63 - a3) | B(63 - c1) | B(63 - b3) | B(63 - c2));
  EXPECT_EQ(EdgeOpposition[h8], B(63 - h6) | B(63 - (h8 - 2)) | B(63 - (h6 - 1)) | B(63 - (h8 - 10)));
}

TEST(SetupTables, KnightTables) {
  EXPECT_EQ(KnightDistance[a1][b3], 1);
  EXPECT_EQ(KnightDistance[a1][h8], 6);
  // Although a1 and b2 are diagonal neighbours, a knight needs 4 moves between them.
  EXPECT_EQ(KnightDistance[a1][b2], 4);
  EXPECT_EQ(KnightDistance[e4][e4], 0);
  // The first index is given as a square minus 8. Row e5 - 8 (square 28) is all ones for every k.
  for (int k = 0; k < 64; k++) EXPECT_EQ(KnightIntercept[e5 - 8][k], ~uint64_t(0)) << k;
  EXPECT_EQ(KnightIntercept[e4 - 8][h1] & B(a8), 0u);
  EXPECT_NE(KnightIntercept[a2 - 8][a1] & B(f1), 0u);
  EXPECT_EQ(KnightIntercept[a2 - 8][h8] & B(f1), 0u);
}

TEST(SetupTables, PieceSquareTables) {
  for (int c = 0; c < 2; c++)
    for (int s = 0; s < 64; s++) {
      EXPECT_EQ(PieceSquareTable[NO_PIECE][c][s], 0);
      EXPECT_EQ(PieceSquareTable[4][c][s], 0);
    }
  // The white king on g1 reads the black entry of g8: the asymmetric 15.
  EXPECT_EQ(ScorePairMg(PieceSquareTable[KING][WHITE][g1]), 15);
  EXPECT_EQ(ScorePairMg(PieceSquareTable[KING][WHITE][b1]), 19);
  EXPECT_EQ(ScorePairEg(PieceSquareTable[KING][BLACK][a8]), -76);
  // e4 ^ 56 flips the rank: 28 ^ 56 = 36, which is e5. The black pawn entry on e4 equals the white
  // one on e5 this way.
  EXPECT_EQ(PieceSquareTable[PAWN][WHITE][e4], PieceSquareTable[PAWN][BLACK][e4 ^ 56]);
  EXPECT_EQ(MoveGainTableMg[KNIGHT][WHITE][a1], -38);
  EXPECT_EQ(MoveGainTableEg[QUEEN][BLACK][e4], 8);
  // "selftest" packs the loaded (symmetric) parameter tables; twice gives
  // the same table, and the white king on g1 then reads the b-file value.
  ScorePair startup[8][2][64], once[8][2][64];
  // The global table is saved before rebuilding because BuildPieceSquareTables overwrites it. The
  // copy is put back at the end for other tests.
  std::copy(&PieceSquareTable[0][0][0], &PieceSquareTable[0][0][0] + 8 * 2 * 64, &startup[0][0][0]);
  BuildPieceSquareTables();
  std::copy(&PieceSquareTable[0][0][0], &PieceSquareTable[0][0][0] + 8 * 2 * 64, &once[0][0][0]);
  // A second build must match the first, so building is repeatable.
  BuildPieceSquareTables();
  EXPECT_TRUE(std::equal(&once[0][0][0], &once[0][0][0] + 8 * 2 * 64, &PieceSquareTable[0][0][0]));
  // After the rebuild, g1 reads 19, which b1 read at start-up.
  EXPECT_EQ(ScorePairMg(PieceSquareTable[KING][WHITE][g1]), 19);
  // c1 + 32 is c5.
  EXPECT_EQ(ScorePairMg(PieceSquareTable[KING][WHITE][c1 + 32]), -15) << "the file's c-file value";
  std::copy(&startup[0][0][0], &startup[0][0][0] + 8 * 2 * 64, &PieceSquareTable[0][0][0]);
}

TEST(ScorePairs, PackingAndSigmoidEdges) {
  ScorePair p[8];
  int32_t mg[8] = {1, -5, 0, 300, -32768, 32767, 7, 0}, eg[8] = {-1, -7, -1, -300, 0, -32768, 7, 1};
  PackPairs8(mg, eg, p);
  // 65535 equals 1 * 65536 + (-1), consistent with mg in the upper half and a signed eg in the
  // lower.
  EXPECT_EQ(p[0], 65535);
  for (int i = 0; i < 8; i++) {
    EXPECT_EQ(ScorePairMg(p[i]), mg[i]) << i;
    EXPECT_EQ(ScorePairEg(p[i]), eg[i]) << i;
  }
  // Negating the second argument negates the result (23 and -23). Equal third and fourth
  // arguments, or a zero second argument, give 0.
  EXPECT_EQ(SigmoidValue(100, 1000, 10, 11), 23);
  EXPECT_EQ(SigmoidValue(100, 1000, 10, 10), 0);
  EXPECT_EQ(SigmoidValue(100, 0, 10, 3), 0);
  EXPECT_EQ(SigmoidValue(100, -1000, 10, 11), -23);
  EXPECT_EQ(PressureSigmoid[0], 0) << "centre 0 with the built-in parameters";
  EXPECT_EQ(HorrorSigmoid[1000], 256);
  EXPECT_EQ(PawnEndgameSigmoid[150], 0);
  EXPECT_EQ(AttackHorrorSigmoid[200], 0);
  // Out-of-range inputs clamp to the ends: -5 gives 0 and 70 gives 63; -1 gives 0 and 600 gives
  // 511.
  EXPECT_EQ(PressureSigmoidIndex(-5), 0);
  EXPECT_EQ(PressureSigmoidIndex(70), 63);
  EXPECT_EQ(HorrorWeightIndex(-1), 0);
  EXPECT_EQ(HorrorWeightIndex(600), 511);
}
