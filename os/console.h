// Console input: standard input read in blocks by the engine itself, and the
// test whether anything waits there, so that a search can look without
// stopping.
#pragma once
#include <cstdint>

// Reads at most size bytes of standard input into buffer, waiting for the
// first of them; returns how many were read, 0 at its end and -1 on an
// error (a signal that interrupts the wait only restarts it).
int64_t ReadConsole(char* buffer, int64_t size);

// Waits at most milliseconds (0: not at all) for standard input; returns 1
// when something waits there: bytes, the end of input, or an error that the
// next read meets.
int ConsoleWaiting(int milliseconds);
