// Weak stand-ins for functions of other modules that the learning file and
// the tools reach through the search's globals (the search's root list and
// drivers are linked in with them) while those modules are not on the main
// line yet. The owners' definitions replace them at link time; each goes
// when its owner lands.
#include "eval/evaluate.h"

// The evaluation: the full static evaluation leaves the score at its preset
// value, the search's evaluation is 0.
__attribute__((weak)) void EvaluatePosition(int*) {}
__attribute__((weak)) int Evaluate() { return 0; }

// Thinking output of the search: nothing is printed.
__attribute__((weak)) void PrintThinkingNow(int) {}
__attribute__((weak)) void PrintUciInfo(int, int, int) {}
__attribute__((weak)) void PrintUciMultiPV(int, int) {}
