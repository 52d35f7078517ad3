// Long games and short clocks: the game record that drops its oldest plies,
// and the time budget in milliseconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/fen.h"
#include "board/notation.h"
#include "board/position.h"
#include "search/hash.h"
#include "search/repetition.h"
#include "search/root.h"
#include "shell/game_state.h"
#include "shell/think.h"

namespace {

const char* const SHUFFLE[4] = {"g1f3", "g8f6", "f3g1", "f6g8"};

// Plays ply moves of the knight shuffle as game moves, room made first.
void PlayShuffle(int plies) {
  for (int i = 0; i < plies; i++) {
    KeepGameHistoryRoom();
    const Move m = ParseMoveText(SHUFFLE[i % 4]);
    ASSERT_TRUE(IsLegalMove(m)) << i;
    make_move(m, 1);
  }
}

TEST(GameRecord, DropsItsOldestPliesAndKeepsTheRest) {
  if (!RepetitionTable) {
    AllocRepetitionTable();
    BuildRepetitionTable();
  }
  // The same game played without dropping anything gives the keys to expect.
  NewGame();
  PlayShuffle(300);
  std::vector<uint64_t> keys;
  for (int i = 0; i < GamePly; i++) keys.push_back(uint64_t(GameHistory[i].Key));

  NewGame();
  PlayShuffle(2001);
  EXPECT_EQ(GamePly + DroppedPlies, 2001);
  EXPECT_LT(GamePly, GAME_HISTORY_COMPACT_AT);
  EXPECT_GE(GamePly, GAME_HISTORY_KEEP);
  // The records held are those of the real plies, in order (the shuffle
  // repeats every four plies); the lead records in front of record 0 stay
  // zero.
  for (int i = -GAME_HISTORY_LEAD; i < 0; i++) {
    EXPECT_EQ(uint64_t(GameHistory[i].Key), 0u) << i;
    EXPECT_EQ(uint32_t(GameHistory[i].Move), 0u) << i;
  }
  for (int i = 0; i < GamePly; i++) {
    const int real = i + DroppedPlies;
    EXPECT_EQ(uint64_t(GameHistory[i].Key), keys[real % 4]) << i;
    const Move m = ParseMoveText(SHUFFLE[real % 4]);
    EXPECT_EQ(MOVE_FROM(GameHistory[i].Move), MOVE_FROM(m)) << i;
    EXPECT_EQ(MOVE_TO(GameHistory[i].Move), MOVE_TO(m)) << i;
  }
  EXPECT_EQ(IsRepetitionDraw(), 1);
  // Take-backs within the record restore the positions exactly.
  while (GamePly > SetupPly) unmake_move();
  EXPECT_EQ(GamePly, 0);
  EXPECT_TRUE(PositionIsConsistent());
  EXPECT_EQ(thread_board.Key, keys[DroppedPlies % 4]);
  // A new game counts from zero.
  NewGame();
  EXPECT_EQ(DroppedPlies, 0);
}

// Budgets in milliseconds: the move overhead is kept, nothing is planned
// past the clock, a fixed move time is used nearly in full, and a budget of a
// second or less looks at the clock every 1000 nodes, one of 50 ms or less
// every 200.
TEST(TimeBudget, MillisecondsWithTheMoveOverhead) {
  struct Case {
    int32_t remaining, increment, movesToGo, moveTime;
    int32_t target, max, poll;
  } cases[] = {
      // (target -1: the material's share decides it.)
      {NO_CLOCK, 0, 0, 5000, 4950, 4950, 5000},      // "go movetime 5000": 50 ms kept
      {NO_CLOCK, 0, 0, 300, 285, 285, 1000},         // "go movetime 300": a twentieth kept
      {NO_CLOCK, 0, 0, 4, 4, 4, 200},                // a few milliseconds
      {300, 0, 0, 5000, 185, 185, 1000},             // movetime beyond the clock
      {60000, 0, 30, 0, 1497, 10479, 5000},          // 30 moves in 60 s, planned as 38: 56900 / 38
      {60000, 1000, 1, 0, 7211, 18966, 5000},        // one move to go, planned as 9; a third at most
      {4, 0, 0, 0, 1, 1, 200},                       // 4 ms left
      {15, 10, 0, 0, -1, 1, 200},                    // 15 ms + 10 ms increment
      {150, 10, 0, 0, 1, 1, 200},                    // 150 ms + 10 ms: 42 ms usable, 1 ms of the increment planned
  };
  NewGame();
  UciMode = 1;
  for (const Case& c : cases) {
    RemainingTime = c.remaining;
    Increment = c.increment;
    MovesToGo = c.movesToGo;
    MoveTime = c.moveTime;
    ComputeTimeBudget();
    const std::string what = std::to_string(c.remaining) + "+" + std::to_string(c.increment) + " mtg " +
                             std::to_string(c.movesToGo) + " movetime " + std::to_string(c.moveTime);
    if (c.target >= 0) {
      EXPECT_EQ(TargetTime, c.target) << what;
    }
    EXPECT_EQ(MaxTime, c.max) << what;
    EXPECT_EQ(PollInterval, c.poll) << what;
  }
  // Sudden death: the hard limit never passes a third of the usable clock.
  for (int32_t clock : {10, 50, 100, 500, 1000, 5000, 60000}) {
    for (int32_t inc : {0, 5, 10, 100}) {
      RemainingTime = clock;
      Increment = inc;
      MovesToGo = 0;
      MoveTime = 0;
      ComputeTimeBudget();
      const int32_t usable = clock * 95 / 100 - MOVE_OVERHEAD_MS;
      EXPECT_LE(MaxTime, usable / 3 > 1 ? usable / 3 : 1) << clock << "+" << inc;
      EXPECT_GE(TargetTime, 1);
    }
  }
  // A fixed move time never plans past itself and uses at least 90 % of it.
  for (int32_t t : {1, 10, 50, 100, 999, 1000, 5000, 60000}) {
    RemainingTime = NO_CLOCK;
    Increment = MovesToGo = 0;
    MoveTime = t;
    ComputeTimeBudget();
    EXPECT_LE(MaxTime, t) << t;
    EXPECT_EQ(TargetTime, MaxTime) << t;
    EXPECT_GE(TargetTime * 10, t * 9) << t;
  }
  RemainingTime = NO_CLOCK;
  Increment = MovesToGo = MoveTime = 0;
  UciMode = 0;
}

// Sets the clock and returns the budget's target (ms).
int32_t TargetFor(int32_t remaining, int32_t increment, int32_t movesToGo) {
  RemainingTime = remaining;
  Increment = increment;
  MovesToGo = movesToGo;
  MoveTime = 0;
  ComputeTimeBudget();
  return TargetTime;
}

// The reserve, in a position without a material share (three white queens)
// at the first move, where sudden death plans for 45 moves: the whole
// increment is spent only while the usable clock holds 40 increments (at
// most 10 s), a part of it in proportion below; without an increment the
// share shrinks with the clock below 2 s.
TEST(TimeBudget, TheClockKeepsAReserve) {
  NewGame();
  UciMode = 1;
  ASSERT_TRUE(LoadFEN("k7/8/8/8/8/8/8/1QQQ3K w - - 0 1"));
  ASSERT_EQ(thread_board.MaterialIndex, MATERIAL_INDEX_NONE);
  struct Case {
    int32_t remaining, increment, target, max;
  } cases[] = {
      {10000, 100, 306, 2142},    // usable 9400 > 40 x 100: (9400 - 100 + 45 x 100) / 45
      {2000, 100, 84, 588},       // usable 1800: 45 of the 100 ms
      {1000, 100, 39, 39},        // usable 850: 21 of the 100 ms; 1000 ms (a quarter of the reserve) kept
      {60000, 1000, 2242, 15694}, // 56900 above the 10 s cap
      {8000, 1000, 900, 2500},    // usable 7500 below the cap: 750 of the 1000 ms
      {10000, 0, 208, 1456},      // 9400 / 45
      {1000, 0, 7, 49},           // 850 / 45 x 850 / 2000
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TargetFor(c.remaining, c.increment, 0), c.target) << c.remaining << "+" << c.increment;
    EXPECT_EQ(MaxTime, c.max) << c.remaining << "+" << c.increment;
  }
  // The hard limit leaves a quarter of the reserve (10 increments, at most
  // 2.5 s) unless the target itself reaches into it.
  for (int32_t clock : {500, 1000, 1500, 2000, 3000, 20000}) {
    for (int32_t inc : {10, 100, 1000}) {
      TargetFor(clock, inc, 0);
      const int32_t usable = clock * 95 / 100 - MOVE_OVERHEAD_MS;
      const int32_t floor = 10 * inc < 2500 ? 10 * inc : 2500;
      EXPECT_LE(MaxTime, std::max(TargetTime, usable - floor)) << clock << "+" << inc;
    }
  }
  // A game that spends its whole target at every move: with an increment
  // the clock settles well above the move overhead (where spending the
  // whole increment let it drift down to about 0.2 s at 10 s + 0.1 s);
  // with a repeating control it keeps more than 1.5 s at each control
  // (0.12 s when it planned for the control's end); without an increment it
  // still holds 0.8 s after 150 moves (0.53 s when the share did not
  // shrink).
  struct Game {
    int32_t clock, increment, movesToGo, moves, lowest;
  } games[] = {
      {10000, 100, 0, 300, 2000},
      {1000, 10, 0, 300, 200},
      {10000, 0, 40, 120, 1500},
      {10000, 0, 0, 150, 800},
  };
  for (const Game& g : games) {
    int32_t clock = g.clock, lowest = g.clock;
    for (int move = 0; move < g.moves; move++) {
      const int32_t togo = g.movesToGo ? g.movesToGo - move % g.movesToGo : 0;
      clock -= TargetFor(clock, g.increment, togo);
      if (clock < lowest) lowest = clock;
      clock += g.increment;
      if (togo == 1) clock += g.clock;
    }
    EXPECT_GE(lowest, g.lowest) << g.clock << "+" << g.increment << " mtg " << g.movesToGo;
  }
  RemainingTime = NO_CLOCK;
  Increment = MovesToGo = MoveTime = 0;
  UciMode = 0;
  NewGame();
}

}  // namespace
