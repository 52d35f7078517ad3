// Quiescence search: stand pat, captures and queen promotions that do not
// lose material, pushes to the seventh rank, evasions in check and, near the
// root, quiet checks.
#include "search/quiesce.h"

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
#include "search/hash.h"
#include "search/picker.h"
#include "search/repetition.h"
#include "search/search.h"

static constexpr int MaterialUnits[8] = {0, 200, 3, 0, 0, 5, 3, 9};
static constexpr int PassedRankBonus[8] = {0, 2, 2, 10, 50, 200, 700, 0};
// MaterialIndex weight of one man by colour and piece code.
static constexpr int MaterialIndexWeight[2][8] = {{0, 0, 729, 6561, 0, 9, 81, 1}, {0, 0, 2187, 59049, 0, 27, 243, 3}};

int CaptureGainEstimate(Move m) {
  const ThreadBoard& b = thread_board;
  const int s = b.SideToMove, o = 1 - s;
  const int from = MOVE_FROM(m), to = MOVE_TO(m), p = MOVE_PIECE(m), q = MOVE_PROMOTION(m);
  int v = MOVE_CAPTURED(m);
  if (v == NO_PIECE && p == PAWN && q == NO_PIECE && ((from ^ to) & 7)) v = PAWN;
  // 1. The man taken.
  int g = PieceValue[v];
  // 2. Change of the material imbalance.
  if (b.MaterialIndex == MATERIAL_INDEX_NONE) {
    if (v != NO_PIECE && v != PAWN) g += ImbalanceWeights[0] + 120;
  } else if (v != NO_PIECE) {
    const int before = MaterialTable[b.MaterialIndex].Imbalance;
    const int after = MaterialTable[b.MaterialIndex - MaterialIndexWeight[o][v]].Imbalance;
    g += s == BLACK ? after - before : before - after;
  }
  // 3. The opponent runs out of pieces.
  if (b.PieceMaterial[o] - MaterialUnits[v] < 6) g += 25;
  if (v == QUEEN && b.PieceCount[QUEEN * 2 + o] == 1) g += 25;
  // 4. Promotion, or passed pawns made or removed.
  if (q != NO_PIECE) {
    g += 900;
  } else {
    if (p == PAWN && !(PassedPawnMask[s][to] & b.PieceBB[PAWN][o]))
      g += PassedRankBonus[s == WHITE ? RankOf(to) : 7 - RankOf(to)];
    if (v == PAWN && !(PassedPawnMask[o][to] & b.PieceBB[PAWN][s]))
      g += PassedRankBonus[o == WHITE ? RankOf(to) : 7 - RankOf(to)];
  }
  // 5-6. Piece-square gain blended by the game phase.
  LoadMaterialInfo();
  const int phase = b.current_phase;
  const int arrive = q != NO_PIECE ? q : p;
  const int eg = MoveGainTableEg[v][o][to] + MoveGainTableEg[arrive][s][to] - MoveGainTableEg[p][s][from];
  const int mg = MoveGainTableMg[v][o][to] + MoveGainTableMg[arrive][s][to] - MoveGainTableMg[p][s][from];
  g += (phase * eg + (256 - phase) * mg) >> 8;
  // 7. A queen arriving.
  if (arrive == QUEEN) g += v == PAWN ? 100 : 160;
  return g;
}

// The extra moves of the capture list: promotions on the seventh rank and
// pushes to it that do not lose the pawn.
static void AppendPawnMoves() {
  const ThreadBoard& b = thread_board;
  const int s = b.SideToMove, o = 1 - s;
  const int up = s == WHITE ? 8 : -8;
  const uint64_t rank7 = s == WHITE ? 0x00ff000000000000ull : 0x000000000000ff00ull;
  const uint64_t rank6 = s == WHITE ? 0x0000ff0000000000ull : 0x0000000000ff0000ull;
  auto append = [](Move m) {
    MoveEntry& e = MoveStack[MoveCount];
    e.Move = m;
    e.SeeFlag = SEE_SAFE;
    e.Score = CaptureMoveScore(m, &e.SeeFlag);
    MoveCount++;
  };
  uint64_t pawns = b.PieceBB[PAWN][s] & rank7;
  while (pawns) {
    const int from = PopLowestBit(&pawns), to = from + up;
    if (b.Board[to] != NO_PIECE) continue;
    const bool attacked = IsSquareAttacked(o, to);
    if (!attacked || StaticExchangeSafe(to, from, PAWN, NO_PIECE, QUEEN)) append(MOVE_MAKE(from, to, PAWN, NO_PIECE, QUEEN));
    if ((KnightAttacks[to] & Bit(b.KingSquare[o])) && attacked && StaticExchangeSafe(to, from, PAWN, NO_PIECE, KNIGHT))
      append(MOVE_MAKE(from, to, PAWN, NO_PIECE, KNIGHT));
  }
  pawns = b.PieceBB[PAWN][s] & rank6;
  while (pawns) {
    const int from = PopLowestBit(&pawns), to = from + up;
    if (b.Board[to] != NO_PIECE) continue;
    if (!IsSquareAttacked(o, to) || StaticExchangeSafe(to, from, PAWN, NO_PIECE, NO_PIECE))
      append(MOVE_MAKE(from, to, PAWN));
  }
}

// Side s has a pawn on its relative rank r (0-based).
static bool PawnOnRelativeRank(int s, int r) {
  const int rank = s == WHITE ? r : 7 - r;
  return (thread_board.PieceBB[PAWN][s] & (0xffull << (8 * rank))) != 0;
}

int Quiesce(int alpha, int beta, int qdepth, int nodeType) {
  ThreadBoard& b = thread_board;
  PlyInfo& node = SearchStack[Ply];
  const int s = b.SideToMove, o = 1 - s;
  const int inCheck = node.InCheck;
  // 1. Node entry.
  Nodes++;
  PollCountdown--;
  if (Ply > SelDepth) SelDepth = Ply;
  node.BestMove = 0;
  if (SearchOutOfRoom()) return Evaluate();
  // 2. Mate distance, once the fifty-move point is known not to have drawn
  //    the node (as in the main search).
  if (FiftyMoveDraw(inCheck)) return DRAW_SCORE;
  const int low = Ply - 2 * inCheck - 32698;
  int best = Max(low, -MATE);
  if (low > alpha) {
    if (low >= beta) return low;
    alpha = low;
  }
  if (alpha >= 32699 - Ply) return alpha;
  // 3. Draws.
  if (SearchDrawDetected(beta, inCheck)) return DRAW_SCORE;
  // 4. Ply limit.
  const int W = Min(3 * Iteration + 8, 90);
  if (Ply > W) qdepth = -16;
  // 5. Lazy material cut.
  {
    int D = b.Material[s] - b.Material[o];
    const int lower = s == ComputerSide ? LazyMarginLow : -LazyMarginHigh;
    const int upper = s == ComputerSide ? LazyMarginHigh : -LazyMarginLow;
    if (D < lower && (b.PieceMaterial[o] > 9 || (PopCount(b.PieceBB[PAWN][o]) >= 2 && b.PieceMaterial[o] > 5))) {
      if (PawnOnRelativeRank(s, 6)) D += 100;
      else if (PawnOnRelativeRank(s, 5)) D += 50;
      if (D < lower && D != MATE && D >= beta) return D;
    } else if (D > upper && (b.PieceMaterial[s] > 9 || (PopCount(b.PieceBB[PAWN][s]) >= 2 && b.PieceMaterial[s] > 5))) {
      if (PawnOnRelativeRank(o, 6)) D -= 100;
      else if (PawnOnRelativeRank(o, 5)) D -= 50;
      if (D > upper && D != MATE && D >= beta) return D;
    }
  }
  // 6. Transposition table.
  int hashMove = 0, cut = 0;
  const int probe = ProbeHashQuiesce(qdepth, alpha, beta, hashMove, cut, nodeType == PV_NODE);
  if (probe && cut) {
    node.BestMove = hashMove;
    return alpha;
  }
  int genFlags = probe ? HashGenFlags : 0;
  if (hashMove && !HashMovePlayable(Move(hashMove))) hashMove = 0;
  Move bestMove = 0;
  if (probe && HashScoreHint > best) {
    best = HashScoreHint;
    bestMove = Move(hashMove);
  }
  // 7. Stand pat.
  node.MoveFlags = 0;
  node.MoveThreat = 0;
  node.Attacks[WHITE] = node.Attacks[BLACK] = 0;
  int standPat = -MATE;
  int context = 0;
  if (!inCheck) {
    standPat = Evaluate();
    node.Attacks[WHITE] = thread_eval_info.AttackedBy[WHITE];
    node.Attacks[BLACK] = thread_eval_info.AttackedBy[BLACK];
    if (standPat > best) {
      best = standPat;
      if (standPat > alpha) {
        alpha = standPat;
        if (standPat >= beta) return standPat;
      }
    }
    context = standPat + 100 >= alpha ? 1 : 0;
  }
  const int alphaAfterStandPat = alpha;
  // 8. Quiet checks near the root.
  const bool checksAllowed = Iteration > 0 && Ply <= W && qdepth >= -8 && !inCheck && !(genFlags & GEN_NO_QUIET_CHECKS);
  const int storeDepth = Max(qdepth, -12);
  // 9. The hash move first.
  if (hashMove) {
    const Move m = Move(hashMove);
    const bool tactical = MOVE_CAPTURED(m) != NO_PIECE || MOVE_IS_PROMOTION(m) || IsEnPassantMove(m);
    if (checksAllowed || tactical) {
      PrefetchBucketAfter(m);
      const int childCheck = GivesCheck(m);
      SearchStack[Ply + 1].InCheck = childCheck;
      make_move(m, 1);
      Ply++;
      const int score = -Quiesce(-beta, -alpha, qdepth - 2 + (childCheck && Ply < W ? 4 : 0), -nodeType);
      Ply--;
      unmake_move();
      if (StopSearch) return 0;
      if (score >= beta) {
        StoreHash(storeDepth, int(m), score, HASH_LOWER, 0, genFlags, 0);
        node.BestMove = m;
        if (!tactical) UpdateHistory(qdepth, m, context, inCheck, MOVE_PIECE(m) == KING ? SEE_SAFE : PendingSeeFlag(m));
        return score;
      }
      if (score > best) {
        best = score;
        bestMove = m;
        alpha = Max(alpha, score);
      }
    } else {
      hashMove = 0;
    }
  }
  // 10. The move list.
  const int start = MoveCount;
  int step = -8;
  if (inCheck) {
    if (EvasionStage(STAGE_START) == STAGE_NONE || MoveCount == start) {
      MoveCount = start;
      return Ply - MATE;
    }
    step = (MoveCount - start == 1 && Ply < W) ? -4 : -8;
  } else if (!(genFlags & GEN_NO_GOOD_CAPTURES)) {
    GenerateGoodCaptures(b.Pieces[o]);
    AppendPawnMoves();
    if (MoveCount == start) genFlags |= GEN_NO_GOOD_CAPTURES;
  }
  int made = 0;
  // One pass over a list: 11 for the captures and evasions, 12 for the quiet checks.
  auto searchList = [&](int first, bool quietChecks, int& result) -> bool {
    const int end = MoveCount;
    for (int i = first; i < end; i++) {
      SelectHighestScore(i, end);
      const Move m = MoveStack[i].Move;
      // 11.1 The hash move was searched already.
      if (m == 0 || m == Move(hashMove)) continue;
      // The child's entries start loading before the legality, check and
      // delta tests, which then hide part of the wait: a fetch for a move
      // that is pruned costs less than a child that waits (measured).
      PrefetchBucketAfter(m);
      const int piece = MOVE_PIECE(m);
      const bool ep = IsEnPassantMove(m);
      // 11.2 Legality.
      if (!inCheck) {
        if (piece == KING) {
          if (IsSquareAttacked(o, MOVE_TO(m))) continue;
        } else if (!ep && BreaksPin(m)) {
          continue;
        }
      }
      // 11.3-11.4 Checks; pruning of moves that give none.
      const int childCheck = quietChecks ? 1 : GivesCheck(m);
      if (!quietChecks && !childCheck) {
        const bool quiet = MOVE_CAPTURED(m) == NO_PIECE && !MOVE_IS_PROMOTION(m) && !ep;
        if (inCheck) {
          // Kept while every evasion so far is mated: the mate is proved
          // only over all of them.
          if (quiet && MoveStack[i].SeeFlag == SEE_LOSING && made > 0 && best >= -MATE_THRESHOLD) continue;
        } else {
          if (MOVE_IS_PROMOTION(m) && MOVE_PROMOTION(m) != QUEEN) continue;
          if (MOVE_CAPTURED(m) != NO_PIECE || ep) {
            const int est = CaptureGainEstimate(m);
            const int gap = alpha - standPat - est;
            if (gap > 57 &&
                ((est > 477 && gap > 394) || (est <= 477 && gap > 112 && (b.PieceMaterial[o] > 9 || standPat < -498))))
              continue;
          }
        }
      }
      SearchStack[Ply + 1].InCheck = childCheck;
      // 11.5 Make the move.
      make_move(m, made == 0 ? 1 : 0);
      if (!inCheck && ep && IsSquareAttacked(b.SideToMove, b.KingSquare[s])) {
        unmake_move();
        continue;
      }
      made++;
      // 11.6 Search.
      int childDepth;
      if (quietChecks) childDepth = Ply + 1 < W ? qdepth : qdepth - 4;
      else childDepth = qdepth + step + (childCheck && Ply + 1 < W ? 4 : 0);
      Ply++;
      const int score = -Quiesce(-beta, -alpha, childDepth, -nodeType);
      Ply--;
      unmake_move();
      // 11.7 Capture statistics.
      if (MOVE_CAPTURED(m) != NO_PIECE && !inCheck && !childCheck) CountCapture(m, s, MoveStack[i].SeeFlag, score > alpha);
      // 11.8 Stop.
      if (StopSearch) {
        result = 0;
        return true;
      }
      // 11.9 New best, cutoff.
      if (score > best) {
        best = score;
        bestMove = m;
        if (score > alpha) {
          alpha = score;
          if (score >= beta) {
            MoveCount = start;
            StoreHash(storeDepth, int(m), score, HASH_LOWER, 0, genFlags, made);
            node.BestMove = m;
            const bool quiet = MOVE_CAPTURED(m) == NO_PIECE && !MOVE_IS_PROMOTION(m) && !ep;
            if (quiet) {
              LowerEarlierQuiets(start, i, 4, context, inCheck, true);
              int seeFlag = MoveStack[i].SeeFlag;
              if (seeFlag == SEE_PENDING) seeFlag = PendingSeeFlag(m);
              UpdateHistory(qdepth, m, context, inCheck, seeFlag);
            }
            result = score;
            return true;
          }
        }
      }
    }
    return false;
  };
  int result = 0;
  if (searchList(start, false, result)) {
    MoveCount = start;
    return result;
  }
  // 12. Quiet checks.
  if (checksAllowed) {
    const int first = MoveCount;
    GenerateQuietChecks(standPat + 100 >= alpha ? 1 : 0);
    if (MoveCount == first) genFlags |= GEN_NO_QUIET_CHECKS;
    if (searchList(first, true, result)) {
      MoveCount = start;
      return result;
    }
  }
  // 13. End of the node.
  MoveCount = start;
  if (alpha > alphaAfterStandPat) {
    StoreHash(storeDepth, int(bestMove), alpha, HASH_EXACT, 0, genFlags, 0);
    node.BestMove = bestMove;
  } else {
    StoreHash(storeDepth, int(bestMove), best, HASH_UPPER, 0, genFlags, 0);
  }
  return best;
}
