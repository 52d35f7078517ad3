// King safety: the static-exchange test of the king attack and the pawn
// shelter of each king. The king-attack terms themselves are part of
// EvaluatePosition.
#pragma once
#include "board/position.h"
#include "board/see.h"

#include <cstdint>

// 1 when the `piece` of `colour` on `from` could stand on `to` without
// losing material in the exchange there, else 0.
inline int IsSquareSafe(int colour, int piece, int from, int to) {
  return ExchangeSafeFor(colour, to, from, piece, thread_board.Board[to], NO_PIECE);
}

// Set shelter_penalty of that king and return minus its scaled shelter
// penalty (plus the castling-rights term).
int EvaluateWhiteKingShelter();
int EvaluateBlackKingShelter();

// Square code of a king's rank: 0 on a1, b1, g1, h1; 1 on c1-f1; 2 on the
// second rank; 3 elsewhere (squares seen from the king's own side).
// clang-format off
inline constexpr int32_t KingRankCode[64] = {
    0, 0, 1, 1, 1, 1, 0, 0,
    2, 2, 2, 2, 2, 2, 2, 2,
    3, 3, 3, 3, 3, 3, 3, 3,
    3, 3, 3, 3, 3, 3, 3, 3,
    3, 3, 3, 3, 3, 3, 3, 3,
    3, 3, 3, 3, 3, 3, 3, 3,
    3, 3, 3, 3, 3, 3, 3, 3,
    3, 3, 3, 3, 3, 3, 3, 3};
// clang-format on
