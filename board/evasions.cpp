// Check evasions: king steps out of check and, in single check, captures of
// the checker and interpositions by men that are not pinned.
#include "board/attack_tests.h"
#include "board/attacks.h"
#include "board/movegen.h"
#include "board/position.h"
#include "board/search_stack.h"
#include "board/see.h"

#include <initializer_list>

int EvasionMoveScore(Move move, int32_t* seeFlag) {
  // 1. Captures and promotions rank above every quiet evasion when their
  // capture score is positive.
  if (move > 0x7fff) {
    int s = CaptureMoveScore(move, seeFlag);
    return s > 0 ? s + EVASION_CAPTURE_BONUS : s;
  }
  int from = MOVE_FROM(move), to = MOVE_TO(move), piece = MOVE_PIECE(move);
  // 2. En passant.
  if (piece == PAWN && FileOf(from) != FileOf(to)) return EN_PASSANT_SCORE + EVASION_CAPTURE_BONUS;
  // 3. Quiet evasions: history in check, plus the evasion slots of the checking move.
  int side = thread_board.SideToMove;
  int h = HistoryTable[*seeFlag][2][HistoryGroup[piece]][from + 64 * to][side];
  if (GamePly > 0) {
    int lastTo = MOVE_TO(GameHistory[GamePly - 1].Move);
    int king = thread_board.KingSquare[side];
    if (move == EvasionSlots[0][lastTo][king][side]) return h + 80000;
    if (move == EvasionSlots[1][lastTo][king][side]) return h + 40000;
  }
  return h;
}

// Appends a non-king evasion with its exchange flag and evasion score.
static inline void AppendEvasion(Move m) {
  MoveEntry& e = MoveStack[MoveCount];
  e.Move = m;
  e.SeeFlag = MoveSeeFlag(m);
  e.Score = EvasionMoveScore(m, &e.SeeFlag);
  MoveCount++;
}

void GenerateEvasions() {
  const ThreadBoard& b = thread_board;
  int s = b.SideToMove, e = 1 - s;
  int k = b.KingSquare[s];
  uint64_t all = b.AllPieces;
  const int* board = b.Board;

  // 1. The checking men.
  uint64_t enemyRQ = b.RooksQueens & b.Pieces[e], enemyBQ = b.BishopsQueens & b.Pieces[e];
  uint64_t checkers = (PawnAttacks[s][k] & b.PieceBB[PAWN][e]) | (KnightAttacks[k] & b.PieceBB[KNIGHT][e]) |
                      (RookAttacks(k, all) & enemyRQ) | (BishopAttacks(k, all) & enemyBQ) |
                      (KingAttacks[k] & b.PieceBB[KING][e]);
  assert(checkers != 0);
  if (!checkers) return;

  // 2. Target squares in single check; king directions that stay on a
  // checking slider's line.
  int excluded[16], nExcluded = 0;
  uint64_t target = 0;
  bool single = (checkers & (checkers - 1)) == 0;
  int x = LowestBit(checkers);
  for (uint64_t c = checkers; c;) {
    int sq = PopLowestBit(&c);
    if (IsSlider(board[sq])) excluded[nExcluded++] = Direction[k][sq];
  }
  if (single) {
    target = Bit(x);
    if (IsSlider(board[x])) target |= InBetween[x][k];
  }

  // 3. King steps to squares not attacked with the king still on k, and not
  // straight away from a checking slider.
  uint64_t steps = KingAttacks[k] & ~b.Pieces[s];
  while (steps) {
    int t = PopLowestBit(&steps);
    // A slider lookup only where an enemy slider stands on the square's lines.
    if ((PawnAttacks[s][t] & b.PieceBB[PAWN][e]) || (KnightAttacks[t] & b.PieceBB[KNIGHT][e]) ||
        (KingAttacks[t] & b.PieceBB[KING][e]) ||
        ((RookPseudoAttacks[t] & enemyRQ) && (RookAttacks(t, all) & enemyRQ)) ||
        ((BishopPseudoAttacks[t] & enemyBQ) && (BishopAttacks(t, all) & enemyBQ)))
      continue;
    int d = Direction[t][k];
    bool away = false;
    for (int i = 0; i < nExcluded; i++) away |= d == excluded[i];
    if (away) continue;
    MoveEntry& en = MoveStack[MoveCount];
    en.Move = MOVE_MAKE(k, t, KING, board[t]);
    en.SeeFlag = SEE_SAFE;
    en.Score = EvasionMoveScore(en.Move, &en.SeeFlag);
    MoveCount++;
  }

  // 4. Double check: only the king moves.
  if (!single) return;

  // 5. Pieces that capture the checker or interpose, unless pinned.
  for (int piece : {KNIGHT, BISHOP, ROOK, QUEEN}) {
    uint64_t men = b.PieceBB[piece][s];
    while (men) {
      int f = PopLowestBit(&men);
      uint64_t att;
      if (piece == KNIGHT) att = KnightAttacks[f];
      else if (piece == BISHOP) att = BishopAttacks(f, all);
      else if (piece == ROOK) att = RookAttacks(f, all);
      else att = QueenAttacks(f, all);
      att &= target;
      if (!att || IsPinned(f)) continue;
      while (att) {
        int t = PopLowestBit(&att);
        AppendEvasion(MOVE_MAKE(f, t, piece, board[t]));
      }
    }
  }

  // 6. Pawns.
  uint64_t pawns = b.PieceBB[PAWN][s];
  if (!pawns) return;
  int step = s == WHITE ? 8 : -8;
  uint64_t empty = ~all;
  uint64_t lastRank = s == WHITE ? 0xFFULL << 56 : 0xFFULL;
  uint64_t startRank = s == WHITE ? 0xFFULL << 8 : 0xFFULL << 48;
  auto ahead = [&](uint64_t set) { return s == WHITE ? set << 8 : set >> 8; };

  // 6.1 Double steps that interpose.
  uint64_t to = ahead(ahead(pawns & startRank) & empty) & empty & target;
  while (to) {
    int t = PopLowestBit(&to);
    int f = t - 2 * step;
    if (!IsPinned(f)) AppendEvasion(MOVE_MAKE(f, t, PAWN));
  }
  // 6.2 Single steps that interpose, promoting on the last rank.
  to = ahead(pawns) & empty & target;
  while (to) {
    int t = PopLowestBit(&to);
    int f = t - step;
    if (IsPinned(f)) continue;
    if (Bit(t) & lastRank) {
      for (int promo : {QUEEN, ROOK, BISHOP, KNIGHT}) AppendEvasion(MOVE_MAKE(f, t, PAWN, NO_PIECE, promo));
    } else {
      AppendEvasion(MOVE_MAKE(f, t, PAWN));
    }
  }
  // 6.3 En passant after the opponent's double step: it removes a checking
  // pawn, or it lands on the square passed over where that square blocks
  // the checking line (the double step uncovered a slider).
  if (GamePly > 0) {
    Move last = GameHistory[GamePly - 1].Move;
    int p = MOVE_TO(last);
    int behind = p + step;
    if (MOVE_PIECE(last) == PAWN && MOVE_FROM(last) == p + 2 * step && (p == x || (target & Bit(behind)))) {
      if (FileOf(p) != 0 && (pawns & Bit(p - 1)) && !IsPinned(p - 1))
        AppendEvasion(MOVE_MAKE(p - 1, behind, PAWN));
      if (FileOf(p) != 7 && (pawns & Bit(p + 1)) && !IsPinned(p + 1))
        AppendEvasion(MOVE_MAKE(p + 1, behind, PAWN));
    }
  }
  // 6.4 Pawn captures of the checker.
  uint64_t from = PawnAttacks[e][x] & pawns;
  while (from) {
    int f = PopLowestBit(&from);
    if (IsPinned(f)) continue;
    if (Bit(x) & lastRank) {
      for (int promo : {QUEEN, ROOK, BISHOP, KNIGHT}) AppendEvasion(MOVE_MAKE(f, x, PAWN, board[x], promo));
    } else {
      AppendEvasion(MOVE_MAKE(f, x, PAWN, board[x]));
    }
  }
}

int EvasionStage(int stage) {
  if (stage != STAGE_START) return 0;
  SearchStack[Ply].TriedCount = 0;
  int start = MoveCount;
  GenerateEvasions();
  return MoveCount > start ? STAGE_EVASIONS : 0;
}
