// What the evaluation reads that the search and the shell set: the colour
// the engine plays, the lazy-evaluation margins and the halved king-safety
// weights of the settings.
#pragma once
#include <cstdint>

// The colour the engine plays (WHITE or BLACK); the search sets it at the
// start of a search, the evaluation reads it for its asymmetric terms.
extern int32_t ComputerSide;
// Lazy-evaluation window, from the engine's side: the search sets it before
// each iteration.
extern int32_t LazyMarginLow;
extern int32_t LazyMarginHigh;
// Aggressivity / 2 and Cowardice / 2 (percent), kept by the settings code:
// the weights of the king attack on the opponent's and on the engine's king.
extern int32_t AggressivityHalf;
extern int32_t CowardiceHalf;
