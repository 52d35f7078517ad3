// Search drivers: search start, book, root list, iterative deepening with
// aspiration windows and re-searches over the root moves, MultiPV.
#include "search/drivers.h"

#include "board/position.h"
#include "board/search_stack.h"
#include "eval/eval_inputs.h"
#include "eval/evaluate.h"
#include "search/extensions.h"
#include "search/hash.h"
#include "search/quiesce.h"
#include "search/root.h"
#include "search/search.h"
#include "search/shell_link.h"
#include "search/tb_root.h"
#include "tablebases/tb_state.h"

#include <cstdlib>

const int32_t AspirationWidth[32] = {907, 600, 472, 397, 348, 312, 285, 263, 245, 230, 218, 207, 197, 189, 181, 174,
                                     168, 162, 162, 162, 162, 162, 162, 162, 162, 162, 162, 162, 162, 162, 162, 162};
const int32_t AspirationScale[64] = {191, 204, 216, 228, 240, 252, 264, 276, 289, 301, 313, 325, 337, 349, 362, 374,
                                     386, 398, 410, 422, 434, 447, 459, 471, 483, 495, 507, 520, 532, 544, 556, 568,
                                     580, 592, 605, 617, 629, 641, 653, 665, 678, 690, 702, 714, 726, 738, 751, 763,
                                     775, 787, 799, 811, 823, 836, 848, 860, 872, 884, 896, 909, 921, 933, 945, 957};


int AspirationDelta(int iteration, int score) {
  const int width = AspirationWidth[Min(iteration, 31)];
  return width * 16 * AspirationScale[Min(std::abs(score) / 10, 63)] / 65536;
}

// Lazy-evaluation margins around score from ComputerSide's point of view,
// widened by 5 per completed iteration.
static void MarginsFrom(int score, int widen) {
  const ThreadBoard& b = thread_board;
  const int lead = b.Material[ComputerSide] - b.Material[1 - ComputerSide];
  const int q = Max(-150, Min(150, score / 5));
  LazyMarginLow = Min(score, lead) + q - 5 * widen - 200;
  LazyMarginHigh = Max(score, lead) + q + 5 * widen + 200;
}

void SetLazyEvalMargins(int widen) { MarginsFrom(RootScores[0], widen); }

void ResetLazyEvalMargins() {
  LazyMarginLow = -MATE;
  LazyMarginHigh = MATE;
}

// Plies the fifty-move rule leaves the game from the root position.
static int RootFiftyRoom = FIFTY_MOVE_PLIES;

// A window edge for a search around the score `around`: the edge itself, or
// `full` (an end of the full range) when it is no score a search may fail
// on. Beyond the largest ordinary score lie the bands of the mates and the
// tablebase results and the values between them; a search that fails on
// such an edge reports the edge as a mate or as a value no position has.
// Only around a mate or a tablebase result may the window keep to the band,
// and only to what the game can reach before the fifty-move point.
static int WindowEdge(int edge, int around, int full) {
  if (edge >= -MAX_ORDINARY_SCORE && edge <= MAX_ORDINARY_SCORE) return edge;
  if (around >= -MAX_ORDINARY_SCORE && around <= MAX_ORDINARY_SCORE) return full;
  if (!IsResultScore(edge)) return full;
  const int distance = ResultDistance(edge);
  return distance >= 0 && distance <= RootFiftyRoom ? edge : full;
}
// A root move's score that is only a bound (its search failed on an edge of
// its window): a mate or tablebase result beyond what the game can reach
// before the fifty-move point is shown, and kept, as the largest ordinary
// score of its sign, as the table reads such a result.
static int RootBound(int s) {
  if (!IsResultScore(s) || ResultDistance(s) <= RootFiftyRoom) return s;
  return s > 0 ? MAX_ORDINARY_SCORE : -MAX_ORDINARY_SCORE;
}
static int LowEdge(int alpha, int around) { return WindowEdge(alpha, around, -MATE); }
static int HighEdge(int beta, int around) { return WindowEdge(beta, around, MATE); }

// Waits for the end of a ponder or infinite search by executing input lines
// (sleeping while none arrives).
static void PonderWait() { AwaitPonderEnd(); }

// The search of the root move on the board with the child's window (alpha,
// beta): shallow searches directly, a later move of a null window after a
// reduced pre-search with a margin.
static int SearchRootWindow(int alpha, int beta, int depth, int seeFlag, int moveNumber) {
  // 3-4. Node type; shallow searches.
  const int nodeType = beta == alpha + 1 ? CUT_NODE : PV_NODE;
  if (depth < 20) return depth < 4 ? Quiesce(alpha, beta, 0, nodeType) : Search(alpha, beta, depth, 1, nodeType);
  // 5. Reduced pre-search of a later root move.
  const int f = SearchStack[Ply - 1].MoveFlags;
  if (nodeType == CUT_NODE && moveNumber > 0 && f <= 32 && (f == 0 || seeFlag == SEE_LOSING)) {
    const int margin = ProbCutDepthMargin[Min(depth / 4, 15)] + ProbCutMoveMargin[Min(moveNumber, 7)];
    const int rd = depth - (depth / 24) * 4 - 12;
    const int v = rd < 4 ? Quiesce(alpha + margin, beta + margin, 0, CUT_NODE)
                         : Search(alpha + margin, beta + margin, rd, 1, CUT_NODE);
    if (StopSearch) return 0;
    if (v >= beta + margin) return v;
  }
  // 6. The search.
  return Search(alpha, beta, depth, 1, nodeType);
}

// The child's score of being mated in k moves: the root's mate in k.
static int MatedIn(int k) { return 2 * k - INFINITE_SCORE; }

// "go mate n": the root move on the board is searched only for a mate within
// n moves. That bound is proven with the null window at the score of a mate
// in n moves, which tells whether such a mate exists but not its length; a
// proven mate is then measured by proving shorter bounds, one move less at a
// time (or down to what a proof's score already shows), until a proof
// fails. (alpha, beta) is the child's window; returns the child's score:
// the measured mate, or the bound of a failed proof, which shows as no mate.
static int SearchMateRootMove(int alpha, int beta, int depth, int seeFlag, int moveNumber) {
  const int n = MateInMoves;
  // A window wholly below the score of a mate in n moves asks nothing that
  // this search answers: it passes at once, and the driver re-searches with
  // a window that reaches the mate scores.
  if (alpha >= MatedIn(n) + 2) return alpha;
  // A window above it asks whether the move beats a mate already found; the
  // search does not look for shorter mates among the other moves, and a
  // re-search of a measured move keeps its score.
  if (beta <= MatedIn(n) + 1) return beta;
  const int v = SearchRootWindow(MatedIn(n) + 1, MatedIn(n) + 2, depth, seeFlag, moveNumber);
  if (StopSearch || v > MatedIn(n) + 1) return v;
  int d = Max(1, Min(n, (v + INFINITE_SCORE) >> 1));
  while (d > 1) {
    const int k = d - 1;
    const int w = SearchRootWindow(MatedIn(k) + 1, MatedIn(k) + 2, depth, seeFlag, moveNumber);
    if (StopSearch) return 0;
    if (w > MatedIn(k) + 1) break;
    d = Max(1, Min(k, (w + INFINITE_SCORE) >> 1));
  }
  return MatedIn(d);
}

int SearchRootMove(int alpha, int beta, int depth, int seeFlag) {
  // 1. Index of the move for the pre-search margin.
  const int moveNumber = beta <= alpha + 1 ? RootMoveIndex : 0;
  // 2. A mate search measures the mates it finds; other windows are kept
  //    within the score range.
  if (MateInMoves > 0) return SearchMateRootMove(alpha, beta, depth, seeFlag, moveNumber);
  alpha = Max(alpha, -INFINITE_SCORE);
  beta = Min(beta, INFINITE_SCORE);
  if (alpha >= beta) return alpha;
  return SearchRootWindow(alpha, beta, depth, seeFlag, moveNumber);
}

// 1 when a "go mate n" search has its answer after the iteration that
// searched iteration + 1 plies: the best move mates within n moves, and in
// fewer plies than were searched, so no shorter mate is left to be found
// (the rule by which a normal search stops at a mate score).
static bool MateSearchAnswered(int iteration) {
  const int s = RootScores[0];
  return MateInMoves > 0 && s >= INFINITE_SCORE - 2 * MateInMoves && s > INFINITE_SCORE - iteration;
}

// Extends root move j with Ply 0 (its SeeFlag filled in when pending, and
// returned in seeFlag), makes it with the child's check flag at Ply 1, and
// returns the depth in quarter plies at which its subtree is searched.
static int MakeRootMove(int j, int alphaMinusEval, int& seeFlag) {
  Ply = 0;
  const Move m = MoveStack[j].Move;
  int extra = 0;
  seeFlag = MoveStack[j].SeeFlag;
  CheckInfo checks;
  ComputeCheckInfo(checks);
  const int ext = MoveExtension(1, 0, Iteration * 4, 0, m, MoveStack[j].Score, 1, extra, alphaMinusEval, seeFlag,
                                j == 0, checks);
  MoveStack[j].SeeFlag = seeFlag;
  Ply = 1;
  make_move(m, 1);
  SearchStack[1].InCheck = RootGivesCheck[j];
  return Iteration * 4 + ext + 6;
}

// The thinking line after a root score: UCI with its bound, else xboard.
static void PrintLine(int bound, bool timed) {
  if (UciMode) PrintUciInfo(0, bound, 1);
  else if (timed) PrintThinking(0);
  else PrintThinkingFlagged(0);
}

// The bound kind of a score searched with the window (alpha, beta): 1 when
// it failed low (an upper bound), 2 when it failed high (a lower bound),
// 3 inside the window (exact), as the thinking lines print it.
static int WindowBound(int score, int alpha, int beta) {
  return score <= alpha ? 1 : score >= beta ? 2 : 3;
}

// A game's clock runs and nothing asks for analysis: the time a single
// legal move would take is worth more on the moves that have a choice. An
// xboard ponder search does not search a single move either; it waits for
// the opponent's.
static bool GameClockRuns() {
  if (PonderSearch) return true;
  if (!TimedSearch || GoPonder || GoInfinite || MateInMoves != 0 || RemainingTime == INFINITE_TIME) return false;
  // xboard's fixed time per move ("st") is a game's time control; UCI's
  // "go movetime" asks for a search of that length.
  return !UciMode || (RemainingTime != NO_CLOCK && MoveTime == 0);
}

// The root list of moveCount moves is played at once: one move is left, and
// the list was not one that named only it.
static bool SingleMoveAtOnce(int moveCount) {
  return moveCount <= 1 && !(SearchMoveCount == 1 && moveCount == 1) && GameClockRuns();
}

int PlaysSingleMoveAtOnce() { return SingleMoveAtOnce(RootMoveCount); }

// Common start of a search: counters, age, root record.
static void StartSearch(int depthLimit) {
  // A long game drops its oldest plies here, so that the search has its room.
  KeepGameHistoryRoom();
  ShiftKillers();
  SearchAge += 1;
  HashFullCount = 0;
  TbHits = 0;
  ComputerSide = thread_board.SideToMove;
  RootGamePly = GamePly;
  DepthLimit = depthLimit;
  PollCountdown = PollInterval;
  InfoCountdown = PollInterval > 0 ? 100000 / PollInterval : 0;
  RootFirstMoveDone = 0;
  Nodes = 0;
  MoveCount = 0;
  BookMovePlayed = 0;
  UnsearchedAnswer = 0;
  SingleMoveSearch = 0;
  RootFiftyRoom = FIFTY_MOVE_PLIES - thread_board.Rule50;
}

// After the tablebase filter: the first thinking line, unless the list is
// played at once (its brief search shows its own lines) or the tables have
// decided the root (their values, which replace the starting score, are no
// score to show).
static void FirstLineAfterFilter() {
  if (!SingleMoveAtOnce(RootMoveCount) && TbHits == 0) PrintFirstThinkingLine();
}

// The end of a brief search of a single move: the lines printed after it
// show the last iteration it finished, with the selective depth of that
// iteration; none finished, it has nothing to show.
static void KeepFinishedIteration(int finished, int finishedSelDepth) {
  if (!SingleMoveSearch) return;
  if (finished == 0) {
    UnsearchedAnswer = 1;
    return;
  }
  Iteration = finished - 1;
  SelDepth = finishedSelDepth;
}

// A single move in a game: its brief search begins, with depthLimit cut to
// a few plies (true), unless a ponder search or a stop leaves nothing to
// search, and the move is answered unsearched (false).
static bool BeginBriefSearch(int* depthLimit) {
  if (PonderSearch || StopSearch) {
    UnsearchedAnswer = 1;
    return false;
  }
  SingleMoveSearch = 1;
  *depthLimit = Min(*depthLimit, SINGLE_MOVE_PLIES);
  return true;
}

// Iterative deepening shared by Think and ThinkDepth; timed selects the time
// check and the xboard line of Think.
static int IterativeDeepening(int depthLimit, int bookAllowed, bool timed) {
  ThreadBoard& b = thread_board;
  // 1. MultiPV has its own driver.
  if (MultiPV > 1) return ThinkMultiPV(depthLimit);
  // 2-4. Search start.
  SearchStack[0].ThreatMove = 0;
  LastBestMove = 0;
  if (!OwnBook) bookAllowed = 0;
  StartSearch(depthLimit);
  // 5. Book move.
  if (BookIsLoaded() && bookAllowed && SearchMoveCount == 0 && RemainingTime != INFINITE_TIME) {
    Move m = Move(PickBookMove());
    if (m) {
      if (PonderSearch) {
        Rethink = 1;
        OpponentMove = 0;
      }
      const int to = MOVE_TO(m);
      if (MOVE_PIECE(m) == PAWN && (b.SideToMove == WHITE ? to >= 56 : to <= 7))
        m = (m & ~(Move(7) << 18)) | (Move(QUEEN) << 18);
      MoveStack[0].Move = m;
      MoveCount = 2;
      RootScores[0] = 0;
      BookMovePlayed = 1;
      Iteration = 1;
      SearchesSinceBook = 0;
      PonderWait();
      return 0;
    }
  }
  // 6. Root list.
  SearchStack[0].MoveFlags = 0;
  SearchStack[0].MoveThreat = 0;
  if (GenerateRootMoves()) return 1;
  // 7. Tablebase filter.
  FilterRootMovesTb();
  RootMoveCount = MoveCount;
  FirstLineAfterFilter();
  // 8. A single move in a game gets a brief search; an analysis searches
  //    it as any other list.
  if (SingleMoveAtOnce(RootMoveCount)) {
    // An xboard ponder search waits for the opponent's move; one that is
    // still a ponder search must then give way to the real position (the
    // opponent's move that ended the wait is kept). After a ponder hit the
    // move is the game's, and is searched as below.
    if (PonderSearch) {
      if (!StopSearch) PonderWait();
      if (PonderSearch) Rethink = 1;
    }
    if (!BeginBriefSearch(&depthLimit)) {
      SearchesSinceBook += 1;
      return 0;
    }
  }
  int finished = 0, finishedSelDepth = 0;
  // 9. Root evaluation.
  SearchStack[0].StaticEval = Evaluate();
  SearchStack[0].Attacks[WHITE] = thread_eval_info.AttackedBy[WHITE];
  SearchStack[0].Attacks[BLACK] = thread_eval_info.AttackedBy[BLACK];
  // 10. Iterations.
  for (int i = 0; i < depthLimit; i++) {
    // The brief search of a single move looks at the clock before each
    // iteration after the first; its time ends it as a depth limit would.
    if (SingleMoveSearch && i > 0 && (timed ? CheckTime(1) : CheckTimeFlagged(1))) break;
    // 1. Aspiration window around the previous best score.
    int K = RootScores[0];
    Iteration = i;
    int delta = AspirationDelta(i, K);
    const int d0 = delta;
    const int d1 = delta + 100;
    SelDepth = i + 1;
    // 2. The last iteration.
    if (i >= 99) {
      PonderWait();
      break;
    }
    // 3. Time.
    if (i > 3 || (TbRootShort && i > 1)) {
      if (timed ? CheckTime(1) : CheckTimeFlagged(1)) {
        StopSearch = 1;
        break;
      }
    }
    // 4. The root counts as a node.
    Nodes += 1;
    bool failLow;
    do {
      // 5. (Re)start of the pass.
      failLow = false;
      K = RootScores[0];
      RootMoveIndex = 0;
      MarginsFrom(K, Iteration);
      // 6. The root moves.
      for (int j = 0; j < MoveCount; j++) {
        RootMoveIndex = j;
        // 6.1 Current-move line.
        if (j == 0) {
          RootFirstMoveDone = 0;
          if (UciMode && Nodes > 200000) PrintUciInfo(0, 3, 0);
        } else {
          RootFirstMoveDone = 1;
        }
        // 6.2-6.3 Extension of the root move; make it.
        int seeFlag;
        const int depth = MakeRootMove(j, K - SearchStack[0].StaticEval, seeFlag);
        int s;
        if (j == 0) {
          // 6.4 The first move with the aspiration window.
          const int alpha = LowEdge(K - delta, K);
          const int beta = HighEdge(delta == d0 ? K + delta : K, K);
          s = -SearchRootMove(-beta, -alpha, depth, seeFlag);
          if (StopSearch) {
            unmake_move();
            Ply = 0;
            goto stopped;
          }
          if (s > alpha && s < beta) {
            RootScores[0] = s;
            MarginsFrom(s, Iteration);
            PrintLine(3, timed);
          } else if (s <= alpha) {
            failLow = true;
            delta *= 2;
            s = RootBound(s);
            RootScores[0] = s;
            MarginsFrom(s, Iteration);
            PrintLine(1, timed);
          } else {
            failLow = false;
            s = RootBound(s);
            RootScores[0] = s;
            MarginsFrom(s, Iteration);
            PrintLine(2, timed);
            goto failHigh;
          }
          K = s;
        } else {
          // 6.5 Later moves with a null window.
          s = -SearchRootMove(-(K + 1), -K, depth, seeFlag);
          if (StopSearch) {
            unmake_move();
            Ply = 0;
            goto stopped;
          }
          RootScores[j] = s;
          if (s <= K) {
            if (UciMode && j == MoveCount - 1) PrintUciNps();
          } else {
            s = RootBound(s);
            MoveRootEntry(j, 0);
            RootScores[0] = s;
            failLow = false;
            PrintLine(2, timed);
            delta = AspirationDelta(Iteration, s);
            goto failHigh;
          }
        }
        goto done;
      failHigh:
        // 6.6 Fail-high re-search with the margin of the first or a later move.
        {
          const int g = j == 0 ? d1 : delta;
          int bound;
          if (HighEdge(s + g, s) == MATE) {
            RootScores[0] = s;
            MarginsFrom(s, Iteration);
            const int from = s;
            s = -SearchRootMove(-32700, -s, depth, seeFlag);
            if (StopSearch) {
              unmake_move();
              Ply = 0;
              goto stopped;
            }
            bound = WindowBound(s, from, 32700);
          } else {
            const int s2 = -SearchRootMove(-(s + g), -s, depth, seeFlag);
            if (StopSearch) {
              unmake_move();
              Ply = 0;
              goto stopped;
            }
            if (s2 >= RootScores[0] + g) {
              RootScores[0] = RootBound(s2);
              MarginsFrom(s2, Iteration);
              PrintLine(2, timed);
              s = -SearchRootMove(-32700, -RootScores[0], depth, seeFlag);
              if (StopSearch) {
                unmake_move();
                Ply = 0;
                goto stopped;
              }
              bound = WindowBound(s, RootScores[0], 32700);
            } else {
              bound = WindowBound(s2, s, s + g);
              s = s2;
            }
          }
          if (bound != 3) s = RootBound(s);
          RootScores[0] = s;
          MarginsFrom(s, Iteration);
          PrintLine(bound, timed);
          K = s;
        }
      done:
        // 6.7 Take the move back.
        unmake_move();
        Ply = 0;
        // 6.8 After the first move the rest is sorted by score.
        if (j == 0) {
          for (int p = 1; p < MoveCount; p++)
            for (int q = p + 1; q < MoveCount; q++)
              if (RootScores[q] > RootScores[p]) SwapRootEntries(p, q);
        }
      }
      RootMoveIndex = MoveCount;
      // 7. A fail low repeats the pass with the doubled delta.
    } while (failLow && !StopSearch);
    // 8. The root result goes into the table.
    Ply = 0;
    StoreHash(Iteration * 4 + 6, int(MoveStack[0].Move), RootScores[0], HASH_EXACT, 0, 0, RootMoveIndex);
    finished = i + 1;
    finishedSelDepth = SelDepth;
    // 9. A mate score ends the search; a mate search ends once its mate
    //    is measured.
    if ((MateInMoves == 0 && std::abs(RootScores[0]) > 32701 - i) || MateSearchAnswered(i)) {
      PonderWait();
      break;
    }
  }
stopped:
  Ply = 0;
  KeepFinishedIteration(finished, finishedSelDepth);
  // 11. End.
  SearchesSinceBook += 1;
  return 0;
}

int ThinkDepth(int depthLimit, int bookAllowed) {
  TimedSearch = 0;
  return IterativeDeepening(depthLimit, bookAllowed, false);
}

int Think(int depthLimit) {
  TimedSearch = 1;
  return IterativeDeepening(depthLimit, 1, true);
}

// A MultiPV pass stopped before its end leaves the shown lines in two parts:
// the moves searched in this pass, sorted by their new scores, and below
// them the rest of the lines, with the exact scores of the last full pass.
// The shown lines are sorted into one order, so that the move played (the
// first line) is the best of them. In the first pass the unsearched moves
// have no score yet and stay below.
static void MergeStoppedPass(int searched, bool firstPass) {
  const int shown = Min(MultiPV, MoveCount);
  // Every shown line has been searched to the depth of this pass.
  if (searched >= shown) MultiPVDepth = Iteration + 1;
  if (firstPass) return;
  for (int j = searched; j < shown; j++)
    for (int k = j; k > 0 && RootScores[k - 1] < RootScores[k]; k--) SwapRootEntries(k - 1, k);
}

int ThinkMultiPV(int depthLimit) {
  // 1. Search start without a book.
  StartSearch(depthLimit);
  MultiPVDepth = 0;
  SearchStack[0].ThreatMove = 0;
  SearchStack[0].MoveFlags = 0;
  SearchStack[0].MoveThreat = 0;
  LastBestMove = 0;
  // 2. Root list; a single move in a game gets a brief search (none in an
  //    xboard ponder search).
  if (GenerateRootMoves()) return 1;
  FilterRootMovesTb();
  RootMoveCount = MoveCount;
  FirstLineAfterFilter();
  if (SingleMoveAtOnce(MoveCount) && !BeginBriefSearch(&depthLimit)) return 0;
  // 3. Root evaluation.
  SearchStack[0].StaticEval = Evaluate();
  SearchStack[0].Attacks[WHITE] = thread_eval_info.AttackedBy[WHITE];
  SearchStack[0].Attacks[BLACK] = thread_eval_info.AttackedBy[BLACK];
  Ply = 1;
  // 4. Iterations from 1; a depth limit of 1 gets that iteration alone.
  const int firstIteration = depthLimit <= 1 ? 0 : 1;
  Iteration = firstIteration;
  SelDepth = Iteration + 1;
  Nodes += 1;
  for (;;) {
    // 5. One pass over the root moves.
    SetLazyEvalMargins(Iteration);
    int worst = INFINITE_SCORE;
    RootMoveIndex = 0;
    for (int j = 0; j < MoveCount; j++) {
      RootFirstMoveDone = 0;
      const int h = RootScores[j];
      int seeFlag;
      const int depth = MakeRootMove(j, h - 40 - SearchStack[0].StaticEval, seeFlag);
      int s;
      int bound = 3;
      if (j < MultiPV) {
        const int low = LowEdge(h - 40, h), high = HighEdge(h + 40, h);
        s = -SearchRootMove(-high, -low, depth, seeFlag);
        if (!StopSearch && s >= high) {
          PrintUciMultiPV(j, 2);
          const int from = s;
          s = -SearchRootMove(-INFINITE_SCORE, -s, depth, seeFlag);
          bound = WindowBound(s, from, INFINITE_SCORE);
        } else if (!StopSearch && s <= low) {
          PrintUciMultiPV(j, 1);
          const int to = s;
          s = -SearchRootMove(-s, INFINITE_SCORE, depth, seeFlag);
          bound = WindowBound(s, -INFINITE_SCORE, to);
        }
        if (!StopSearch) {
          RootScores[j] = s;
          worst = Min(worst, s);
        }
      } else {
        s = -SearchRootMove(-(worst + 1), -worst, depth, seeFlag);
        if (!StopSearch && s > worst) {
          PrintUciMultiPV(j, 2);
          const int from = s;
          s = -SearchRootMove(-INFINITE_SCORE, -s, depth, seeFlag);
          bound = WindowBound(s, from, INFINITE_SCORE);
        }
        if (!StopSearch) RootScores[j] = s;
      }
      unmake_move();
      Ply = 0;
      if (StopSearch) {
        MergeStoppedPass(j, Iteration == firstIteration);
        if (SingleMoveSearch && MultiPVDepth == 0) UnsearchedAnswer = 1;
        return 0;
      }
      int k = j;
      for (; k > 0 && RootScores[k - 1] < RootScores[k]; k--) SwapRootEntries(k - 1, k);
      // A re-search that ended outside its window marks its line (where
      // the move now stands) with the bound.
      PrintUciMultiPV(bound == 3 ? j : k, bound);
      RootMoveIndex = j + 1;
    }
    // 6. Next iteration.
    MultiPVDepth = Iteration + 1;
    if (StopSearch) return 0;
    if (MateSearchAnswered(Iteration)) {
      PonderWait();
      return 0;
    }
    const int i = Iteration + 1;
    if (i >= depthLimit) return 0;
    if (SingleMoveSearch && CheckTimeFlagged(1)) return 0;
    Iteration = i;
    SelDepth += 1;
    if (i == 99) {
      PonderWait();
      return 0;
    }
    if (i > 3 && CheckTimeFlagged(1)) {
      StopSearch = 1;
      return 0;
    }
    Nodes += 1;
    for (int p = MultiPV; p < MoveCount; p++)
      for (int q = p + 1; q < MoveCount; q++)
        if (RootScores[q] > RootScores[p]) SwapRootEntries(p, q);
  }
}
