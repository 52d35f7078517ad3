// The evaluation's front door: lazy material cut, evaluation cache and
// fifty-move scaling around the full evaluation.
#include "eval/evaluate.h"

#include "board/position.h"
#include "board/zobrist.h"
#include "eval/eval_inputs.h"
#include "eval/material.h"
#include "eval/params.h"
#include "eval/wrap32.h"

EvalInfo thread_eval_info;
EvalCacheEntry* EvalCache = nullptr;
int32_t EvalCacheEntries = EVAL_CACHE_DEFAULT_ENTRIES;

void LoadMaterialInfo() {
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
    return;
  }
  ComputePhase();
  const int pmW = b.PieceMaterial[WHITE], pmB = b.PieceMaterial[BLACK];
  const bool whiteQueen = b.PieceCount[QUEEN * 2 + WHITE] > 0, blackQueen = b.PieceCount[QUEEN * 2 + BLACK] > 0;
  ei.ENDING[WHITE] = pmB <= EndingThreshold || (!blackQueen && pmB <= EndingThresholdNoQueen) ? 1 : 0;
  ei.ENDING[BLACK] = pmW <= EndingThreshold || (!whiteQueen && pmW <= EndingThresholdNoQueen) ? 1 : 0;
}

namespace {

constexpr uint64_t RANK_2 = 0xffULL << 8, RANK_3 = 0xffULL << 16;
constexpr uint64_t RANK_6 = 0xffULL << 40, RANK_7 = 0xffULL << 48;

// Whether colour has a pawn on its own seventh (or sixth) rank.
bool PawnOnSeventh(int colour) {
  return (thread_board.PieceBB[PAWN][colour] & (colour == WHITE ? RANK_7 : RANK_2)) != 0;
}
bool PawnOnSixth(int colour) {
  return (thread_board.PieceBB[PAWN][colour] & (colour == WHITE ? RANK_6 : RANK_3)) != 0;
}

// Whether colour's pieces can turn a material lead into a win quickly
// enough for the lazy cut: more than 5 with two or more pawns, more than 9
// with at most one.
bool EnoughToConvert(int colour) {
  const int pawns = thread_board.PieceCount[PAWN * 2 + colour];
  return thread_board.PieceMaterial[colour] > (pawns >= 2 ? 5 : 9);
}

// Returns the score with the fifty-move scaling: 256 - 2 per halfmove above
// 8, never below 0, so that a long quiet stretch draws the score towards 0
// and never turns its sign.
int FiftyMoveScaled(int s) {
  const int rule50 = thread_board.Rule50;
  int factor = 256 - 2 * (rule50 > 8 ? rule50 - 8 : 0);
  if (factor < 0) factor = 0;
  return int((int64_t(s) * factor) >> 8);
}

}  // namespace

int Evaluate() {
  ThreadBoard& b = thread_board;
  EvalInfo& ei = thread_eval_info;
  const int us = b.SideToMove, them = 1 - us;

  // 1. The lazy window from the side to move's point of view.
  int lower, upper;
  if (us == ComputerSide) {
    lower = LazyMarginLow;
    upper = LazyMarginHigh;
  } else {
    lower = -LazyMarginHigh;
    upper = -LazyMarginLow;
  }
  int d = b.Material[us] - b.Material[them];
  bool lazy = false;
  if (d < lower) {
    // 2. Far behind: lazy unless the opponent cannot convert or our pawns run.
    if (EnoughToConvert(them)) {
      if (PawnOnSeventh(us)) d += 100;
      else if (PawnOnSixth(us)) d += 50;
      lazy = d < lower;
    }
  } else if (d > upper) {
    // 3. Far ahead: lazy unless we cannot convert or their pawns run.
    if (EnoughToConvert(us)) {
      if (PawnOnSeventh(them)) d -= 100;
      else if (PawnOnSixth(them)) d -= 50;
      lazy = d > upper;
    }
  }
  if (lazy) {
    // 4. Nothing is cached and no attack sets are known.
    ei.Cacheable = 0;
    ei.AttackedBy[WHITE] = ei.AttackedBy[BLACK] = 0;
    return FiftyMoveScaled(d);
  }

  // 5. The cache, keyed without side to move and en passant.
  const uint64_t key = b.Key ^ CastleKeys[b.CastlingRights];
  int s = EVAL_SCORE_EMPTY;
  if (EvalCache) {
    const EvalCacheEntry& entry = EvalCache[EvalCacheIndex(key)];
    if (entry.Key == key) {
      ei.AttackedBy[WHITE] = entry.AttackedBy[WHITE];
      ei.AttackedBy[BLACK] = entry.AttackedBy[BLACK];
      ei.MaterialScore = entry.MaterialScore;
      s = entry.Score[us];
    }
  }
  ei.Cacheable = 1;
  if (s > EVAL_SCORE_EMPTY) return FiftyMoveScaled(s);

  // 6. The full evaluation.
  s = EVAL_SCORE_EMPTY;
  EvaluatePosition(&s);

  // 7. Store, taking over the slot when it held another position.
  if (ei.Cacheable == 1 && EvalCache) {
    EvalCacheEntry& entry = EvalCache[EvalCacheIndex(key)];
    entry.Score[us] = int16_t(s);
    if (entry.Key != key) {
      entry.MaterialScore = int16_t(ei.MaterialScore);
      entry.AttackedBy[WHITE] = ei.AttackedBy[WHITE];
      entry.AttackedBy[BLACK] = ei.AttackedBy[BLACK];
      entry.Score[them] = ei.SideIndependent == 1 ? int16_t(Sub32(ei.TempoSwing, s)) : int16_t(EVAL_SCORE_EMPTY);
      entry.Key = key;
    }
  }
  // 8. Fifty-move scaling of every result.
  return FiftyMoveScaled(s);
}
