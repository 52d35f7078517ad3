// Polling during the search.
#include "shell/poll.h"

#include "board/notation.h"
#include "board/position.h"
#include "eval/eval_inputs.h"
#include "os/console.h"
#include "search/drivers.h"
#include "search/root.h"
#include "search/search.h"
#include "search/shell_link.h"
#include "shell/commands.h"
#include "shell/game_state.h"
#include "shell/input.h"
#include "shell/output.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "shell/think.h"
#include "tablebases/tb_state.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

char SearchCommandLine[INPUT_BUFFER_SIZE];
int32_t MoveWithdrawn = 0;

// The next poll comes after PollInterval nodes, or sooner when a node limit
// is nearer: a search with "go nodes" ends within a few hundred nodes of it.
static void RestartPollCountdown() {
  PollCountdown = PollInterval;
  if (NodeLimit != 0) {
    const int64_t left = int64_t(NodeLimit) - Nodes;
    if (left < PollCountdown) PollCountdown = left > 0 ? int32_t(left) : 0;
  }
}

// The part of a move's time that the brief search of a single legal move
// may take: a few milliseconds at ten seconds a game.
constexpr int32_t SINGLE_MOVE_SHARE = 64;

// The body shared by the three time checks.
static int CheckTimeBody(int earlyStop) {
  // 1. Waiting input is executed first.
  if (InputAvailable()) {
    RestartPollCountdown();
    HandleSearchInput();
    if (StopSearch) return 1;
  }
  // 2. The node limit.
  if (NodeLimit != 0 && Nodes >= NodeLimit) return 1;
  // 3. An xboard ponder search has no time rule; the short search for a move
  //    to ponder on lasts about a second.
  if (PonderSearch) {
    if (FindingPonderMove == 1 && Milliseconds() - StartTime > 1000) {
      FindingPonderMove = 0;
      return 1;
    }
    if (UciMode && --InfoCountdown < 0) PrintUciNps();
    RestartPollCountdown();
    return 0;
  }
  // 4. Periodic node-rate lines for UCI clients.
  if (UciMode && --InfoCountdown < 0) PrintUciNps();
  // 5. The time rules of a timed think.
  RestartPollCountdown();
  if (!TimedSearch || GoPonder) return 0;
  // A single move that a game plays at once: its brief search ends between
  // iterations once it has had its share of the move's time, inside one
  // only at the hard limit; one searched while it was pondered on is played
  // as soon as "ponderhit" has come.
  if (PlaysSingleMoveAtOnce()) {
    if (!SingleMoveSearch) return 1;
    return Milliseconds() - StartTime >= (earlyStop ? TargetTime / SINGLE_MOVE_SHARE : MaxTime) ? 1 : 0;
  }
  const bool stable = MoveStack[0].Move == Move(ExpectedBestMove);
  if (!stable) ExpectedBestMove = 0;
  const int elapsed = Milliseconds() - StartTime;
  int t = TargetTime;
  const int m = MaxTime;
  // A fixed time per move is used in full; only a root that the tablebases
  // decided ends sooner.
  if (MoveTime != 0 && !TbRootShort) return elapsed >= m ? 1 : 0;
  // 5.2 Too late to start another iteration.
  if (earlyStop && elapsed > 3 * t / 5) return 1;
  // 5.3 A new best move earns time up to 5/3 of the target.
  if (RootFirstMoveDone && !stable && !TbRootShort) {
    const int limit = 5 * t / 3 < m ? 5 * t / 3 : m;
    if (elapsed <= limit) return 0;
  }
  // 5.4 The score's trend since the last search.
  const int last = LastScoreSide == ComputerSide ? LastScore : -LastScore;
  if (stable) t = t / 3;
  const int d = last - RootScores[0];
  if (d < -25) {
    if (last >= -9 && last <= 119) t = 2 * t;
  } else if (d > 60) {
    t = SearchesSinceBook == 0 ? 4 * t : 7 * t;
  } else if (d > 20) {
    t = (t >> 1) + 2 * t;
  }
  // 5.5
  return elapsed >= (t < m ? t : m) ? 1 : 0;
}

int CheckTime(int) { return CheckTimeBody(1); }
int CheckTimeFlagged(int earlyStop) { return CheckTimeBody(earlyStop != 0); }
int CheckTimeInSearch(int) { return CheckTimeBody(0); }

// Stops the search for a command; a ponder search that it ends must give
// way to the real position.
static void StopForCommand() {
  if (PonderSearch) {
    OpponentMove = 0;
    Rethink = 1;
  }
  StopSearch = 1;
}

// xboard's commands that take the turn away from the engine (force mode, the
// end of the game, a take-back, a new board): the GUI no longer waits for a
// move, and one played now would leave the engine's board apart from the
// GUI's. The search stops and its move is neither played nor announced. A
// UCI "go" is always answered.
static void WithdrawMove() {
  StopForCommand();
  if (!UciMode) MoveWithdrawn = 1;
}

// A command that withdraws the move and then acts on the position the GUI
// knows: the command loop carries it out once the search has returned.
static void WithdrawMoveFor(const char* line) {
  HoldLine(line);
  WithdrawMove();
}

// 1 for a search that neither a clock, a node limit nor a real depth limit
// ends ("go" without a depth searches to depth 998).
static int SearchHasNoLimit() {
  return NodeLimit == 0 && TargetTime >= NO_TIME_LIMIT && DepthLimit >= DEFAULT_MAX_DEPTH;
}

// A line the search does not act on is kept for the command loop, which
// carries it out once the search has answered ("position" and "go" sent
// before "stop", "setoption", "ucinewgame", ...). A ponder search on the
// opponent's time has no answer to wait for: a command ends it as a miss
// would (the predicted move is taken back) and then runs; lines the
// interpreter ignores (xboard's "draw", "computer", ...) leave it alone.
// Analyze mode keeps its own rule: what it does not know is ignored.
static void KeepForCommandLoop(const char* line) {
  if (AnalyzeActive) return;
  HoldLine(line);
  if (PonderSearch && (line[0] == REFUSED_MARK || IsCommand(line))) StopForCommand();
}

// The '.' status line of xboard's analyze mode.
static void PrintStatus() {
  char text[8];
  std::printf("stat01: %d %lld %d %d %d %s\n", (Milliseconds() - StartTime) / 10, (long long)Nodes, Iteration + 1,
              RootMoveCount - RootMoveIndex, RootMoveCount + 1, MoveToString(text, GameHistory[RootGamePly].Move));
  std::fflush(stdout);
}

static bool IsFileLetter(char c) { return c >= 'a' && c <= 'h'; }
static bool IsRankDigit(char c) { return c >= '1' && c <= '8'; }

// A move typed while the engine thinks: the opponent's reply while
// pondering, or a move in analyze mode.
static void HandleTypedMove(const char* line) {
  // Only lower-case file letters name squares; a fifth character below 'a'
  // is no promotion letter.
  Move move = 0;
  if (IsFileLetter(line[0]) && IsFileLetter(line[2])) {
    const char c4 = line[4] >= 'a' ? line[4] : 0;
    move = FindPonderReply(ParseCoordinateMove(line[0], line[1], line[2], line[3], c4));
  }
  OpponentMove = move;
  if (move == 0) {
    std::printf("Illegal move: %s\n", line);
    std::fflush(stdout);
    Rethink = 1;
    StopSearch = 1;
  } else if (PonderSearch) {
    if (move == PredictedMove) {
      // A ponder hit: the search goes on as the real, timed one.
      PonderSearch = 0;
    } else {
      Rethink = 1;
      StopSearch = 1;
    }
  } else {
    StopSearch = 1;
  }
}

void HandleSearchInput() {
  for (;;) {
    const int got = GetNewLine(0, SearchCommandLine);
    if (got < 0) {
      // The input has ended: a search with a depth or node limit may finish
      // and answer, a timed one gets at most another half second for its
      // answer, and one that only a command could end never would.
      if (GoPonder || GoInfinite || PonderSearch || AnalyzeActive || SearchHasNoLimit()) ExitEngine(0);
      if (TimedSearch) {
        const int32_t last = Milliseconds() - StartTime + 500;
        if (MaxTime > last) MaxTime = last;
        if (TargetTime > last) TargetTime = last;
      }
      return;
    }
    if (got == 0) return;
    const char* line = SearchCommandLine;
    const unsigned char c = LowerCaseMap[(unsigned char)line[0]];
    // A line refused on reading is no command here either; the command
    // loop reports it in its place among the other lines.
    if (std::strchr(line, REFUSED_MARK)) {
      KeepForCommandLoop(line);
      if (StopSearch) return;
      continue;
    }
    // A stray key ends nothing: the search goes on to its move, and the
    // command loop answers the line after it, as it answers it anywhere.
    if (IsStrayLetter(line)) {
      KeepForCommandLoop(line);
      continue;
    }
    // A UCI search ends only on "stop" ("ponderhit" turns a ponder search
    // into a timed one, "isready" is answered at once, "quit" ends the
    // program). Every other line waits for the command loop, which answers
    // it as it would at rest once the search has given its "bestmove": a
    // typed move, "new" or an xboard word neither brings that answer early
    // nor takes it away.
    const bool uciSearch = UciMode && !AnalyzeActive;
    if (MatchKeyword("stop", line) || (line[0] == '?' && !uciSearch)) {
      StopForCommand();
      GoPonder = 0;
      return;
    }
    if (MatchKeyword("isready", line)) {
      std::printf("readyok\n");
      std::fflush(stdout);
      continue;
    }
    if (MatchKeyword("ponderhit", line)) {
      GoPonder = 0;
      continue;
    }
    if (uciSearch) {
      if (IsQuitLine(line)) ExitEngine(0);
      KeepForCommandLoop(line);
      continue;
    }
    if (line[0] == '.') {
      PrintStatus();
      return;
    }
    if (MatchKeyword("undo", line)) {
      // While pondering the predicted move comes off the board first; in
      // xboard's own search the take-back waits for the search to end
      // without a move. Analyze mode takes the move back itself.
      if (PonderSearch) {
        KeepForCommandLoop(line);
        return;
      }
      if (!AnalyzeActive && !UciMode) {
        WithdrawMoveFor(line);
        return;
      }
      UndoRequest = 1;
      StopSearch = 1;
      return;
    }
    if (MatchKeyword("exit", line)) {
      ExitRequest = 1;
      StopSearch = 1;
      return;
    }
    if (MatchKeyword("new", line)) {
      StopForCommand();
      NewGameRequest = 1;
      return;
    }
    if (MatchKeyword("result", line)) {
      WithdrawMove();
      return;
    }
    // The thinking output and pondering are switched as the GUI's user
    // chooses; the search goes on, since a GUI sends these at any time and
    // they must not cost the engine its time. Pondering switched off ends
    // a ponder search (the predicted move is taken back).
    if (MatchKeyword("post", line)) {
      SetThinkingOutput(1);
      continue;
    }
    if (MatchKeyword("nopost", line)) {
      SetThinkingOutput(0);
      continue;
    }
    if (IsQuitLine(line)) ExitEngine(0);
    if (MatchKeyword("force", line)) {
      WithdrawMove();
      ForceMode = 1;
      return;
    }
    if (MatchKeyword("hard", line)) {
      if (Pondering) PonderActive = 1;
      continue;
    }
    if (MatchKeyword("easy", line)) {
      PonderActive = 0;
      if (!PonderSearch) continue;
      StopForCommand();
      return;
    }
    if (MatchKeyword("time", line)) {
      // Centiseconds, like the command's, read after the word.
      const int32_t cs = ReadDecimal(WordEnd(SkipBlanks(line)));
      RemainingTime = cs < 0 ? 0 : cs >= NO_TIME_LIMIT / 10 ? NO_TIME_LIMIT : cs * 10;
      if (PonderSearch) continue;
      StopSearch = 1;
      return;
    }
    // The move expected from the opponent: while pondering, the one on the
    // board; the engine's own search expects none.
    if (MatchKeyword("hint", line)) {
      if (PonderSearch && !FindingPonderMove) AnnounceHint(PredictedMove);
      continue;
    }
    // xboard's take-backs and board edits: carried out on the position the
    // GUI knows, once the search has ended without a move.
    if (!AnalyzeActive && !UciMode && (MatchKeyword("remove", line) || MatchKeyword("edit", line))) {
      WithdrawMoveFor(line);
      return;
    }
    // xboard's "otim", and the console's "otime", which sets nothing either.
    if (MatchKeyword("otim", line) || MatchKeyword("otime", line)) continue;
    if (IsFileLetter(char(c)) && IsRankDigit(line[1]) && IsFileLetter(char(LowerCaseMap[(unsigned char)line[2]])) &&
        IsRankDigit(line[3])) {
      HandleTypedMove(line);
      return;
    }
    KeepForCommandLoop(line);
    if (StopSearch) return;
  }
}

void WaitAndHandleSearchInput() {
  // Sleeps until input arrives: a wait for the opponent's move
  // must not hold a core. The timeout only bounds a wait on a partial line.
  if (!InputAvailable()) ConsoleWaiting(200);
  HandleSearchInput();
}

void AwaitPonderEnd() {
  while ((PonderSearch || GoPonder) && !StopSearch) WaitAndHandleSearchInput();
}
