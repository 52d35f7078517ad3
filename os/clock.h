// The clocks the engine reads: a monotonic millisecond clock for its time
// control, and the calendar time.
#pragma once
#include <cstdint>

// Milliseconds of a monotonic wall clock (not processor time); only
// differences are meaningful.
int64_t GetClock();

// Calendar time in seconds; used only to seed EngineRand.
int64_t GetTime();
