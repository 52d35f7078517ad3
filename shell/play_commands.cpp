// Handlers of the playing, clock, protocol and option commands.
#include "shell/play_commands.h"

#include "board/fen.h"
#include "board/notation.h"
#include "board/position.h"
#include "board/search_stack.h"
#include "eval/eval_inputs.h"
#include "os/files.h"
#include "os/messages.h"
#include "search/drivers.h"
#include "search/root.h"
#include "search/search.h"
#include "search/shell_link.h"
#include "shell/book.h"
#include "shell/commands.h"
#include "shell/game_state.h"
#include "shell/input.h"
#include "shell/poll.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "shell/think.h"
#include "shell/tools.h"

#include <cstdio>
#include <cstring>
#include <string>

// Only lower-case file letters name squares ('E2E4' is no move).
static Move ParseTypedMove(const char* text) {
  if (text[0] < 'a' || text[0] > 'h' || text[2] < 'a' || text[2] > 'h') return 0;
  return ParseMoveText(text);
}

static int32_t NonNegative(int32_t v) { return v < 0 ? 0 : v; }

// The value token after token i, 0 when there is none.
static int32_t ValueAfter(int i, int n) { return i + 1 < n ? ReadDecimal(Tokens[i + 1]) : 0; }

// A depth limit below one ply asks for the shallowest search there is.
static int32_t SearchDepth(int32_t depth) { return depth < 1 ? 1 : depth; }

// Every "go" with arguments starts from clean limits, so that "go depth",
// "go nodes" and "go movetime" do not inherit an earlier clock; a plain "go"
// (xboard) keeps the clock that "level", "time", "st" and "sd" set.
void CommandGo(int n) {
  ForceMode = 0;
  GoPonder = 0;
  GoInfinite = 0;
  SearchMoveCount = 0;
  MateInMoves = 0;
  if (n > 1) {
    MovesToGo = 0;
    MoveTime = 0;
    MaxDepth = DEFAULT_MAX_DEPTH;
    Increment = 0;
    NodeLimit = 0;
    RemainingTime = NO_CLOCK;
  }
  // Clock and increment in milliseconds, kept only for the side to move;
  // the names are tried first, in this order.
  struct ClockToken {
    const char* name;
    int side;
    int32_t* value;
  };
  const ClockToken clockTokens[] = {
      {"btime", BLACK, &RemainingTime}, {"wtime", WHITE, &RemainingTime},
      {"binc", BLACK, &Increment},      {"winc", WHITE, &Increment}};
  for (int i = 1; i < n; i++) {
    const char* t = Tokens[i];
    const ClockToken* clock = nullptr;
    for (const ClockToken& c : clockTokens)
      if (MatchKeyword(c.name, t)) {
        clock = &c;
        break;
      }
    if (clock != nullptr) {
      if (thread_board.SideToMove == clock->side) *clock->value = NonNegative(ValueAfter(i, n));
      i++;
    } else if (MatchKeyword("movestogo", t)) {
      MovesToGo = NonNegative(ValueAfter(i, n));
      i++;
    } else if (MatchKeyword("depth", t)) {
      MaxDepth = SearchDepth(ValueAfter(i, n));
      i++;
    } else if (MatchKeyword("nodes", t)) {
      NodeLimit = NonNegative(ValueAfter(i, n));
      i++;
    } else if (MatchKeyword("movetime", t)) {
      // 0 is no limit; a negative time leaves only the shortest search.
      const int32_t v = ValueAfter(i, n);
      MoveTime = v < 0 ? 1 : v;
      i++;
    } else if (MatchKeyword("mate", t)) {
      // A mate in no moves or fewer is no mate limit.
      const int32_t v = ValueAfter(i, n);
      MateInMoves = v < 1 ? 0 : v > 500 ? 500 : v;
      i++;
    } else if (MatchKeyword("infinite", t)) {
      RemainingTime = INFINITE_TIME;
      GoInfinite = 1;
    } else if (MatchKeyword("searchmoves", t)) {
      for (int j = i + 1; j < n && SearchMoveCount < MAX_SEARCH_MOVES; j++) {
        if (!IsCoordinateMove(Tokens[j])) continue;
        const Move move = ParseTypedMove(Tokens[j]);
        if (move != 0) SearchMoves[SearchMoveCount++] = move;
      }
      break;
    } else if (MatchKeyword("ponder", t)) {
      GoPonder = 1;
    }
  }
  if (PositionRefused) {
    AnswerWithoutPosition();
    return;
  }
  ThinkAndMove();
}

// A "go ponder" whose search ended at its depth limit holds its move back;
// "ponderhit" or "stop" plays and announces it. Without such a move both
// commands do nothing, so that every "go" gets exactly one "bestmove".
static void ReleaseHeldMove() {
  if (!GoPonder) return;
  GoPonder = 0;
  const Move move = LastBestMove;
  char text[8], ponder[8];
  // The position may have changed since ("black", "undo"): a move that no
  // longer fits is announced but not played.
  const int played = move != 0 && IsLegalMove(move);
  if (played) make_move(move, 1);
  if (played && PonderMove != 0 && IsLegalMove(PonderMove)) {
    std::printf("bestmove %s ponder %s\n", MoveToString(text, move), MoveToString(ponder, PonderMove));
  } else {
    std::printf("bestmove %s\n", MoveToString(text, move));
  }
  std::fflush(stdout);
  // In UCI mode the board keeps the position the client sent.
  if (played && UciMode) unmake_move();
}

void CommandStop(int) { ReleaseHeldMove(); }
void CommandPonderhit(int) { ReleaseHeldMove(); }

// Seconds, with a decimal fraction ("0.1" is xboard's increment of a tenth
// of a second), to milliseconds, kept below NO_TIME_LIMIT.
static int32_t SecondsToMilliseconds(const char* text) {
  const int32_t s = NonNegative(ReadDecimal(text));
  if (s >= NO_TIME_LIMIT / 1000) return NO_TIME_LIMIT;
  int32_t ms = s * 1000;
  const char* dot = std::strchr(text, '.');
  if (dot != nullptr && std::strchr(text, '-') == nullptr) {
    int32_t scale = 100;
    for (const char* d = dot + 1; *d >= '0' && *d <= '9' && scale > 0; d++, scale /= 10) ms += (*d - '0') * scale;
  }
  return ms;
}

// xboard's clock values are centiseconds.
static int32_t CentisecondsToMilliseconds(int32_t cs) {
  cs = NonNegative(cs);
  return cs >= NO_TIME_LIMIT / 10 ? NO_TIME_LIMIT : cs * 10;
}

void CommandLevel(int n) {
  if (n <= 4) {
    if (n > 1) MovesToGo = NonNegative(ReadDecimal(Tokens[1]));
    if (n > 3) Increment = SecondsToMilliseconds(Tokens[3]);
  } else {
    MovesToGo = NonNegative(ReadDecimal(Tokens[1]));
    Increment = SecondsToMilliseconds(Tokens[4]);
  }
}

void CommandTime(int n) {
  if (n >= 2) RemainingTime = CentisecondsToMilliseconds(ReadDecimal(Tokens[1]));
}

void CommandSt(int n) {
  if (n >= 2) MoveTime = SecondsToMilliseconds(Tokens[1]);
}

void CommandSd(int n) {
  if (n >= 2) MaxDepth = SearchDepth(ReadDecimal(Tokens[1]));
}

void CommandForce(int) { ForceMode = 1; }
void CommandHint(int) {
  if (!UciMode) AnswerHint();
}
// Gives the move to a side. The moves played so far no longer fit a
// position with the other side to move (taking one back would corrupt the
// board), so the position is set up afresh from its own FEN text; a position
// whose side not to move would then be in check is refused as such.
static void SetSideToMove(int side) {
  if (thread_board.SideToMove == side) return;
  BuildFEN(MOVE_NONE);
  char fen[FEN_TEXT_SIZE];
  std::snprintf(fen, sizeof fen, "%s", FenText);
  char* field = std::strchr(fen, ' ');
  if (field == nullptr) return;
  field[1] = side == WHITE ? 'w' : 'b';
  SetUpPosition(fen);
}

void CommandWhite(int) { SetSideToMove(WHITE); }
void CommandBlack(int) { SetSideToMove(BLACK); }
void CommandEasy(int) { PonderActive = 0; }
void CommandHard(int) {
  if (Pondering) PonderActive = 1;
}
void CommandPost(int) { Post = 1; }
void CommandNoPost(int) { Post = 0; }

void CommandIsReady(int) {
  std::printf("readyok\n");
  std::fflush(stdout);
}

void CommandUci(int) {
  // UCI from here on, so the messages after "uciok" are info strings.
  UciMode = 1;
  PrintUciIdentification();
  PonderActive = 0;
}

void CommandXboard(int) {
  NodeLimit = 0;
  MaxDepth = DEFAULT_MAX_DEPTH;
  MovesToGo = 0;
  MoveTime = 0;
  MateInMoves = 0;
  UciMode = 0;
  PonderActive = Pondering;
}

// The protocol's defaults fit the engine (bare moves, "edit" to set up a
// position, no "ping"); without "done=1" xboard would wait out its feature
// timeout at every start.
void CommandProtover(int) {
  std::printf("feature done=1\n");
  std::fflush(stdout);
}

// A new game starts from a fresh engine: a suite or a match gets the same
// searches as from a new process with the same options.
void CommandUciNewGame(int) {
  LastBestMove = 0;
  // The game being left is learned as a draw unless it was learned already,
  // from the position in which the engine chose its last move: the board
  // keeps the position a UCI client sent, which is that one when the
  // engine searched it last; a move the engine played (in another mode)
  // is taken back first.
  if (UseBookLearning && BookFile != nullptr && !BookLearnedThisGame && GamePly > SetupPly) {
    if (thread_board.SideToMove != ComputerSide) {
      unmake_move();
      LearnBookGame(2);
    } else if (UciMode) {
      LearnBookGame(2);
    }
  }
  ForgetPreviousGame();
  ClearAllTables();
}

void CommandSetOption(int n) { SetUciOption(n); }
void CommandAnalyze(int) {
  AnalyzeActive = 1;
  AnalyzeMode();
  AnalyzeActive = 0;
}

void AnswerOpponentMove() {
  if (ForceMode) return;
  GoPonder = 0;
  GoInfinite = 0;
  SearchMoveCount = 0;
  ThinkAndMove();
}

static const char* const HelpPage1[] = {
    "analyze ................... Enters analyze mode",
    "black ..................... Sets black to move and engine side to white",
    "brd ....................... Prints a board",
    "bkm ....................... Prints book moves for current position",
    "easy ...................... Toggles pondering off",
    "edit ...................... Edit board position",
    "egtbstat .................. Displays current EGTB status",
    "epdevl <f> ................ Produces static evaluations for EPD-file <f>",
    "evl ....................... Shows static evaluation for current position",
    "force ..................... Toggles autoplay off",
    "go ........................ Starts search",
    "hard ...................... Toggles pondering on",
    "help ...................... Displays this help",
    "level <m> <t> <i> ......... Sets ICS time controls",
    "loadfen <e> ............... Sets FEN-position <e>",
    "moves ..................... Displays all legal moves with ranking priorities",
    "mvd ....................... Shows position flags",
    "new ....................... Starts a new game",
    "nopost .................... Toggles silent mode on",
};

static const char* const HelpPage2[] = {
    "perft <d> ................. Tests the move generator/make_move with depth <d>",
    "post ...................... Toggles silent mode off",
    "q[uit] .................... Exits Velmordex",
    "remove .................... Un-makes last moves of each side",
    "sd <d> .................... Sets max search depth to <d>",
    "st <t> .................... Sets max search time to <t>",
    "time <t> .................. Sets remaining game time in milliseconds to <t>",
    "uci ....................... UCI mode",
    "undo ...................... Un-makes last move of one side",
    "white ..................... Sets white to move and engine side to black\n",
};

void CommandHelp(int) {
  std::printf("Velmordex commands:\n");
  for (int i = 0; i < 78; i++) std::putchar('-');
  std::printf("\n\n");
  for (const char* line : HelpPage1) std::printf("%s\n", line);
  std::printf("\nPress <enter> to continue....");
  std::fflush(stdout);
  static char scratch[INPUT_BUFFER_SIZE];
  if (GetLine(1, scratch) < 0) ExitEngine(0);
  std::printf("\n");
  for (const char* line : HelpPage2) std::printf("%s\n", line);
  std::fflush(stdout);
}

// 1 when one side has no material left and the other at most a minor piece
// and no pawns.
static int InsufficientMaterial() {
  for (int c = WHITE; c <= BLACK; c++) {
    const int o = 1 - c;
    if (thread_board.Material[o] == 0 && thread_board.Material[c] <= 300 &&
        thread_board.PieceBB[PAWN][c] == 0) {
      return 1;
    }
  }
  return 0;
}

// The engine plays both sides of every position in "openings.epd".
void CommandDemo(int) {
  std::FILE* f = OpenRegularFile("openings.epd", "r");
  if (!f) {
    PrintMessage("Error opening file openings.epd...");
    return;
  }
  const int32_t savedPonder = PonderActive;
  PonderActive = 0;
  int game = 1;
  std::string line;
  while (ReadWholeLine(f, line)) {
    // An opening that is no position is skipped (reported on one line).
    line = line.substr(0, line.find_first_of("\r\n"));
    if (!SetUpPosition(line.c_str())) continue;
    std::printf("-------------- Game #%d --------------\n", game++);
    std::fflush(stdout);
    for (;;) {
      GoPonder = 0;
      SearchMoveCount = 0;
      // Real plies: the search may have dropped the record's oldest ones.
      const int ply = GamePly + DroppedPlies;
      ThinkAndMove();
      // Once the input has ended nobody watches: the engine quits.
      if (InputEnded) ExitEngine(0);
      if (GamePly + DroppedPlies == ply || InsufficientMaterial() || IsRepetitionDraw()) break;
      if (GamePly > 0 && GameHistory[GamePly - 1].Rule50 >= 100) break;
    }
  }
  PonderActive = savedPonder;
  std::fclose(f);
}

// Plays a legal typed move in analyze mode, or reports it.
static void PlayAnalyzedMove(Move move, const char* text, int announce) {
  KeepGameHistoryRoom();
  if (move != 0 && IsLegalMove(move)) {
    if (announce) {
      std::printf("move maked...\n");
      std::fflush(stdout);
    }
    make_move(move, 1);
  } else {
    std::printf("Illegal move: %s\n", text);
    std::fflush(stdout);
  }
}

void AnalyzeMode() {
  for (;;) {
    // 1.
    StartTime = Milliseconds();
    StopSearch = 0;
    TargetTime = MaxTime = NO_TIME_LIMIT;
    PollInterval = 50000;
    NewGameRequest = UndoRequest = ExitRequest = 0;
    OpponentMove = 0;
    // 2. The replies a typed move is looked up in.
    GenerateLegalMoves(PONDER_LIST_START);
    PonderReplyCount = MoveCount;
    MoveCount = 0;
    // 3.
    ThinkDepth(100, 0);
    // 4.-5. Requests that stopped the search.
    if (OpponentMove != 0) {
      char text[8];
      PlayAnalyzedMove(OpponentMove, MoveToString(text, OpponentMove), 0);
      continue;
    }
    if (NewGameRequest) {
      NewGame();
      continue;
    }
    if (ExitRequest) return;
    if (UndoRequest) {
      if (GamePly > SetupPly) unmake_move();
      continue;
    }
    // 6. The search ended by itself: wait for the next line. "exit", "new"
    //    and "undo" (xboard's words, as written) act here too, so analyze
    //    mode can always be left.
    for (;;) {
      if (GetLine(1, CommandLine) < 0) ExitEngine(0);
      const char* line = CommandLine;
      if (line[0] == '.') {
        std::printf("stat01: 0 0 0 0 0\n");
        std::fflush(stdout);
        continue;
      }
      if (FirstWordIs(line, "exit", LetterCase::Exact)) return;
      if (FirstWordIs(line, "new", LetterCase::Exact)) {
        NewGame();
        break;
      }
      if (FirstWordIs(line, "undo", LetterCase::Exact)) {
        if (GamePly > SetupPly) unmake_move();
        break;
      }
      if (IsQuitLine(line)) ExitEngine(0);
      if (IsCoordinateMove(line)) {
        PlayAnalyzedMove(ParseTypedMove(line), line, 1);
        break;
      }
    }
  }
}
