// The monotonic and the calendar clock.
#include "os/clock.h"

#include <ctime>

int64_t GetClock() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int64_t GetTime() { return int64_t(std::time(nullptr)); }
