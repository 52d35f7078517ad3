// The time-control, protocol and ponder state that the interpreter sets, the
// think-and-move loop and the polling code read, and the engine's memory of
// its own last ten moves.
#pragma once
#include "board/types.h"
#include "search/search_inputs.h"

#include <cstdint>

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
