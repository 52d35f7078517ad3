// The mate test of the root filter: is the side to move, which is in
// check, without a legal move? Kept apart from the filters so that it links
// without the search.
#include "board/attack_tests.h"
#include "board/attacks.h"
#include "board/position.h"
#include "board/types.h"
#include "tablebases/tb_state.h"

int IsCheckmate() {
  const ThreadBoard& b = thread_board;
  int us = b.SideToMove, them = 1 - us;
  int k = b.KingSquare[us];
  uint64_t occ = b.AllPieces;
  uint64_t enemy = b.Pieces[them];
  uint64_t sliders = (RookAttacks(k, occ) & b.RooksQueens & enemy) | (BishopAttacks(k, occ) & b.BishopsQueens & enemy);
  uint64_t checkers = sliders | (PawnAttacks[us][k] & b.PieceBB[PAWN][them]) |
                      (KnightAttacks[k] & b.PieceBB[KNIGHT][them]);
  // 1. A king step to a safe square that does not continue a checking line.
  uint64_t steps = KingAttacks[k] & ~b.Pieces[us];
  while (steps) {
    int t = PopLowestBit(&steps);
    if (IsSquareAttacked(them, t)) continue;
    bool onLine = false;
    for (uint64_t s = sliders; s && !onLine;) {
      int c = PopLowestBit(&s);
      onLine = Direction[t][k] == Direction[k][c];
    }
    if (!onLine) return 0;
  }
  // 2. Double check: only the king could move.
  if (checkers == 0 || (checkers & (checkers - 1)) != 0) return 1;
  int c = LowestBit(checkers);
  uint64_t targets = (sliders & checkers) ? InBetween[c][k] : Bit(c);
  // Pieces that capture the checker or block its line.
  static constexpr int pieces[4] = {KNIGHT, BISHOP, ROOK, QUEEN};
  for (int code : pieces) {
    uint64_t men = b.PieceBB[code][us];
    while (men) {
      int sq = PopLowestBit(&men);
      uint64_t att = code == KNIGHT ? KnightAttacks[sq]
                     : code == BISHOP ? BishopAttacks(sq, occ)
                     : code == ROOK   ? RookAttacks(sq, occ)
                                      : QueenAttacks(sq, occ);
      if ((att & targets) && !IsPinned(sq)) return 0;
    }
  }
  // Pawns: pushes onto the line, captures of the checker, en passant.
  int up = us == WHITE ? 8 : -8;
  int startRank = us == WHITE ? 1 : 6;
  uint64_t pawns = b.PieceBB[PAWN][us];
  while (pawns) {
    int sq = PopLowestBit(&pawns);
    bool can = false;
    int one = sq + up;
    if (one >= 0 && one < 64 && !(occ & Bit(one))) {
      if (targets & Bit(one)) can = true;
      int two = one + up;
      if (RankOf(sq) == startRank && !(occ & Bit(two)) && (targets & Bit(two))) can = true;
    }
    if (PawnAttacks[us][sq] & Bit(c)) can = true;
    if (can && !IsPinned(sq)) return 0;
  }
  if (b.Board[c] == PAWN && GamePly > 0) {
    Move last = GameHistory[GamePly - 1].Move;
    if (MOVE_PIECE(last) == PAWN && MOVE_TO(last) == c && (MOVE_FROM(last) - c == 16 || c - MOVE_FROM(last) == 16)) {
      uint64_t beside = 0;
      if (FileOf(c) > 0) beside |= Bit(c - 1);
      if (FileOf(c) < 7) beside |= Bit(c + 1);
      beside &= b.PieceBB[PAWN][us];
      while (beside) {
        int sq = PopLowestBit(&beside);
        if (!IsPinned(sq)) return 0;
      }
    }
  }
  return 1;
}
