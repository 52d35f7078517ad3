// Time-control, protocol and ponder state, the engine-move memory, and the
// set-up routines that reset the game state around a new position.
#include "shell/game_state.h"

#include "board/fen.h"
#include "board/search_stack.h"
#include "os/clock.h"
#include "os/messages.h"
#include "search/drivers.h"
#include "shell/book.h"

#include <cstdio>
#include <cstring>

uint64_t RecentKeys[10];
int32_t RecentScores[10];
int32_t RecentBookFlags[10];

void SetProtocolDefaults() {
  RemainingTime = NO_CLOCK;
  Increment = 0;
  MovesToGo = 0;
  MoveTime = 0;
  MaxDepth = DEFAULT_MAX_DEPTH;
  NodeLimit = 0;
  MateInMoves = 0;
  PollInterval = 50000;
  TargetTime = MaxTime = NO_TIME_LIMIT;
  UciMode = 0;
  FritzMode = 0;
  Post = 1;
  PonderActive = 1;
  ForceMode = 0;
  GoPonder = 0;
  GoInfinite = 0;
  PonderSearch = 0;
  PredictedMove = 0;
  FindingPonderMove = 0;
  Rethink = 0;
  OpponentMove = 0;
  NewGameRequest = UndoRequest = ExitRequest = 0;
  PonderMove = 0;
  LastScore = LastScoreSide = 0;
  SearchMoveCount = 0;
}

// Entries 0..8 look like earlier book moves with a harmless score, so the
// resignation test needs real engine moves before it can fire.
void ResetRecentMoves() {
  for (int i = 0; i < 9; i++) {
    RecentKeys[i] = 0;
    RecentScores[i] = 100;
    RecentBookFlags[i] = 1;
  }
  RecentKeys[9] = 0;
  RecentScores[9] = 0;
  RecentBookFlags[9] = 0;
}

// Wall-clock milliseconds (a monotonic clock, so that a change of the
// system time cannot stretch or cut a think).
// Counted from the first call, so that a long uptime cannot overflow it.
int32_t Milliseconds() {
  static const int64_t base = GetClock();
  return int32_t(GetClock() - base);
}

void NewGame() {
  // 1. The previous score means nothing in a new game (a Fritz or UCI client
  //    starts every search with "position", so it keeps it there).
  if (!FritzMode && !UciMode) LastScore = LastScoreSide = 0;
  // 2-3. The men, side and rights, then the search limits of a new game.
  SetInitialPosition();
  MaxDepth = DEFAULT_MAX_DEPTH;
  MoveTime = 0;
  MateInMoves = 0;
  ForceMode = 0;
  // 4. In Fritz or UCI mode nothing more.
  if (FritzMode || UciMode) return;
  // 5. Forget the previous game's move ordering.
  ForgetPreviousGame();
}

void ForgetPreviousGame() {
  std::memset(HistoryTable, 0, sizeof HistoryTable);
  ClearKillers();
  LastScore = LastScoreSide = 0;
  SearchesSinceBook = 0;
  BookLearnedThisGame = 0;
}

int SetUpPosition(const char* text) {
  if (!LoadFEN(text)) {
    PrintMessage("Illegal FEN: %s", text);
    return 0;
  }
  LastScore = LastScoreSide = 0;
  return 1;
}
