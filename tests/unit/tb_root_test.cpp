// Root move filtering by the tablebases.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>

#include "board/attack_tests.h"
#include "board/fen.h"
#include "board/notation.h"
#include "board/position.h"
#include "board/search_stack.h"
#include "search/drivers.h"
#include "search/root.h"
#include "search/tb_root.h"
#include "tablebases/tb_registry.h"
#include "tablebases/tb_state.h"
#include "tb_support.h"

namespace {

class TbRoot : public SyzygyTablesTest {
 protected:
  void SetUp() override {
    SyzygyTablesTest::SetUp();
    if (!HasFatalFailure()) TbProbeLimit = TbMaxMen;
  }
  void TearDown() override {
    SyzygyTablesTest::TearDown();
    TbProbeLimit = 0;
  }
  // Sets up a position and its root list (legal moves with their check
  // flags, scores 0); an optional fifty-move count.
  void Root(const std::string& fen, int rule50 = 0) {
    ASSERT_TRUE(SetUpProbe(fen)) << fen;
    thread_board.Rule50 = rule50;
    GenerateLegalMoves(0);
    for (int i = 0; i < MoveCount; i++) {
      RootScores[i] = 0;
      RootGivesCheck[i] = GivesCheck(MoveStack[i].Move);
    }
    TbHits = 0;
  }
  std::set<std::string> Kept() {
    std::set<std::string> moves;
    for (int i = 0; i < MoveCount; i++) moves.insert(MoveText(MoveStack[i].Move));
    return moves;
  }
  static std::string MoveText(Move m) {
    char text[8];
    return MoveToString(text, m);
  }
};

}  // namespace

TEST_F(TbRoot, OffOrNotApplicable) {
  // Tablebases off: resolved, nothing probed, list unchanged.
  TbProbeLimit = 0;
  Root("8/8/8/3k4/8/8/8/KR6 w");
  int count = MoveCount;
  FilterRootMovesTb();
  EXPECT_EQ(TbRootResolved, 1);
  EXPECT_EQ(TbRootShort, 0);
  EXPECT_EQ(MoveCount, count);
  EXPECT_EQ(TbHits, 0);
  // Castling rights: never filtered, and the search may still probe.
  TbProbeLimit = TbMaxMen;
  Root("8/8/8/3k4/8/8/8/R3K3 w");
  thread_board.CastlingRights = CASTLE_WHITE_LONG;
  count = MoveCount;
  FilterRootMovesTb();
  EXPECT_EQ(TbRootResolved, 0);
  EXPECT_EQ(TbRootShort, 0);
  EXPECT_EQ(MoveCount, count);
  // Too many men.
  Root("8/8/8/3k4/8/8/1PP5/KR6 w");
  count = MoveCount;
  FilterRootMovesTb();
  EXPECT_EQ(TbRootResolved, 0);
  EXPECT_EQ(MoveCount, count);
}

// Fixed cases of the DTZ filter: ranks, the fifty-move budget, repetition.
TEST_F(TbRoot, DtzFilterCases) {
  // A checking move that mates ranks 1; with r50 0 every winning move up to
  // rank 99 stays.
  Root("7k/8/6K1/8/8/8/8/R7 w");
  FilterRootMovesTb();
  EXPECT_EQ(TbRootResolved, 1);
  EXPECT_EQ(TbRootShort, 1);
  EXPECT_EQ(TbHits, MoveCount);
  ASSERT_GT(MoveCount, 1);
  EXPECT_EQ(MoveText(MoveStack[0].Move) == "a1a8" || Kept().count("a1a8"), true);
  for (int i = 0; i < MoveCount; i++) {
    EXPECT_GT(RootScores[i], 0);
    EXPECT_LE(RootScores[i], 99);
    if (MoveText(MoveStack[i].Move) == "a1a8") {
      EXPECT_EQ(RootScores[i], 1);
    }
  }

  // The same root after the position repeated: only the best rank stays.
  SetUpProbe("7k/8/6K1/8/8/8/8/R7 w");
  for (const char* text : {"g6f6", "h8g8", "f6g6", "g8h8"}) {
    testing::internal::CaptureStdout();
    Move m = ParseMoveText(text);
    testing::internal::GetCapturedStdout();
    ASSERT_NE(m, MOVE_NONE) << text;
    make_move(m, 1);
  }
  MoveCount = 0;
  GenerateLegalMoves(0);
  for (int i = 0; i < MoveCount; i++) RootGivesCheck[i] = GivesCheck(MoveStack[i].Move);
  FilterRootMovesTb();
  EXPECT_EQ(Kept(), std::set<std::string>{"a1a8"});

  // Drawn root: only the moves that keep the draw.
  Root("8/8/8/8/8/8/1r6/K5k1 w");
  FilterRootMovesTb();
  EXPECT_EQ(Kept(), std::set<std::string>{"a1b2"});
  EXPECT_EQ(TbRootResolved, 1);
}

// A losing root keeps every move while the longest resistance fits the
// fifty-move budget (r50 - 2 * best <= 99) and only the longest after.
TEST_F(TbRoot, LosingRootAndBudget) {
  const char* fen = "8/8/8/8/8/8/k7/2K3R1 b";  // black king against rook
  Root(fen);
  int all = MoveCount;
  FilterRootMovesTb();
  ASSERT_EQ(MoveCount, all);
  int best = 0;
  for (int i = 0; i < MoveCount; i++) best = std::min(best, int(RootScores[i]));
  ASSERT_LT(best, 0);
  // The largest r50 that still keeps the whole list, and one more.
  int edge = 99 + 2 * best;
  ASSERT_GE(edge, 0);
  Root(fen, edge);
  FilterRootMovesTb();
  EXPECT_EQ(MoveCount, all);
  Root(fen, edge + 1);
  FilterRootMovesTb();
  EXPECT_LT(MoveCount, all);
  for (int i = 0; i < MoveCount; i++) EXPECT_EQ(RootScores[i], best);
}

// Random roots: the DTZ filter keeps exactly the moves after which fathom
// says the opponent loses (winning roots) or draws (drawn roots); the WDL
// filter keeps the moves of the best class.
TEST_F(TbRoot, AgreesWithFathom) {
  REQUIRE_FATHOM();
  const char* names[] = {"KQvKR", "KRvKB", "KRvKN", "KBNvK", "KPvK", "KRPvK", "KQvKP", "KRvKP", "KPvKP", "KBPvK"};
  Lcg rng{777};
  int checked = 0;
  for (const char* name : names) {
    std::string fen = RandomFen(rng, name, false);
    if (fen.empty() || !SetUpProbe(fen)) continue;
    Root(fen);
    if (MoveCount == 0) continue;
    // Child WDL by fathom for every legal move, from the mover's side.
    std::vector<Move> moves;
    std::vector<int> childWdl;
    bool answered = true;
    for (int i = 0; i < MoveCount && answered; i++) {
      Move m = MoveStack[i].Move;
      moves.push_back(m);
      make_move(m, 1);
      BuildFEN(MOVE_NONE);
      std::string child(FenText);
      while (!child.empty() && child.back() == ' ') child.pop_back();
      unmake_move();
      int w = 0, d = 0;
      answered = FathomProbe(dir_, child, &w, &d);
      childWdl.push_back(-w);
    }
    if (!answered) continue;
    int best = -2;
    for (int w : childWdl) best = std::max(best, w);
    std::set<std::string> bestMoves;
    for (size_t i = 0; i < moves.size(); i++)
      if (childWdl[i] == best) bestMoves.insert(MoveText(moves[i]));
    // WDL filter.
    Root(fen);
    int score = 0;
    ASSERT_EQ(FilterRootMovesWdl(&score), 1) << fen;
    EXPECT_EQ(score, ScoreOfWdl[best + 2]) << fen;
    EXPECT_EQ(Kept(), bestMoves) << fen;
    // DTZ filter, for wins and draws (losses keep every move here).
    if (best >= 0) {
      Root(fen);
      ASSERT_EQ(FilterRootMovesDtz(), 1) << fen;
      EXPECT_EQ(Kept(), bestMoves) << fen;
    }
    checked++;
  }
  EXPECT_GT(checked, 5);
}

// A root list of only some moves (a "searchmoves" list) that holds none of
// the moves the DTZ filter would keep: the list stays whole, the DTZ filter
// fails and the WDL filter keeps the drawing move.
TEST_F(TbRoot, FilterNeverEmptiesTheList) {
  for (const char* first : {"a1a8", "a1a2"}) {
    Root("8/8/8/8/3k4/8/3r4/R3K3 w");  // Kxd2 wins; Ra8 draws; Ra2 loses the rook
    std::vector<MoveEntry> only;
    for (int i = 0; i < MoveCount; i++) {
      std::string text = MoveText(MoveStack[i].Move);
      if (text == "a1a8" || text == "a1a2") only.push_back(MoveStack[i]);
    }
    ASSERT_EQ(only.size(), 2u);
    if (MoveText(only[0].Move) != first) std::swap(only[0], only[1]);
    for (int i = 0; i < 2; i++) {
      MoveStack[i] = only[i];
      RootGivesCheck[i] = GivesCheck(only[i].Move);
    }
    MoveCount = 2;
    EXPECT_EQ(FilterRootMovesDtz(), 0) << first;
    EXPECT_EQ(MoveCount, 2) << first;
    FilterRootMovesTb();
    EXPECT_EQ(TbRootResolved, 0) << first;
    EXPECT_EQ(Kept(), std::set<std::string>{"a1a8"}) << first;
    EXPECT_EQ(TbHits, 1) << first;
  }
}
