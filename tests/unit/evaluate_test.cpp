// The evaluation's front door: the lazy material cut and its edges, the
// cache and the fifty-move scaling.
#include <gtest/gtest.h>

#include <vector>

#include "board/fen.h"
#include "board/position.h"
#include "board/zobrist.h"
#include "eval/eval_inputs.h"
#include "eval/evaluate.h"
#include "search/drivers.h"
#include "eval_tables_guard.h"

namespace {

// Sets a position and the lazy window; restores the globals afterwards.
class FrontDoor : public ::testing::Test {
 protected:
  void SetUp() override {
    savedBoard_ = thread_board;
    cache_.assign(EVAL_CACHE_DEFAULT_ENTRIES, EvalCacheEntry{});
    cache_[0].Key = ~uint64_t(0);
    EvalCache = cache_.data();
    EvalCacheEntries = EVAL_CACHE_DEFAULT_ENTRIES;
    ComputerSide = WHITE;
  }
  void TearDown() override { thread_board = savedBoard_; }
  void Set(const char* fen, int low, int high) {
    ASSERT_TRUE(LoadFEN(fen)) << fen;
    LazyMarginLow = low;
    LazyMarginHigh = high;
  }
  EvalCacheEntry& Slot() {
    return cache_[EvalCacheIndex(thread_board.Key ^ CastleKeys[thread_board.CastlingRights])];
  }

  std::vector<EvalCacheEntry> cache_;

 private:
  EvalTablesGuard tables_;
  ThreadBoard savedBoard_;
};

// White: queen, rook and five pawns; Black: five pawns. White is 1400 ahead.
constexpr const char* kQueenUp = "4k3/pp3ppp/8/8/8/8/PP3PPP/3QK2R w K - 0 1";

}  // namespace

// Each case seeds the cache slot of its position with 777: a lazy return
// gives the material difference, the full path finds 777 in the cache.
TEST_F(FrontDoor, LazyCutAndItsEdges) {
  struct Case {
    const char* name;
    const char* fen;
    int low, high, result;
  };
  const Case cases[] = {
      {"far ahead", kQueenUp, -100, 100, 1400},
      {"black to move, window turned round", "4k3/pp3ppp/8/8/8/8/PP3PPP/3QK2R b K - 0 1", -100, 100, -1400},
      {"equal to the upper margin", kQueenUp, -1000, 1400, 777},
      {"a black pawn on its seventh takes 100", "4k3/1p3ppp/8/8/8/8/p4PPP/3QK2R w K - 0 1", -100, 1150, 777},
      {"... and the rest is still beyond the margin", "4k3/1p3ppp/8/8/8/8/p4PPP/3QK2R w K - 0 1", -100, 1000, 1100},
      {"a black pawn on its sixth takes 50", "4k3/1p3ppp/8/8/8/p7/5PPP/3QK2R w K - 0 1", -100, 1000, 1150},
      {"queen and two pawns convert", "4k3/8/8/8/8/8/PP6/3QK3 w - - 0 1", -100, 100, 1100},
      {"queen and one pawn need more than 9", "4k3/8/8/8/8/8/P7/3QK3 w - - 0 1", -100, 100, 777},
      {"far behind, opponent converts", "4k3/8/8/8/8/8/PP6/3QK3 b - - 0 1", -100, 100, -1100},
      {"far behind, a pawn on the seventh", "4k3/8/8/8/8/8/PP4p1/3QK3 b - - 0 1", -100, 950, 777},
  };
  for (const Case& c : cases) {
    Set(c.fen, c.low, c.high);
    EvalCacheEntry& slot = Slot();
    slot.Key = thread_board.Key ^ CastleKeys[thread_board.CastlingRights];
    slot.Score[thread_board.SideToMove] = 777;
    thread_eval_info.AttackedBy[WHITE] = 1;
    EXPECT_EQ(Evaluate(), c.result) << c.name;
    if (c.result != 777) {
      EXPECT_EQ(thread_eval_info.Cacheable, 0) << c.name;
      EXPECT_EQ(thread_eval_info.AttackedBy[WHITE], 0u) << c.name;
    }
    slot = EvalCacheEntry{};
  }
}

TEST_F(FrontDoor, CacheHitsAndTheOtherSide) {
  Set(kQueenUp, -5000, 5000);
  const int first = Evaluate();
  EvalCacheEntry& slot = Slot();
  ASSERT_EQ(slot.Key, thread_board.Key ^ CastleKeys[thread_board.CastlingRights]);
  EXPECT_EQ(slot.Score[WHITE], first);
  // A hit returns the stored score and restores the stored attack sets.
  slot.Score[WHITE] = 1234;
  slot.AttackedBy[BLACK] = 0x55;
  thread_eval_info.AttackedBy[BLACK] = 0;
  EXPECT_EQ(Evaluate(), 1234);
  EXPECT_EQ(thread_eval_info.AttackedBy[BLACK], 0x55u);
}

// A store fills the other side's score with TempoSwing - s when no term
// depended on the side to move, and asking for that side is then a cache
// hit; otherwise that score is left empty and the position is evaluated
// again, keeping the first side's score.
TEST_F(FrontDoor, TheOtherSideToMove) {
  struct Case { const char* white, *black; int sideIndependent; };
  const Case cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", 1},
      // Queen against a pawn on its seventh with its king beside it: who
      // moves decides.
      {"4K3/8/8/8/8/3Q4/6kp/8 w - - 0 1", "4K3/8/8/8/8/3Q4/6kp/8 b - - 0 1", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.white);
    Set(c.white, -5000, 5000);
    const int s = Evaluate();
    ASSERT_EQ(thread_eval_info.SideIndependent, c.sideIndependent);
    const int swing = thread_eval_info.TempoSwing;
    EvalCacheEntry& slot = Slot();
    EXPECT_EQ(slot.Score[WHITE], s);
    EXPECT_EQ(slot.Score[BLACK], c.sideIndependent ? int16_t(swing - s) : int16_t(EVAL_SCORE_EMPTY));

    Set(c.black, -5000, 5000);
    thread_eval_info.BlendedScore = 424242;  // survives only a cache hit
    const int other = Evaluate();
    if (c.sideIndependent) {
      EXPECT_EQ(other, swing - s);
      EXPECT_EQ(thread_eval_info.BlendedScore, 424242) << "answered from the cache";
    } else {
      EXPECT_NE(thread_eval_info.BlendedScore, 424242) << "evaluated again";
      EXPECT_EQ(slot.Score[BLACK], other);
      EXPECT_EQ(slot.Score[WHITE], s);
    }
  }
}

TEST_F(FrontDoor, FiftyMoveScaling) {
  struct Case { int rule50, stored, result; };
  const Case cases[] = {{8, 1000, 1000}, {9, 1000, 992}, {100, 1000, 281}, {136, 1000, 0}, {9, -1, -1}, {60, -1, -1},
                       // Past 136 the factor stays at 0: the sign never turns.
                       {137, 1000, 0}, {200, 1000, 0}, {200, -1000, 0}};
  for (const Case& c : cases) {
    Set(kQueenUp, -5000, 5000);
    thread_board.Rule50 = c.rule50;
    Slot().Key = thread_board.Key ^ CastleKeys[thread_board.CastlingRights];
    Slot().Score[WHITE] = int16_t(c.stored);
    EXPECT_EQ(Evaluate(), c.result) << c.rule50 << " " << c.stored;
  }
}
