// The running process: its number, and the signals it has no use for.
#pragma once
#include <cstdint>

// The process number the system gave this run.
int64_t ProcessId();

// An interrupt (Ctrl-C at a terminal, or a GUI's interrupt before each move)
// no longer ends the engine: it reads its input itself, and "quit" ends it.
void IgnoreInterruptSignal();
