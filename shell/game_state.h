// The time-control, protocol and ponder state that the interpreter sets, the
// think-and-move loop and the polling code read, and the engine's memory of
// its own last ten moves.
#pragma once
#include "board/types.h"

#include <cstdint>

// Time values are milliseconds (xboard's centiseconds and seconds are
// converted where they are read).
constexpr int32_t NO_CLOCK = -1;
constexpr int32_t INFINITE_TIME = 999999999;
constexpr int32_t NO_TIME_LIMIT = 99999999;
// The part of the clock kept for what a move costs outside the search:
// reading the command, the answer's way back through the pipe and the GUI,
// and the scheduler's delays, which on a loaded machine reach tens of
// milliseconds. No search plans to use it; with an increment the clock
// settles a little above it in long games, never at zero.
constexpr int32_t MOVE_OVERHEAD_MS = 100;
constexpr int32_t DEFAULT_MAX_DEPTH = 998;
constexpr int MAX_SEARCH_MOVES = 256;

// Time control.
extern int32_t RemainingTime;  // own clock; NO_CLOCK, or INFINITE_TIME after "go infinite"
extern int32_t Increment;
extern int32_t MovesToGo;      // 0 = sudden death
extern int32_t MoveTime;       // fixed time per move, 0 = none
extern int32_t MaxDepth;       // depth of searches without a clock
extern int32_t NodeLimit;      // 0 = none
extern int32_t MateInMoves;    // "go mate n", 0 = normal search
extern int32_t StartTime;
extern int32_t TargetTime;
extern int32_t MaxTime;
extern int32_t PollInterval;

// Protocol and ponder state.
extern int32_t UciMode;
extern int32_t FritzMode;
extern int32_t Post;
extern int32_t PonderActive;
extern int32_t ForceMode;
extern int32_t GoPonder;
extern int32_t PonderSearch;
extern Move PredictedMove;
extern int32_t FindingPonderMove;
extern int32_t Rethink;
extern Move OpponentMove;
extern int32_t NewGameRequest;
extern int32_t UndoRequest;
extern int32_t ExitRequest;
extern Move PonderMove;
extern int32_t LastScore;
extern int32_t LastScoreSide;
extern Move SearchMoves[MAX_SEARCH_MOVES];
extern int32_t SearchMoveCount;
// Set by "go infinite": the move is held back until "stop".
extern int32_t GoInfinite;
// Set while the xboard analyze mode runs.
extern int32_t AnalyzeActive;

// The engine's last ten moves, newest at index 9.
extern uint64_t RecentKeys[10];
extern int32_t RecentScores[10];
extern int32_t RecentBookFlags[10];

// Start values of the time-control and protocol state.
void SetProtocolDefaults();

void ResetRecentMoves();

// Sets up the initial position and resets the game state: the last score
// (kept by a Fritz or UCI client, which starts every search with
// "position"), the search limits and force mode, and outside Fritz and UCI
// mode what the previous game left (ForgetPreviousGame).
void NewGame();

// Forgets what the previous game left: the move-ordering history and
// killers, the last score, the searches since the book and whether the book
// was learned from.
void ForgetPreviousGame();

// Sets up the position of a FEN text (LoadFEN) for every command that loads
// one: a rejected text is reported ("Illegal FEN: <text>", as an info string
// in UCI mode) and leaves everything as it was; a new position forgets the
// last score, which belonged to the previous one. Returns 1 when the
// position was set up.
int SetUpPosition(const char* text);

// Milliseconds of a monotonic clock since start-up.
int32_t Milliseconds();
