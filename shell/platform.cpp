// Clock, calendar time, the 15-bit random generator and the file-size signal.
#include "shell/platform.h"

#include <csignal>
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

// With the signal's default action a file-size limit (ulimit -f) would end
// the process at the first write past it; ignored, that write fails with
// EFBIG and the writer reports it like any other failed write.
void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }
