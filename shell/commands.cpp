// Command interpreter: the keyword table and the handlers of the position
// commands.
#include "shell/commands.h"

#include "board/fen.h"
#include "board/notation.h"
#include "board/perft.h"
#include "board/position.h"
#include "board/search_stack.h"
#include "eval/eval_dump.h"
#include "eval/eval_inputs.h"
#include "eval/setup_tables.h"
#include "eval/values_file.h"
#include "os/clock.h"
#include "os/messages.h"
#include "search/drivers.h"
#include "search/hash.h"
#include "search/root.h"
#include "search/shell_link.h"
#include "shell/book.h"
#include "shell/game_state.h"
#include "shell/input.h"
#include "shell/output.h"
#include "shell/play_commands.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "shell/tools.h"
#include "shell/values_search.h"
#include "tablebases/tb_state.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// What follows a matching entry: RETURN ends ExecuteCommand, CONTINUE goes on
// testing the following entries with the same line.
enum Then { RETURN, CONTINUE };

// A legal game move, with room made for it in the game record.
int GameMoveAllowed(Move move) {
  KeepGameHistoryRoom();
  return move != MOVE_NONE && IsLegalMove(move);
}

// Plays a game move (already found legal) and checks the position in debug builds.
void PlayGameMove(Move move) {
  make_move(move, 1);
  assert(PositionIsConsistent());
}

// The first five characters of text as a move word; 0 unless the text begins
// with a lower-case coordinate move (an upper-case file letter is not a move).
Move MoveFromText(const char* text) {
  if (!IsCoordinateMove(text)) return MOVE_NONE;
  if (text[0] < 'a' || text[0] > 'h' || text[2] < 'a' || text[2] > 'h') return MOVE_NONE;
  return ParseMoveText(text);
}

// The answer to a move that cannot be played; a UCI client, which should
// not have sent it, gets none.
void AnswerIllegalMove(const char* line) {
  if (UciMode) return;
  std::printf("Illegal move: %s\n", line);
  std::fflush(stdout);
}

// A typed move ("e2e4"): played when legal, then answered by the engine
// unless in force mode.
void CommandMove() {
  const Move move = MoveFromText(CommandLine);
  if (!GameMoveAllowed(move)) {
    AnswerIllegalMove(CommandLine);
    return;
  }
  PlayGameMove(move);
  AnswerOpponentMove();
}

// "pgneval [file]": the games of file, or of PGN_INPUT_FILE. The name is the
// rest of the line, blanks inside kept (those around it dropped).
void CommandPgnEval(int) {
  const char* rest = SkipBlanks(WordEnd(SkipBlanks(CommandLine)));
  size_t length = std::strlen(rest);
  while (length > 0 && IsBlank(rest[length - 1])) length--;
  ProcessPgnFile(length > 0 ? std::string(rest, length).c_str() : PGN_INPUT_FILE);
}
void CommandQuit(int) { ExitEngine(0); }
void CommandClean(int) { ClearAllTables(); }
// The pawn hash and the evaluation cache hold scores of the parameters
// before a load.
void ClearValueCaches() {
  ClearPawnHash();
  ClearEvalCache();
}

// The same search as at start-up, so that "reload" rereads the file the
// engine plays with wherever it lies, and names the file it took.
void CommandReload(int) {
  LoadFoundValues();
  ClearValueCaches();
  PrintValuesFileLine();
}
// "new", "loadfen" and "position" set up the position a later search is
// for, also after a refused "position" line.
void CommandNew(int) {
  PositionRefused = 0;
  NewGame();
}

void CommandReset(int) {
  // Book learning of the game being left: a draw for the engine's moves.
  if (UseBookLearning && BookFile && !BookLearnedThisGame && RootScores[0] == 0 &&
      thread_board.SideToMove != ComputerSide && GamePly > SetupPly) {
    unmake_move();
    LearnBookGame(2);
  }
  ForgetPreviousGame();
}

// "moves": the legal moves of the current position with their starting
// scores, in the order the search would try them at the root.
void CommandMoves(int) {
  const int saved = MoveCount;
  std::printf("-------------- Legal moves: ----------------\n\n");
  MoveCount = 0;
  // The list is built for the position on the board: the thinking line it
  // prints walks the principal variation from there, and must not take back
  // the game move that the last search played as if it were a root move.
  RootGamePly = GamePly;
  GenerateRootMoves();
  PrintFirstThinkingLine();
  char text[16];
  for (int i = 0; i < MoveCount; i++)
    std::printf("%s (%d); ", MoveToStringWithPiece(text, MoveStack[i].Move), int(MoveStack[i].Score));
  std::printf("\n");
  std::fflush(stdout);
  MoveCount = saved;
}
void CommandEdit(int) { EditBoard(); }

// "loadfen <fen>": the text after the keyword and every blank after it.
void CommandLoadFen(int) {
  PositionRefused = 0;
  SetUpPosition(SkipBlanks(WordEnd(SkipBlanks(CommandLine))));
}

void CommandEpdEval(int) { EpdEvaluate(Tokens[1]); }
void CommandSelfTest(int) { SelfTest(PGN_INPUT_FILE); }
// "perft d": leaves of the legal tree of depth d and the time taken. The
// depth is cut to what the history and the move stack hold.
void CommandPerft(int n) {
  MoveCount = 0;
  if (n <= 1) return;
  int depth = std::atoi(Tokens[1]);
  if (depth > PerftMaxDepth()) depth = PerftMaxDepth();
  // Start on a clock tick.
  const int64_t tick = GetClock();
  int64_t t0 = GetClock();
  while (t0 == tick) t0 = GetClock();
  PerftLeaves = 0;
  Perft(depth);
  const int64_t t1 = GetClock();
  const float seconds = float(t1 - t0) / 1000.0f;
  std::printf("total moves = %llu time = %.2f\n", (unsigned long long)PerftLeaves, seconds);
  std::fflush(stdout);
}

// Take-backs never go below the position that was set up.
void TakeBack() {
  if (GamePly > SetupPly) unmake_move();
}

void CommandRemove(int) {
  TakeBack();
  TakeBack();
}

void CommandBrd(int) { PrintBoard(); }
void CommandOtime(int) {}
void CommandEvl(int) { PrintEvaluation(); }
void CommandUndo(int) { TakeBack(); }
void CommandFritz(int) { FritzMode = 1; }

void CommandMvd(int) {
  std::printf("castling flags = %d\n", thread_board.CastlingRights);
  std::fflush(stdout);
}


// The learning-file keys of the position, then the book moves.
void CommandBkm(int) {
  const uint64_t key = thread_board.Key;
  std::printf("Current nhash1 = %d, nhash2 = %d\n", int32_t(uint32_t(key)), int32_t(uint32_t(key >> 16)));
  if (BookLoaded)
    PrintBookMoves();
  else
    std::printf("No book loaded...\n");
  std::fflush(stdout);
}

void CommandEgtbStat(int) {
  std::printf("UseEGTB = %s\ntb_path = %s\n", UseEGTB ? "TRUE" : "FALSE", tb_path);
  if (TbProbeLimit != 0)
    std::printf("%d piece EGTB files found\n", TbProbeLimit);
  else
    std::printf("EGTB files not found\n");
  std::fflush(stdout);
}

// "position startpos|fen <fen> [moves m1 m2 ...]". A line that sets up no
// position (none named, an illegal FEN) leaves no position to search: the
// board does not hold what the GUI sent, so every "go" answers without a
// move until the next position. The moves are played up to the first token
// that is not a legal move, which is reported: the moves after it were
// meant for a position the board does not hold.
void CommandPosition(int n) {
  LastBestMove = 0;
  PositionRefused = 1;
  int setUp = 0;
  if (n >= 2 && MatchKeyword("startpos", Tokens[1])) {
    NewGame();
    setUp = 1;
  } else if (n >= 2 && MatchKeyword("fen", Tokens[1])) {
    // The FEN runs from token 2 up to a "moves" token (or the end).
    static char fen[INPUT_BUFFER_SIZE];
    fen[0] = '\0';
    if (n > 2) {
      size_t end = std::strlen(CommandLine);
      for (int i = 2; i < n; i++)
        if (MatchKeyword("moves", Tokens[i])) {
          end = size_t(TokenOffsets[i]);
          break;
        }
      const size_t start = size_t(TokenOffsets[2]);
      std::memcpy(fen, CommandLine + start, end - start);
      fen[end - start] = '\0';
      for (size_t k = end - start; k > 0 && IsBlank(fen[k - 1]); k--) fen[k - 1] = '\0';
    }
    setUp = SetUpPosition(fen);
  } else {
    PrintMessage("Illegal position line (neither startpos nor fen): %s", CommandLine);
  }
  if (!setUp) return;
  PositionRefused = 0;
  if (n <= 3) return;
  int i = 2;
  while (i < n && !MatchKeyword("moves", Tokens[i])) i++;
  for (i++; i < n; i++) {
    const Move move = MoveFromText(Tokens[i]);
    if (!GameMoveAllowed(move)) {
      PrintMessage("Illegal move in position line: %s (it and the moves after it are not played)", Tokens[i]);
      return;
    }
    PlayGameMove(move);
  }
}

void CommandDebug(int) {}

struct CommandEntry {
  const char* keyword;  // nullptr: the coordinate-move entry
  void (*handler)(int tokenCount);
  Then then;
  // The fewest letters of the keyword that name it as a line's first word,
  // also before arguments; 0: the whole keyword.
  size_t shortest = 0;
};

// The keywords in their fixed order.
const CommandEntry CommandTable[] = {
    {"pgneval", CommandPgnEval, CONTINUE},
    // q[uit], as the help shows: "q", "qu" and "qui" are short forms.
    {"quit", CommandQuit, RETURN, 1},
    {"clean", CommandClean, RETURN},
    {"reload", CommandReload, RETURN},
    {nullptr, nullptr, RETURN},
    {"help", CommandHelp, RETURN},
    {"new", CommandNew, RETURN},
    {"post", CommandPost, RETURN},
    {"reset", CommandReset, RETURN},
    {"level", CommandLevel, RETURN},
    {"moves", CommandMoves, RETURN},
    {"edit", CommandEdit, RETURN},
    {"loadfen", CommandLoadFen, RETURN},
    {"epdevl", CommandEpdEval, RETURN},
    {"selftest", CommandSelfTest, RETURN},
    {"nopost", CommandNoPost, RETURN},
    {"perft", CommandPerft, RETURN},
    {"sd", CommandSd, RETURN},
    {"stop", CommandStop, RETURN},
    {"st", CommandSt, RETURN},
    {"go", CommandGo, RETURN},
    {"ponderhit", CommandPonderhit, CONTINUE},
    {"white", CommandWhite, RETURN},
    {"remove", CommandRemove, RETURN},
    {"analyze", CommandAnalyze, RETURN},
    {"black", CommandBlack, RETURN},
    {"force", CommandForce, RETURN},
    {"brd", CommandBrd, RETURN},
    {"time", CommandTime, RETURN},
    {"otime", CommandOtime, RETURN},
    {"easy", CommandEasy, RETURN},
    {"hard", CommandHard, RETURN},
    {"evl", CommandEvl, RETURN},
    {"undo", CommandUndo, RETURN},
    {"fritz", CommandFritz, CONTINUE},
    {"xboard", CommandXboard, RETURN},
    {"mvd", CommandMvd, RETURN},
    {"demo", CommandDemo, RETURN},
    {"bkm", CommandBkm, RETURN},
    {"ucinewgame", CommandUciNewGame, RETURN},
    {"uci", CommandUci, RETURN},
    {"setoption", CommandSetOption, RETURN},
    {"isready", CommandIsReady, RETURN},
    {"egtbstat", CommandEgtbStat, CONTINUE},
    {"position", CommandPosition, RETURN},
    {"protover", CommandProtover, RETURN},
    {"debug", CommandDebug, RETURN},
    {"hint", CommandHint, RETURN},
};

// The entry that the line's first word names, or nullptr: the keyword
// itself, or a short form of it that the entry allows ("q 5" quits as
// "quit 5" does, "quitter" is no short form).
const CommandEntry* EntryOfFirstWord(const char* line) {
  for (const CommandEntry& e : CommandTable)
    if (e.keyword && FirstWordIs(line, e.keyword, LetterCase::Folded, e.shortest)) return &e;
  return nullptr;
}

int IsFileLetter(char c) {
  const unsigned char f = LowerCaseMap[(unsigned char)c];
  return f >= 'a' && f <= 'h';
}

int IsRankDigit(char c) { return c >= '1' && c <= '8'; }

// 1 when the line begins with two squares ("e2e4...").
int IsCoordinateStart(const char* line) {
  return IsFileLetter(line[0]) && IsRankDigit(line[1]) && IsFileLetter(line[2]) && IsRankDigit(line[3]);
}

// The line without its leading and trailing blanks, as a pointer and a length.
const char* Trimmed(const char* line, size_t& length) {
  line = SkipBlanks(line);
  length = std::strlen(line);
  while (length > 0 && IsBlank(line[length - 1])) length--;
  return line;
}

// 1 when the line is one move in standard algebraic notation ("Nf3",
// "exd5", "e8=Q+", "O-O"); the engine reads only coordinate moves.
int IsSanMove(const char* line) {
  size_t n;
  const char* p = Trimmed(line, n);
  while (n > 0 && std::strchr("+#!?", p[n - 1])) n--;
  const auto castle = [&](const char* text) { return n == std::strlen(text) && std::strncmp(p, text, n) == 0; };
  if (castle("O-O") || castle("O-O-O") || castle("0-0") || castle("0-0-0")) return 1;
  if (n > 0 && std::strchr("KQRBN", p[0])) p++, n--;
  // The promotion piece, with or without '='.
  if (n >= 3 && std::strchr("QRBNqrbn", p[n - 1]) && (p[n - 2] == '=' || IsRankDigit(p[n - 2]))) {
    n--;
    if (p[n - 1] == '=') n--;
  }
  // The target square, after an optional file, rank and capture mark.
  if (n < 2 || p[n - 2] < 'a' || p[n - 2] > 'h' || !IsRankDigit(p[n - 1])) return 0;
  size_t i = 0;
  if (i < n - 2 && p[i] >= 'a' && p[i] <= 'h') i++;
  if (i < n - 2 && IsRankDigit(p[i])) i++;
  if (i < n - 2 && (p[i] == 'x' || p[i] == ':' || p[i] == '-')) i++;
  return i == n - 2;
}

// 1 for a move in algebraic notation that is not also a coordinate move:
// the engine answers it, it never plays it.
int IsAlgebraicOnly(const char* line) { return IsSanMove(line) && !IsCoordinateStart(line); }

// The xboard commands the engine has nothing to do for: they are taken
// without an answer, where any other line that matches no command gets one.
int IsSilentWord(const char* word) {
  static const char* const words[] = {"accepted", "rejected", "result", "computer", "otim", "random", "name",
                                      "rating",   "ics",      "draw",   "exit"};
  // The empty line, and xboard's "." and "?", which are no words.
  if (!std::strcmp(word, "") || !std::strcmp(word, ".") || !std::strcmp(word, "?")) return 1;
  for (const char* w : words)
    if (FirstWordIs(word, w, LetterCase::Folded)) return 1;
  return 0;
}

// xboard's answers to what it sent wrongly; the console gives the same. A
// UCI client gets no answer to a line it should not have sent.
void AnswerUnknown(const char* line) {
  if (UciMode) return;
  std::printf("Error (unknown command): %s\n", line);
  std::fflush(stdout);
}

}  // namespace

int IsStrayLetter(const char* line) {
  size_t length;
  const char* p = Trimmed(line, length);
  const unsigned char c = LowerCaseMap[(unsigned char)*p];
  return length == 1 && c >= 'a' && c <= 'z' && !EntryOfFirstWord(p);
}

void ExecuteCommand() {
  const char* line = CommandLine;
  if (RefusedLine(line)) return;
  const int n = MatchKeyword("level", line) ? Tokenize(line, " :") : Tokenize(line, " ");

  // An exact match of the first word wins ("uci" is not "ucinewgame").
  if (const CommandEntry* e = EntryOfFirstWord(Tokens[0])) {
    e->handler(n);
    return;
  }

  // A stray key starts nothing, and a move in algebraic notation is no
  // command either ("Qh5" must not quit).
  if (IsStrayLetter(line)) {
    AnswerUnknown(line);
    return;
  }
  if (IsAlgebraicOnly(line)) {
    AnswerIllegalMove(line);
    return;
  }

  bool matched = false;
  for (const CommandEntry& e : CommandTable) {
    if (!e.keyword) {
      // A line beginning with two squares is a move.
      if (IsCoordinateStart(line)) {
        CommandMove();
        return;
      }
      continue;
    }
    if (!MatchKeyword(e.keyword, line)) continue;
    matched = true;
    e.handler(n);
    if (e.then == RETURN) return;
  }
  if (matched) return;
  if (IsFileLetter(line[0]) && IsRankDigit(line[1])) AnswerIllegalMove(line);
  else if (!IsSilentWord(Tokens[0])) AnswerUnknown(line);
}

int IsQuitLine(const char* line) {
  const CommandEntry* e = EntryOfFirstWord(line);
  return e && e->handler == CommandQuit;
}

int IsCommand(const char* line) {
  // The first word as ExecuteCommand takes it.
  if (EntryOfFirstWord(line)) return 1;
  // Lines ExecuteCommand only answers.
  if (IsStrayLetter(line)) return 0;
  if (IsAlgebraicOnly(line)) return 0;
  for (const CommandEntry& e : CommandTable)
    if (e.keyword && MatchKeyword(e.keyword, line)) return 1;
  return IsCoordinateStart(line);
}

// Edit mode works on a copy of the men and sets the edited board up through
// LoadFEN when it is left, so that the set-up checks apply: a board without
// exactly one king per colour, with a pawn on the first or last rank or with
// the side not to move in check is refused ("Illegal FEN: ..." names it) and
// the previous position stays. Castling rights follow king and rooks as FEN
// castling letters do; the side to move stays.
void EditBoard() {
  int code[64], side[64];
  for (int sq = 0; sq < 64; sq++) {
    code[sq] = thread_board.Board[sq];
    side[sq] = ((thread_board.Pieces[BLACK] >> sq) & 1) ? BLACK : WHITE;
  }
  int colour = WHITE;
  for (;;) {
    const int c = GetInputChar();
    if (c < 0 || c == '.') break;
    const int ch = LowerCaseMap[c];
    if (ch == '\n' || ch == '\r' || IsBlank(char(ch))) continue;
    if (ch == 'c') {
      colour ^= 1;
      continue;
    }
    if (ch == '#') {
      for (int& k : code) k = NO_PIECE;
      continue;
    }
    int piece = -1;
    switch (ch) {
      case 'p': piece = PAWN; break;
      case 'n': piece = KNIGHT; break;
      case 'b': piece = BISHOP; break;
      case 'r': piece = ROOK; break;
      case 'q': piece = QUEEN; break;
      case 'k': piece = KING; break;
      case 'x': piece = NO_PIECE; break;
    }
    if (piece < 0) {
      std::printf("Error\n");
      std::fflush(stdout);
      continue;
    }
    const int f = GetInputChar();
    if (f < 0) break;
    const int r = (LowerCaseMap[f] >= 'a' && LowerCaseMap[f] <= 'h') ? GetInputChar() : 0;
    if (r < 0) break;
    const int file = LowerCaseMap[f] - 'a', rank = r - '1';
    if (file < 0 || file > 7 || rank < 0 || rank > 7) {
      std::printf("Error\n");
      std::fflush(stdout);
      continue;
    }
    // A colour has one king: a new one replaces the old.
    if (piece == KING)
      for (int sq = 0; sq < 64; sq++)
        if (code[sq] == KING && side[sq] == colour) code[sq] = NO_PIECE;
    code[rank * 8 + file] = piece;
    side[rank * 8 + file] = colour;
  }

  // The edited board as FEN text: every castling letter (the set-up keeps
  // those whose king and rook stand at home), no en-passant square.
  char fen[96];
  int n = 0;
  for (int rank = 7; rank >= 0; rank--) {
    int empty = 0;
    for (int file = 0; file < 8; file++) {
      const int sq = rank * 8 + file;
      if (code[sq] == NO_PIECE) {
        empty++;
        continue;
      }
      if (empty) fen[n++] = char('0' + empty);
      empty = 0;
      fen[n++] = char(side[sq] == WHITE ? PIECE_LETTERS[code[sq]] : LowerCaseMap[int(PIECE_LETTERS[code[sq]])]);
    }
    if (empty) fen[n++] = char('0' + empty);
    if (rank) fen[n++] = '/';
  }
  std::snprintf(fen + n, sizeof fen - size_t(n), " %c KQkq -", thread_board.SideToMove == WHITE ? 'w' : 'b');
  if (!SetUpPosition(fen)) return;
  std::memset(HistoryTable, 0, sizeof HistoryTable);
  ClearKillers();
  SearchAge = int16_t(SearchAge + 3);
}

void ClearAllTables() {
  ClearTransTable();
  ClearPawnHash();
  ClearEvalCache();
  // The whole search stack, killers included: a quiescence node files its
  // cut-off move under the threat move of its ply, which only the full
  // search writes, so the records keep threats of the last search; a search
  // of the same position would find them again and order its moves by them.
  std::memset(static_cast<void*>(SearchStack), 0, sizeof SearchStack);
  std::memset(HistoryTable, 0, sizeof HistoryTable);
  std::memset(EvasionSlots, 0, sizeof EvasionSlots);
  std::memset(FollowUpMoves, 0, sizeof FollowUpMoves);
  std::memset(CounterMoves, 0, sizeof CounterMoves);
  std::memset(ThreatReplies, 0, sizeof ThreatReplies);
  ClearCaptureHistory();
  LastScore = LastScoreSide = 0;
  // The throttle of the UCI info lines: a line prints its principal
  // variation, whose walk through the table refreshes the entries' ages, so
  // it too must start as in a fresh process for the same search.
  LastInfoNodes = 0;
  // The lazy-evaluation margins of the last search: the root evaluation of
  // the next search reads them before it sets its own.
  ResetLazyEvalMargins();
}

void ReloadValuesFrom(const char* path) {
  LoadValuesFrom(path);
  ClearValueCaches();
}

int SetTablebasePath(const char* text) { return SetTablebasePathFrom(text, nullptr, 0); }

void SelfTest(const char* path) {
  // BuildPieceSquareTables, then the two left-right symmetric parameter tables
  // (the connected-pawn placement, which every load already repeats).
  BuildPieceSquareTables();
  ClearAllTables();
  ProcessPgnFile(path);
}
