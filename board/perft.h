// Perft: counts the legal move sequences of a given length.
#pragma once
#include <cstdint>

// Leaves counted by the current perft run (64-bit: deep runs pass 2^32).
extern uint64_t PerftLeaves;

// The deepest perft that fits in GameHistory and MoveStack from the current
// GamePly and MoveCount.
int PerftMaxDepth();
// Adds the number of legal move sequences of length depth to PerftLeaves;
// a depth below 1 adds nothing.
void Perft(int depth);
