// The engine's own random generator, so that every build and every C library
// plays alike from the same seed.
#pragma once
#include <cstdint>

// 15-bit pseudo-random numbers: x = x * 214013 + 2531011, result
// (x >> 16) & 0x7fff.
void EngineSrand(uint32_t seed);
int32_t EngineRand();
