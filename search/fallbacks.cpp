// Stand-ins for the learning file and the tablebases while
// those parts are not linked in: no learning records, no tables.
// Each is a weak definition that the real one replaces at link time.
#include "search/external.h"

__attribute__((weak)) int FindLearnRecord(uint32_t, uint64_t, int*, int*) { return 0; }

__attribute__((weak)) int32_t TbRootShort = 0;
__attribute__((weak)) int32_t TbRootResolved = 1;
__attribute__((weak)) int32_t TbProbeLimit = 0;
__attribute__((weak)) void FilterRootMovesTb() {
  TbRootShort = 0;
  TbRootResolved = 1;
}
__attribute__((weak)) int ProbePositionWdl(int* success) {
  *success = 0;
  return 0;
}
