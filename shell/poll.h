// Polling during the search: the clock, the node limit and the input lines
// that arrive while the engine thinks.
#pragma once
#include <cstdint>

#include "board/types.h"
#include "shell/input.h"

// The line HandleSearchInput executes.
extern char SearchCommandLine[INPUT_BUFFER_SIZE];

// 1 when the search must stop. CheckTime applies every rule (the drivers'
// call between iterations of a timed think); CheckTimeFlagged applies the
// early-stop rule only when its argument is set; CheckTimeInSearch never
// applies it (the search's own call when PollCountdown runs out).
int CheckTime(int betweenIterations);
int CheckTimeFlagged(int earlyStop);
int CheckTimeInSearch(int unused);

// Executes the input lines that are waiting (none, one, or several that need
// no reaction); never blocks.
void HandleSearchInput();

// Waits until input arrives (or a short while passes), then HandleSearchInput.
void WaitAndHandleSearchInput();

// The wait at the end of a ponder search (xboard) or a UCI "go ponder":
// executes input lines, sleeping between them, until the ponder state ends
// (a ponder hit, "ponderhit") or a line stops the search.
void AwaitPonderEnd();
