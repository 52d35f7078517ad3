// Attack, check and pin tests over the current position.
#pragma once
#include "board/attacks.h"
#include "board/types.h"

#include <cstdint>

// 1 when a man of colour attacks square on the current board.
int IsSquareAttacked(int colour, int square);
// 1 when the pseudo-legal move (not yet made) checks the opponent's king.
int GivesCheck(Move move);

// What the check and pin tests need of one position, read once for all its
// moves:
//   DirectSquares[code]  squares from which a man of that code attacks the
//                        opponent's king over the current board (king 0)
//   Discoverers          men of the side to move that stand alone between
//                        one of its sliders and the opponent's king
//   Pinned               men of the side to move that stand alone between
//                        an opponent's slider and their own king
//   King, OwnKing        the opponent's and the own king square
struct CheckInfo {
  uint64_t DirectSquares[8];
  uint64_t Discoverers;
  uint64_t Pinned;
  int King;
  int OwnKing;
};

// Fills info for the current position and the side to move.
void ComputeCheckInfo(CheckInfo& info);
// GivesCheck(move) for the position info was computed for, faster for the
// ordinary moves of a node: castling, promotions and en passant take the
// full test.
inline int GivesCheckWith(const CheckInfo& info, Move move) {
  const int from = MOVE_FROM(move), to = MOVE_TO(move), piece = MOVE_PIECE(move);
  if (piece == KING) {
    const int df = FileOf(to) - FileOf(from);
    if (df == 2 || df == -2) return GivesCheck(move);
  } else {
    if (MOVE_PROMOTION(move) != NO_PIECE) return GivesCheck(move);
    // A man on to attacks the king exactly when the king's lines reach to.
    if (info.DirectSquares[piece] & Bit(to)) return 1;
    if (piece == PAWN && MOVE_CAPTURED(move) == NO_PIECE && ((from ^ to) & 1)) return GivesCheck(move);
  }
  // A discovered check: the man leaves the line between slider and king.
  if (!(info.Discoverers & Bit(from))) return 0;
  const int d = Direction[from][info.King], moveDir = Direction[to][from];
  return moveDir != d && moveDir != -d;
}
// BreaksPin(move) for the position info was computed for.
inline int BreaksPinWith(const CheckInfo& info, Move move) {
  const int from = MOVE_FROM(move);
  if (!(info.Pinned & Bit(from))) return 0;
  const int d = Direction[from][info.OwnKing], moveDir = Direction[MOVE_TO(move)][from];
  return moveDir != d && moveDir != -d;
}
// 1 when moving the man off its from-square uncovers a check by an own slider.
int IsDiscoveredCheck(Move move);
// 1 when the (non-king) move takes a man pinned to its own king off the pin line.
int BreaksPin(Move move);
// 1 when the man of the side to move on square is pinned to its own king.
int IsPinned(int square);
// 1 when the pseudo-legal move leaves the own king attacked (exact out of check,
// except for the captured pawn of an en-passant capture).
int IsIllegalMove(Move move);
