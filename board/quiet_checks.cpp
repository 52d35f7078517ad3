// Generator of the quiet moves that give check without losing material,
// found from the attack tables without making moves.
#include "board/attack_tests.h"
#include "board/attacks.h"
#include "board/movegen.h"
#include "board/position.h"
#include "board/search_stack.h"

namespace {

constexpr uint64_t RANK_2 = 0xFFULL << 8;
constexpr uint64_t RANK_7 = 0xFFULL << 48;

// Appends a candidate to an empty square unless the exchange says it loses.
inline void AppendCheck(Move m, int context) {
  if (thread_board.Board[MOVE_TO(m)] != NO_PIECE) return;
  if (MoveSeeFlag(m) == SEE_LOSING) return;
  MoveEntry& e = MoveStack[MoveCount];
  e.Move = m;
  e.SeeFlag = SEE_SAFE;
  e.Score = QuietMoveScore(m, context, SEE_SAFE);
  MoveCount++;
}

inline void AppendAll(int from, int piece, uint64_t to, int context) {
  while (to) AppendCheck(MOVE_MAKE(from, PopLowestBit(&to), piece), context);
}

}  // namespace

void GenerateQuietChecks(int context) {
  const ThreadBoard& b = thread_board;
  int s = b.SideToMove, e = 1 - s;
  int k = b.KingSquare[e];
  uint64_t all = b.AllPieces;
  uint64_t diagChecks = BishopAttacks(k, all);
  uint64_t straightChecks = RookAttacks(k, all);
  uint64_t knightChecks = KnightAttacks[k];
  uint64_t pawnChecks = PawnAttacks[e][k];
  uint64_t ownRQ = b.RooksQueens & b.Pieces[s];
  uint64_t ownBQ = b.BishopsQueens & b.Pieces[s];

  // Whether the man on sq stands between an own slider and the enemy king.
  auto shieldsStraight = [&](int sq) {
    return (straightChecks & Bit(sq)) && (RayAttacks(sq, Direction[k][sq]) & ownRQ);
  };
  auto shieldsDiagonal = [&](int sq) {
    return (diagChecks & Bit(sq)) && (RayAttacks(sq, Direction[k][sq]) & ownBQ);
  };

  // 1, 2. Queens and rooks.
  if (b.PieceBB[ROOK][s] | b.PieceBB[QUEEN][s]) {
    uint64_t men = b.PieceBB[QUEEN][s];
    while (men) {
      int f = PopLowestBit(&men);
      uint64_t att = QueenAttacks(f, all);
      AppendAll(f, QUEEN, att & diagChecks, context);
      AppendAll(f, QUEEN, att & straightChecks, context);
    }
    men = b.PieceBB[ROOK][s];
    while (men) {
      int f = PopLowestBit(&men);
      uint64_t att = RookAttacks(f, all);
      AppendAll(f, ROOK, shieldsDiagonal(f) ? att : att & straightChecks, context);
    }
  }

  // 3, 4. Bishops and knights.
  if (b.PieceBB[BISHOP][s] | b.PieceBB[KNIGHT][s]) {
    uint64_t men = b.PieceBB[BISHOP][s];
    while (men) {
      int f = PopLowestBit(&men);
      uint64_t att = BishopAttacks(f, all);
      AppendAll(f, BISHOP, shieldsStraight(f) ? att : att & diagChecks, context);
    }
    men = b.PieceBB[KNIGHT][s];
    while (men) {
      int f = PopLowestBit(&men);
      uint64_t att = KnightAttacks[f];
      AppendAll(f, KNIGHT, shieldsDiagonal(f) || shieldsStraight(f) ? att : att & knightChecks, context);
    }
  }

  // 5 - 7. Pawn pushes.
  uint64_t pawns = b.PieceBB[PAWN][s];
  if (pawns) {
    int step = s == WHITE ? 8 : -8;
    uint64_t startRank = s == WHITE ? RANK_2 : RANK_7;
    uint64_t seventh = s == WHITE ? RANK_7 : RANK_2;
    // 5. Single pushes onto the pawn-check squares, then double pushes when
    // the enemy king stands on the side's fifth rank.
    uint64_t behind = s == WHITE ? pawnChecks >> 8 : pawnChecks << 8;
    uint64_t men = pawns & behind;
    while (men) {
      int f = PopLowestBit(&men);
      AppendCheck(MOVE_MAKE(f, f + step, PAWN), context);
    }
    if (RankOf(k) == (s == WHITE ? 4 : 3)) {
      uint64_t twoBehind = s == WHITE ? pawnChecks >> 16 : pawnChecks << 16;
      men = pawns & startRank & twoBehind;
      while (men) {
        int f = PopLowestBit(&men);
        if (b.Board[f + step] == NO_PIECE && b.Board[f + 2 * step] == NO_PIECE)
          AppendCheck(MOVE_MAKE(f, f + 2 * step, PAWN), context);
      }
    }
    // Pushes that uncover a slider: along the king's rank (6), along a diagonal (7).
    auto uncoveringPushes = [&](uint64_t candidates, uint64_t sliders) {
      while (candidates) {
        int f = PopLowestBit(&candidates);
        if (b.Board[f + step] != NO_PIECE) continue;
        if (!(RayAttacks(f, Direction[k][f]) & sliders)) continue;
        AppendCheck(MOVE_MAKE(f, f + step, PAWN), context);
        if ((startRank & Bit(f)) && b.Board[f + 2 * step] == NO_PIECE)
          AppendCheck(MOVE_MAKE(f, f + 2 * step, PAWN), context);
      }
    };
    if (ownRQ) uncoveringPushes(pawns & straightChecks & (0xFFULL << (8 * RankOf(k))) & ~seventh, ownRQ);
    uncoveringPushes(pawns & diagChecks & ~seventh, ownBQ);
  }

  // 8. King steps off a line it shields.
  int own = b.KingSquare[s];
  if (shieldsStraight(own) || shieldsDiagonal(own)) {
    int line = Direction[own][k];
    uint64_t to = KingAttacks[own] & ~all;
    while (to) {
      int t = PopLowestBit(&to);
      int d = Direction[t][k];
      if (d != line && d != -line) AppendCheck(MOVE_MAKE(own, t, KING), context);
    }
  }

  // 9. Castling whose rook gives check from the f- or d-square; most nodes
  // have no right left and skip the rook lookups.
  int shortRight = s == WHITE ? CASTLE_WHITE_SHORT : CASTLE_BLACK_SHORT;
  int longRight = s == WHITE ? CASTLE_WHITE_LONG : CASTLE_BLACK_LONG;
  if (!(b.CastlingRights & (shortRight | longRight))) return;
  int home = s == WHITE ? 4 : 60;
  uint64_t kingBit = Bit(k);
  uint64_t backRank = 0xFFULL << (8 * RankOf(home));
  // The rook also checks along the back rank through the square the king leaves.
  auto throughHome = [&] { return (RookAttacks(home, all) & kingBit & backRank) != 0; };
  if ((b.CastlingRights & shortRight) && b.Board[home + 1] == NO_PIECE && b.Board[home + 2] == NO_PIECE) {
    bool check = (FileOf(k) == 5 && (RookAttacks(home + 1, all) & kingBit)) || throughHome();
    if (check && !IsSquareAttacked(e, home + 1) && !IsSquareAttacked(e, home + 2))
      AppendCheck(MOVE_MAKE(home, home + 2, KING), context);
  }
  if ((b.CastlingRights & longRight) && b.Board[home - 1] == NO_PIECE && b.Board[home - 2] == NO_PIECE &&
      b.Board[home - 3] == NO_PIECE) {
    bool check = (FileOf(k) == 3 && (RookAttacks(home - 1, all) & kingBit)) || throughHome();
    if (check && !IsSquareAttacked(e, home - 1) && !IsSquareAttacked(e, home - 2))
      AppendCheck(MOVE_MAKE(home, home - 2, KING), context);
  }
}
