// Perft counts of the standard positions at small depths.
#include <gtest/gtest.h>
#include "board/perft.h"
#include "board_fixture.h"

namespace {

uint64_t Count(const char* fen, int depth) {
  fixture::SetFen(fen);
  fixture::ResetOrderingState();
  // Perft adds to PerftLeaves rather than setting it, so the counter is zeroed before each count;
  // otherwise a case would include the leaves of the case before it.
  PerftLeaves = 0;
  Perft(depth);
  return PerftLeaves;
}

TEST(Perft, StandardPositions) {
  struct Case { const char* fen; int depth; uint64_t leaves; };
  // Each case pairs a FEN with a depth and its expected leaf count; from the start position, 20
  // moves at depth 1 give 20 × 20 = 400 leaves at depth 2.
  const Case cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 1, 20},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 2, 400},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 4, 197281},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 3, 97862},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 4, 43238},
      {"r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ -", 3, 9467},
      {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -", 3, 62379},
      {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -", 3, 89890},
  };
  // A mismatch reports the FEN and depth, so the failing position can be told apart from the
  // others.
  for (const Case& c : cases) EXPECT_EQ(Count(c.fen, c.depth), c.leaves) << c.fen << " depth " << c.depth;
}

}  // namespace
