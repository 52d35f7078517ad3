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

// Two answers of IsSquareSafe that need no exchange, for a man worth 3 pawns
// or more moving from `from` to a square `to` that holds no own man and no
// enemy man worth as much as the mover, and that no enemy pawn attacks. The
// exchange test lets a man take on `to` when it attacks `to` over the board,
// or when it is the slider just behind a man that has left for `to` (the
// mover, or a man that took on `to`; a king or knight uncovers nothing).
//
// MayTakeBack: 1 when a man of side Them could take the mover: it attacks
// `to` (`fixed` holds the squares its pawns and king attack), or it is the
// slider just behind `from` on the line from `to`. When it is 0 nobody
// answers the move and the square is safe.
template <int Them>
inline bool MayTakeBack(int from, int to, uint64_t fixed) {
  const ThreadBoard& b = thread_board;
  if (((fixed >> to) & 1) || (KnightAttacks[to] & b.PieceBB[KNIGHT][Them])) return true;
  const uint64_t occ = b.AllPieces & ~Bit(from);
  const uint64_t diagonal = BishopPseudoAttacks[to] & b.BishopsQueens & b.Pieces[Them];
  const uint64_t straight = RookPseudoAttacks[to] & b.RooksQueens & b.Pieces[Them];
  return (diagonal && (BishopAttacks(to, occ) & diagonal)) || (straight && (RookAttacks(to, occ) & straight));
}

// MayRecapture: 1 when a man of side Us other than the mover could take back
// after the first enemy capture on `to` (`fixed`: the squares its pawns and
// king attack). Only `from` and the square of that one enemy man have been
// left by then, so a slider comes in only when nothing but `from` and enemy
// men stand between it and `to`; looking through every enemy man lets in
// more sliders than the exchange test would, never fewer. When it is 0 and
// an enemy man can take back, the mover is lost for less than it is worth
// and nothing answers: the square is not safe.
template <int Us>
inline bool MayRecapture(int from, int to, uint64_t fixed) {
  const ThreadBoard& b = thread_board;
  const uint64_t others = b.Pieces[Us] & ~Bit(from);
  if (((fixed >> to) & 1) || (KnightAttacks[to] & b.PieceBB[KNIGHT][Us] & others)) return true;
  const uint64_t diagonal = BishopPseudoAttacks[to] & b.BishopsQueens & others;
  const uint64_t straight = RookPseudoAttacks[to] & b.RooksQueens & others;
  return (diagonal && (BishopAttacks(to, others) & diagonal)) || (straight && (RookAttacks(to, others) & straight));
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
