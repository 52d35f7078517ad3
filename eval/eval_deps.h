// Settings and search globals the evaluation reads but other modules own.
// The definitions in eval_deps.cpp are weak fallbacks that the owners'
// definitions replace at link time.
#pragma once
#include <cstdint>

extern int32_t ComputerSide;      // the colour the engine plays
extern int32_t AggressivityHalf;  // half of the Aggressivity setting, percent
extern int32_t CowardiceHalf;     // half of the Cowardice setting, percent
