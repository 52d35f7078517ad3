// Think-and-move: one engine move, from the time budget to the announcement,
// with resignation and pondering on the opponent's time.
#include "shell/think.h"

#include "board/fen.h"
#include "board/notation.h"
#include "board/position.h"
#include "board/zobrist.h"
#include "eval/eval_inputs.h"
#include "eval/material.h"
#include "os/messages.h"
#include "search/drivers.h"
#include "search/hash.h"
#include "search/root.h"
#include "search/search.h"
#include "search/shell_link.h"
#include "shell/book.h"
#include "shell/game_state.h"
#include "shell/learning.h"
#include "shell/output.h"
#include "shell/poll.h"
#include "shell/settings.h"

#include <cmath>
#include <cstdio>

// Nodes between two looks at the clock in a timed search: a budget of a
// second or less is checked about every millisecond, one of a few
// milliseconds more often still (on a loaded machine a thousand nodes can
// take several milliseconds), so that a short clock is not overrun by a
// whole interval.
constexpr int32_t TIMED_POLL_INTERVAL = 5000;
constexpr int32_t SHORT_POLL_INTERVAL = 1000;
constexpr int32_t SHORT_BUDGET_MS = 1000;
constexpr int32_t TINY_POLL_INTERVAL = 200;
constexpr int32_t TINY_BUDGET_MS = 50;
// The most a fixed move time keeps back for the end of the search and the
// answer: with 5000 nodes between polls that is some ten polls' worth.
constexpr int64_t MOVE_TIME_KEEP_MS = 50;
// Moves to the next time control are planned as if the control came this
// many moves later.
constexpr int64_t CONTROL_RESERVE_MOVES = 8;
// Sudden death without an increment: below this usable clock a move's share
// shrinks in proportion to the clock.
constexpr int64_t SUDDEN_DEATH_RESERVE_MS = 2000;
// Below this many increments of usable clock a move plans to spend only a
// part of its increment (SpentIncrement).
constexpr int64_t RESERVE_INCREMENTS = 40;
constexpr int64_t RESERVE_CAP_MS = 10000;

// The reserve kept with an increment (ms of usable clock): RESERVE_INCREMENTS
// increments, but the waits a machine imposes are seconds, not minutes, so
// with a long increment it stops growing at RESERVE_CAP_MS.
static int64_t IncrementReserve() {
  const int64_t r = RESERVE_INCREMENTS * int64_t(Increment);
  return r < RESERVE_CAP_MS ? r : RESERVE_CAP_MS;
}

// The part of the increment a move may plan to spend with e milliseconds of
// usable clock: all of it while the clock holds RESERVE_INCREMENTS
// increments (at most RESERVE_CAP_MS), less below that, in proportion to the
// clock. Spending the whole increment at every clock lets a long game drift
// down until the clock is little more than the move overhead, and then a
// single wait for a processor loses the game; spending less lets the clock
// settle some fifteen increments above the overhead, where such waits are
// absorbed.
static int64_t SpentIncrement(int64_t e) {
  if (Increment <= 0 || e <= 0) return 0;
  const int64_t reserve = IncrementReserve();
  if (e >= reserve) return Increment;
  return Increment * e / reserve;
}

// Sets TargetTime, MaxTime (milliseconds) and PollInterval for a think with a
// clock or a fixed move time. Nothing is planned past the clock less the
// move overhead. All arithmetic is integer with division towards zero
// unless noted.
void ComputeTimeBudget() {
  // 1. The usable part of the clock: 95 % of it, less the move overhead.
  const bool clock = RemainingTime != NO_CLOCK && RemainingTime != INFINITE_TIME;
  const int64_t e = int64_t(RemainingTime) * 95 / 100 - MOVE_OVERHEAD_MS;
  // The game's real ply, also after the record dropped its oldest plies.
  const int64_t ply = int64_t(GamePly) + DroppedPlies;
  int64_t alloc, maxTime;
  if (MoveTime != 0) {
    // 2. A fixed time per move is used nearly in full: a twentieth of it,
    //    at most MOVE_TIME_KEEP_MS, is kept for the last poll, the unwinding
    //    and the answer, and no more than a clock, when one is given, allows.
    const int64_t keep = MoveTime / 20 < MOVE_TIME_KEEP_MS ? MoveTime / 20 : MOVE_TIME_KEEP_MS;
    alloc = int64_t(MoveTime) - keep;
    if (clock && alloc > e) alloc = e;
    maxTime = alloc;
  } else {
    if (MovesToGo > 0) {
      // 3. Moves to the next time control, at most 30 planned.
      int64_t r;
      if (UciMode) {
        r = MovesToGo < 30 ? MovesToGo : 30;
      } else {
        const int64_t m = ply / 2 + 1;
        const int64_t end = MovesToGo < m ? MovesToGo * ((m - 1) / MovesToGo + 1) : MovesToGo;
        r = end - m + 1;
        if (r > 30) r = 30;
      }
      // The control's last move, too, must leave its part of the clock
      // for the waits outside the search: plan as if the control ended
      // CONTROL_RESERVE_MOVES moves later. What is left at the control is
      // not lost; it carries over into the next one.
      r += CONTROL_RESERVE_MOVES;
      const int64_t inc = SpentIncrement(e);
      alloc = (e - inc + inc * r) / r;
    } else {
      // 4. Sudden death (a malformed negative moves-to-go counts as that too):
      //    the number of moves to plan for falls with the game's length.
      const double x = double(ply + 1);
      const double f0 = ((72830.0 - 2330.0 * x) / (x * (x + 10.0) + 2644.0) + 59.3) * 0.5 + 2.0;
      int64_t f = int64_t(std::llround(f0));
      if (f < 3) f = 3;
      const int64_t inc = SpentIncrement(e);
      alloc = (e - inc + inc * f) / f;
      // 5. Material decides part of the time: 256 is the plain share.
      if (thread_board.MaterialIndex != MATERIAL_INDEX_NONE) {
        alloc = alloc / 2 + (alloc * MaterialTable[thread_board.MaterialIndex].TimeScale / 256) / 2;
      }
      // Without an increment nothing comes back: below
      // SUDDEN_DEATH_RESERVE_MS of usable clock the share shrinks with the
      // clock as well, so that a long game's clock falls with the number of
      // moves played instead of halving every twenty moves or so.
      if (Increment <= 0 && e < SUDDEN_DEATH_RESERVE_MS) alloc = alloc * (e > 0 ? e : 0) / SUDDEN_DEATH_RESERVE_MS;
    }
    // 6. The hard limit: a third of the usable clock at most. With an
    //    increment it also leaves a quarter of the reserve: a run of long
    //    searches (a falling score earns seven targets) would otherwise
    //    take a third of the clock at every move, and the clock would sink
    //    to a few increments; the target itself is always allowed.
    maxTime = 7 * alloc < e / 3 ? 7 * alloc : e / 3;
    if (Increment > 0) {
      const int64_t aboveFloor = e - IncrementReserve() / 4;
      const int64_t limit = aboveFloor > alloc ? aboveFloor : alloc;
      if (maxTime > limit) maxTime = limit;
    }
  }
  if (maxTime < 1) maxTime = 1;
  if (maxTime > NO_TIME_LIMIT) maxTime = NO_TIME_LIMIT;
  if (alloc < 1) alloc = 1;
  if (alloc > NO_TIME_LIMIT) alloc = NO_TIME_LIMIT;
  MaxTime = int32_t(maxTime);
  TargetTime = int32_t(alloc);
  // 7. A slow node rate would otherwise carry a timed search past its limit.
  PollInterval = MaxTime <= TINY_BUDGET_MS    ? TINY_POLL_INTERVAL
                 : MaxTime <= SHORT_BUDGET_MS ? SHORT_POLL_INTERVAL
                                              : TIMED_POLL_INTERVAL;
}

// A node limit below the poll interval would be overshot by a whole interval.
static void FitPollIntervalToNodeLimit() {
  if (NodeLimit > 0 && NodeLimit < PollInterval) PollInterval = NodeLimit < 1000 ? 1000 : NodeLimit;
}

int ShouldResign() {
  int counted = 0;
  for (int j = 0; j <= 9; j++) {
    const int ply = GamePly - 2 * j;
    if (ply < 0) break;
    const uint64_t key = j == 0 ? thread_board.Key : GameHistory[ply].Key;
    if (RecentKeys[9 - j] != key || RecentScores[9 - j] >= -ResignValue) break;
    counted++;
  }
  return counted >= ResignTimes;
}

// Stores the move just played in the engine-move memory (newest at 9).
static void RememberEngineMove(int score) {
  const int previousScore = RecentScores[9];
  for (int i = 0; i < 9; i++) {
    RecentKeys[i] = RecentKeys[i + 1];
    RecentScores[i] = RecentScores[i + 1];
    RecentBookFlags[i] = RecentBookFlags[i + 1];
  }
  RecentKeys[9] = thread_board.Key;
  // A forced move says nothing about the position: repeat the last score.
  RecentScores[9] = MoveCount == 1 ? previousScore : score;
  RecentBookFlags[9] = BookMovePlayed;
}

// A UCI "go infinite" or "go ponder" must not answer before "stop" or
// "ponderhit", also when its search has already ended: keep executing input
// until one of them (or "quit") arrives.
static void WaitForUciRelease() {
  while ((GoPonder || GoInfinite) && !StopSearch) WaitAndHandleSearchInput();
  GoInfinite = 0;
}

// The depth limit of a timed search: the one "go depth" or "sd" set, or
// none.
static int TimedDepthLimit() { return MaxDepth < DEFAULT_MAX_DEPTH ? MaxDepth : DEPTH_NO_LIMIT; }

// The reply the engine's last search expected to its move, and the position
// that move left: "hint" names the reply while the game stands there.
static Move ExpectedReply = 0;
static uint64_t ExpectedReplyKey = 0;

void AnnounceHint(Move move) {
  if (move == 0) return;
  char text[8];
  std::printf("Hint: %s\n", MoveToStringNoPromotion(text, move));
  std::fflush(stdout);
}

void AnswerHint() {
  if (ExpectedReply != 0 && thread_board.Key == ExpectedReplyKey && IsLegalMove(ExpectedReply))
    AnnounceHint(ExpectedReply);
}

// The UCI line of a move played without a search: the move and what the
// table expects after it, with no depth, score or node count, which only a
// search gives.
static void PrintUnsearchedLine() {
  if (MultiPV > 1) std::printf("info multipv 1 time %d pv", Milliseconds() - StartTime);
  else std::printf("info time %d pv", Milliseconds() - StartTime);
  PrintPV(0);
  std::printf("\n");
}

static void PrintBestMove(Move move) {
  char text[8], ponder[8];
  LastBestMove = move;
  if (move != 0 && PonderMove != 0 && IsLegalMove(PonderMove)) {
    std::printf("bestmove %s ponder %s\n", MoveToString(text, move), MoveToString(ponder, PonderMove));
  } else {
    std::printf("bestmove %s\n", MoveToString(text, move));
  }
}

// While the search for a move to ponder on runs silent, the thinking-output
// setting to return to; "post" and "nopost" during it change this one.
static bool PostSilenced = false;
static int32_t SilencedPost = 0;

void SetThinkingOutput(int on) {
  if (PostSilenced) SilencedPost = on;
  else Post = on;
}

// The answer of a UCI think that has no move to play.
static void AnswerNoMove() {
  GoPonder = 0;
  GoInfinite = 0;
  LastBestMove = 0;
  std::printf("bestmove 0000\n");
  std::fflush(stdout);
}

void AnswerWithoutPosition() {
  PrintMessage("no position to search: the last position line was refused");
  StopSearch = 0;
  if (UciMode) WaitForUciRelease();
  AnswerNoMove();
}

void ThinkAndMove() {
  // 1.
  PonderMove = 0;
  FindingPonderMove = 0;
  for (;;) {
    // 2. Start of a think (a ponder miss comes back here).
    StartTime = Milliseconds();
    StopSearch = 0;
    OpponentMove = 0;
    NewGameRequest = 0;
    MoveWithdrawn = 0;

    // 3. The search, with or without a clock ("go movetime" alone counts as
    //    a clock so that its time is kept); a depth limit holds beside the
    //    clock.
    int r;
    if (RemainingTime == NO_CLOCK && MoveTime == 0) {
      PollInterval = 50000;
      FitPollIntervalToNodeLimit();
      TargetTime = MaxTime = NO_TIME_LIMIT;
      r = ThinkDepth(MaxDepth, 1);
    } else {
      ComputeTimeBudget();
      FitPollIntervalToNodeLimit();
      r = Think(TimedDepthLimit());
    }
    if (UciMode) WaitForUciRelease();
    // A ponder search that ended by itself (at its depth limit, or in a
    // predicted position without a legal move) waits for the opponent's
    // real move: the predicted one must not stay on the board.
    if (PonderSearch && !StopSearch) {
      AwaitPonderEnd();
      if (PonderSearch) {
        Rethink = 1;
      } else if (r == 1) {
        // The predicted move ended the game: the search of the real
        // position announces the result.
        continue;
      }
    }
    if (r == 1 && !PonderSearch) {
      // No legal move: a UCI client still needs an answer.
      if (UciMode) AnswerNoMove();
      break;
    }

    // 4. The score.
    const int s = RootScores[0];

    // 5. A ponder search that is still one: a miss or an interruption. In
    //    every case the predicted move comes off the board.
    if (PonderSearch) {
      PonderSearch = 0;
      unmake_move();
      if (Rethink && OpponentMove != 0) {
        make_move(OpponentMove, 1);
        if (!ForceMode) continue;
      }
      break;
    }

    // The results of a predicted position count once the opponent has
    // played the predicted move.
    AnnounceHeldResults();

    // 6.
    LastScore = s;
    LastScoreSide = ComputerSide;

    // 7. The final thinking line (whatever Post says); a move played
    //    without a search has no xboard line to show.
    if (UnsearchedAnswer) {
      if (UciMode) PrintUnsearchedLine();
    } else if (!BookMovePlayed) {
      if (UciMode) {
        if (MultiPV <= 1) PrintUciInfo(1, 3, 1);
        else PrintUciMultiPVFinal();
      } else {
        PrintXboardLine();
      }
    }
    std::fflush(stdout);

    // 8. "new", or a command that took the turn away from the engine.
    if (NewGameRequest || MoveWithdrawn) break;

    // 9. Book learning, once the score has left the book's bound.
    if (UseBookLearning && BookFile != nullptr && !BookMovePlayed && !BookLearnedThisGame &&
        (s > BookLearningBound || s < -BookLearningBound)) {
      LearnBookGame(s < 0 ? 0 : 1);
    }

    // 10. A ponder "go" holds its move back for "ponderhit" or "stop".
    const Move best = MoveStack[0].Move;
    if (GoPonder) {
      LastBestMove = best;
    } else {
      // 11. Play the move and remember it.
      make_move(best, 1);
      RememberEngineMove(s);
      // 12. Announce it.
      if (UciMode) {
        PrintBestMove(best);
      } else {
        if (ShouldResign()) std::printf("resign\n");
        char text[8];
        std::printf("move %s\n", MoveToString(text, best));
      }
      ExpectedReply = PonderMove;
      ExpectedReplyKey = thread_board.Key;
    }
    // 13. Position learning looks at the engine's last moves.
    if (UseLearning) LearnFromLastMoves();
    std::fflush(stdout);
    // A UCI client sends the position before each "go": the board keeps the
    // one it sent, so a "go" without a new one answers for it again.
    if (UciMode && !GoPonder) unmake_move();

    // 14. Pondering on the opponent's time (xboard only), unless lines that
    //     came during the search wait to be carried out.
    if (!PonderActive || UciMode || GoPonder || HeldLinesWaiting()) break;
    // The predicted move, too, must leave a search its room.
    if (GamePly >= MAX_GAME_MOVES) break;
    GenerateLegalMoves(PONDER_LIST_START);
    PonderReplyCount = MoveCount;
    MoveCount = 0;
    PredictedMove = ProbePonderMove();
    PonderSearch = 1;
    Rethink = 0;
    if (PredictedMove == 0) {
      // A short quiet search to find a move to ponder on.
      FindingPonderMove = 1;
      SilencedPost = Post;
      PostSilenced = true;
      Post = 0;
      StartTime = Milliseconds();
      StopSearch = 0;
      TargetTime = MaxTime = NO_TIME_LIMIT;
      // The opponent's move may arrive at any node: it is looked for as
      // often as in a timed search, so that the clock of the real search
      // starts when the move is read, not a whole long interval later.
      PollInterval = TIMED_POLL_INTERVAL;
      const int rr = ThinkDepth(999, 1);
      Post = SilencedPost;
      PostSilenced = false;
      if (rr == 1 || NewGameRequest) break;
      if (Rethink || FindingPonderMove) {
        FindingPonderMove = 0;
        if (Rethink && OpponentMove != 0) {
          make_move(OpponentMove, 1);
          if (!ForceMode) {
            PonderSearch = 0;
            continue;
          }
        }
        break;
      }
      PredictedMove = MoveStack[0].Move;
      if (PredictedMove == 0) break;
    }
    AnnounceHint(PredictedMove);
    make_move(PredictedMove, 1);
    // Back to step 2: the ponder search on the predicted position.
  }
  // 15.
  PonderSearch = 0;
  GoInfinite = 0;
  if (NewGameRequest) NewGame();
}

Move ProbePonderMove() {
  HashEntry* e = FindHashEntry();
  if (e == nullptr) return 0;
  const Move move = e->Data & HASH_MOVE_MASK;
  if (move == 0) return 0;
  e->Age = SearchAge;
  // A key collision could hand us a move of another position.
  return IsLegalMove(move) ? move : 0;
}
