// The staged move picker, remembered-move and stored-move playability, the
// ordering-table updates after a cutoff, and the extension decisions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "board_fixture.h"
#include "board/search_stack.h"
#include "search/drivers.h"
#include "search/extensions.h"
#include "search/picker.h"

namespace {

Move M(const char* text) { return ParseMoveText(text); }

class PickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture::ResetOrderingState();
    for (PlyInfo& p : SearchStack) p = PlyInfo{};
    std::memset(CounterMoves, 0, sizeof CounterMoves);
    std::memset(ThreatReplies, 0, sizeof ThreatReplies);
    std::memset(FollowUpMoves, 0, sizeof FollowUpMoves);
    std::memset(EvasionSlots, 0, sizeof EvasionSlots);
    std::memset(HistoryTable, 0, sizeof HistoryTable);
    Iteration = 10;
  }
  // Runs the picker at the current ply until it ends; the stage codes in order.
  std::vector<int> Stages(int quietChecksOnly = 0, int good = 0, int safe = 0) {
    std::vector<int> codes;
    int flags = 0;
    int stage = STAGE_START;
    while ((stage = NextMoves(stage, quietChecksOnly, 1, flags, good, safe)) != STAGE_NONE) codes.push_back(stage);
    return codes;
  }
};

// MoveExtension with the check lines of the position on the board.
int ExtensionHere(int checksAllowed, int mateThreat, int depth, int singleReply, Move move, int score, int isPV,
                  int& extra, int alphaMinusEval, int& seeFlag, int firstMove) {
  CheckInfo checks;
  ComputeCheckInfo(checks);
  return MoveExtension(checksAllowed, mateThreat, depth, singleReply, move, score, isPV, extra, alphaMinusEval, seeFlag,
                       firstMove, checks);
}

TEST_F(PickerTest, InCheckTheEvasionStageAnswersAlone) {
  fixture::SetFen("4k3/8/8/8/8/8/4r3/4K3 w - - 0 1");
  SearchStack[0].InCheck = 1;
  int flags = 0;
  MoveCount = 0;
  EXPECT_EQ(NextMoves(STAGE_START, 0, 1, flags, 0, 0), STAGE_EVASIONS);
  EXPECT_GT(MoveCount, 0);
  const int n = MoveCount;
  for (int stage : {STAGE_EVASIONS, STAGE_CAPTURES, STAGE_KILLER, STAGE_QUIETS})
    EXPECT_EQ(NextMoves(stage, 0, 1, flags, 0, 0), STAGE_NONE);
  EXPECT_EQ(MoveCount, n);
}

TEST_F(PickerTest, StagesRunInOrderAndEmptyStagesFallThrough) {
  // White knight can take a pawn; the remembered moves are all playable.
  fixture::SetFen("4k3/8/8/3p4/8/4N3/8/R3K2R w KQ - 0 1");
  GameHistory[0].Move = MOVE_MAKE(fixture::Sq("e7"), fixture::Sq("e8"), KING);
  GamePly = 1;
  Ply = 1;
  PlyInfo& p = SearchStack[1];
  p.ThreatMove = MOVE_MAKE(fixture::Sq("d5"), fixture::Sq("d4"), PAWN);
  const Move t = p.ThreatMove;
  ThreatReplies[0][MOVE_TO(t)][PieceIndex[PAWN]][0][WHITE] = M("a1a2");
  ThreatReplies[1][MOVE_TO(t)][PieceIndex[PAWN]][0][WHITE] = M("a1a3");
  p.Killers[0][WHITE] = M("h1h2");
  CounterMoves[0][fixture::Sq("e8")][PieceIndex[KING]][WHITE] = M("h1h3");
  CounterMoves[1][fixture::Sq("e8")][PieceIndex[KING]][WHITE] = M("e1d2");
  MoveCount = 0;
  const std::vector<int> expected = {STAGE_CAPTURES, STAGE_THREAT_REPLY1, STAGE_THREAT_REPLY2, STAGE_KILLER,
                                     STAGE_COUNTER1, STAGE_COUNTER2, STAGE_QUIETS};
  EXPECT_EQ(Stages(), expected);
  EXPECT_EQ(fixture::Str(MoveStack[0].Move), "e3d5");
  std::vector<std::string> single;
  for (int i = 1; i <= 5; i++) single.push_back(fixture::Str(MoveStack[i].Move));
  EXPECT_EQ(single, (std::vector<std::string>{"a1a2", "a1a3", "h1h2", "h1h3", "e1d2"}));
  for (int i = 1; i <= 5; i++) {
    EXPECT_EQ(MoveStack[i].Score, 0);
    EXPECT_EQ(MoveStack[i].SeeFlag, SEE_PENDING);
  }
  EXPECT_EQ(p.TriedCount, 5);
  // At the root the countermove stages are skipped.
  Ply = 0;
  SearchStack[0] = p;
  MoveCount = 0;
  const std::vector<int> root = {STAGE_CAPTURES, STAGE_THREAT_REPLY1, STAGE_THREAT_REPLY2, STAGE_KILLER, STAGE_QUIETS};
  EXPECT_EQ(Stages(), root);
}

TEST_F(PickerTest, RemembersAMoveOnceAndNothingUnplayable) {
  fixture::SetFen("4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1");
  GameHistory[0].Move = MOVE_MAKE(fixture::Sq("e7"), fixture::Sq("e8"), KING);
  GamePly = 1;
  Ply = 1;
  PlyInfo& p = SearchStack[1];
  p.ThreatMove = MOVE_MAKE(fixture::Sq("e8"), fixture::Sq("e7"), KING);
  const Move t = p.ThreatMove;
  ThreatReplies[0][MOVE_TO(t)][PieceIndex[KING]][0][WHITE] = M("a1a5");
  p.Killers[0][WHITE] = M("a1a5");                                        // same as the threat reply
  CounterMoves[0][fixture::Sq("e8")][PieceIndex[KING]][WHITE] = M("a1a5");  // and again
  CounterMoves[1][fixture::Sq("e8")][PieceIndex[KING]][WHITE] = MOVE_MAKE(fixture::Sq("b2"), fixture::Sq("b3"), KNIGHT);
  MoveCount = 0;
  const std::vector<int> expected = {STAGE_THREAT_REPLY1, STAGE_QUIETS};
  EXPECT_EQ(Stages(), expected);
  EXPECT_EQ(p.TriedCount, 1);
}

TEST_F(PickerTest, CastlingFromTheTablesNeedsRightsEmptyAndSafeSquares) {
  struct Case {
    const char* fen;
    const char* move;
    bool playable;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1g1", true},
      {"4k3/8/8/8/8/8/8/R3K2R w Q - 0 1", "e1g1", false},   // no short right
      {"4k3/8/8/8/8/8/8/R3K1NR w KQ - 0 1", "e1g1", false},  // g1 occupied
      {"4k3/8/8/8/8/8/6r1/R3K2R w KQ - 0 1", "e1g1", false}, // g1 attacked
      {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", "e1c1", true},
      {"4k3/8/8/8/8/8/8/RN2K2R w KQ - 0 1", "e1c1", false},  // b1 occupied
      {"4k3/8/8/8/8/8/1r6/R3K2R w KQ - 0 1", "e1c1", true},  // only b1 attacked
      {"4k3/8/8/8/8/8/3r4/R3K2R w KQ - 0 1", "e1c1", false}, // d1 attacked
      {"r3k2r/8/8/8/8/8/8/4K3 b kq - 0 1", "e8g8", true},
      {"r3k2r/8/8/8/8/8/8/4K3 b q - 0 1", "e8g8", false},
  };
  for (const Case& c : cases) {
    fixture::SetFen(c.fen);
    const Move m = MOVE_MAKE(MOVE_FROM(M(c.move)), MOVE_TO(M(c.move)), KING);
    EXPECT_EQ(RememberedMovePlayable(m), c.playable) << c.fen << " " << c.move;
    EXPECT_EQ(HashMovePlayable(m), c.playable) << c.fen << " " << c.move;
  }
}

TEST_F(PickerTest, StoredMovesAreCheckedBeforeTheyAreMade) {
  struct Case {
    const char* fen;
    Move move;
    bool playable;
  } cases[] = {
      // Ordinary moves, captures and promotions.
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", MOVE_MAKE(12, 28, PAWN), true},
      {"4k3/8/8/8/8/4n3/4P3/4K3 w - - 0 1", MOVE_MAKE(12, 28, PAWN), false},      // blocked double step
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", MOVE_MAKE(12, 21, PAWN), false},        // diagonal without a man
      {"4k3/8/8/8/8/5n2/4P3/4K3 w - - 0 1", MOVE_MAKE(12, 21, PAWN, KNIGHT), true},
      {"4k3/8/8/8/8/5n2/4P3/4K3 w - - 0 1", MOVE_MAKE(12, 21, PAWN, BISHOP), false},  // wrong victim
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", MOVE_MAKE(48, 56, PAWN, NO_PIECE, QUEEN), true},
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1", MOVE_MAKE(48, 56, PAWN), false},         // no promotion piece
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", MOVE_MAKE(12, 20, PAWN, NO_PIECE, QUEEN), false},
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", MOVE_MAKE(0, 56, ROOK), true},
      {"4k3/8/8/8/p7/8/8/R3K3 w - - 0 1", MOVE_MAKE(0, 56, ROOK), false},         // through a man
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", MOVE_MAKE(0, 9, ROOK), false},           // not a rook move
      {"4k3/8/8/8/8/8/8/R3K3 b - - 0 1", MOVE_MAKE(0, 8, ROOK), false},           // not the side to move
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", MOVE_MAKE(0, 8, KNIGHT), false},         // wrong piece
      {"4k3/4r3/8/8/8/8/4B3/4K3 w - - 0 1", MOVE_MAKE(12, 19, BISHOP), false},    // pinned
      {"4k3/8/8/8/8/8/8/3rK3 w - - 0 1", MOVE_MAKE(4, 12, KING), true},
      {"4k3/8/8/8/8/8/3r4/4K3 w - - 0 1", MOVE_MAKE(4, 12, KING), false},         // into check
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", MOVE_MAKE(4, 63, KING), false},           // no king move
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0x1fffffu, false},                        // garbage
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, false},
  };
  for (const Case& c : cases) {
    fixture::SetFen(c.fen);
    const uint64_t key = thread_board.Key;
    EXPECT_EQ(HashMovePlayable(c.move), c.playable) << c.fen << " " << fixture::Str(c.move);
    EXPECT_EQ(thread_board.Key, key);
    EXPECT_EQ(GamePly, 0);
  }
  // En passant only right after the double step beside the pawn.
  fixture::SetFen("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1");
  const Move ep = MOVE_MAKE(fixture::Sq("e5"), fixture::Sq("d6"), PAWN);
  EXPECT_TRUE(HashMovePlayable(ep));
  fixture::SetFen("4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1");
  EXPECT_FALSE(HashMovePlayable(ep));
}

// An en-passant capture kept as a killer looks like a quiet pawn move; played
// in another position it would remove a pawn that is not there.
TEST_F(PickerTest, RememberedEnPassantOnlyRightAfterTheDoubleStep) {
  const Move ep = MOVE_MAKE(fixture::Sq("e5"), fixture::Sq("d6"), PAWN);
  const struct {
    const char* fen;
    bool playable;
  } cases[] = {
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", true},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1", false},  // the double step was not the last move
      {"4k3/8/8/4P3/8/8/8/4K3 w - - 0 1", false},   // no pawn beside at all
      {"4k3/8/8/3rP3/8/8/8/4K3 w - - 0 1", false},  // a rook beside
  };
  for (const auto& c : cases) {
    fixture::SetFen(c.fen);
    EXPECT_EQ(RememberedMovePlayable(ep), c.playable) << c.fen;
  }
}

TEST_F(PickerTest, PromotionsWithTheCapturesDependOnPly) {
  fixture::SetFen("8/P1k5/8/8/8/8/8/4K3 w - - 0 1");
  Iteration = 4;
  Ply = 3;  // deeper than half the iteration: queen and checking knight only
  int flags = 0;
  MoveCount = 0;
  EXPECT_EQ(NextMoves(STAGE_START, 0, 1, flags, 0, 0), STAGE_CAPTURES);
  EXPECT_EQ(fixture::Texts(0), (std::vector<std::string>{"a7a8q", "a7a8n"}));
  Ply = 2;
  MoveCount = 0;
  flags = 0;
  EXPECT_EQ(NextMoves(STAGE_START, 0, 1, flags, 0, 0), STAGE_CAPTURES);
  EXPECT_EQ(fixture::Texts(0), (std::vector<std::string>{"a7a8q", "a7a8r", "a7a8n", "a7a8b"}));
  // No capture and no promotion: the flags remember it.
  fixture::SetFen("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
  MoveCount = 0;
  flags = 0;
  EXPECT_EQ(NextMoves(STAGE_START, 0, 1, flags, 0, 0), STAGE_QUIETS);
  EXPECT_EQ(flags, GEN_NO_CAPTURES | GEN_NO_GOOD_CAPTURES);
  MoveCount = 0;
  flags = 0;
  NextMoves(STAGE_START, 0, 1, flags, 1, 0);
  EXPECT_EQ(flags, GEN_NO_GOOD_CAPTURES);
}

TEST_F(PickerTest, HistoryWeightsByDepthAndTablePushes) {
  fixture::SetFen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  GameHistory[0].Move = MOVE_MAKE(fixture::Sq("a2"), fixture::Sq("a1"), ROOK);  // White's own previous move
  GameHistory[1].Move = MOVE_MAKE(fixture::Sq("d7"), fixture::Sq("d8"), ROOK);  // Black's last move
  GamePly = 2;
  const Move m = M("a1a5");
  struct Case {
    int depth, weight;
  } cases[] = {{60, 289}, {100, 289}, {0, 4}, {-1, 1}, {-4, 1}, {4, 9}};
  for (const Case& c : cases) {
    std::memset(HistoryTable, 0, sizeof HistoryTable);
    UpdateHistory(c.depth, m, 1, 0, SEE_SAFE);
    EXPECT_EQ(HistoryTable[1][1][HistoryGroup[ROOK]][0 + 64 * 32][WHITE], (32700 * c.weight) >> 9) << c.depth;
  }
  PlyInfo& p = SearchStack[0];
  EXPECT_EQ(p.Killers[0][WHITE], m);
  const Move other = M("a1a4");
  UpdateHistory(8, other, 0, 0, SEE_SAFE);
  UpdateHistory(8, other, 0, 0, SEE_SAFE);  // the same move changes nothing
  EXPECT_EQ(p.Killers[0][WHITE], other);
  EXPECT_EQ(p.Killers[1][WHITE], m);
  const Move last = GameHistory[1].Move, own = GameHistory[0].Move;
  EXPECT_EQ(CounterMoves[0][MOVE_TO(last)][PieceIndex[ROOK]][WHITE], other);
  EXPECT_EQ(CounterMoves[1][MOVE_TO(last)][PieceIndex[ROOK]][WHITE], m);
  EXPECT_EQ(FollowUpMoves[0][MOVE_TO(own)][PieceIndex[ROOK]][WHITE], other);
  // In check only the evasion slots change.
  const Move killer = p.Killers[0][WHITE];
  UpdateHistory(8, M("e1f1"), 0, 1, SEE_SAFE);
  EXPECT_EQ(p.Killers[0][WHITE], killer);
  EXPECT_EQ(EvasionSlots[0][MOVE_TO(last)][4][WHITE], M("e1f1"));
  EXPECT_GT(HistoryTable[1][2][HistoryGroup[KING]][4 + 64 * 5][WHITE], 0);
}

TEST_F(PickerTest, ExtensionFlagsAndDepthChanges) {
  int extra = 0;
  // A quiet move without check or threat: one ply less; as a single reply: none.
  fixture::SetFen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  int see = SEE_SAFE;
  EXPECT_EQ(ExtensionHere(1, 0, 20, 0, M("a1a2"), 0, 0, extra, 0, see, 0), -4);
  EXPECT_EQ(SearchStack[0].MoveFlags, 0);
  EXPECT_EQ(ExtensionHere(1, 0, 20, 1, M("a1a2"), 0, 0, extra, 0, see, 0), 0);
  EXPECT_EQ(SearchStack[0].MoveFlags, MF_FORCED);
  // A check: extended; losing at a non-PV node and not discovered: not extended.
  see = SEE_SAFE;
  EXPECT_EQ(ExtensionHere(1, 0, 20, 0, M("a1a8"), 0, 0, extra, 0, see, 0), 0);
  EXPECT_EQ(SearchStack[0].MoveFlags & MF_CHECK, MF_CHECK);
  EXPECT_EQ(SearchStack[1].InCheck, 1);
  fixture::SetFen("r3k3/8/8/8/8/8/8/3RK3 w - - 0 1");
  see = SEE_PENDING;
  EXPECT_EQ(ExtensionHere(1, 0, 20, 0, M("d1d8"), 0, 0, extra, 0, see, 0), -4);
  EXPECT_EQ(see, SEE_LOSING);
  EXPECT_EQ(SearchStack[0].MoveFlags, MF_CHECK);
  see = SEE_PENDING;
  EXPECT_EQ(ExtensionHere(1, 0, 20, 0, M("d1d8"), 0, 1, extra, 0, see, 0), 0);  // at PV nodes it is
  // Capturing the last piece: a pawn ending; with check the child is one ply deeper.
  // Taking the last piece leaves a pawn ending: back to the parent's depth,
  // and with check one ply deeper (the only deeper child).
  fixture::SetFen("4k3/4p3/8/8/8/8/8/rK6 w - - 0 1");
  see = SEE_SAFE;
  EXPECT_EQ(ExtensionHere(1, 0, 20, 0, M("b1a1"), 100, 0, extra, 1000, see, 0), 0);
  EXPECT_EQ(SearchStack[0].MoveFlags, MF_PAWN_ENDING);
  fixture::SetFen("4k3/3r4/2P5/8/8/8/8/4K3 w - - 0 1");
  see = SEE_SAFE;
  EXPECT_EQ(ExtensionHere(1, 0, 20, 0, M("c6d7"), 100, 0, extra, 1000, see, 0), 4);
  // A queen taking the last piece is no pawn ending.
  fixture::SetFen("r7/4p3/3k4/8/8/8/8/4K2Q w - - 0 1");
  see = SEE_SAFE;
  EXPECT_EQ(ExtensionHere(1, 0, 20, 0, M("h1a8"), 100, 0, extra, 1000, see, 0), -4);
}

TEST_F(PickerTest, RecaptureExtendedOnceAndLessWithoutCheckAllowance) {
  // Black just took a knight on d5 with a bishop; White takes back with the knight.
  fixture::SetFen("4k3/8/8/3b4/8/4N3/8/4K3 w - - 0 1");
  GameHistory[0].Move = MOVE_MAKE(fixture::Sq("b7"), fixture::Sq("d5"), BISHOP, KNIGHT);
  GamePly = 1;
  Ply = 1;
  int extra = 0, see = SEE_SAFE;
  EXPECT_EQ(ExtensionHere(1, 0, 20, 0, M("e3d5"), 100000, 0, extra, 0, see, 0), -1);
  EXPECT_EQ(SearchStack[1].MoveFlags, MF_FORCED | MF_RECAPTURE);
  EXPECT_EQ(ExtensionHere(0, 0, 20, 0, M("e3d5"), 100000, 0, extra, 0, see, 0), -3);
  SearchStack[0].MoveFlags = MF_RECAPTURE;  // the parent's move was a recapture already
  EXPECT_EQ(ExtensionHere(1, 0, 20, 0, M("e3d5"), 100000, 0, extra, 0, see, 0), -4);
  EXPECT_EQ(SearchStack[1].MoveFlags, MF_FORCED);
  // A mate threat adds to extra off the PV and for later moves.
  SearchStack[0].MoveFlags = 0;
  fixture::SetFen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  Ply = 0;
  extra = 0;
  see = SEE_SAFE;
  EXPECT_EQ(ExtensionHere(1, 1, 20, 0, M("a1a2"), 0, 0, extra, 0, see, 0), -4);
  EXPECT_EQ(extra, 3);
  extra = 0;
  EXPECT_EQ(ExtensionHere(1, 1, 20, 0, M("a1a2"), 0, 0, extra, 0, see, 1), -1);
  EXPECT_EQ(extra, 0);
}

// The searches take a batch's moves one at a time by SelectHighestScore:
// each step brings the first entry of the highest score to the front of the
// rest, swapping it with the entry there, so the order of equal scores
// depends on the swaps before. A table of score lists, ties and runs of
// every length around the scan's rounds of four included, must come out in
// the order of that rule played step by step.
TEST(SelectHighestScore, TakesTheFirstHighestAndSwapsItToTheFront) {
  std::vector<std::vector<int32_t>> all = {
      {7},
      {1, 2},
      {2, 1},
      {5, 5, 5, 5, 5, 5, 5, 5, 5},
      {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
      {11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1},
      {3, 1, 3, 2, 9, 3, 1, 9, 2, 3, 3, 1, 9},
      {-128000, 0, 100000, -5, 0, 0, 100901, 108000, -128000, 0, 40000, 0, 0, 0},
      {0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 4},
      // Scores at the far ends of 32 bits, which a key built in 32 bits
      // would wrap.
      {2147483647, -2147483647, 0, 2147483647, -1, -2147483647, 2147483647, 1},
  };
  // Longer lists with few distinct scores, where ties are the rule.
  uint32_t seed = 12345;
  for (int n = 1; n <= 70; n += 3) {
    std::vector<int32_t> v;
    for (int k = 0; k < n; k++) {
      seed = seed * 1103515245u + 12345u;
      v.push_back(int32_t((seed >> 16) % 6) - 2);
    }
    all.push_back(v);
  }
  const int base = 100;  // away from the fixed regions at the start of the stack
  for (const std::vector<int32_t>& scores : all) {
    const int n = int(scores.size());
    std::vector<MoveEntry> expected;
    for (int k = 0; k < n; k++) expected.push_back(MoveEntry{uint32_t(k + 1), scores[k], 0});
    for (int k = 0; k < n; k++) MoveStack[base + k] = expected[k];
    for (int i = 0; i < n; i++) {
      int sel = i;
      for (int j = i + 1; j < n; j++)
        if (expected[j].Score > expected[sel].Score) sel = j;
      std::swap(expected[i], expected[sel]);
      SelectHighestScore(base + i, base + n);
      ASSERT_EQ(MoveStack[base + i].Move, expected[i].Move) << "list of " << n << ", step " << i;
    }
    for (int k = 0; k < n; k++) EXPECT_EQ(MoveStack[base + k].Move, expected[k].Move);
  }
}

}  // namespace
