// A weak stand-in for the evaluation's full static evaluation while it is
// not on the main line yet (the EPD tool calls it); the real definition
// replaces it at link time. The score keeps its preset value.
#include "eval/evaluate.h"

__attribute__((weak)) void EvaluatePosition(int*) {}
