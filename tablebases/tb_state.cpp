// The globals that connect the tablebases with the start-up, the search and
// the time control.
#include "tablebases/tb_state.h"

int32_t TbProbeLimit = 0;
int32_t TbRootResolved = 1;
int32_t TbRootShort = 0;
const int ScoreOfWdl[5] = {-31699, -2, 0, 2, 31699};
