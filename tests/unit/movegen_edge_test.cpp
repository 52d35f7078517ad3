// Edge cases of the check tests, the static exchange, the scores and the
// generation order of each generator.
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>
#include "board/attack_tests.h"
#include "board/attacks.h"
#include "board/movegen.h"
#include "board/see.h"
#include "board_fixture.h"

namespace {

using fixture::Sq;
using Texts = std::vector<std::string>;

void Pos(const char* fen) {
  fixture::SetFen(fen);
  fixture::ResetOrderingState();
}

// A move of the side to move from its squares, with piece, capture and
// promotion read from the board.
Move M(const char* text) {
  Move m = ParseMoveText(text);
  return m;
}

// Runs a generator from an empty move stack and returns its moves as text.
template <typename F>
Texts Gen(F generate) {
  MoveCount = 0;
  generate();
  return fixture::Texts(0);
}

TEST(CheckTests, GivesCheckEdgeCases) {
  struct Case { const char* fen; const char* move; int check; };
  const Case cases[] = {
      {"8/8/8/8/8/8/8/1k2K2R w K -", "e1g1", 1},        // rook on f1 sees through e1 to b1
      {"8/8/8/8/8/8/8/1k1NK2R w K -", "e1g1", 0},       // blocked on d1
      {"8/4P3/8/8/8/8/8/4k2K w - -", "e7e8q", 1},       // queen checks back through e7
      {"8/4P3/8/8/8/8/8/4k2K w - -", "e7e8r", 1},
      {"8/4P3/8/8/8/8/8/4k2K w - -", "e7e8n", 0},
      {"8/4P3/8/8/8/8/8/4k2K w - -", "e7e8b", 0},
      {"3k4/8/8/8/3N4/8/8/3R3K w - -", "d4f5", 1},      // discovered by the knight
      {"3k4/8/8/8/3N4/8/8/3R3K w - -", "d4b3", 1},
      {"3k4/8/8/8/3P4/8/8/3R3K w - -", "d4d5", 0},      // stays on the line
      {"8/8/8/r2pP2K/8/8/8/7k w - d6", "e5d6", 0},
      {"8/8/8/K2pP2r/8/8/8/7k w - d6", "e5d6", 0},
      {"8/8/8/k2pP2R/8/8/8/7K w - d6", "e5d6", 1},      // en passant opens the rank
      {"4k3/8/8/8/8/8/8/4K2R w K -", "h1h8", 1},
      {"4k3/8/8/8/8/8/8/R3K3 w Q -", "e1c1", 0},
  };
  for (const Case& c : cases) {
    Pos(c.fen);
    EXPECT_EQ(GivesCheck(M(c.move)), c.check) << c.fen << " " << c.move;
  }
}

TEST(CheckTests, AttackAndPinEdgeCases) {
  // A pinned knight still attacks.
  Pos("4k3/8/8/8/4n3/8/8/4R1K1 b - -");
  EXPECT_EQ(IsSquareAttacked(BLACK, Sq("f2")), 1);
  EXPECT_EQ(IsPinned(Sq("e4")), 1);
  // Pins need the king on the line and a slider of the matching kind behind.
  Pos("4k3/8/8/8/4n3/8/8/4B1K1 b - -");
  EXPECT_EQ(IsPinned(Sq("e4")), 0);
  Pos("4k3/2n5/8/8/B7/8/8/6K1 b - -");
  EXPECT_EQ(IsPinned(Sq("c7")), 0);  // c7 shares no line with e8
  Pos("4k3/3n4/8/8/B7/8/8/6K1 b - -");
  EXPECT_EQ(IsPinned(Sq("d7")), 1);
  EXPECT_EQ(IsIllegalMove(M("d7f6")), 1);
  EXPECT_EQ(BreaksPin(M("d7f6")), 1);
  // A king step onto an attacked square.
  Pos("4k3/8/8/8/8/8/8/R5K1 b - -");
  EXPECT_EQ(IsIllegalMove(M("e8d8")), 0);
  Pos("4k3/8/8/8/8/8/8/3R2K1 b - -");
  EXPECT_EQ(IsIllegalMove(M("e8d8")), 1);
}

TEST(StaticExchange, EdgeCases) {
  struct Case { const char* fen; const char* move; int safe; };
  const Case cases[] = {
      {"4k3/8/8/2p5/8/5N2/8/4K3 w - -", "f3d4", 0},        // quiet knight onto a pawn-guarded square
      {"4k3/8/2p5/3b4/4N3/8/8/4K3 w - -", "e4d6", 1},       // knight into nothing
      {"4k3/4p3/3b4/8/8/8/8/3RK3 w - -", "d1d6", 0},        // rook takes a bishop guarded by a pawn
      {"4k3/8/2b5/3n4/4P3/8/8/3RK3 w - -", "d1d5", 1},      // diff 2, own pawn defends
      {"3rk3/8/8/3b4/8/8/3R4/3RK3 w - -", "d2d5", 1},       // x-ray rook behind the moving rook
      {"3rk3/8/8/3b4/8/8/3R4/4K3 w - -", "d2d5", 0},
      {"1r2k3/P7/8/8/8/8/8/4K3 w - -", "a7a8q", 0},         // quiet queen promotion onto a rook file
      {"1r2k3/P7/8/8/8/8/8/4K3 w - -", "a7b8q", 1},         // capturing queen promotion
      {"1r2k3/P7/8/8/8/8/8/4K3 w - -", "a7b8n", 0},         // under-promotions always lose
      {"4k3/8/8/2N5/8/8/8/4K3 w - -", "c5d7", 0},           // next to the enemy king, undefended
      {"4k3/8/8/1BN5/8/8/8/4K3 w - -", "c5d7", 1},          // defended: the king's capture is refuted
      {"4k3/8/3n4/8/8/8/3B4/3QK3 w - -", "d2a5", 1},
      {"4k3/8/8/3p4/4P3/8/8/4K3 w - -", "e4d5", 1},         // pawn takes pawn
      // Nothing of the mover's side can take back: lost exactly when an
      // enemy man reaches the square, also through the mover's own square.
      {"4k3/8/8/8/R7/8/8/r3K3 w - -", "a4a5", 0},            // rook uncovers the enemy rook behind it
      {"3rk3/3p4/8/8/8/2N5/8/4K3 w - -", "c3d5", 1},         // the enemy rook is blocked by its own pawn
      {"4k3/8/8/8/8/8/3N2b1/4K3 w - -", "d2e4", 0},          // the enemy bishop's diagonal is open
  };
  for (const Case& c : cases) {
    Pos(c.fen);
    Move m = M(c.move);
    EXPECT_EQ(StaticExchangeSafe(MOVE_TO(m), MOVE_FROM(m), MOVE_PIECE(m), MOVE_CAPTURED(m), MOVE_PROMOTION(m)),
              c.safe)
        << c.fen << " " << c.move;
  }
}

TEST(CaptureScore, BaseValuesStatisticsAndFlags) {
  Pos("4k3/8/8/3q4/4P3/8/8/4K3 w - -");
  Move pxq = M("e4d5");
  int32_t flag = SEE_SAFE;
  EXPECT_EQ(CaptureMoveScore(pxq, &flag), 108860);
  // Nine tries, nine hits: rate 256, the top bonus.
  int key = CaptureStatsKey(pxq, WHITE, SEE_SAFE);
  CaptureHistoryTries[key] = CaptureHistoryHits[key] = 9;
  EXPECT_EQ(CaptureMoveScore(pxq, &flag), 9000 - 100 + 120 + 100000);
  // Eight tries are not enough to count.
  CaptureHistoryTries[key] = CaptureHistoryHits[key] = 8;
  EXPECT_EQ(CaptureMoveScore(pxq, &flag), 108860);
  CaptureHistoryTries[key] = CaptureHistoryHits[key] = 0;

  Pos("4k3/8/2p5/3p4/8/8/8/3QK3 w - -");
  Move qxp = M("d1d5");
  flag = SEE_LOSING;
  EXPECT_EQ(CaptureMoveScore(qxp, &flag), 1000 - 900 - 128000);
  EXPECT_EQ(flag, SEE_LOSING);
  key = CaptureStatsKey(qxp, WHITE, SEE_LOSING);
  CaptureHistoryTries[key] = CaptureHistoryHits[key] = 9;
  EXPECT_EQ(CaptureMoveScore(qxp, &flag), 1000 - 900 + 50000);
  EXPECT_EQ(flag, SEE_LOSING_POSITIVE);
  CaptureHistoryTries[key] = CaptureHistoryHits[key] = 0;

  // En passant scores the same whatever the flag.
  for (int f : {SEE_LOSING, SEE_SAFE, SEE_LOSING_POSITIVE}) {
    flag = f;
    EXPECT_EQ(CaptureMoveScore(MOVE_MAKE(Sq("e5"), Sq("d6"), PAWN), &flag), EN_PASSANT_SCORE);
  }
  // Keys overlap on purpose: side bit 13 is bit 1 of the from-square.
  EXPECT_EQ(CaptureStatsKey(MOVE_MAKE(Sq("c1"), Sq("e3"), BISHOP, KNIGHT), WHITE, SEE_SAFE),
            CaptureStatsKey(MOVE_MAKE(Sq("a1"), Sq("e3"), BISHOP, KNIGHT), BLACK, SEE_SAFE));
  EXPECT_LT(CaptureStatsKey(MOVE_MAKE(63, 63, QUEEN, QUEEN), BLACK, SEE_LOSING), 1 << 18);
}

TEST(Captures, OrderAndPromotions) {
  Pos("r1r1k3/1P6/8/8/8/8/8/4K3 w - -");
  EXPECT_EQ(Gen([] { GenerateCaptures(thread_board.Pieces[BLACK]); }),
            (Texts{"b7a8q", "b7a8n", "b7a8r", "b7a8b", "b7c8q", "b7c8n", "b7c8r", "b7c8b"}));
  // Good captures drop the losing under-promotions.
  EXPECT_EQ(Gen([] { GenerateGoodCaptures(thread_board.Pieces[BLACK]); }), (Texts{"b7a8q", "b7c8q"}));

  // Black pawns from h-side downward; then knights, bishops, rooks, queens, king.
  Pos("4k3/6p1/1p3P2/P1P5/8/8/8/4K3 b - -");
  EXPECT_EQ(Gen([] { GenerateCaptures(thread_board.Pieces[WHITE]); }), (Texts{"g7f6", "b6a5", "b6c5"}));
  Pos("4k3/8/8/8/8/2p1p3/3Q4/3K4 w - -");
  EXPECT_EQ(Gen([] { GenerateCaptures(thread_board.Pieces[BLACK]); }), (Texts{"d2c3", "d2e3"}));

  // Both en-passant captures, left pawn first, even onto an empty target set.
  Pos("4k3/8/8/3PpP2/8/8/8/4K3 w - e6");
  MoveCount = 0;
  GenerateCaptures(0);
  ASSERT_EQ(fixture::Texts(0), (Texts{"d5e6", "f5e6"}));
  for (int i = 0; i < 2; i++) {
    EXPECT_EQ(MoveStack[i].SeeFlag, SEE_SAFE);
    EXPECT_EQ(MoveStack[i].Score, EN_PASSANT_SCORE);
  }
  // A king capture of a defended man is safe; a capture of the king is generated.
  Pos("4k3/8/8/8/8/8/3pp3/4K3 w - -");
  MoveCount = 0;
  GenerateGoodCaptures(thread_board.Pieces[BLACK]);
  EXPECT_EQ(fixture::Texts(0), (Texts{"e1d2", "e1e2"}));
  Pos("4k3/8/8/8/8/8/8/R3K3 w - -");
  thread_board.SideToMove = WHITE;
  MoveCount = 0;
  GenerateCaptures(thread_board.Pieces[BLACK]);
  EXPECT_EQ(fixture::Texts(0), (Texts{}));
  Pos("R3k3/8/8/8/8/8/8/4K3 w - -");
  MoveCount = 0;
  GenerateCaptures(thread_board.Pieces[BLACK]);
  ASSERT_EQ(fixture::Texts(0), (Texts{"a8e8"}));
  EXPECT_EQ(MOVE_CAPTURED(MoveStack[0].Move), KING);
}

TEST(Promotions, OrderFlagsAndScores) {
  Pos("4k3/P6P/8/8/8/8/8/4K3 w - -");
  EXPECT_EQ(Gen([] { GeneratePromotions(); }),
            (Texts{"h7h8q", "h7h8r", "h7h8n", "h7h8b", "a7a8q", "a7a8r", "a7a8n", "a7a8b"}));
  // With an attack map that leaves both squares alone, no exchange is tested.
  Pos("4k3/P7/8/8/8/8/8/4K3 w - -");
  SearchStack[0].Attacks[BLACK] = Bit(Sq("d1"));
  MoveCount = 0;
  GeneratePromotions();
  ASSERT_EQ(MoveCount, 4);
  EXPECT_EQ(MoveStack[0].SeeFlag, SEE_SAFE);
  EXPECT_EQ(MoveStack[0].Score, 107860);
  for (int i = 1; i < 4; i++) {
    EXPECT_EQ(MoveStack[i].SeeFlag, SEE_LOSING);
    EXPECT_EQ(MoveStack[i].Score, -128100);
  }
  SearchStack[0].Attacks[BLACK] = 0;
}

TEST(QuietMoves, OrderCastlingAndPawnRules) {
  Pos("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  EXPECT_EQ(Gen([] { GenerateQuietMoves(1); }),
            (Texts{"b1a3", "b1c3", "g1f3", "g1h3", "a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4",
                   "d2d3", "d2d4", "e2e3", "e2e4", "f2f3", "f2f4", "g2g3", "g2g4", "h2h3", "h2h4"}));
  // Black pawns start from the highest square.
  Pos("4k3/p6p/8/8/8/8/8/4K3 b - -");
  EXPECT_EQ(Gen([] { GenerateQuietMoves(1); }),
            (Texts{"h7h6", "h7h5", "a7a6", "a7a5", "e8d7", "e8e7", "e8f7", "e8d8", "e8f8"}));
  // Castling: f1 attacked stops the short one; b1 attacked does not stop the long one.
  Pos("4k3/8/8/8/8/8/1r6/R3K2R w KQ -");
  Texts t = Gen([] { GenerateQuietMoves(1); });
  ASSERT_GE(t.size(), 2u);
  EXPECT_EQ(t[0], "e1g1");
  EXPECT_EQ(t[1], "e1c1");
  Pos("4k3/8/8/8/8/8/5r2/R3K2R w KQ -");
  t = Gen([] { GenerateQuietMoves(1); });
  EXPECT_EQ(t[0], "e1c1");
  EXPECT_EQ(std::count(t.begin(), t.end(), "e1g1"), 0);
  Pos("4k3/8/8/8/8/8/8/RN2K2R w KQ -");
  t = Gen([] { GenerateQuietMoves(1); });
  EXPECT_EQ(std::count(t.begin(), t.end(), "e1c1"), 0);
  // No pushes from the seventh rank nor past a blocker on the third.
  Pos("4k3/P7/8/8/8/1n6/1P6/4K3 w - -");
  t = Gen([] { GenerateQuietMoves(1); });
  for (const std::string& m : t) EXPECT_TRUE(m.rfind("a7", 0) != 0 && m.rfind("b2", 0) != 0) << m;
}

TEST(QuietMoves, SeeFlagsAndSafeVariant) {
  // No attack map: every quiet move gets a full exchange test, the king stays safe.
  Pos("4k3/8/2p5/8/8/8/8/1N2K3 w - -");
  MoveCount = 0;
  GenerateQuietMoves(1);
  for (int i = 0; i < MoveCount; i++) {
    std::string m = fixture::Str(MoveStack[i].Move);
    int want = (m == "b1d2" || m == "b1a3" || m == "b1c3" || MOVE_PIECE(MoveStack[i].Move) == KING) ? SEE_SAFE
                                                                                                   : SEE_LOSING;
    EXPECT_EQ(MoveStack[i].SeeFlag, want) << m;
  }
  // Knight on an attacked square to an unattacked one: no test; a bishop is tested.
  Pos("4k3/8/8/8/1p6/2N5/8/4K3 w - -");
  SearchStack[0].Attacks[BLACK] = Bit(Sq("c3")) | Bit(Sq("a3"));
  EXPECT_EQ(MoveSeeFlag(M("c3b5")), SEE_SAFE);
  Pos("4k3/8/8/8/3p4/8/1B6/4K3 w - -");
  SearchStack[0].Attacks[BLACK] = Bit(Sq("b2"));
  EXPECT_EQ(MoveSeeFlag(M("b2c3")), SEE_LOSING);  // c3 is guarded by d4
  SearchStack[0].Attacks[BLACK] = 0;
  // Every non-king move loses: only castling and king moves remain.
  Pos("4k3/8/8/8/p7/3p4/8/N3K3 w - -");
  EXPECT_EQ(Gen([] { GenerateSafeQuietMoves(1); }), (Texts{"e1d1", "e1f1", "e1d2", "e1e2", "e1f2"}));
}

TEST(QuietScore, HistoryAndFollowUps) {
  Pos("4k3/8/8/8/8/8/8/1N2K3 w - -");
  Move m = M("b1c3");
  HistoryTable[SEE_SAFE][1][HistoryGroup[KNIGHT]][Sq("b1") + 64 * Sq("c3")][WHITE] = 1000;
  EXPECT_EQ(QuietMoveScore(m, 1, SEE_SAFE), 1000);
  EXPECT_EQ(QuietMoveScore(m, 3, SEE_SAFE), 1000);  // only bit 0 of the context counts
  EXPECT_EQ(QuietMoveScore(m, 0, SEE_SAFE), 0);
  Move own = MOVE_MAKE(Sq("g1"), Sq("f3"), KNIGHT);
  GameHistory[0].Move = own;
  GameHistory[1].Move = MOVE_MAKE(Sq("e7"), Sq("e5"), PAWN);
  FollowUpMoves[0][Sq("f3")][PieceIndex[KNIGHT]][WHITE] = m;
  GamePly = 1;  // no follow-up below two plies
  EXPECT_EQ(QuietMoveScore(m, 1, SEE_SAFE), 1000);
  GamePly = 2;
  EXPECT_EQ(QuietMoveScore(m, 1, SEE_SAFE), 1578);
  FollowUpMoves[1][Sq("f3")][PieceIndex[KNIGHT]][WHITE] = m;
  EXPECT_EQ(QuietMoveScore(m, 1, SEE_SAFE), 1578);  // slot 1 first
  FollowUpMoves[0][Sq("f3")][PieceIndex[KNIGHT]][WHITE] = 0;
  EXPECT_EQ(QuietMoveScore(m, 1, SEE_SAFE), 1539);
  FollowUpMoves[1][Sq("f3")][PieceIndex[KNIGHT]][WHITE] = 0;
  HistoryTable[SEE_SAFE][1][HistoryGroup[KNIGHT]][Sq("b1") + 64 * Sq("c3")][WHITE] = 0;
  GamePly = 0;
}

TEST(Killers, PseudoLegalityTest) {
  struct Case { const char* fen; Move move; bool appended; };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/4K2R w K -", MOVE_MAKE(4, 6, KING), true},
      {"4k3/8/8/8/8/8/8/4K2R w - -", MOVE_MAKE(4, 6, KING), false},         // right gone
      {"4k3/8/8/8/8/8/6r1/4K2R w K -", MOVE_MAKE(4, 6, KING), false},      // g1 attacked
      {"4k3/8/8/8/8/8/8/R3K3 w Q -", MOVE_MAKE(4, 2, KING), true},
      {"4k3/8/8/8/8/8/8/RN2K3 w Q -", MOVE_MAKE(4, 2, KING), false},       // b1 occupied
      {"r3k3/8/8/8/8/8/8/4K3 b q -", MOVE_MAKE(60, 58, KING), true},
      {"4k3/8/8/8/8/8/8/R3K3 w - -", MOVE_MAKE(0, 3, ROOK), true},
      {"4k3/8/8/8/8/8/8/R1N1K3 w - -", MOVE_MAKE(0, 3, ROOK), false},      // c1 between
      {"4k3/8/8/8/8/8/8/R3K3 w - -", MOVE_MAKE(0, 3, BISHOP), false},      // other piece
      {"4k3/8/8/8/8/8/4P3/4K3 w - -", MOVE_MAKE(12, 28, PAWN), true},
      {"4k3/8/8/8/8/4n3/4P3/4K3 w - -", MOVE_MAKE(12, 28, PAWN), false},
      {"4k3/8/8/8/8/8/8/R2nK3 w - -", MOVE_MAKE(0, 3, ROOK, KNIGHT), false}, // a capture never passes
      {"4k3/8/8/8/8/8/8/4K3 w - -", MOVE_NONE, false},
      {"4k3/8/8/8/8/8/8/R3K3 w - -", MOVE_NONE, false},
  };
  for (const Case& c : cases) {
    Pos(c.fen);
    MoveCount = 0;
    AddKillerMove(c.move);
    ASSERT_EQ(MoveCount, c.appended ? 1 : 0) << c.fen << " " << fixture::Str(c.move);
    if (c.appended) {
      EXPECT_EQ(MoveStack[0].Move, c.move);
      EXPECT_EQ(MoveStack[0].Score, 0);
      EXPECT_EQ(MoveStack[0].SeeFlag, SEE_PENDING);
    }
  }
}

TEST(QuietChecks, GroupsAndOrder) {
  struct Case { const char* fen; Texts moves; };
  const Case cases[] = {
      // A rook shielding a bishop's diagonal: all its safe moves uncover check.
      {"7k/8/8/8/8/2R5/8/B3K3 w - -",
       {"c3c1", "c3c2", "c3a3", "c3b3", "c3d3", "c3e3", "c3f3", "c3g3", "c3h3", "c3c4", "c3c5", "c3c6", "c3c7",
        "c3c8"}},
      // Double push onto a pawn-check square only with the king on the fifth rank.
      {"8/8/8/4k3/8/2P5/3P4/K7 w - -", {"d2d4"}},
      {"8/8/4k3/8/8/2P5/3P4/K7 w - -", {}},
      {"8/8/8/4k3/8/8/3P4/K7 w - -", {}},  // the king takes the undefended pawn
      // Pushes along the king's rank between king and rook; not from the seventh.
      {"8/8/8/8/R1P1k3/8/8/K7 w - -", {"c4c5"}},
      {"8/8/8/8/8/8/R1P1k3/K7 w - -", {"c2c3", "c2c4"}},
      {"K7/R1P1k3/8/8/8/8/8/8 w - -", {}},
      // The king leaves the file it shields, also onto attacked squares.
      {"4k3/8/8/8/8/r7/4K3/4R3 w - -", {"e2d1", "e2f1", "e2d2", "e2f2", "e2d3", "e2f3"}},
      // Castling checks through the f-file, or along the back rank.
      {"5k2/8/8/8/8/8/8/4K2R w K -", {"h1f1", "h1h8", "e1g1"}},
      {"8/8/8/8/8/8/8/k3K2R w K -", {"e1d2", "e1e2", "e1f2", "e1g1"}},
  };
  for (const Case& c : cases) {
    Pos(c.fen);
    EXPECT_EQ(Gen([] { GenerateQuietChecks(1); }), c.moves) << c.fen;
  }
}

TEST(Evasions, StageResultsAndOrder) {
  // Not the start stage: nothing, and TriedCount untouched.
  Pos("4k3/8/8/8/8/8/8/4K2r w - -");
  SearchStack[0].TriedCount = 3;
  MoveCount = 0;
  EXPECT_EQ(EvasionStage(STAGE_EVASIONS), 0);
  EXPECT_EQ(MoveCount, 0);
  EXPECT_EQ(SearchStack[0].TriedCount, 3);
  EXPECT_EQ(EvasionStage(STAGE_START), STAGE_EVASIONS);
  EXPECT_EQ(SearchStack[0].TriedCount, 0);
  // Checkmate: nothing, 0.
  Pos("4k3/8/8/8/8/8/5PPP/r5K1 w - -");
  MoveCount = 0;
  EXPECT_EQ(EvasionStage(STAGE_START), 0);
  EXPECT_EQ(MoveCount, 0);

  struct Case { const char* fen; Texts moves; };
  const Case cases[] = {
      // Double check by rook and bishop: king steps only, none along either line.
      {"4k3/8/8/8/8/8/3b4/r3K3 w - -", {"e1d2", "e1e2", "e1f2"}},
      // Rook two squares away: no step onto e2 or away along the file;
      // interpositions by men that are not pinned.
      {"4k3/8/8/8/8/4r3/8/2B1K1N1 w - -", {"e1d1", "e1f1", "e1d2", "e1f2", "g1e2", "c1e3"}},
      // An adjacent undefended rook is taken by the king.
      {"4k3/8/8/8/8/8/4r3/4K3 w - -", {"e1d1", "e1f1", "e1e2"}},
      // Knight check: captures of the knight, no interposition.
      {"4k3/8/8/8/8/R2n4/8/4K3 w - -", {"e1d1", "e1f1", "e1d2", "e1e2", "a3d3"}},
      // Interposing pawn push on the last rank: four promotions, queen, rook, bishop, knight.
      {"r3K3/1P6/8/8/8/8/8/6k1 w - -",
       {"e8d7", "e8e7", "e8f7", "b7b8q", "b7b8r", "b7b8b", "b7b8n", "b7a8q", "b7a8r", "b7a8b", "b7a8n"}},
      // A pinned man that could capture the checker is not used.
      {"4k3/8/8/8/1b6/8/3N4/r3K3 w - -", {"e1e2", "e1f2"}},
      // The double step d7d5 uncovered the bishop's check: no en passant e5d6,
      // the push e5e6 interposes.
      {"2b5/8/8/3pPK2/8/8/8/7k w - d6", {"f5f4", "f5g5", "f5f6", "f5g6", "e5e6"}},
  };
  for (const Case& c : cases) {
    Pos(c.fen);
    EXPECT_EQ(Gen([] { GenerateEvasions(); }), c.moves) << c.fen;
  }

  // En passant of the checking pawn, lower file first, with the fixed score.
  Pos("8/8/8/1PpP4/3K4/8/8/7k w - c6");
  MoveCount = 0;
  GenerateEvasions();
  Texts got = fixture::Texts(0);
  ASSERT_GE(got.size(), 2u);
  auto b5 = std::find(got.begin(), got.end(), "b5c6");
  auto d5 = std::find(got.begin(), got.end(), "d5c6");
  ASSERT_NE(b5, got.end());
  ASSERT_NE(d5, got.end());
  EXPECT_LT(b5, d5);
  EXPECT_EQ(MoveStack[b5 - got.begin()].Score, 537131813);
}

TEST(Evasions, QuietScoreSlots) {
  Pos("4k3/8/8/8/8/8/8/r3K3 w - -");
  GameHistory[0].Move = MOVE_MAKE(Sq("a7"), Sq("a1"), ROOK);
  Move step = MOVE_MAKE(Sq("e1"), Sq("e2"), KING);
  int32_t flag = SEE_SAFE;
  HistoryTable[SEE_SAFE][2][HistoryGroup[KING]][Sq("e1") + 64 * Sq("e2")][WHITE] = 7;
  EvasionSlots[0][Sq("a1")][Sq("e1")][WHITE] = step;
  EvasionSlots[1][Sq("a1")][Sq("e1")][WHITE] = step;
  GamePly = 0;
  EXPECT_EQ(EvasionMoveScore(step, &flag), 7);
  GamePly = 1;
  EXPECT_EQ(EvasionMoveScore(step, &flag), 80007);
  EvasionSlots[0][Sq("a1")][Sq("e1")][WHITE] = 0;
  EXPECT_EQ(EvasionMoveScore(step, &flag), 40007);
  EvasionSlots[1][Sq("a1")][Sq("e1")][WHITE] = 0;
  HistoryTable[SEE_SAFE][2][HistoryGroup[KING]][Sq("e1") + 64 * Sq("e2")][WHITE] = 0;
  GamePly = 0;
}

}  // namespace
