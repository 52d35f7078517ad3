// Passed pawns: per-pawn values blended with the defender's phase, rooks
// behind passers, and the pawn races of endings without sliders.
#pragma once
#include "board/types.h"

#include <cstdint>

// Scores both colours' passed pawns; adds into kingTerms and passerTerms
// (thread_eval_info's arrays) and returns the new PairScore. May clear
// thread_eval_info.SideIndependent.
ScorePair EvaluatePassedPawns(ScorePair pairScore, int32_t* kingTerms, int32_t* passerTerms);

// One pawn each: the black routine lowers kingTerms[WHITE] and
// passerTerms[WHITE] by its values, the white routine the [BLACK] entries.
void EvaluatePassedPawnBlack(int square, int32_t* kingTerms, int32_t* passerTerms);
void EvaluatePassedPawnWhite(int square, int32_t* kingTerms, int32_t* passerTerms);

constexpr int PASSER_STOP_SAFE = 1;
constexpr int PASSER_SUPPORTED = 2;
constexpr int PASSER_ONLY = 4;
constexpr int PASSER_KING_IN_FRONT = 8;
