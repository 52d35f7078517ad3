// The principal-variation search: node entry (mate distance, low-material
// rules, draws, transposition table, evaluation), pruning before the moves
// (reverse futility, null move), the hash move, and the move loop with
// late-move pruning, futility, reductions, pre-searches and re-searches.
#include "search/search.h"

#include "board/attack_tests.h"
#include "board/attacks.h"
#include "board/position.h"
#include "board/search_stack.h"
#include "board/see.h"
#include "eval/eval_inputs.h"
#include "eval/evaluate.h"
#include "eval/material.h"
#include "eval/params.h"
#include "eval/setup_tables.h"
#include "search/drivers.h"
#include "search/extensions.h"
#include "search/hash.h"
#include "search/picker.h"
#include "search/prune_stats.h"
#include "search/quiesce.h"
#include "search/repetition.h"
#include "search/shell_link.h"
#include "tablebases/tb_probe.h"
#include "tablebases/tb_state.h"

#include <cstdint>
#include <cstdlib>

int32_t StopSearch = 0;

const int32_t LateMoveCount[2][32] = {
    {2, 2, 3, 3, 4, 5, 6, 7, 9, 11, 13, 16, 19, 21, 24, 28, 31, 35, 38, 42, 46, 51, 55, 60, 65, 70, 75, 80, 86, 91, 97, 103},
    {3, 4, 5, 6, 8, 10, 12, 15, 18, 21, 25, 29, 33, 37, 42, 47, 52, 57, 62, 68, 74, 81, 87, 94, 101, 108, 115, 123, 131,
     139, 147, 156}};
const int32_t FutilityDepthWeight[7] = {0, 16, 18, 16, 19, -13, -50};
const int32_t FutilityDepthBase[7] = {0, 81, 323, 484, 2011, 8521, 29817};
const int32_t FutilityOppMaterial[128] = {528, 528, 528, 119, 119, 160, 64, 95, 88, 67, 54, 33, 33, 33, 33};
const int32_t FutilityOwnMaterial[128] = {381, 381, 381, 128, 128, 201, 121, 121, 80, 58, 50, 57, 58, 50, 1};
const int32_t FutilityMoveBonus[8] = {30, 12, 5, 0, -5, -7, -9, -10};
const int32_t ProbCutDepthMargin[16] = {100, 100, 100, 100, 100, 100, 90, 80, 70, 60, 50, 45, 40, 35, 30, 25};
const int32_t ProbCutMoveMargin[8] = {80, 30, 15, 10, 8, 6, 4, 0};
const int32_t HistoryPenaltyWeight[17] = {1, 4, 9, 16, 25, 36, 49, 64, 81, 100, 121, 144, 169, 196, 225, 256, 289};

bool SearchOutOfRoom() {
  return Ply >= SEARCH_PLY_LIMIT || GamePly >= MAX_GAME_PLY - GAME_PLY_RESERVE ||
         MoveCount >= PONDER_LIST_START - MOVE_STACK_RESERVE;
}

// The per-ply record of a ply that may lie before the root: such records
// read as zero.
static const PlyInfo& PlyAt(int ply) {
  static const PlyInfo zero{};
  return ply >= 0 ? SearchStack[ply] : zero;
}

int DiscoveredAttackPiece(Move move, int target) {
  const ThreadBoard& b = thread_board;
  const int s = b.SideToMove;
  const int from = MOVE_FROM(move), to = MOVE_TO(move);
  const uint64_t occ = b.AllPieces;
  const uint64_t after = (occ & ~Bit(from)) | Bit(to);
  const uint64_t straight = (RookAttacks(target, after) & ~RookAttacks(target, occ)) & b.RooksQueens & b.Pieces[s];
  const uint64_t diagonal = (BishopAttacks(target, after) & ~BishopAttacks(target, occ)) & b.BishopsQueens & b.Pieces[s];
  return (straight | diagonal) != 0;
}

void CountCapture(Move m, int side, int seeFlag, bool hit) {
  const int key = CaptureStatsIndex(m, side, seeFlag);
  int32_t& tries = CaptureHistoryTries[key];
  int32_t& hits = CaptureHistoryHits[key];
  tries += 1;
  if (hit) hits += 1;
  if (tries > 256) {
    tries >>= 1;
    hits >>= 1;
  }
}

void LowerEarlierQuiets(int first, int end, int weight, int context, int inCheck, bool quietOnly) {
  const int s = thread_board.SideToMove;
  for (int j = first; j < end; j++) {
    MoveEntry& e = MoveStack[j];
    const Move m = e.Move;
    if (m == 0) continue;
    if (quietOnly && (MOVE_CAPTURED(m) != NO_PIECE || MOVE_IS_PROMOTION(m) || IsEnPassantMove(m))) continue;
    if (e.SeeFlag == SEE_PENDING) e.SeeFlag = PendingSeeFlag(m);
    int32_t& h = HistoryTable[e.SeeFlag == SEE_LOSING ? 0 : 1][inCheck ? 2 : (context & 1)][HistoryGroup[MOVE_PIECE(m)]]
                             [MOVE_FROM(m) + 64 * MOVE_TO(m)][s];
    h -= (h * weight) >> 9;
  }
}

// A king in a corner with no square next to it that is free of its own men
// and not next to the other king.
static bool CornerKingTrapped(int colour) {
  const ThreadBoard& b = thread_board;
  const int k = b.KingSquare[colour];
  if (k != 0 && k != 7 && k != 56 && k != 63) return false;
  return (KingAttacks[k] & ~b.Pieces[colour] & ~KingAttacks[b.KingSquare[1 - colour]]) == 0;
}

static inline bool OnEdge(int sq) { return FileOf(sq) == 0 || FileOf(sq) == 7 || RankOf(sq) == 0 || RankOf(sq) == 7; }

// The opponent threatens to win material with a capture: a target counts when
// it is worth at least margin and either worth at least its attacker or the
// capture survives the static exchange.
static bool OpponentThreatensCapture(int margin, bool leaveOutPawns) {
  ThreadBoard& b = thread_board;
  const int s = b.SideToMove, o = 1 - s;
  uint64_t targets = b.Pieces[s] & ~b.PieceBB[KING][s];
  if (leaveOutPawns) targets &= ~b.PieceBB[PAWN][s];
  bool found = false;
  b.SideToMove = o;  // the exchange is judged for the capturing side
  uint64_t attackers = b.Pieces[o];
  while (attackers && !found) {
    const int from = PopLowestBit(&attackers);
    const int piece = b.Board[from];
    uint64_t att;
    switch (piece) {
      case PAWN: att = PawnAttacks[o][from]; break;
      case KNIGHT: att = KnightAttacks[from]; break;
      case KING: att = KingAttacks[from]; break;
      case BISHOP: att = BishopAttacks(from, b.AllPieces); break;
      case ROOK: att = RookAttacks(from, b.AllPieces); break;
      default: att = BishopAttacks(from, b.AllPieces) | RookAttacks(from, b.AllPieces); break;
    }
    att &= targets;
    while (att) {
      const int to = PopLowestBit(&att);
      const int victim = b.Board[to];
      if (PieceValue[victim] < margin) continue;
      if (PieceValue[victim] >= PieceValue[piece] || StaticExchangeSafe(to, from, piece, victim, NO_PIECE)) {
        found = true;
        break;
      }
    }
  }
  b.SideToMove = s;
  return found;
}

// True when a quiet move answers the opponent's threat move.
static bool MeetsThreat(Move move, Move threat) {
  const int tfrom = MOVE_FROM(threat), tto = MOVE_TO(threat);
  const int from = MOVE_FROM(move), to = MOVE_TO(move), piece = MOVE_PIECE(move);
  if (from == tto) return true;
  if (PieceValue[MOVE_CAPTURED(threat)] <= PieceValue[MOVE_PIECE(threat)] || MOVE_PIECE(threat) == KING) {
    const uint64_t occ = (thread_board.AllPieces & ~Bit(from)) | Bit(to);
    uint64_t att;
    switch (piece) {
      case PAWN: att = PawnAttacks[thread_board.SideToMove][to]; break;
      case KNIGHT: att = KnightAttacks[to]; break;
      case KING: att = KingAttacks[to]; break;
      case BISHOP: att = BishopAttacks(to, occ); break;
      case ROOK: att = RookAttacks(to, occ); break;
      default: att = BishopAttacks(to, occ) | RookAttacks(to, occ); break;
    }
    if ((att & Bit(tto)) || DiscoveredAttackPiece(move, tto)) return true;
  }
  return (InBetween[tfrom][tto] & Bit(to)) != 0;
}

// Makes the null move; its history record holds the position before the
// pass, every field as a move's record holds it (the fifty-move counter too,
// before the ply), so that any reader sees consistent fields. The pass counts
// as one reversible ply of the fifty-move rule, so that the subtree still
// sees the coming draw and the evaluation's scaling by the counter. Returns
// the counter to restore.
static int MakeNullMove() {
  ThreadBoard& b = thread_board;
  GameRecord& r = GameHistory[GamePly];
  r.Key = b.Key;
  r.Rule50 = b.Rule50;
  r.Move = 0;
  r.CastlingRights = b.CastlingRights;
  r.MaterialIndex = b.MaterialIndex;
  r.PstScore = b.PstScore;
  const int saved = b.Rule50;
  b.SideToMove ^= 1;
  GamePly++;
  Ply++;
  b.Rule50 = saved + 1;
  return saved;
}

static void UnmakeNullMove(int rule50) {
  ThreadBoard& b = thread_board;
  b.SideToMove ^= 1;
  GamePly--;
  Ply--;
  b.Rule50 = rule50;
}

// Child search: quiescence below one ply.
static inline int Child(int alpha, int beta, int depth, int nodeType) {
  return depth < 4 ? -Quiesce(-beta, -alpha, 0, nodeType) : -Search(-beta, -alpha, depth, 1, nodeType);
}

int Search(int alpha, int beta, int depth, int nullAllowed, int nodeType) {
  ThreadBoard& b = thread_board;
  PlyInfo& node = SearchStack[Ply];
  const int s = b.SideToMove, o = 1 - s;
  const int inCheck = node.InCheck;
  const bool isPV = nodeType == PV_NODE;
  const int start = MoveCount;

  // 1. Node entry.
  node.BestMove = 0;
  Nodes++;
  if (SearchOutOfRoom()) return Evaluate();

  // 2. Mate-distance bounds. A node past the fifty-move point is drawn
  //    first: a bound at its mate distance would tell of a mate that the
  //    game can no longer reach.
  if (FiftyMoveDraw(inCheck)) return DRAW_SCORE;
  {
    const int low = Ply - 2 * inCheck - 32698;
    if (low > alpha) {
      if (low >= beta) return low;
      alpha = low;
    }
    if (alpha >= 32699 - Ply) return alpha;
    if (Ply > SelDepth) SelDepth = Ply;
  }

  // 3. Polling.
  if (--PollCountdown < 0) {
    if (CheckTimeInSearch(0) == 1) {
      StopSearch = 1;
      return 0;
    }
  }

  // 4. Low-material rules at non-PV nodes.
  bool pawnlessDrawish = false;
  const bool lowMaterial = !isPV && b.PieceMaterial[WHITE] < 11 && b.PieceMaterial[BLACK] < 11;
  bool cannotWin[2] = {false, false};
  if (lowMaterial) {
    const MaterialEntry& me = MaterialTable[b.MaterialIndex];
    cannotWin[WHITE] = me.Flags[WHITE] & 1;
    cannotWin[BLACK] = me.Flags[BLACK] & 1;
    if (cannotWin[s] && cannotWin[o] && b.Material[WHITE] + b.Material[BLACK] < 600) return 0;
    const bool noPawns = (b.PieceBB[PAWN][WHITE] | b.PieceBB[PAWN][BLACK]) == 0;
    const bool kingOnEdge = OnEdge(b.KingSquare[WHITE]) || OnEdge(b.KingSquare[BLACK]);
    if (depth > 16 && noPawns && b.PieceMaterial[WHITE] == b.PieceMaterial[BLACK] && b.PieceMaterial[WHITE] <= 9)
      depth = kingOnEdge ? Min(depth, 36) : 16;
    if (alpha >= 0 && cannotWin[s] && b.PieceMaterial[s] < 6 && !CornerKingTrapped(o)) return 0;
    if (beta <= 0 && cannotWin[o] && b.PieceMaterial[o] < 6 && !CornerKingTrapped(s)) return 0;
  }

  // 5. Draws: fifty moves, repetition, upcoming repetition.
  if (SearchDrawDetected(beta, inCheck)) return DRAW_SCORE;

  if (lowMaterial) {
    const bool noPawns = (b.PieceBB[PAWN][WHITE] | b.PieceBB[PAWN][BLACK]) == 0;
    const int wk = b.KingSquare[WHITE], bk = b.KingSquare[BLACK];
    const int dist = Max(abs(FileOf(wk) - FileOf(bk)), abs(RankOf(wk) - RankOf(bk)));
    if (noPawns && (cannotWin[WHITE] || cannotWin[BLACK]) && Min(b.PieceMaterial[WHITE], b.PieceMaterial[BLACK]) < 9 &&
        ((!OnEdge(wk) && !OnEdge(bk)) || dist > 3))
      pawnlessDrawish = true;
  }

  // 6. Null-move depth.
  const int nullDepth = (b.PieceMaterial[s] > 8 && depth >= 24) ? depth - 20 : depth - 16;

  // 7. Transposition table.
  int mateThreat = 0, hashMove = 0, cut = 0;
  const int probe = ProbeHash(depth, alpha, beta, mateThreat, hashMove, nullAllowed, cut, isPV);
  if (probe && cut) {
    node.BestMove = hashMove;
    return alpha;
  }
  if (hashMove && !HashMovePlayable(Move(hashMove))) hashMove = 0;

  // 8. Singular candidate.
  const bool singularCandidate = probe && depth >= 32 && HashBoundFound && HashBoundDepth >= depth - 12 &&
                                 !SingularSearch && (nodeType == PV_NODE || nodeType == CUT_NODE);
  const int singularValue = HashBoundScore;

  // 9. Tablebases.
  if (!TbRootResolved && b.PieceTotal <= TbProbeLimit && b.Rule50 == 0 && b.CastlingRights == 0) {
    int success = 0;
    const int wdl = ProbePositionWdl(&success);
    if (success) {
      TbHits++;
      const int score = wdl == -2 ? Ply - TB_WIN_SCORE : wdl == 2 ? TB_WIN_SCORE - Ply : 2 * wdl;
      StoreHash(depth + 24, hashMove, score, HASH_EXACT, 0, 0, 0);
      return score;
    }
  }

  // 10. Learning file.
  if (depth > 24 && UseLearningData && s == ComputerSide && GamePly < 120 && b.PieceMaterial[WHITE] > 14 &&
      b.PieceMaterial[BLACK] > 14 && b.Rule50 < 70) {
    int32_t learnDepth = 0, learnScore = 0;
    uint32_t learnOffset;
    FindLearnRecord(uint32_t(b.Key), uint32_t(b.Key >> 16), &learnDepth, &learnScore, &learnOffset);
    if (learnOffset != 0 && learnDepth >= depth) return learnScore;
  }

  // 11. Static evaluation.
  const int eval = Evaluate();
  node.StaticEval = eval;
  node.Attacks[WHITE] = thread_eval_info.AttackedBy[WHITE];
  node.Attacks[BLACK] = thread_eval_info.AttackedBy[BLACK];
  node.Reduced = 0;

  const PlyInfo& parent = PlyAt(Ply - 1);
  const PlyInfo& grandparent = PlyAt(Ply - 2);

  // 12. Reverse futility.
  if (!isPV && !inCheck && depth < 12 && eval - 40 >= beta) {
    if (depth < 8) {
      if (!(parent.MoveFlags & MF_THREAT)) return beta;
    } else if (eval - 120 >= beta && Ply > 1 && (parent.MoveFlags & ~MF_REDUCED) == 0 &&
               (grandparent.MoveFlags & ~MF_REDUCED) != 0) {
      return beta;
    }
  }

  // 13. History context.
  const int context = eval + 100 >= alpha ? 1 : 0;
  int genFlags = 0;

  // 14. Null move.
  Move threat = 0;
  bool nullMade = false;
  if (nullAllowed && alpha < 31000 && beta > -31000 && b.PieceMaterial[s] > 0 &&
      !(b.PieceMaterial[s] <= 5 && depth > 24) && !isPV && !inCheck && alpha - eval < (depth < 8 ? 5 : 20)) {
    bool tryNull = true;
    if (nullDepth < 4) {
      if (eval < beta) tryNull = false;
      else if (eval - beta <= 900 && OpponentThreatensCapture(eval - beta, eval - beta > 100)) tryNull = false;
    }
    if (tryNull) {
      nullMade = true;
      SearchStack[Ply + 1].InCheck = 0;
      node.MoveFlags = 0;
      node.MoveThreat = 0;
      const int rule50 = MakeNullMove();
      int d = nullDepth % 4;
      int v = d < 4 ? -Quiesce(-beta, -beta + 1, 0, CUT_NODE) : -Search(-beta, -beta + 1, d, 0, CUT_NODE);
      while (v >= beta && d + 4 <= nullDepth && !StopSearch) {
        d += 4;
        v = d < 4 ? -Quiesce(-beta, -beta + 1, 0, CUT_NODE) : -Search(-beta, -beta + 1, d, 0, CUT_NODE);
      }
      UnmakeNullMove(rule50);
      if (StopSearch) return 0;
      if (v >= beta) {
        StoreHash(depth, 0, beta, HASH_LOWER, mateThreat, genFlags, 0);
        return beta;
      }
      if (v == Ply - 32698) mateThreat = 1;
      threat = Move(SearchStack[Ply + 1].BestMove);
    }
  }
  if (!nullMade) nullAllowed = 0;
  if (threat == 0) threat = Move(parent.MoveThreat);

  // 15. Check-extension allowance and the threat of this node.
  const int checksAllowed = Ply < Min(3 * Iteration + 8, 90) ? 1 : 0;
  node.ThreatMove = threat;

  // 16. In check: the evasions come first; a single one is forced.
  Move singleReply = 0;
  int stage = STAGE_NONE;
  if (inCheck) {
    stage = EvasionStage(STAGE_START);
    if (stage == STAGE_NONE || MoveCount == start) {
      MoveCount = start;
      return Ply - MATE;
    }
    if (MoveCount - start == 1) {
      const Move only = MoveStack[start].Move;
      const Move ownPrev = GamePly >= 2 ? GameHistory[GamePly - 2].Move : 0;
      if (!(MOVE_CAPTURED(only) == QUEEN && !MOVE_IS_PROMOTION(ownPrev))) {
        singleReply = only;
        if (!hashMove) hashMove = int(only);
      }
    }
  }

  // 17. A reduced move that met a mate threat is searched one ply deeper.
  if ((parent.MoveFlags & MF_REDUCED) && mateThreat) depth += 4;

  // 18. Internal deepening at PV nodes without a hash move.
  if (isPV && depth >= 20 && !hashMove && eval + 250 > beta) {
    if (depth - 8 < 4) Quiesce(alpha, beta, 0, PV_NODE);
    else Search(alpha, beta, depth - 8, 0, PV_NODE);
    if (StopSearch) {
      MoveCount = start;
      return 0;
    }
    // The deepening search may have ended on a table cut, whose move is
    // the stored one and was never tested in this position.
    hashMove = node.BestMove;
    if (hashMove && !HashMovePlayable(Move(hashMove))) hashMove = 0;
    node.BestMove = 0;
    node.ThreatMove = threat;
  }

  // Moves searched include the quiet moves skipped by futility; moves made
  // count only those actually played on the board, which decide the child
  // type and whether make_move must save the position's record.
  int best = alpha, movesSearched = 0, movesMade = 0, scout = beta;
  Move bestMove = 0;
  bool winningCaptureFailed = false;
  bool hashSearched = false;
  const int evalGap = alpha - eval;

  // The check and pin lines of this node, read once for all its moves.
  CheckInfo checks;
  ComputeCheckInfo(checks);

  // 19-24. The hash move, with the full window.
  if (hashMove) {
    const Move m = Move(hashMove);
    PrefetchBucketAfter(m);
    int seeFlag = PendingSeeFlag(m);
    int extra = 0;
    int ext = MoveExtension(checksAllowed, mateThreat, depth, m == singleReply, m, 32700, isPV, extra, evalGap, seeFlag,
                            1, checks);
    // The test's bounds lie below the hash score; one that falls between
    // the score bands would be stored as a value no position has.
    const int v = singularValue - (depth >> 1);
    if (singularCandidate && ext < 0 && Ply < 100 && !IsGapScore(v - 10) && (depth < 36 || !IsGapScore(v - 60))) {
      bool singular;
      if (depth < 36) singular = SingularTest(v - 10, depth, m, context);
      else singular = SingularTestShallow(v - 60, 4, m, context) || (!StopSearch && SingularTest(v - 10, depth, m, context));
      if (singular) {
        ext += checksAllowed ? 4 : 2;
        ext = Min(ext, 0);
      }
    }
    make_move(m, 1);
    Ply++;
    const int score = Child(alpha, beta, depth + ext, -nodeType);
    Ply--;
    unmake_move();
    if (StopSearch) {
      MoveCount = start;
      return 0;
    }
    const bool quiet = MOVE_CAPTURED(m) == NO_PIECE && !MOVE_IS_PROMOTION(m) && !IsEnPassantMove(m);
    if (score >= beta) {
      if (quiet) UpdateHistory(depth, m, context, inCheck, seeFlag);
      StoreHash(depth, int(m), score, HASH_LOWER, mateThreat, genFlags, 0);
      node.BestMove = m;
      MoveCount = start;
      return score;
    }
    movesSearched = 1;
    movesMade = 1;
    hashSearched = true;
    best = Max(alpha, score);
    bestMove = m;
    scout = best + 1;
    if (PieceValue[MOVE_CAPTURED(m)] > PieceValue[MOVE_PIECE(m)] && eval + 50 < alpha) winningCaptureFailed = true;
  }

  // 25. Futility set-up.
  bool futility = false, quietChecksOnly = false, goodCapturesOnly = false, safeQuietsOnly = false;
  int margin = 0;
  if (depth < 20 && alpha >= -32499 && alpha <= 32499 && (b.PieceMaterial[WHITE] || b.PieceMaterial[BLACK])) {
    const int d = depth / 4;
    margin = (FutilityDepthBase[d] * 100 >> 8) -
             (FutilityOppMaterial[Min(b.PieceMaterial[o], 127)] * FutilityDepthWeight[d] >> 8) -
             (FutilityDepthWeight[d] * FutilityOwnMaterial[Min(b.PieceMaterial[s], 127)] >> 8) + 20;
    futility = true;
    quietChecksOnly = eval < alpha - margin;
    goodCapturesOnly = depth < 8 && eval - 100 < alpha;
    safeQuietsOnly = depth < 12;
  }
  const bool restricted = quietChecksOnly || goodCapturesOnly || safeQuietsOnly;

  // 26. The first batch.
  bool toEnd = false;
  if (!inCheck) {
    stage = NextMoves(STAGE_START, quietChecksOnly, context, genFlags, goodCapturesOnly, safeQuietsOnly);
    if (stage == STAGE_NONE) {
      if (hashSearched && best > alpha) {
        toEnd = true;
      } else if (!restricted) {
        MoveCount = start;
        return 0;
      } else if (best < -MATE_THRESHOLD) {
        toEnd = true;  // no proof of a mate yet: the pass without restrictions follows
      } else {
        MoveCount = start;
        StoreHash(depth, 0, alpha, HASH_UPPER, mateThreat, genFlags, 0);
        return alpha;
      }
    }
  }

  // 27. Improving.
  const bool improving = !(Ply >= 2 && grandparent.StaticEval > eval && !inCheck && !grandparent.InCheck);
  // The count of quiet moves from which late-move pruning applies; the parts
  // of its test that hold for the whole node are folded in (none at PV nodes).
  const int lateMoveLimit = !isPV && depth < 64 ? LateMoveCount[improving ? 1 : 0][depth / 2] : INT32_MAX;

  int quietCount = 0, reducibleCount = 0;
  int batchStart = start;
  // The losing captures of the capture batch, put aside until the quiet
  // moves are done; the second pass without restrictions when mated.
  int losingFrom = -1, losingEnd = -1;
  bool fullPass = false;
  // With the evasions generated up front the batch starts after nothing else.
  for (;;) {
    while (!toEnd && stage != STAGE_NONE) {
      const int batchEnd = MoveCount;
      const int madeBeforeBatch = movesMade;
      for (int i = batchStart; i < batchEnd; i++) {
        // 28. Select the highest score of the rest of the batch.
        SelectHighestScore(i, batchEnd);
        const Move m = MoveStack[i].Move;
        const int moveScore = MoveStack[i].Score;
        // 28.1 Skips.
        if (m == 0 || m == Move(hashMove)) continue;
        if (stage == STAGE_QUIETS && MoveInTried(m)) continue;
        // 28.2 Losing captures end the capture stage; they are put aside for
        // a batch of their own after the quiet moves.
        if (stage == STAGE_CAPTURES && moveScore < 0) {
          losingFrom = i;
          losingEnd = batchEnd;
          break;
        }
        const int from = MOVE_FROM(m), to = MOVE_TO(m), piece = MOVE_PIECE(m), captured = MOVE_CAPTURED(m);
        const bool ep = IsEnPassantMove(m);
        const bool quiet = captured == NO_PIECE && !MOVE_IS_PROMOTION(m) && !ep;
        // 28.3 Legality before the move.
        if (piece == KING) {
          if (IsSquareAttacked(o, to)) continue;
        } else if (!ep && BreaksPinWith(checks, m)) {
          continue;
        }
        // The child's entries start loading before the extension and the
        // pruning tests, whose exchange tests then hide part of the wait; the
        // fetches for the moves pruned below cost less than that (measured).
        // A quiet move past the late-move count (lateQuiet, the count test of
        // the late-move pruning below) is mostly pruned: it is fetched only
        // when it is made.
        const bool lateQuiet = stage == STAGE_QUIETS && quietCount + 1 >= lateMoveLimit;
        if (!lateQuiet) PrefetchBucketAfter(m);
        // 28.4 Extension.
        int extra = 0;
        int seeFlag = MoveStack[i].SeeFlag;
        int ext = MoveExtension(checksAllowed, 0, depth, m == singleReply, m, moveScore, isPV, extra, evalGap, seeFlag,
                                madeBeforeBatch == 0, checks);
        MoveStack[i].SeeFlag = seeFlag;
        // 28.5 Pawnless drawish node.
        bool drawishMark = false;
        if (pawnlessDrawish && quiet && madeBeforeBatch > 0) {
          ext -= 4;
          drawishMark = true;
        }
        // 28.6 Late-move pruning of quiet moves that do not meet the threat.
        bool prunable = seeFlag == SEE_LOSING;
        if (stage == STAGE_QUIETS) {
          quietCount++;
          prunable = !threat || seeFlag == SEE_LOSING || !MeetsThreat(m, threat);
          if (lateQuiet && prunable && best > -30000 && moveScore < 30000 && node.MoveFlags == 0)
            continue;
        }
        // 28.7 Futility.
        if (futility && quiet && node.MoveFlags == 0 && (stage == STAGE_QUIETS || stage == STAGE_EVASIONS)) {
          LoadMaterialInfo();
          const int phase = b.current_phase;
          const int estimate =
              eval + FutilityMoveBonus[Min(quietCount, 7)] + (Max(moveScore, 0) * 26 >> 8) + (margin >> 3) +
              (((MoveGainTableEg[piece][s][to] - MoveGainTableEg[piece][s][from]) * phase +
                (MoveGainTableMg[piece][s][to] - MoveGainTableMg[piece][s][from]) * (256 - phase)) >>
               8);
          if (estimate < best) {
            movesSearched++;
            continue;
          }
        }
        // 28.8 Make the move.
        if (lateQuiet) PrefetchBucketAfter(m);
        const bool firstMade = movesMade == 0;
        make_move(m, firstMade ? 1 : 0);
        if (!inCheck && ep && IsSquareAttacked(b.SideToMove, b.KingSquare[s])) {
          unmake_move();
          continue;
        }
        movesSearched++;
        movesMade++;
        const int childType = firstMade ? -nodeType : CUT_NODE;
        const PlyInfo& child = SearchStack[Ply + 1];
        int score;
        bool haveScore = false;
        const int e = depth + ext;
        // 28.9 / 29. Reduced search.
        const bool reducible = (stage == STAGE_QUIETS || (stage == STAGE_EVASIONS && quiet)) && depth >= 8 && Ply > 0 &&
                               m != singleReply;
        if (reducible) reducibleCount++;
#ifdef VMX_PRUNE_STATS
        PruneCount* counted = nullptr;  // the cell of a move that reached the reduced search
#endif
        if (reducible && (reducibleCount >= 2 || winningCaptureFailed)) {
          const int count = reducibleCount;
          const int childEval = -Evaluate();
          const int gain = Max(0, childEval - eval);
          const int gap = best - childEval;
          ReductionInputs in;
          in.depth = depth;
          in.ext = ext;
          in.count = count;
          in.gap = gap;
          in.gain = gain;
          in.nodeType = nodeType;
          in.moveFlags = node.MoveFlags;
          const bool ending = b.PieceMaterial[o] <= EndingThreshold ||
                              (b.PieceBB[QUEEN][o] == 0 && b.PieceMaterial[o] <= EndingThresholdNoQueen);
          in.pruneRate = PruneRate[ending ? 1 : 0][HistoryGroup[piece]][from + 64 * to][s];
#ifdef VMX_PRUNE_STATS
          counted = &PruneCounts[ending ? 1 : 0][piece][s == BLACK ? from ^ 56 : from][s == BLACK ? to ^ 56 : to];
          counted->total++;
#endif
          in.losing = seeFlag == SEE_LOSING;
          in.notPrunable = stage == STAGE_QUIETS ? !prunable : !in.losing;
          in.improving = improving;
          in.moveScore = moveScore;
          in.deeperAllowed = Ply > 0 && -parent.StaticEval > childEval && stage != STAGE_EVASIONS && !grandparent.InCheck;
          const int r = ReductionDepthChange(in);
          const bool losing = in.losing;
          if (losing) node.Reduced = 1;
          node.MoveFlags |= MF_REDUCED;
          Ply++;
          const int v = Child(best, best + 1, depth + r, childType);
          Ply--;
          node.MoveFlags &= ~MF_REDUCED;
          node.Reduced = 0;
          if (StopSearch) {
            unmake_move();
            MoveCount = start;
            return 0;
          }
          if (v <= best) {
            unmake_move();
            continue;
          }
          // Fails high: the plain search at full depth follows.
#ifdef VMX_PRUNE_STATS
          counted->failHigh++;
#endif
          if (losing) node.Reduced = 1;
          Ply++;
          score = Child(best, scout, e, childType);
          Ply--;
          node.Reduced = 0;
          haveScore = true;
        }
        // 30. Full search.
        if (!haveScore) {
          const bool losing = seeFlag == SEE_LOSING;
          if (losing) node.Reduced = 1;
          bool done = false;
          if (!(!losing && PieceValue[captured] + eval >= alpha - 20)) {
            if (e >= 12 && childType != PV_NODE && scout == best + 1 && node.MoveFlags <= MF_THREAT &&
                (node.MoveFlags == 0 || losing)) {
              const int mm = ProbCutMoveMargin[Min(movesSearched - 1, 7)] + ProbCutDepthMargin[Min(e / 4, 15)];
              // The margin raises the bound beyond the best score: past the
              // largest ordinary score it would be a bound no position has.
              if (-best + mm <= MAX_ORDINARY_SCORE) {
                Ply++;
                int v = Search(-best - 1 + mm, -best + mm, 0, 1, CUT_NODE);
                if (v >= -best + mm && !StopSearch)
                  v = Search(-best - 1 + mm, -best + mm, e - 4 * (e / 24) - 8, 1, CUT_NODE);
                Ply--;
                if (v >= -best + mm) {
                  score = -v;
                  done = true;
                }
              }
            }
          }
          if (!done) {
            Ply++;
            score = Child(best, scout, e, childType);
            Ply--;
          }
          node.Reduced = 0;
        }
        // 31. Capture statistics.
        if (captured != NO_PIECE && !inCheck && !child.InCheck) CountCapture(m, s, seeFlag, score > best);
        // 32. Re-searches of a move that beat the best score.
        if (StopSearch) {
          unmake_move();
          MoveCount = start;
          return 0;
        }
        if (score > best) {
          if (extra == 0 && Ply > 1 && captured == NO_PIECE && !MOVE_IS_PROMOTION(m) &&
              (parent.Reduced || ((parent.MoveFlags & MF_REDUCED) && i - batchStart >= 4)))
            extra = 4;
          if (extra || drawishMark) {
            Ply++;
            score = Child(best, beta, e + extra + (drawishMark ? 4 : 0), isPV ? PV_NODE : ALL_NODE);
            Ply--;
          } else if (score < beta && scout < beta) {
            Ply++;
            score = Child(score, beta, e, PV_NODE);
            Ply--;
          }
        }
        // 33. Take the move back; a new best or a cutoff.
        unmake_move();
        if (StopSearch) {
          MoveCount = start;
          return 0;
        }
        if (score > best) {
          bestMove = m;
#ifdef VMX_PRUNE_STATS
          if (counted) {
            counted->best++;
            if (score >= beta) counted->cutoff++;
          }
#endif
          if (score >= beta) {
            if (quiet) {
              const int k = Max(0, Min(16, (depth + 4) / 4));
              LowerEarlierQuiets(batchStart, i, HistoryPenaltyWeight[k], context, inCheck, stage == STAGE_EVASIONS);
              UpdateHistory(depth, m, context, inCheck, seeFlag);
            }
            StoreHash(depth, int(m), score, HASH_LOWER, mateThreat, genFlags, movesSearched);
            node.BestMove = m;
            MoveCount = start;
            return score;
          }
          best = score;
        }
        scout = best + 1;
        if (PieceValue[captured] > PieceValue[piece] && eval + 50 < alpha) winningCaptureFailed = true;
      }
      // 34. Next batch.
      batchStart = MoveCount;
      stage = stage == STAGE_LOSING_CAPTURES
                  ? STAGE_NONE
                  : NextMoves(stage, quietChecksOnly, context, genFlags, goodCapturesOnly, safeQuietsOnly);
      // The losing captures and promotions come last. A sacrifice that refutes
      // the opponent's last move (a capture with check that uncovers an attack,
      // a promotion that decoys a defender) loses by exchange and would
      // otherwise never be searched at all.
      if (stage == STAGE_NONE && losingFrom >= 0) {
        for (int j = losingFrom; j < losingEnd; j++) MoveStack[MoveCount++] = MoveStack[j];
        losingFrom = -1;
        if (MoveCount > batchStart) stage = STAGE_LOSING_CAPTURES;
      }
    }
    // A mated score proves the mate only when every move was searched: a node
    // that held moves back (the restrictions of a futile node) searches all of
    // them before it gives up.
    if (best >= -MATE_THRESHOLD || !restricted || inCheck || fullPass) break;
    fullPass = true;
    futility = quietChecksOnly = goodCapturesOnly = safeQuietsOnly = false;
    toEnd = false;
    batchStart = MoveCount;
    stage = NextMoves(STAGE_START, 0, context, genFlags, 0, 0);
  }

  // 35. End of the node.
  MoveCount = start;
  if (movesSearched == 0 && !restricted) return 0;
  if (best > alpha) {
    node.BestMove = bestMove;
    StoreHash(depth, int(bestMove), best, HASH_EXACT, mateThreat, genFlags, 0);
  } else {
    StoreHash(depth, int(bestMove), best, HASH_UPPER, mateThreat, genFlags, 0);
  }
  return best;
}
