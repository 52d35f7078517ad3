// Weak fallback definitions of the evaluation record and the material loader,
// which belong to the evaluation's front door: they let the evaluation terms
// link (in the tests, say) before it; its ordinary definitions take precedence.
#include "board/position.h"
#include "eval/evaluate.h"
#include "eval/material.h"
#include "eval/params.h"

__attribute__((weak)) EvalInfo thread_eval_info;

__attribute__((weak)) void LoadMaterialInfo() {
  ThreadBoard& b = thread_board;
  EvalInfo& ei = thread_eval_info;
  if (b.MaterialIndex != MATERIAL_INDEX_NONE) {
    const MaterialEntry& e = MaterialTable[b.MaterialIndex];
    b.current_phase = e.current_phase;
    b.black_phase = e.black_phase;
    b.white_phase = e.white_phase;
    b.DefendWeight[WHITE] = int16_t(e.DefendWeight[WHITE]);
    b.DefendWeight[BLACK] = int16_t(e.DefendWeight[BLACK]);
    b.AttackWeight[WHITE] = int16_t(e.AttackWeight[WHITE]);
    b.AttackWeight[BLACK] = int16_t(e.AttackWeight[BLACK]);
    ei.ENDING[WHITE] = e.Flags[WHITE] & MATERIAL_ENDING;
    ei.ENDING[BLACK] = e.Flags[BLACK] & MATERIAL_ENDING;
  } else {
    ComputePhase();
    for (int c = 0; c < 2; c++) {
      int o = c ^ 1;
      ei.ENDING[c] = b.PieceMaterial[o] <= EndingThreshold ||
                     (!b.PieceBB[QUEEN][o] && b.PieceMaterial[o] <= EndingThresholdNoQueen);
    }
  }
}
