// Weak fallback definitions of globals owned by the settings and search
// modules, so that the evaluation links (in the tests, say) before or without
// them; the owners' ordinary definitions take precedence.
#include "eval/eval_deps.h"
#include "board/types.h"

__attribute__((weak)) int32_t ComputerSide = BLACK;
__attribute__((weak)) int32_t AggressivityHalf = 50;
__attribute__((weak)) int32_t CowardiceHalf = 50;
