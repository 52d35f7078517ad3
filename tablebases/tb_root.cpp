// Root move filtering by the DTZ and WDL tables, and the mate test it uses.
#include "tablebases/tb_root.h"

#include "board/attack_tests.h"
#include "board/attacks.h"
#include "board/position.h"
#include "board/types.h"
#include "search/drivers.h"
#include "search/root.h"
#include "search/stack.h"
#include "tablebases/tb_probe.h"

namespace {

// A move that can be taken back by a repetition: no capture, promotion or
// pawn move.
bool Reversible(Move m) {
  return m != MOVE_NONE && MOVE_CAPTURED(m) == NO_PIECE && !MOVE_IS_PROMOTION(m) && MOVE_PIECE(m) != PAWN;
}

// The current position occurred before, two or more full moves back, with
// only reversible moves since.
bool PositionRepeats() {
  int g = GamePly;
  for (int j = g - 4; j >= 0; j -= 2) {
    if (!Reversible(GameHistory[j].Move)) return false;
    if (GameHistory[j].Key == thread_board.Key) return true;
    if (j - 1 < 0 || !Reversible(GameHistory[j - 1].Move)) return false;
  }
  return false;
}

// Keeps the root moves whose rank lies in [low, high], in their order, with
// their scores and check flags.
void KeepRanks(int low, int high) {
  int kept = 0;
  for (int i = 0; i < MoveCount; i++) {
    int r = RootScores[i];
    if (r < low || r > high) continue;
    MoveStack[kept] = MoveStack[i];
    RootScores[kept] = r;
    RootGivesCheck[kept] = RootGivesCheck[i];
    kept++;
  }
  MoveCount = kept;
}

// Makes root move i for a probe of the child at ply 1.
void MakeRootMove(int i) {
  make_move(MoveStack[i].Move, 1);
  SearchStack[1].InCheck = RootGivesCheck[i];
}

}  // namespace

void FilterRootMovesTb() {
  // 1-2. Tablebases off.
  TbRootShort = 0;
  if (TbProbeLimit == 0) {
    TbRootResolved = 1;
    return;
  }
  // 3. Too many men, or castling still possible.
  TbRootResolved = 0;
  if (thread_board.PieceTotal > TbProbeLimit || thread_board.CastlingRights != 0) return;
  // 4-6. DTZ first, WDL as the fallback.
  if (FilterRootMovesDtz()) {
    TbRootResolved = 1;
    TbRootShort = 1;
    TbHits = MoveCount;
    return;
  }
  int score = 0;
  if (FilterRootMovesWdl(&score)) {
    if (score > 0) TbRootShort = 1;
    TbHits = MoveCount;
  }
}

int FilterRootMovesDtz() {
  // 1. The root.
  int ok = 1;
  int dtz = ProbePositionDtz(&ok);
  if (!ok) return 0;
  // 2. A rank per root move.
  Ply = 1;
  for (int i = 0; i < MoveCount; i++) {
    MakeRootMove(i);
    int r;
    ok = 1;
    if (RootGivesCheck[i] && dtz > 0 && IsCheckmate()) {
      r = 1;
    } else if (thread_board.Rule50 != 0) {
      int v = -ProbePositionDtz(&ok);
      r = v > 0 ? v + 1 : v < 0 ? v - 1 : 0;
    } else {
      int w = ProbePositionWdl(&ok);
      r = DtzOfWdl[-w + 2];
    }
    unmake_move();
    if (!ok) return 0;
    RootScores[i] = r;
  }
  // 3. The moves that keep the best result within the fifty-move budget.
  int r50 = thread_board.Rule50;
  if (dtz > 0) {
    int best = 65535;
    for (int i = 0; i < MoveCount; i++)
      if (RootScores[i] > 0 && RootScores[i] < best) best = RootScores[i];
    int max = best;
    if (r50 < 100 && !PositionRepeats() && best + r50 <= 99) max = 99 - r50;
    KeepRanks(1, max);
  } else if (dtz < 0) {
    int best = 0;
    for (int i = 0; i < MoveCount; i++)
      if (RootScores[i] < best) best = RootScores[i];
    if (r50 - 2 * best > 99) KeepRanks(best, best);
  } else {
    KeepRanks(0, 0);
  }
  // 4.
  return 1;
}

int FilterRootMovesWdl(int* score) {
  // 1. The root.
  int ok = 1;
  int w = ProbePositionWdl(&ok);
  if (!ok) return 0;
  // 2.
  Ply = 1;
  *score = ScoreOfWdl[w + 2];
  if (MoveCount == 0) return 1;
  // 3. The value of every root move.
  int best = -2;
  for (int i = 0; i < MoveCount; i++) {
    MakeRootMove(i);
    int v = -ProbePositionWdl(&ok);
    unmake_move();
    if (!ok) return 0;
    RootScores[i] = v;
    if (v > best) best = v;
  }
  // 4. The moves of the best class.
  KeepRanks(best, best);
  return 1;
}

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
  uint64_t targets = (sliders & checkers) ? InBetween[c][k] : SquareBit(c);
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
    if (one >= 0 && one < 64 && !(occ & SquareBit(one))) {
      if (targets & SquareBit(one)) can = true;
      int two = one + up;
      if (RankOf(sq) == startRank && !(occ & SquareBit(two)) && (targets & SquareBit(two))) can = true;
    }
    if (PawnAttacks[us][sq] & SquareBit(c)) can = true;
    if (can && !IsPinned(sq)) return 0;
  }
  if (b.Board[c] == PAWN && GamePly > 0) {
    Move last = GameHistory[GamePly - 1].Move;
    if (MOVE_PIECE(last) == PAWN && MOVE_TO(last) == c && (MOVE_FROM(last) - c == 16 || c - MOVE_FROM(last) == 16)) {
      uint64_t beside = 0;
      if (FileOf(c) > 0) beside |= SquareBit(c - 1);
      if (FileOf(c) < 7) beside |= SquareBit(c + 1);
      beside &= b.PieceBB[PAWN][us];
      while (beside) {
        int sq = PopLowestBit(&beside);
        if (!IsPinned(sq)) return 0;
      }
    }
  }
  return 1;
}
