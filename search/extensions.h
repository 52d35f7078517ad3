// Depth changes of the moves searched (extensions and their marks in the
// per-ply record) and the singular tests of the hash move.
#pragma once
#include "board/attack_tests.h"
#include "board/attacks.h"
#include "board/position.h"
#include "board/search_stack.h"
#include "board/types.h"
#include "search/picker.h"

#include <cstdint>

// Marks of PlyInfo.MoveFlags.
constexpr int MF_CHECK = 0x01;
constexpr int MF_MATE_THREAT = 0x02;
constexpr int MF_RECAPTURE = 0x04;
constexpr int MF_PASSED_PUSH = 0x08;
constexpr int MF_THREAT = 0x20;
constexpr int MF_REDUCED = 0x40;
constexpr int MF_PAWN_ENDING = 0x80;
constexpr int MF_FORCED = 0x100;

extern int32_t SingularSearch;

// 1 when the piece on from capturing the man on to does not lose material.
int SeeNotLosing(int to, int from, int piece, int captured);

// The depth change (quarter plies) of a move about to be made from this ply;
// writes MoveFlags and MoveThreat of this ply and InCheck of the next.
// checks holds ComputeCheckInfo of the current position. Every move of the
// search's loops comes here, pruned or not: it is inlined into its callers,
// where the call alone cost a measurable share of a node.
[[gnu::always_inline]] inline int MoveExtension(int checksAllowed, int mateThreat, int depth, int singleReply, Move move,
                                                int score, int isPV, int& extra, int alphaMinusEval, int& seeFlag,
                                                int firstMove, const CheckInfo& checks) {
  // Class of a captured piece for the recapture rule, and piece-material
  // units, by piece code.
  static constexpr int RecaptureClass[8] = {0, 5, 2, 1, 0, 3, 2, 4};
  static constexpr int MaterialUnits[8] = {0, 200, 3, 0, 0, 5, 3, 9};
  const ThreadBoard& b = thread_board;
  PlyInfo& p = SearchStack[Ply];
  const int E = checksAllowed ? 4 : 2, e = checksAllowed ? 3 : 1;
  const int s = b.SideToMove, o = 1 - s;
  const int from = MOVE_FROM(move), to = MOVE_TO(move), piece = MOVE_PIECE(move);
  const int captured = MOVE_CAPTURED(move);
  // 1. Defaults: one ply less.
  p.MoveThreat = 0;
  int ext = -4, cap = 0, flags = 0;
  // 2. Single reply.
  if (singleReply) {
    ext = 0;
    flags = MF_FORCED;
  }
  // 3. Mate threat.
  if (mateThreat) {
    flags |= MF_MATE_THREAT;
    if (isPV || firstMove) ext += e;
    else extra += e;
  }
  // 4. Captures that do not look bad.
  if (captured != NO_PIECE && score >= 0) {
    if (PieceValue[captured] > 100 && MOVE_PROMOTION(move) == NO_PIECE &&
        b.PieceMaterial[WHITE] + b.PieceMaterial[BLACK] == MaterialUnits[captured]) {
      flags |= MF_PAWN_ENDING;
      ext += E;
      cap = 4;
    }
    if (PieceValue[captured] + 60 > alphaMinusEval) {
      flags |= MF_FORCED;
      if (GamePly > 0) {
        const Move last = GameHistory[GamePly - 1].Move;
        const int parentFlags = Ply > 0 ? SearchStack[Ply - 1].MoveFlags : 0;
        if (MOVE_TO(last) == to && !(parentFlags & MF_RECAPTURE) &&
            RecaptureClass[captured] == RecaptureClass[MOVE_CAPTURED(last)] && alphaMinusEval > -120) {
          flags |= MF_RECAPTURE;
          ext += e;
        }
      }
    }
  }
  // 5. Marks of the move.
  p.MoveFlags = flags;
  // 6. Checks.
  const int gives = GivesCheckWith(checks, move);
  SearchStack[Ply + 1].InCheck = gives;
  if (gives) {
    if (seeFlag == SEE_PENDING) seeFlag = PendingSeeFlag(move);
    if (seeFlag != SEE_LOSING || IsDiscoveredCheck(move) || isPV) ext += E;
    p.MoveFlags |= MF_CHECK;
  }
  // 7. A losing move creates no threat worth extending.
  if (seeFlag == SEE_LOSING) return ext < cap ? ext : cap;
  // 8. Threats created by the move.
  int t = 0;
  bool scanAttacks = true;
  if (piece == PAWN && (s == WHITE ? to >= 24 : to <= 39) && !(PassedPawnMask[s][from] & b.PieceBB[PAWN][o])) {
    t = (alphaMinusEval >= -299 && alphaMinusEval <= 999) ? 1 : 0;
    const int next = s == WHITE ? to + 8 : to - 8;
    if (next >= 0 && next < 64 && b.Board[next] == NO_PIECE) {
      const bool last = s == WHITE ? next >= 56 : next <= 7;
      p.MoveThreat = int32_t(MOVE_MAKE(to, next, PAWN, NO_PIECE, last ? QUEEN : NO_PIECE));
    }
    p.MoveFlags |= MF_PASSED_PUSH | MF_THREAT;
    if ((s == WHITE ? to >= 40 : to < 24) && isPV) t *= 2;
    if (t >= 2) scanAttacks = false;
  }
  if (scanAttacks) {
    uint64_t att;
    const uint64_t occ = b.AllPieces;
    switch (piece) {
      case PAWN: att = PawnAttacks[s][to]; break;
      case KNIGHT: att = KnightAttacks[to]; break;
      case KING: att = KingAttacks[to]; break;
      case BISHOP: att = BishopAttacks(to, occ); break;
      case ROOK: att = RookAttacks(to, occ); break;
      default: att = BishopAttacks(to, occ) | RookAttacks(to, occ); break;
    }
    att &= b.Pieces[o];
    while (att && t < 2) {
      const int v = PopLowestBit(&att);
      const int victim = b.Board[v];
      if (PieceValue[victim] + (victim == PAWN ? 60 : 120) > alphaMinusEval && SeeNotLosing(v, from, piece, victim)) {
        t++;
        const bool last = piece == PAWN && (s == WHITE ? v >= 56 : v <= 7);
        p.MoveThreat = int32_t(MOVE_MAKE(to, v, piece, victim, last ? QUEEN : NO_PIECE));
      }
    }
    if (t == 0) return ext < cap ? ext : cap;
  }
  // 9. The threat counts only when the move does not lose material.
  if (seeFlag == SEE_PENDING) seeFlag = PendingSeeFlag(move);
  if (seeFlag != SEE_LOSING) {
    p.MoveFlags |= MF_THREAT;
    if (t > 1 && depth + ext < 4) ext += E;
  } else {
    p.MoveThreat = 0;
  }
  // 10. Never deeper than the parent, except the pawn-ending capture.
  return ext < cap ? ext : cap;
}

// 1 when no move but the hash move reaches bound in a one-ply search.
int SingularTestShallow(int bound, int depth, Move hashMove, int context);
// 1 when no move but the hash move reaches bound at depth max(1 ply, depth - 7 plies).
int SingularTest(int bound, int depth, Move hashMove, int context);
