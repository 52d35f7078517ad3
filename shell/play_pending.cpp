// Weak stand-ins for globals and routines of modules not yet linked in (see
// the header). The evaluation's stand-in counts material and piece-square
// values only; the real evaluation replaces all of these at link time.
#include "shell/play_pending.h"

#include "board/position.h"
#include "eval/evaluate.h"
#include "eval/material.h"
#include "eval/pawn_entry.h"
#include "eval/setup_tables.h"

__attribute__((weak)) int32_t PawnHashEntries = 0x40000;
__attribute__((weak)) int32_t EvalCacheEntries = 0x80000;

__attribute__((weak)) EvalInfo thread_eval_info;
__attribute__((weak)) EvalCacheEntry* EvalCache = nullptr;
__attribute__((weak)) PawnHashEntry* PawnHashTable = nullptr;
__attribute__((weak)) MaterialEntry MaterialTable[MATERIAL_TABLE_SIZE];
__attribute__((weak)) int16_t MoveGainTableMg[8][2][64];
__attribute__((weak)) int16_t MoveGainTableEg[8][2][64];

__attribute__((weak)) int Evaluate() {
  const ThreadBoard& b = thread_board;
  // PstScore adds the black men and subtracts the white ones.
  const int s = b.Material[WHITE] - b.Material[BLACK] - ScorePairMg(b.PstScore);
  return b.SideToMove == WHITE ? s : -s;
}

__attribute__((weak)) void LoadMaterialInfo() {}
