// Extensions of the moves searched and the singular tests of the hash move.
#include "search/extensions.h"

#include "board/attack_tests.h"
#include "board/attacks.h"
#include "board/position.h"
#include "board/search_stack.h"
#include "board/see.h"
#include "search/picker.h"

int32_t SingularSearch = 0;

// Class of a captured piece for the recapture rule, by piece code.
static constexpr int RecaptureClass[8] = {0, 5, 2, 1, 0, 3, 2, 4};
// Piece-material units by piece code.
static constexpr int MaterialUnits[8] = {0, 200, 3, 0, 0, 5, 3, 9};
static constexpr int SeeUnits[8] = {0, 200, 3, 1, 0, 5, 3, 9};

// The least valuable attacker of colour c in set a (pawn, knight, bishop,
// rook, queen, king; lowest square within a kind), or -1.
static int LeastAttacker(uint64_t a, int c, int& piece) {
  static const int order[6] = {PAWN, KNIGHT, BISHOP, ROOK, QUEEN, KING};
  for (int p : order) {
    uint64_t s = a & thread_board.PieceBB[p][c];
    if (s) {
      piece = p;
      return LowestBit(s);
    }
  }
  return -1;
}

int SeeNotLosing(int to, int from, int piece, int captured) {
  const ThreadBoard& b = thread_board;
  const int own = b.SideToMove, enemy = 1 - own;
  const int gain = SeeUnits[captured], P = SeeUnits[piece];
  if (gain > P) return 1;
  const int diff = P - gain;
  const uint64_t occ = b.AllPieces;
  if (diff > 1 && (PawnAttacks[own][to] & b.PieceBB[PAWN][enemy])) return 0;
  if (diff > 3 && (KnightAttacks[to] & b.PieceBB[KNIGHT][enemy])) return 0;
  // Slider attacks are looked up only when a slider stands on the lines.
  const uint64_t diagonal = BishopPseudoAttacks[to] & b.BishopsQueens;
  const uint64_t bishopAtt = diagonal ? BishopAttacks(to, occ) & diagonal : 0;
  if (diff > 3 && (bishopAtt & b.PieceBB[BISHOP][enemy])) return 0;
  const uint64_t straight = RookPseudoAttacks[to] & b.RooksQueens;
  const uint64_t rookAtt = straight ? RookAttacks(to, occ) & straight : 0;
  if (diff > 5 && (rookAtt & b.PieceBB[ROOK][enemy])) return 0;
  uint64_t a = (PawnAttacks[own][to] & b.PieceBB[PAWN][enemy]) | (PawnAttacks[enemy][to] & b.PieceBB[PAWN][own]) |
               (KnightAttacks[to] & (b.PieceBB[KNIGHT][0] | b.PieceBB[KNIGHT][1])) | bishopAtt | rookAtt |
               (KingAttacks[to] & (b.PieceBB[KING][0] | b.PieceBB[KING][1]));
  a &= ~(Bit(from) | Bit(to));
  a = AddXrayAttackers(a, from, Direction[to][from]);
  int balance = gain - P;
  if (!a) return 1;
  for (;;) {
    int p = 0;
    int sq = LeastAttacker(a, enemy, p);
    if (sq < 0) return 1;
    a &= ~Bit(sq);
    if (p != KNIGHT && p != KING) a = AddXrayAttackers(a, sq, Direction[to][sq]);
    balance += SeeUnits[p];
    if (balance < 0) return 0;
    sq = LeastAttacker(a, own, p);
    if (sq < 0) return 0;
    if (p == KING && balance > 100) return 1;
    a &= ~Bit(sq);
    if (p != KNIGHT && p != KING) a = AddXrayAttackers(a, sq, Direction[to][sq]);
    balance -= SeeUnits[p];
    if (balance >= 0) return 1;
  }
}

int MoveExtension(int checksAllowed, int mateThreat, int depth, int singleReply, Move move, int score, int isPV,
                  int& extra, int alphaMinusEval, int& seeFlag, int firstMove, const CheckInfo& checks) {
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

