// The staged move picker, the playability tests of remembered and stored
// moves, and the update of the move-ordering tables.
#include "search/picker.h"

#include "board/attack_tests.h"
#include "board/attacks.h"
#include "board/position.h"
#include "board/search_stack.h"
#include "board/see.h"
#include "search/drivers.h"

// Appends one move with its SeeFlag and capture-ordering score.
static void AppendScored(Move m, int seeFlag) {
  MoveEntry& e = MoveStack[MoveCount];
  e.Move = m;
  e.SeeFlag = seeFlag;
  e.Score = CaptureMoveScore(m, &e.SeeFlag);
  MoveCount++;
}

// SeeFlag of a non-capturing promotion from the opponent's attack set of this ply.
static int PromotionSeeFlag(int from, int to, int promo) {
  const int s = thread_board.SideToMove;
  uint64_t att = SearchStack[Ply].Attacks[1 - s];
  if (att == 0 || (att & (Bit(to) | Bit(from))))
    return StaticExchangeSafe(to, from, PAWN, NO_PIECE, promo) ? SEE_SAFE : SEE_LOSING;
  return promo == QUEEN ? SEE_SAFE : SEE_LOSING;
}

// Non-capturing promotions of the pawns on the seventh rank: the queen, and
// the knight when it would give check; all four when allFour is set.
static void AppendPushPromotions(bool allFour) {
  const ThreadBoard& b = thread_board;
  const int s = b.SideToMove;
  uint64_t pawns = b.PieceBB[PAWN][s] & (s == WHITE ? 0x00ff000000000000ull : 0x000000000000ff00ull);
  const int step = s == WHITE ? 8 : -8;
  while (pawns) {
    int from = PopLowestBit(&pawns);
    int to = from + step;
    if (b.Board[to] != NO_PIECE) continue;
    if (allFour) {
      static const int order[4] = {QUEEN, ROOK, KNIGHT, BISHOP};
      for (int promo : order) AppendScored(MOVE_MAKE(from, to, PAWN, NO_PIECE, promo), PromotionSeeFlag(from, to, promo));
    } else {
      AppendScored(MOVE_MAKE(from, to, PAWN, NO_PIECE, QUEEN), PromotionSeeFlag(from, to, QUEEN));
      if (KnightAttacks[to] & Bit(b.KingSquare[1 - s]))
        AppendScored(MOVE_MAKE(from, to, PAWN, NO_PIECE, KNIGHT), PromotionSeeFlag(from, to, KNIGHT));
    }
  }
}

// Castling stored as a king move of two files: the right, empty squares
// between king and rook and unattacked squares on the king's path.
static bool CastlingPlayable(int from, int to) {
  const ThreadBoard& b = thread_board;
  const int s = b.SideToMove, o = 1 - s;
  const int base = s == WHITE ? 0 : 56;
  if (from != base + 4 || b.Board[from] != KING || !(b.PieceBB[KING][s] & Bit(from))) return false;
  if (to == base + 6) {
    if (!(b.CastlingRights & (s == WHITE ? CASTLE_WHITE_SHORT : CASTLE_BLACK_SHORT))) return false;
    if (b.AllPieces & (Bit(base + 5) | Bit(base + 6))) return false;
    return !IsSquareAttacked(o, base + 5) && !IsSquareAttacked(o, base + 6);
  }
  if (to == base + 2) {
    if (!(b.CastlingRights & (s == WHITE ? CASTLE_WHITE_LONG : CASTLE_BLACK_LONG))) return false;
    if (b.AllPieces & (Bit(base + 1) | Bit(base + 2) | Bit(base + 3))) return false;
    return !IsSquareAttacked(o, base + 3) && !IsSquareAttacked(o, base + 2);
  }
  return false;
}

static bool IsCastlingWord(Move m) {
  int from = MOVE_FROM(m), to = MOVE_TO(m);
  return MOVE_PIECE(m) == KING && (from == 4 || from == 60) && (to == from + 2 || to == from - 2);
}

static bool PseudoLegal(Move m);

bool RememberedMovePlayable(Move m) {
  const ThreadBoard& b = thread_board;
  const int s = b.SideToMove;
  const int from = MOVE_FROM(m), to = MOVE_TO(m);
  if (IsCastlingWord(m) && ((s == WHITE && from == 4) || (s == BLACK && from == 60))) return CastlingPlayable(from, to);
  if (b.Board[from] != MOVE_PIECE(m) || b.Board[to] != MOVE_CAPTURED(m)) return false;
  if (!(b.Pieces[s] & Bit(from)) || (b.Pieces[s] & Bit(to))) return false;
  // An en-passant capture remembered from another position would take a
  // pawn that is not there: it is playable only right after the double step.
  if (IsEnPassantMove(m)) return PseudoLegal(m);
  return (InBetween[to][from] & b.AllPieces) == 0;
}

// The squares the piece on from attacks or moves to, with the current occupancy.
static uint64_t PieceReach(int piece, int from) {
  const uint64_t occ = thread_board.AllPieces;
  switch (piece) {
    case KING: return KingAttacks[from];
    case KNIGHT: return KnightAttacks[from];
    case ROOK: return RookAttacks(from, occ);
    case BISHOP: return BishopAttacks(from, occ);
    case QUEEN: return RookAttacks(from, occ) | BishopAttacks(from, occ);
    default: return 0;
  }
}

// Pseudo-legality of an arbitrary move word in the current position.
static bool PseudoLegal(Move m) {
  const ThreadBoard& b = thread_board;
  const int s = b.SideToMove, o = 1 - s;
  const int from = MOVE_FROM(m), to = MOVE_TO(m);
  const int piece = MOVE_PIECE(m), captured = MOVE_CAPTURED(m), promo = MOVE_PROMOTION(m);
  if (m > 0x1fffffu || from == to || piece == NO_PIECE || piece == 4) return false;
  if (captured == KING || captured == 4) return false;
  if (b.Board[from] != piece || !(b.Pieces[s] & Bit(from))) return false;
  if (piece == KING && IsCastlingWord(m) && (to == from + 2 || to == from - 2))
    return captured == NO_PIECE && promo == NO_PIECE && CastlingPlayable(from, to);
  if (piece != PAWN) {
    if (promo != NO_PIECE) return false;
    if (b.Board[to] != captured) return false;
    if (captured != NO_PIECE ? !(b.Pieces[o] & Bit(to)) : (b.AllPieces & Bit(to)) != 0) return false;
    return (PieceReach(piece, from) & Bit(to)) != 0;
  }
  // Pawn moves.
  const int up = s == WHITE ? 8 : -8;
  const int lastRankTo = s == WHITE ? (to >= 56) : (to <= 7);
  if (lastRankTo ? (promo != QUEEN && promo != ROOK && promo != BISHOP && promo != KNIGHT) : promo != NO_PIECE)
    return false;
  if (FileOf(from) == FileOf(to)) {
    if (captured != NO_PIECE || (b.AllPieces & Bit(to))) return false;
    if (to == from + up) return true;
    const int startRank = s == WHITE ? 1 : 6;
    return to == from + 2 * up && RankOf(from) == startRank && !(b.AllPieces & Bit(from + up));
  }
  if (!(PawnAttacks[s][from] & Bit(to))) return false;
  if (captured != NO_PIECE) return b.Board[to] == captured && (b.Pieces[o] & Bit(to));
  // En passant: the opponent's last move was a double step onto the square beside.
  if (b.AllPieces & Bit(to) || GamePly <= 0) return false;
  const Move last = GameHistory[GamePly - 1].Move;
  return MOVE_PIECE(last) == PAWN && MOVE_FROM(last) == to + up && MOVE_TO(last) == to - up &&
         (b.PieceBB[PAWN][o] & Bit(to - up));
}

bool HashMovePlayable(Move m) {
  if (m == 0 || !PseudoLegal(m)) return false;
  // Exact legality: make the move and ask whether the own king can be taken.
  const int s = thread_board.SideToMove;
  make_move(m, 1);
  bool legal = !IsSquareAttacked(1 - s, thread_board.KingSquare[s]);
  unmake_move();
  return legal;
}

int PendingSeeFlag(Move m) {
  const int piece = MOVE_PIECE(m);
  if (piece == KING || IsEnPassantMove(m)) return SEE_SAFE;
  const int from = MOVE_FROM(m), to = MOVE_TO(m), promo = MOVE_PROMOTION(m);
  uint64_t att = SearchStack[Ply].Attacks[1 - thread_board.SideToMove];
  if (att == 0 || (att & Bit(to)) || ((att & Bit(from)) && piece != KNIGHT))
    return StaticExchangeSafe(to, from, piece, MOVE_CAPTURED(m), promo) ? SEE_SAFE : SEE_LOSING;
  return (promo != NO_PIECE && promo != QUEEN) ? SEE_LOSING : SEE_SAFE;
}

static bool AlreadyTried(const PlyInfo& p, Move m) {
  for (int i = 0; i < p.TriedCount; i++)
    if (Move(p.TriedMoves[i]) == m) return true;
  return false;
}

// Appends a remembered move when it is playable; records it as tried.
static bool InsertRemembered(PlyInfo& p, Move m) {
  if (m == 0 || AlreadyTried(p, m) || !RememberedMovePlayable(m)) return false;
  MoveEntry& e = MoveStack[MoveCount++];
  e.Move = m;
  e.Score = 0;
  e.SeeFlag = SEE_PENDING;
  if (p.TriedCount < int(sizeof p.TriedMoves / sizeof p.TriedMoves[0])) p.TriedMoves[p.TriedCount++] = m;
  return true;
}

int NextMoves(int stage, int quietChecksOnly, int context, int& genFlags, int goodCapturesOnly, int safeQuietsOnly) {
  PlyInfo& p = SearchStack[Ply];
  // 1. In check the evasion stage answers alone.
  if (p.InCheck) return EvasionStage(stage);
  const ThreadBoard& b = thread_board;
  const int s = b.SideToMove;
  const int start = MoveCount;
  const Move last = GamePly > 0 ? GameHistory[GamePly - 1].Move : 0;
  // 2. Dispatch; each stage falls through to the next one when it appended nothing.
  switch (stage) {
    case STAGE_START: goto captures;
    case STAGE_CAPTURES: goto threat1;
    case STAGE_THREAT_REPLY1:
      if (p.ThreatMove) goto threat2;
      goto killer;
    case STAGE_THREAT_REPLY2: goto killer;
    case STAGE_KILLER: goto counter1;
    case STAGE_COUNTER1:
      if (Ply > 0) goto counter2;
      goto quiets;
    default:
      if (stage > STAGE_QUIETS) goto quiets;
      return STAGE_NONE;
  }
captures:
  // 3. Captures and promotions.
  if (!(genFlags & GEN_NO_CAPTURES)) {
    if (goodCapturesOnly) {
      GenerateGoodCaptures(b.Pieces[1 - s]);
      AppendPushPromotions(false);
      if (MoveCount == start) genFlags |= GEN_NO_GOOD_CAPTURES;
    } else {
      GenerateCaptures(b.Pieces[1 - s]);
      AppendPushPromotions(!(Ply > (Iteration >> 1)));
      if (MoveCount == start) genFlags |= GEN_NO_GOOD_CAPTURES | GEN_NO_CAPTURES;
    }
    if (MoveCount > start) return STAGE_CAPTURES;
  }
threat1:
  // 4. Reply to the opponent's threat, slot 1.
  p.TriedCount = 0;
  if (!p.ThreatMove) goto killer;
  {
    Move t = Move(p.ThreatMove);
    if (InsertRemembered(p, Move(ThreatReplies[0][MOVE_TO(t)][PieceIndex[MOVE_PIECE(t)]][PieceIndex[MOVE_CAPTURED(t)]][s])))
      return STAGE_THREAT_REPLY1;
  }
threat2:
  // 5. Slot 2.
  {
    Move t = Move(p.ThreatMove);
    if (InsertRemembered(p, Move(ThreatReplies[1][MOVE_TO(t)][PieceIndex[MOVE_PIECE(t)]][PieceIndex[MOVE_CAPTURED(t)]][s])))
      return STAGE_THREAT_REPLY2;
  }
killer:
  // 6. Killer slot 1 of the side to move.
  if (InsertRemembered(p, Move(p.Killers[0][s]))) return STAGE_KILLER;
counter1:
  // 7. Countermove slot 1 against the opponent's last move.
  if (Ply > 0 && InsertRemembered(p, Move(CounterMoves[0][MOVE_TO(last)][PieceIndex[MOVE_PIECE(last)]][s])))
    return STAGE_COUNTER1;
  if (Ply <= 0) goto quiets;
counter2:
  // 8. Slot 2.
  if (Ply > 0 && InsertRemembered(p, Move(CounterMoves[1][MOVE_TO(last)][PieceIndex[MOVE_PIECE(last)]][s])))
    return STAGE_COUNTER2;
quiets:
  // 9. Quiet moves: quiet checks only, safe ones only, or all.
  if (quietChecksOnly) {
    if (!(genFlags & GEN_NO_QUIET_CHECKS)) GenerateQuietChecks(context);
  } else if (safeQuietsOnly) {
    GenerateSafeQuietMoves(context);
  } else {
    GenerateQuietMoves(context);
  }
  return MoveCount > start ? STAGE_QUIETS : STAGE_NONE;
}

void UpdateHistory(int depth, Move move, int context, int inCheck, int seeFlag) {
  const ThreadBoard& b = thread_board;
  const int s = b.SideToMove;
  PlyInfo& p = SearchStack[Ply];
  // 1. Flag still pending.
  if (seeFlag == SEE_PENDING) seeFlag = PendingSeeFlag(move);
  const int from = MOVE_FROM(move), to = MOVE_TO(move), piece = MOVE_PIECE(move);
  // 2. History moves toward 32700.
  int k = (depth + 4) / 4;
  if (k < 0) k = 0;
  if (k > 16) k = 16;
  int32_t& h = HistoryTable[seeFlag == SEE_LOSING ? 0 : 1][inCheck ? 2 : (context & 1)][HistoryGroup[piece]][from + 64 * to][s];
  h += ((32700 - h) * HistoryBonusWeight[k]) >> 9;
  const Move last = GamePly >= 1 ? GameHistory[GamePly - 1].Move : 0;
  // 3. In check: the evasion slots only.
  if (inCheck) {
    if (GamePly >= 1) {
      int lt = MOVE_TO(last), ks = b.KingSquare[s];
      PushTwoSlots(EvasionSlots[0][lt][ks][s], EvasionSlots[1][lt][ks][s], move);
    }
    return;
  }
  // 4. Killers, countermove, follow-up and threat reply.
  PushTwoSlots(p.Killers[0][s], p.Killers[1][s], move);
  if (GamePly >= 1) {
    int lt = MOVE_TO(last), li = PieceIndex[MOVE_PIECE(last)];
    PushTwoSlots(CounterMoves[0][lt][li][s], CounterMoves[1][lt][li][s], move);
  }
  if (GamePly >= 2) {
    const Move own = GameHistory[GamePly - 2].Move;
    int ot = MOVE_TO(own), oi = PieceIndex[MOVE_PIECE(own)];
    PushTwoSlots(FollowUpMoves[0][ot][oi][s], FollowUpMoves[1][ot][oi][s], move);
  }
  if (p.ThreatMove) {
    const Move t = Move(p.ThreatMove);
    int tt = MOVE_TO(t), tp = PieceIndex[MOVE_PIECE(t)], tc = PieceIndex[MOVE_CAPTURED(t)];
    PushTwoSlots(ThreatReplies[0][tt][tp][tc][s], ThreatReplies[1][tt][tp][tc][s], move);
  }
}
