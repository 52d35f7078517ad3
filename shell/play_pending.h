// Globals of other modules that the shell and the search need and that are
// not all on the main line yet; play_pending.cpp holds weak stand-ins that
// the owners' definitions replace at link time. Entries go as their owners
// land.
#pragma once
#include <cstdint>

extern int32_t PawnHashEntries;    // pawn hash
extern int32_t EvalCacheEntries;   // evaluation cache
