// The 15-bit linear congruential generator.
#include "shell/random.h"

static uint32_t RandState = 1;

void EngineSrand(uint32_t seed) { RandState = seed; }

int32_t EngineRand() {
  RandState = RandState * 214013u + 2531011u;
  return int32_t((RandState >> 16) & 0x7fff);
}
