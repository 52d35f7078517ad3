// Weak stand-ins for globals of modules not yet linked in (see the header).
#include "shell/play_pending.h"

__attribute__((weak)) int32_t PawnHashEntries = 0x40000;
__attribute__((weak)) int32_t EvalCacheEntries = 0x80000;
