// Stand-ins for the learning file while
// that part is not linked in: no learning records.
// Each is a weak definition that the real one replaces at link time.
#include "search/external.h"

__attribute__((weak)) int FindLearnRecord(uint32_t, uint64_t, int*, int*) { return 0; }
