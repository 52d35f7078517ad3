// Polling during the search: the clock, the node limit and the input lines
// that arrive while the engine thinks.
#pragma once
#include "board/types.h"
#include "shell/input.h"

#include <cstdint>

// The line HandleSearchInput executes.
extern char SearchCommandLine[INPUT_BUFFER_SIZE];

// Executes the input lines that are waiting (none, one, or several that need
// no reaction); never blocks.
void HandleSearchInput();

// Waits until input arrives (or a short while passes), then HandleSearchInput.
void WaitAndHandleSearchInput();

