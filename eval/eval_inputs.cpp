// The evaluation's inputs set from above (see eval_inputs.h).
#include "eval/eval_inputs.h"

#include "board/types.h"

int32_t ComputerSide = WHITE;
int32_t LazyMarginLow = -32700;
int32_t LazyMarginHigh = 32700;
int32_t AggressivityHalf;
int32_t CowardiceHalf;
