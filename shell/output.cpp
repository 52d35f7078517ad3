// Thinking output.
#include "shell/output.h"

#include "board/notation.h"
#include "board/position.h"
#include "search/drivers.h"
#include "search/hash.h"
#include "search/repetition.h"
#include "search/root.h"
#include "search/search.h"
#include "search/shell_link.h"
#include "shell/game_state.h"
#include "shell/settings.h"

#include <cstdio>
#include <cstring>

int64_t LastInfoNodes;

// Milliseconds since the think began.
static int Elapsed() { return Milliseconds() - StartTime; }

static long long NodesPerSecond() {
  const long long e = Elapsed();
  return e <= 0 ? 0 : (long long)Nodes * 1000 / e;
}

// Per mille of the table claimed by this search (0 when there is no table).
static int HashFull() {
  return TransTableEntries == 0 ? 0 : int((long long)HashFullCount * 1000 / TransTableEntries);
}

static void ResetInfoCountdown() { InfoCountdown = 100000 / PollInterval; }

void PrintBoard() {
  char text[BOARD_TEXT_SIZE];
  std::fputs(BoardText(text), stdout);
  std::fflush(stdout);
}

// Only real mates print as "mate n": tablebase wins (at most TB_WIN_SCORE)
// stay centipawns.
void FormatUciScore(char* out, int size, int s) {
  if (s > TB_WIN_SCORE) {
    std::snprintf(out, size, "mate %d ", (INFINITE_SCORE - s) >> 1);
  } else if (s < -TB_WIN_SCORE) {
    std::snprintf(out, size, "mate -%d ", (s + INFINITE_SCORE) >> 1);
  } else {
    std::snprintf(out, size, "cp %d ", s);
  }
}

static int XboardScore(int s) {
  if (s > MATE_THRESHOLD) return s + 67;
  if (s < -MATE_THRESHOLD) return s - 67;
  return s;
}

static const char* BoundWord(int bound) { return bound == 1 ? "upperbound " : bound == 2 ? "lowerbound " : ""; }

// Whether the position on the board stood there before, with the same side
// to move and castling rights, since the last move that cannot be taken
// back: in the game or in the line being walked, whose moves are in the game
// record too. Walks no further back than the record's start.
static bool RepeatsEarlierPosition() {
  const ThreadBoard& b = thread_board;
  for (int n = GamePly - 1; n >= 0 && IsReversibleMove(GameHistory[n].Move); n--)
    if (((GamePly - n) & 1) == 0 && GameHistory[n].Key == b.Key && GameHistory[n].CastlingRights == b.CastlingRights)
      return true;
  return false;
}

// The text PrintPV prints (at most 20 moves of six characters), written to
// out; the walk and its effects are PrintPV's. The printed line ends with
// the game it shows: before a move that repeats a position, and after the
// move that brings the fifty-move counter to 100 (after the root move when
// the game is over already). The walk itself goes on as far as the table
// leads, so the entries it refreshes and the reply kept for pondering do
// not depend on where the text ends.
static void WritePV(char* out, size_t size, int rootIndex) {
  char text[8];
  size_t used = 0;
  const auto add = [&](const char* move) {
    used += size_t(std::snprintf(out + used, size - used, " %s", move));
    if (used >= size) used = size - 1;
  };
  out[0] = 0;
  const Move root = MoveStack[rootIndex].Move;
  add(MoveToString(text, root));
  if (root == 0) return;
  // 2. The walk starts from the root position.
  Move madeRoot = 0;
  if (GamePly > RootGamePly) {
    madeRoot = GameHistory[GamePly - 1].Move;
    unmake_move();
  }
  // 3.-4. The root move, then the table's moves, at most 20 in all.
  bool ended = thread_board.Rule50 >= 100;
  make_move(root, 1);
  ended = ended || thread_board.Rule50 >= 100 || RepeatsEarlierPosition();
  int count = 1;
  while (count < 20) {
    HashEntry* e = FindHashEntry();
    if (e == nullptr) break;
    const Move move = e->Data & HASH_MOVE_MASK;
    // A colliding key could name a move of another position.
    if (move == 0 || !IsLegalMove(move)) break;
    e->Age = SearchAge;
    if (GamePly == RootGamePly + 1) PonderMove = move;
    make_move(move, 1);
    count++;
    if (ended) continue;
    if (RepeatsEarlierPosition()) {
      ended = true;
      continue;
    }
    add(MoveToString(text, move));
    ended = thread_board.Rule50 >= 100;
  }
  // 5. Back to where we were.
  while (count-- > 0) unmake_move();
  if (madeRoot != 0) make_move(madeRoot, 1);
}

constexpr size_t PV_TEXT_SIZE = 256;

void PrintPV(int rootIndex) {
  char pv[PV_TEXT_SIZE];
  WritePV(pv, sizeof pv, rootIndex);
  std::fputs(pv, stdout);
}

// Once a mate is proven, each further iteration finds the same mate in a
// few nodes and would print the same line again up to the last depth: a
// line of a mate score whose score and principal variation repeat the last
// one printed in the same search says nothing new and is left out (the
// final line of the search is printed whatever it repeats).
static int16_t RepeatAge = -1;
static char RepeatText[PV_TEXT_SIZE + 64];

static bool RepeatsMateLine(int score, const char* scoreText, const char* pv) {
  char text[sizeof RepeatText];
  std::snprintf(text, sizeof text, "%s|%s", scoreText, pv);
  const bool mate = score > TB_WIN_SCORE || score < -TB_WIN_SCORE;
  const bool repeated = mate && RepeatAge == SearchAge && std::strcmp(text, RepeatText) == 0;
  RepeatAge = SearchAge;
  std::memcpy(RepeatText, text, sizeof text);
  return repeated;
}

void PrintUciInfo(int force, int bound, int withPV) {
  // 1. Early in the search only every 30000 nodes.
  if (Nodes != 0 && (uint64_t)(Nodes - LastInfoNodes) <= 30000 && !force && Iteration <= 1) return;
  // 2. A "go mate" search shows 0 until it has found a mate within the moves
  //    it was asked for, and then that mate with its own distance.
  LastInfoNodes = Nodes;
  int s = RootScores[0];
  if (MateInMoves != 0 && !(s > TB_WIN_SCORE && (INFINITE_SCORE - s) >> 1 <= MateInMoves)) s = 0;
  // 3.
  char score[32];
  FormatUciScore(score, sizeof score, s);
  char head[256];
  std::snprintf(head, sizeof head, "info depth %d seldepth %d score %s%snodes %lld time %d hashfull %d nps %lld tbhits %lld",
                Iteration + 1, SelDepth, score, BoundWord(bound), (long long)Nodes, Elapsed(), HashFull(),
                NodesPerSecond(), (long long)TbHits);
  // 4.
  if (withPV) {
    char pv[PV_TEXT_SIZE];
    WritePV(pv, sizeof pv, 0);
    char scoreText[48];
    std::snprintf(scoreText, sizeof scoreText, "%s%s", score, BoundWord(bound));
    if (!RepeatsMateLine(RootScores[0], scoreText, pv) || force) std::printf("%s pv%s\n", head, pv);
  } else {
    char text[8];
    std::printf("%s currmove %s currmovenumber %d\n", head, MoveToString(text, MoveStack[RootMoveIndex].Move),
                RootMoveIndex + 1);
  }
  // 5.
  ResetInfoCountdown();
  std::fflush(stdout);
}

void PrintUciNps() {
  if (Nodes == 0 || Nodes > 200000) {
    std::printf("info nps %lld nodes %lld tbhits %lld hashfull %d\n", NodesPerSecond(), (long long)Nodes,
                (long long)TbHits, HashFull());
    std::fflush(stdout);
  }
  ResetInfoCountdown();
}

void PrintUciMultiPV(int boundLine, int bound) {
  if (Nodes != 0 && Nodes <= 50000) return;
  char text[8], score[32];
  for (int i = 0; i < MultiPV && i < MoveCount; i++) {
    FormatUciScore(score, sizeof score, RootScores[i]);
    std::printf("info multipv %d depth %d seldepth %d score %s%s", i + 1, Iteration + 1, SelDepth, score,
                i == boundLine ? BoundWord(bound) : "");
    std::printf("nodes %lld time %d hashfull %d nps %lld tbhits %lld currmove %s currmovenumber %d pv",
                (long long)Nodes, Elapsed(), HashFull(), NodesPerSecond(), (long long)TbHits,
                MoveToString(text, MoveStack[RootMoveIndex].Move), RootMoveIndex + 1);
    PrintPV(i);
    std::printf("\n");
  }
  ResetInfoCountdown();
  std::fflush(stdout);
}

void PrintUciMultiPVFinal() {
  const int depth = MultiPVDepth > 0 ? MultiPVDepth : 1;
  const int shown = MultiPV < MoveCount ? MultiPV : MoveCount;
  char score[32];
  Move ponder = 0;
  for (int i = 0; i < shown; i++) {
    FormatUciScore(score, sizeof score, RootScores[i]);
    std::printf("info multipv %d depth %d seldepth %d score %snodes %lld time %d hashfull %d nps %lld tbhits %lld pv",
                i + 1, depth, SelDepth, score, (long long)Nodes, Elapsed(), HashFull(), NodesPerSecond(),
                (long long)TbHits);
    PrintPV(i);
    std::printf("\n");
    // The reply offered with "bestmove" is the one of the first line.
    if (i == 0) ponder = PonderMove;
  }
  PonderMove = ponder;
  ResetInfoCountdown();
  std::fflush(stdout);
}

// The xboard line, or nothing when it would repeat a mate line (above).
static void PrintXboardLineOnce(bool always) {
  char pv[PV_TEXT_SIZE];
  WritePV(pv, sizeof pv, 0);
  char scoreText[16];
  const int s = XboardScore(RootScores[0]);
  std::snprintf(scoreText, sizeof scoreText, "%d", s);
  if (RepeatsMateLine(RootScores[0], scoreText, pv) && !always) return;
  // xboard times are centiseconds.
  std::printf("%d %d %d %lld%s\n", Iteration + 1, s, Elapsed() / 10, (long long)Nodes, pv);
  std::fflush(stdout);
}

void PrintXboardLine() { PrintXboardLineOnce(true); }

static bool EarlyInSearch() { return Nodes > 0 && Nodes <= 100000 && Iteration <= 1; }

void PrintThinking(int) {
  if (!Post || EarlyInSearch()) return;
  PrintXboardLineOnce(false);
}

void PrintThinkingNow(int) {
  if (!Post) return;
  PrintXboardLineOnce(true);
}

void PrintThinkingFlagged(int flag) {
  if (!Post || (flag == 0 && EarlyInSearch())) return;
  PrintXboardLineOnce(false);
}
