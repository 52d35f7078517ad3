// Clock, calendar time and the 15-bit random generator.
#include "shell/platform.h"

#include <ctime>

int64_t GetClock() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int64_t GetTime() { return int64_t(std::time(nullptr)); }

static uint32_t RandState = 1;

void EngineSrand(uint32_t seed) { RandState = seed; }

int32_t EngineRand() {
  RandState = RandState * 214013u + 2531011u;
  return int32_t((RandState >> 16) & 0x7fff);
}
