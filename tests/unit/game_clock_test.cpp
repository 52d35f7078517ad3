// Long games and short clocks: the game record that drops its oldest plies,
// and the time budget in milliseconds.
#include <gtest/gtest.h>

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
// past the clock, a fixed move time is used in full, and a budget of a
// second or less looks at the clock every 1000 nodes, one of 50 ms or less
// every 200.
TEST(TimeBudget, MillisecondsWithTheMoveOverhead) {
  struct Case {
    int32_t remaining, increment, movesToGo, moveTime;
    int32_t target, max, poll;
  } cases[] = {
      // (target -1: the material's share decides it.)
      {NO_CLOCK, 0, 0, 5000, 4900, 4900, 5000},      // "go movetime 5000"
      {NO_CLOCK, 0, 0, 300, 270, 270, 1000},         // "go movetime 300": a tenth kept
      {NO_CLOCK, 0, 0, 4, 4, 4, 200},                // a few milliseconds
      {300, 0, 0, 5000, 185, 185, 1000},             // movetime beyond the clock
      {60000, 0, 30, 0, 1896, 13272, 5000},          // 30 moves in 60 s: (57000 - 100) / 30
      {60000, 1000, 1, 0, 56900, 18966, 5000},       // one move to go: a third at most
      {4, 0, 0, 0, 1, 1, 200},                       // 4 ms left
      {15, 10, 0, 0, -1, 1, 200},                    // 15 ms + 10 ms increment
      {150, 10, 0, 0, -1, 14, 200},                  // 150 ms + 10 ms: (142 - 100) / 3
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
  RemainingTime = NO_CLOCK;
  Increment = MovesToGo = MoveTime = 0;
  UciMode = 0;
}

}  // namespace
