// Move texts, parsing, the legality test and the ponder-reply lookup.
#include <gtest/gtest.h>
#include <string>
#include "board/notation.h"
#include "board/perft.h"
#include "board_fixture.h"

namespace {

using fixture::Sq;

TEST(Notation, MoveTexts) {
  char buf[8];
  struct Case { Move move; const char* plain; const char* four; const char* withPiece; };
  const Case cases[] = {
      {MOVE_MAKE(Sq("e7"), Sq("e8"), PAWN, NO_PIECE, QUEEN), "e7e8q", "e7e8", "Pe7e8"},
      {MOVE_MAKE(Sq("e7"), Sq("d8"), PAWN, ROOK, KNIGHT), "e7d8n", "e7d8", "Pe7d8"},
      {MOVE_MAKE(Sq("g1"), Sq("f3"), KNIGHT), "g1f3", "g1f3", "Ng1f3"},
      {MOVE_MAKE(Sq("h8"), Sq("a1"), BISHOP, QUEEN), "h8a1", "h8a1", "Bh8a1"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(MoveToString(buf, c.move), c.plain);
    EXPECT_STREQ(MoveToStringNoPromotion(buf, c.move), c.four);
    EXPECT_STREQ(MoveToStringWithPiece(buf, c.move), c.withPiece);
  }
  EXPECT_STREQ(MoveToString(buf, MOVE_NONE), "0000");
  EXPECT_STREQ(MoveToStringWithPiece(buf, MOVE_NONE), "-");
}

TEST(Notation, CoordinateTextsAndLegality) {
  struct Case { const char* text; int isCoordinate; };
  const Case texts[] = {{"e2e4", 1}, {"E2E4", 1}, {"e2e4q", 1}, {"e9e4", 0}, {"i2e4", 0}, {"e2e", 0}, {"", 0}, {"e2-e4", 0}};
  for (const Case& c : texts) EXPECT_EQ(IsCoordinateMove(c.text), c.isCoordinate) << c.text;

  fixture::SetFen("r3k3/4P3/8/8/8/8/8/R3K2R w KQq -");
  fixture::ResetOrderingState();
  EXPECT_EQ(ParseMoveText("e1g1"), MOVE_MAKE(Sq("e1"), Sq("g1"), KING));
  EXPECT_EQ(ParseMoveText("e7e8q"), MOVE_MAKE(Sq("e7"), Sq("e8"), PAWN, KING, QUEEN));
  struct Legal { const char* text; int legal; };
  const Legal moves[] = {
      {"e1g1", 1}, {"e1c1", 1}, {"a1a8", 1}, {"e7e8q", 0}, {"e7e8Q", 0},  // e8 holds the king
      {"E1G1", 0}, {"e1", 0}, {"h1h9", 0}, {"a1a9", 0},
  };
  int before = MoveCount = 17;
  for (const Legal& m : moves) EXPECT_EQ(IsLegalMove(ParseMoveText(m.text)), m.legal) << m.text;
  EXPECT_EQ(MoveCount, before);

  fixture::SetFen("4k3/4P3/8/8/8/8/8/4K3 w - -");
  EXPECT_EQ(IsLegalMove(ParseMoveText("e7e8q")), 0);  // blocked
  fixture::SetFen("3k4/4P3/8/8/8/8/8/4K3 w - -");
  EXPECT_EQ(IsLegalMove(ParseMoveText("e7e8q")), 1);
  EXPECT_EQ(IsLegalMove(ParseMoveText("e7e8Q")), 0);  // upper case is no promotion letter
  EXPECT_EQ(IsLegalMove(ParseMoveText("e7e8")), 0);

  // In check, castling is never legal, even though the generator makes it.
  fixture::SetFen("4k3/8/8/8/8/8/4r3/R3K2R w KQ -");
  MoveCount = 0;
  GenerateLegalMoves(0);
  for (int i = 0; i < MoveCount; i++) {
    std::string m = fixture::Str(MoveStack[i].Move);
    EXPECT_TRUE(m != "e1g1" && m != "e1c1") << m;
  }
}

TEST(Notation, PonderReplyMatchesSquaresAndPromotion) {
  fixture::SetFen("4k3/1P6/8/8/8/8/8/4K3 w - -");
  fixture::ResetOrderingState();
  MoveCount = 0;
  GenerateLegalMoves(PONDER_LIST_START);
  PonderReplyCount = MoveCount;
  MoveCount = 0;
  EXPECT_EQ(FindPonderReply(MOVE_MAKE(Sq("b7"), Sq("b8"), 0, 0, ROOK)),
            MOVE_MAKE(Sq("b7"), Sq("b8"), PAWN, NO_PIECE, ROOK));
  EXPECT_EQ(FindPonderReply(MOVE_MAKE(Sq("e1"), Sq("d2"), QUEEN, ROOK)), MOVE_MAKE(Sq("e1"), Sq("d2"), KING));
  EXPECT_EQ(FindPonderReply(MOVE_MAKE(Sq("b7"), Sq("b8"), PAWN)), MOVE_NONE);
  PonderReplyCount = PONDER_LIST_START;
  EXPECT_EQ(FindPonderReply(MOVE_MAKE(Sq("e1"), Sq("d2"), KING)), MOVE_NONE);
}

TEST(Perft, DepthLimits) {
  fixture::SetFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  fixture::ResetOrderingState();
  for (int d : {0, -3}) {
    PerftLeaves = 0;
    Perft(d);
    EXPECT_EQ(PerftLeaves, 0u);
  }
  MoveCount = 0;
  EXPECT_GE(PerftMaxDepth(), 20);
  GamePly = MAX_GAME_PLY - 2;
  EXPECT_EQ(PerftMaxDepth(), 2);
  GamePly = 0;
  MoveCount = MOVE_STACK_SIZE - 100;
  EXPECT_EQ(PerftMaxDepth(), 0);
  PerftLeaves = 0;
  Perft(1);  // no room: nothing generated, nothing written
  EXPECT_EQ(PerftLeaves, 0u);

  // A huge depth runs into the end of the history or of the move stack and
  // stops there without writing past it (the sanitizer build would report a
  // write outside either array); no line is long enough to be counted.
  MoveCount = 0;
  GamePly = MAX_GAME_PLY - 3;
  GameHistory[GamePly - 1].Move = MOVE_NONE;
  Perft(1 << 30);
  EXPECT_EQ(PerftLeaves, 0u);
  EXPECT_EQ(GamePly, MAX_GAME_PLY - 3);
  GamePly = 0;
  MoveCount = MOVE_STACK_SIZE - 540;
  Perft(1 << 30);
  EXPECT_EQ(PerftLeaves, 0u);
  EXPECT_EQ(MoveCount, MOVE_STACK_SIZE - 540);
  MoveCount = 0;

  // The counter is 64 bits wide: deep runs pass 2^32.
  PerftLeaves = (uint64_t(1) << 32) - 100;
  Perft(2);
  EXPECT_EQ(PerftLeaves, (uint64_t(1) << 32) + 300);
}

}  // namespace
