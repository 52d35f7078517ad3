// The MT19937-64 generator and the order in which the keys are drawn.
#include <gtest/gtest.h>
#include <vector>
#include "board/position.h"
#include "board/zobrist.h"

namespace {

// Checks the 64-bit Mersenne Twister against known outputs of its array seeding and its
// single-value seeding. It then checks that the hash keys were drawn from the reference-seeded
// stream in a fixed order: first the piece keys, then 16 castle keys, then 8 en passant keys, 792
// draws in all. A last test makes a double pawn push and checks that the position key gains the en
// passant key only when a black pawn stands beside the arrival square. The helper reseeds the
// global generator, so every call restarts the same stream.
std::vector<uint64_t> DrawsAfterReferenceSeed(int n) {
  static const uint64_t seed[4] = {0x12345ULL, 0x23456ULL, 0x34567ULL, 0x45678ULL};
  SeedRand64ByArray(seed, 4);
  std::vector<uint64_t> v(n);
  for (auto& x : v) x = Rand64();
  return v;
}

TEST(Rand64, ReferenceOutputsOfTheArraySeeding) {
  const auto v = DrawsAfterReferenceSeed(5);
  const uint64_t expected[5] = {7266447313870364031ULL, 4946485549665804864ULL, 16945909448695747420ULL,
                                16394063075524226720ULL, 4873882236456199058ULL};
  for (int i = 0; i < 5; i++) EXPECT_EQ(v[i], expected[i]) << "output " << i;
}

// The single-value seeding, checked with the well-known 10000th output of
// the generator seeded with 5489.
TEST(Rand64, TenThousandthOutputOfTheDefaultSeed) {
  SeedRand64(5489);
  uint64_t x = 0;
  for (int i = 0; i < 10000; i++) x = Rand64();
  EXPECT_EQ(x, 9981545732273789042ULL);
}

TEST(HashKeys, DrawOrder) {
  const auto v = DrawsAfterReferenceSeed(792);
  // The piece keys take 12 draws per square, colour varying fastest, so the index is square*12 +
  // piece slot*2 + colour; for example, white pawn on square 1 is 1*12 + 0 = 12.
  EXPECT_EQ(ZobristKeys[WHITE][PAWN][0], v[0]);
  EXPECT_EQ(ZobristKeys[BLACK][PAWN][0], v[1]);
  EXPECT_EQ(ZobristKeys[WHITE][KNIGHT][0], v[2]);
  EXPECT_EQ(ZobristKeys[BLACK][BISHOP][0], v[5]);
  EXPECT_EQ(ZobristKeys[WHITE][ROOK][0], v[6]);
  EXPECT_EQ(ZobristKeys[BLACK][QUEEN][0], v[9]);
  EXPECT_EQ(ZobristKeys[WHITE][KING][0], v[10]);
  EXPECT_EQ(ZobristKeys[WHITE][PAWN][1], v[12]);
  // The last piece key is 63*12 + 11 = 767.
  EXPECT_EQ(ZobristKeys[BLACK][KING][63], v[767]);
  for (int i = 0; i < 16; i++) EXPECT_EQ(CastleKeys[i], v[768 + i]);
  for (int i = 0; i < 8; i++) EXPECT_EQ(EpKeys[i], v[784 + i]);
  for (int c = 0; c < 2; c++)
    for (int sq = 0; sq < 64; sq++) {
      // The unused piece slots stay zero, so XOR-ing them into a key changes nothing.
      EXPECT_EQ(ZobristKeys[c][NO_PIECE][sq], 0u);
      EXPECT_EQ(ZobristKeys[c][4][sq], 0u);
    }
}

// Start position after 1. e4, with or without a black pawn beside e4.
TEST(PositionKey, EnPassantTermOnlyWithAPawnBeside) {
  struct {
    int blackPawnSquare;  // -1: none
    bool epTerm;
  } cases[] = {{-1, false}, {27 /* d4 */, true}, {29 /* f4 */, true}, {26 /* c4 */, false}};
  for (const auto& c : cases) {
    GamePly = 0;
    ClearBoard();
    PutPiece(4, WHITE, KING);
    PutPiece(60, BLACK, KING);
    PutPiece(12, WHITE, PAWN);
    if (c.blackPawnSquare >= 0) PutPiece(c.blackPawnSquare, BLACK, PAWN);
    thread_board.SideToMove = WHITE;
    thread_board.CastlingRights = 0;
    make_move(MOVE_MAKE(12, 28, PAWN), 1);
    // PositionKey is expected to fold in the castle key for the current rights, which are 0 here.
    const uint64_t base = thread_board.Key ^ CastleKeys[0];
    // The pawn lands on e4, file index 4, so the en passant term is EpKeys[4].
    EXPECT_EQ(PositionKey(), c.epTerm ? base ^ EpKeys[4] : base) << c.blackPawnSquare;
    unmake_move();
  }
}

}  // namespace
