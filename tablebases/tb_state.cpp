// The globals that connect the tablebases with the start-up, the search and
// the time control. They live apart from the root filters so that the
// start-up and the settings code can set them without linking the search.
#include "tablebases/tb_root.h"

int32_t TbProbeLimit = 0;
int32_t TbRootResolved = 1;
int32_t TbRootShort = 0;
const int ScoreOfWdl[5] = {-31699, -2, 0, 2, 31699};
