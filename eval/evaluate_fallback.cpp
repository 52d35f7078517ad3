// A weak stand-in for the full evaluation while the evaluation terms are
// not linked in: material and imbalance only. The real definition replaces
// it at link time.
#include "board/position.h"
#include "eval/evaluate.h"
#include "eval/material.h"

__attribute__((weak)) void EvaluatePosition(int* score) {
  EvalInfo& ei = thread_eval_info;
  ei = EvalInfo{};
  ei.SideIndependent = 1;
  ei.Cacheable = 1;
  LoadMaterialInfo();
  const ThreadBoard& b = thread_board;
  ei.MaterialScore = b.MaterialIndex != MATERIAL_INDEX_NONE
                         ? b.Material[BLACK] - b.Material[WHITE] + MaterialTable[b.MaterialIndex].Imbalance
                         : EvaluateMaterial();
  ei.FinalScore = ei.MaterialScore;
  *score = b.SideToMove == BLACK ? ei.FinalScore : -ei.FinalScore;
  ei.TempoSwing = 0;
}
