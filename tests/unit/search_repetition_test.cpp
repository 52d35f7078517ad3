// Repetition inside the search (repeated and upcoming positions), the table
// of reversible man moves, and the threefold adjudication of the root.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_fixture.h"
#include "board/zobrist.h"
#include "search/hash.h"
#include "search/repetition.h"
#include "search/root.h"

namespace {

class RepetitionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!RepetitionTable) {
      AllocRepetitionTable();
      BuildRepetitionTable();
    }
  }
  // Plays moves given as coordinate texts with the game history kept.
  static void Play(const std::vector<std::string>& moves) {
    for (const std::string& m : moves) make_move(ParseMoveText(m.c_str()), 1);
  }
};

// Looks for a move in the table under the key difference of its man.
bool TableHolds(int colour, int piece, int a, int b) {
  const uint64_t key = ZobristKeys[colour][piece][a] ^ ZobristKeys[colour][piece][b];
  const RepetitionBucket& bucket = RepetitionTable[key & (REPETITION_BUCKETS - 1)];
  for (int j = 0; j < 4; j++) {
    if (bucket.Key[j] != key) continue;
    const int m = uint16_t(bucket.Move[j]);
    const int from = m & 63, to = (m >> 6) & 63;
    return (m >> 12) == piece && ((from == a && to == b) || (from == b && to == a));
  }
  return false;
}

TEST_F(RepetitionTest, TableKeepsOneEntryPerManAndSquarePair) {
  const int c1 = fixture::Sq("c1"), f4 = fixture::Sq("f4"), a1 = fixture::Sq("a1"), a8 = fixture::Sq("a8");
  for (int colour : {WHITE, BLACK}) {
    EXPECT_TRUE(TableHolds(colour, BISHOP, c1, f4));
    EXPECT_TRUE(TableHolds(colour, QUEEN, c1, f4));
    EXPECT_TRUE(TableHolds(colour, ROOK, a1, a8));
    EXPECT_TRUE(TableHolds(colour, KNIGHT, fixture::Sq("g1"), fixture::Sq("f3")));
    EXPECT_TRUE(TableHolds(colour, KING, fixture::Sq("e1"), fixture::Sq("f2")));
    EXPECT_FALSE(TableHolds(colour, ROOK, c1, f4));
  }
  const uint64_t bishop = ZobristKeys[WHITE][BISHOP][c1] ^ ZobristKeys[WHITE][BISHOP][f4];
  const uint64_t queen = ZobristKeys[WHITE][QUEEN][c1] ^ ZobristKeys[WHITE][QUEEN][f4];
  EXPECT_NE(bishop, queen);
}

TEST_F(RepetitionTest, KnightsThereAndBackRepeatAtTheFourthPly) {
  fixture::SetFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  Play({"b1c3", "g8f6", "c3b1"});
  EXPECT_FALSE(SearchDrawDetected(100, 0));
  Play({"f6g8"});
  EXPECT_EQ(thread_board.Rule50, 4);
  EXPECT_TRUE(SearchDrawDetected(100, 0));
  // The same position with a fifty-move counter below 3 is not tested.
  thread_board.Rule50 = 2;
  EXPECT_FALSE(SearchDrawDetected(100, 0));
}

TEST_F(RepetitionTest, NullMoveAndIrreversibleMovesStopTheScan) {
  fixture::SetFen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  Play({"a1a2", "e8d8", "a2a1", "d8e8"});
  EXPECT_TRUE(SearchDrawDetected(100, 0));
  // Six plies: the position four plies back repeats, unless the move in
  // between is a null move.
  fixture::SetFen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  Play({"a1a2", "e8d8", "a2a1", "d8e8", "a1a2", "e8d8"});
  EXPECT_TRUE(SearchDrawDetected(100, 0));
  GameHistory[2].Move = 0;
  EXPECT_FALSE(SearchDrawDetected(100, 0));
  // A null move among the three latest plies, where the fifty-move counter
  // (which counts it as a ply) no longer rules one out, stops it as well.
  for (int null : {1, 2, 3}) {
    fixture::SetFen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    Play({"a1a2", "e8d8", "a2a1", "d8e8"});
    GameHistory[null].Move = 0;
    EXPECT_FALSE(SearchDrawDetected(100, 0)) << null;
  }
  // Fifty moves.
  fixture::SetFen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  thread_board.Rule50 = 100;
  EXPECT_TRUE(SearchDrawDetected(100, 0));
}

TEST_F(RepetitionTest, UpcomingRepetitionNeedsAFreeLineAndBetaAtMostZero) {
  // White's rook went a1-a4, Black's king e8-d8-e8: the rook can go back.
  fixture::SetFen("4k3/8/8/8/8/8/8/R3K3 b - - 5 1");
  Play({"e8d8", "a1a4", "d8e8"});
  // Rule50 is 8; White to move can play a4-a1 and repeat.
  EXPECT_TRUE(SearchDrawDetected(0, 0));
  EXPECT_FALSE(SearchDrawDetected(1, 0));
  // The table lookup: the rook on a4 goes back to a1 along a free file only.
  const uint64_t rookA1A4 = ZobristKeys[WHITE][ROOK][fixture::Sq("a1")] ^ ZobristKeys[WHITE][ROOK][fixture::Sq("a4")];
  fixture::SetFen("4k3/8/8/8/R7/8/8/4K3 w - - 0 1");
  EXPECT_TRUE(UpcomingRepetitionMove(rookA1A4));
  fixture::SetFen("4k3/8/8/8/R7/8/N7/4K3 w - - 0 1");
  EXPECT_FALSE(UpcomingRepetitionMove(rookA1A4));
  // A man of the other side on a4 is not the side to move's rook.
  fixture::SetFen("4k3/8/8/8/R7/8/8/4K3 b - - 0 1");
  EXPECT_FALSE(UpcomingRepetitionMove(rookA1A4));
}

TEST_F(RepetitionTest, ThreefoldAdjudicationCountsTwoEarlierOccurrences) {
  fixture::SetFen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  Play({"a1a2", "e8d8", "a2a1", "d8e8"});
  EXPECT_EQ(IsRepetitionDraw(), 0);
  Play({"a1a2", "e8d8", "a2a1", "d8e8"});
  EXPECT_EQ(IsRepetitionDraw(), 1);
  // A change of castling rights in between ends the walk.
  fixture::SetFen("4k3/8/8/8/8/8/8/R3K2R w K - 0 1");
  Play({"a1a2", "e8d8", "a2a1", "d8e8", "h1h2", "e8d8", "h2h1", "d8e8"});
  EXPECT_EQ(IsRepetitionDraw(), 0);
}

}  // namespace
