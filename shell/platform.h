// The few operating-system services the engine needs: a millisecond clock,
// the calendar time, the engine's own 15-bit random generator (so every
// build and every C library plays alike), and the file-size signal.
#pragma once
#include <cstdint>

// Milliseconds of a monotonic wall clock (not processor time); only
// differences are meaningful.
int64_t GetClock();

// Calendar time in seconds; used only to seed EngineRand.
int64_t GetTime();

// 15-bit pseudo-random numbers: x = x * 214013 + 2531011, result
// (x >> 16) & 0x7fff.
void EngineSrand(uint32_t seed);
int32_t EngineRand();

// A write past the process's file-size limit then fails instead of ending
// the engine.
void IgnoreFileSizeSignal();
