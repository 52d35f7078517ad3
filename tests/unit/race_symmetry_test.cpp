// The pawn race with the race tables of the parameter file filled (the
// built-in tables are 0, which hides any asymmetry): a position and its colour-flipped
// twin score the same, and the evaluation cache never answers the other side
// to move with a value a fresh evaluation would not give.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "board/attack_tests.h"
#include "board/fen.h"
#include "board/position.h"
#include "board/zobrist.h"
#include "eval/eval_inputs.h"
#include "eval/evaluate.h"
#include "eval/pawn_entry.h"
#include "eval/values_file.h"
#include "search/drivers.h"
#include "eval_tables_guard.h"
#include "fen_placement.h"
#include "values_writer.h"

namespace {

struct Rng {
  uint64_t s;
  int Next(int n) {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return int((s >> 33) % uint64_t(n));
  }
};

// The current parameters with every race table (lines of "values.txt")
// filled with random numbers of a tuner's size.
std::vector<int64_t> RandomRaceTables(uint64_t seed) {
  const int ranges[][2] = {{3816, 3833}, {141490, 141553}};  // RaceLoosePawns(Safe); RaceAheadOne .. RaceAheadTwo
  Rng rng{seed};
  std::vector<int64_t> numbers = CurrentValuesFileNumbers();
  for (const auto& r : ranges)
    for (int line = r[0]; line <= r[1]; line++) numbers[line - 1] = rng.Next(601) - 300;
  return numbers;
}

// A placement: the piece letter on each square (0 = empty), White to move or not.
struct Placement {
  char board[64];
  bool whiteToMove;
};

std::string Fen(const Placement& p) {
  return FenPlacement(p.board) + (p.whiteToMove ? " w - -" : " b - -");
}

// Colours exchanged and the board turned upside down.
Placement Flipped(const Placement& p) {
  Placement q{};
  for (int s = 0; s < 64; s++) {
    char c = p.board[s];
    q.board[s ^ 56] = !c ? 0 : c >= 'a' ? char(c - 32) : char(c + 32);
  }
  q.whiteToMove = !p.whiteToMove;
  return q;
}

// Pawn endings, most of them with passed pawns, some with knights (the race
// against knights) and a few with a bishop or rook (no race).
Placement RandomEnding(Rng& rng) {
  for (;;) {
    Placement p{};
    auto place = [&](char c) {
      for (;;) {
        int s = rng.Next(64);
        if (p.board[s] || ((c | 32) == 'p' && (s < 8 || s >= 56))) continue;
        p.board[s] = c;
        return;
      }
    };
    place('K');
    place('k');
    for (int n = 1 + rng.Next(3); n--;) place('P');
    for (int n = 1 + rng.Next(3); n--;) place('p');
    int extra = rng.Next(10);
    if (extra < 3) place(rng.Next(2) ? 'N' : 'n');
    if (extra == 3) place(rng.Next(2) ? 'B' : 'b');
    if (extra == 4) place(rng.Next(2) ? 'R' : 'r');
    p.whiteToMove = rng.Next(2);
    int wk = -1, bk = -1;
    for (int s = 0; s < 64; s++) {
      if (p.board[s] == 'K') wk = s;
      if (p.board[s] == 'k') bk = s;
    }
    int df = (wk & 7) - (bk & 7), dr = (wk >> 3) - (bk >> 3);
    if (df >= -1 && df <= 1 && dr >= -1 && dr <= 1) continue;
    int ok = 0;
    CaptureOutput([&] { ok = LoadFEN(Fen(p).c_str()); });
    if (!ok) continue;
    // Neither king in check, so that either side may be to move.
    const ThreadBoard& b = thread_board;
    if (IsSquareAttacked(BLACK, b.KingSquare[WHITE]) || IsSquareAttacked(WHITE, b.KingSquare[BLACK])) continue;
    return p;
  }
}

void Load(const Placement& p) {
  int ok = 0;
  CaptureOutput([&] { ok = LoadFEN(Fen(p).c_str()); });
  ASSERT_TRUE(ok) << Fen(p);
  GamePly = 0;  // no en-passant history: the side to move may change below
}

int Fresh() {
  int score = -32700;
  EvaluatePosition(&score);
  return score;
}

class RaceSymmetry : public testing::Test {
 protected:
  void SetUp() override {
    LoadNumbersFile("race_values", RandomRaceTables(13));
    InvalidatePawnEntry();
    LazyMarginLow = -100000;  // never the lazy cut
    LazyMarginHigh = 100000;
  }
  void TearDown() override { InvalidatePawnEntry(); }

 private:
  EvalTablesGuard tables_;
  ParameterSnapshot snapshot_;
};

}  // namespace

TEST_F(RaceSymmetry, ColourFlippedTwinScoresTheSame) {
  Rng rng{2026};
  int maxDiff = 0;
  for (int i = 0; i < 4000; i++) {
    Placement p = RandomEnding(rng);
    Load(p);
    int a = Fresh();
    Load(Flipped(p));
    int b = Fresh();
    int d = a > b ? a - b : b - a;
    if (d > maxDiff) maxDiff = d;
    EXPECT_LE(d, 4) << Fen(p) << " scores " << a << ", its twin " << Fen(Flipped(p)) << " " << b;
    if (HasFailure()) break;
  }
  std::printf("largest difference %d\n", maxDiff);
}

// Evaluate for one side to move, then for the other: with the cache the second
// answer may come from what the first stored; it must equal a fresh
// evaluation either way.
TEST_F(RaceSymmetry, OtherSideToMoveFromTheCacheEqualsAFreshEvaluation) {
  std::vector<EvalCacheEntry> cache(1024);
  for (int useCache = 0; useCache < 2; useCache++) {
    Rng rng{77};
    int fromCache = 0;
    for (int i = 0; i < 12000; i++) {
      Placement p = RandomEnding(rng);
      cache.assign(cache.size(), EvalCacheEntry{});
      for (EvalCacheEntry& e : cache) e.Key = ~uint64_t(0);
      EvalCache = useCache ? cache.data() : nullptr;
      EvalCacheEntries = int32_t(cache.size());
      Load(p);
      Evaluate();
      thread_board.SideToMove ^= 1;
      const EvalCacheEntry* slot = useCache ? &cache[EvalCacheIndex(thread_board.Key ^ CastleKeys[0])] : nullptr;
      fromCache += slot && slot->Score[thread_board.SideToMove] != EVAL_SCORE_EMPTY;
      int viaFrontDoor = Evaluate();
      int fresh = Fresh();
      EXPECT_EQ(viaFrontDoor, fresh) << Fen(p) << " then the other side to move, cache " << useCache;
      if (HasFailure()) break;
    }
    if (useCache) {
      EXPECT_GT(fromCache, 500);
    }
  }
}
