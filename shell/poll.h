// Polling during the search: the clock, the node limit and the input lines
// that arrive while the engine thinks.
#pragma once
#include "board/types.h"
#include "shell/input.h"

#include <cstdint>

// The line HandleSearchInput executes.
extern char SearchCommandLine[INPUT_BUFFER_SIZE];
// 1 when a command during the search ("force", "result", "undo", "remove",
// "edit" outside UCI mode) took the turn away from the engine: the search's
// move is neither played nor announced.
extern int32_t MoveWithdrawn;

// Executes the input lines that are waiting (none, one, or several that need
// no reaction); never blocks.
void HandleSearchInput();

// Waits until input arrives (or a short while passes), then HandleSearchInput.
void WaitAndHandleSearchInput();

