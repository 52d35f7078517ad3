// EPD evaluation tool and the PGN reader.
#define _FILE_OFFSET_BITS 64
#include "shell/tools.h"

#include "board/fen.h"
#include "board/notation.h"
#include "board/position.h"
#include "eval/eval_inputs.h"
#include "eval/evaluate.h"
#include "os/files.h"
#include "os/messages.h"
#include "search/drivers.h"
#include "search/shell_link.h"
#include "shell/game_state.h"
#include "shell/input.h"
#include "shell/startup.h"

#include <cstdio>
#include <cstring>
#include <string>

char SanToken[SAN_TOKEN_SIZE];
int32_t PgnPlyCount = 0;
int32_t PgnResult = PGN_RESULT_NONE;

static FILE* PgnFile = nullptr;
static FILE* TrainingFile = nullptr;
static int PgnGameBroken = 0;
static int PgnFenRejected = 0;  // the game's FEN tag was refused: the game is broken
static int PgnProgressShown = 0;  // the progress line is the last one printed

// ---------------------------------------------------------------------------
// "epdevl": one line "<line as read>;<score>" per EPD line in "out.epd". A
// line that is no position gets no score: "<line as read>;" alone.

// Sets up the position of an EPD line without its line end (so that a
// rejected line is reported on one line); 1 when it was accepted.
static int LoadEpdLine(const std::string& line) {
  return SetUpPosition(line.substr(0, line.find_first_of("\r\n")).c_str());
}

bool ReadWholeLine(FILE* in, std::string& line) {
  line.clear();
  int c;
  while ((c = fgetc(in)) != EOF) {
    line += char(c);
    if (c == '\n') break;
  }
  return !line.empty();
}

void EpdEvaluate(const char* path) {
  // 1. Both files, or nothing.
  FILE* in = OpenRegularFile(path, "r");
  if (!in) return;
  FILE* out = OpenRegularFile(EPD_OUTPUT_FILE, "w");
  if (!out) {
    fclose(in);
    return;
  }
  // 2. Each line, whole: set up, evaluate for the side to move, write the
  //    line as read and the score.
  std::string line;
  while (ReadWholeLine(in, line)) {
    fwrite(line.data(), 1, line.size(), out);
    if (!LoadEpdLine(line)) {
      fprintf(out, ";\n");
      continue;
    }
    ComputerSide = thread_board.SideToMove;
    int score = -32700;
    EvaluatePosition(&score);
    fprintf(out, ";%d\n", score);
  }
  // 3. Close both.
  fclose(in);
  fclose(out);
}

// ---------------------------------------------------------------------------
// PGN reader steps. Each reads the open PGN file and returns 1 at its end.

static int PeekChar() {
  int c = fgetc(PgnFile);
  if (c != EOF) ungetc(c, PgnFile);
  return c;
}

// Moves the file position back by n characters.
static void StepBack(int n) { fseeko(PgnFile, -int64_t(n), SEEK_CUR); }

// Reads up to and including c.
static int SkipToChar(int c) {
  for (;;) {
    int x = fgetc(PgnFile);
    if (x == EOF) return 1;
    if (x == c) return 0;
  }
}

// Reads up to and including the first '1' or '['.
static int SkipToMovesOrTag() {
  for (;;) {
    int x = fgetc(PgnFile);
    if (x == EOF) return 1;
    if (x == '1' || x == '[') return 0;
  }
}

// Starts the next game: skips to and over its first '['.
static int NextGame() {
  PgnPlyCount = 0;
  return SkipToChar('[');
}

// Skips a comment in braces that starts at the next character (comments
// do not nest in PGN; an inner '{' is counted all the same).
static int SkipComment() {
  int depth = 0;
  for (;;) {
    int x = fgetc(PgnFile);
    if (x == EOF) return 1;
    if (x == '{') depth++;
    if (x == '}' && --depth <= 0) return 0;
  }
}

// Skips a variation in parentheses that starts at the next character, with
// nested variations; a comment inside it may hold parentheses of its own.
static int SkipVariation() {
  int depth = 0;
  for (;;) {
    int x = fgetc(PgnFile);
    if (x == EOF) return 1;
    if (x == '{') {
      ungetc(x, PgnFile);
      if (SkipComment()) return 1;
      continue;
    }
    if (x == '(') depth++;
    if (x == ')' && --depth <= 0) return 0;
  }
}

// 1 when name begins with the letters of keyword, without regard to case.
static int TagNameIs(const char* name, const char* keyword) {
  for (; *keyword; name++, keyword++)
    if (LowerCaseMap[uint8_t(*name)] != LowerCaseMap[uint8_t(*keyword)]) return 0;
  return 1;
}

// Reads one tag pair: 1 at the end of the file, 2 when another tag follows,
// 3 when the moves begin.
static int ReadTagPair() {
  // 1. The opening bracket.
  if (PeekChar() == '[') fgetc(PgnFile);

  // 2. The name up to the first blank; only 32 characters are kept.
  char name[33];
  int length = 0, c;
  for (;;) {
    c = fgetc(PgnFile);
    if (c == EOF) return 1;
    if (c == ']') return 2;
    if (c == ' ') break;
    if (length < 32) {
      name[length++] = char(c);
      continue;
    }
    if (c < ' ') break;  // an over-long name ends at a control character
  }
  name[length] = 0;

  // 3. Blanks before the value.
  do {
    c = fgetc(PgnFile);
    if (c == EOF) return 1;
  } while (c == ' ');
  if (c == ']') return 2;

  // 4. The value up to ']', 510 characters kept.
  char value[511];
  length = 0;
  while (c != ']') {
    if (length < 510) value[length++] = char(c);
    c = fgetc(PgnFile);
    if (c == EOF) return 1;
  }
  value[length] = 0;

  // 5. The tags the reader uses.
  const char* v = value;
  if (TagNameIs(name, "Result")) {
    if (*v == '"') v++;
    if (v[0] == '*')
      PgnResult = PGN_RESULT_NONE;
    else if (v[0] == '1' && v[1] == '-')
      PgnResult = PGN_RESULT_WHITE_WINS;
    else if (v[0] == '1' && v[1] == '/')
      PgnResult = PGN_RESULT_DRAW;
    else if (v[0] == '0' && v[1] == '-')
      PgnResult = PGN_RESULT_BLACK_WINS;
  } else if (TagNameIs(name, "PlyCount")) {
    if (*v == ' ') v++;
    if (*v == '"') v++;
    int n = 0;
    while (*v >= '0' && *v <= '9' && n < 100000000) n = n * 10 + (*v++ - '0');
    PgnPlyCount = n;
  } else if (TagNameIs(name, "FEN")) {
    if (*v == ' ') v++;
    if (*v == '"') v++;
    // The tag's closing quote is no part of the position.
    size_t n = strlen(v);
    if (n > 0 && v[n - 1] == '"') value[v - value + n - 1] = 0;
    if (!SetUpPosition(v)) PgnFenRejected = 1;
  }

  // 6. What follows the tag.
  do {
    c = fgetc(PgnFile);
    if (c == EOF) return 1;
  } while (c <= ' ');
  ungetc(c, PgnFile);
  return c == '[' ? 2 : 3;
}

// Drops move numbers, dots, result marks, annotation glyphs and white
// space, stopping in front of anything else. A castling written with zeros
// ("0-0") is left for the move reader.
static int SkipMoveNumber() {
  for (;;) {
    int c = fgetc(PgnFile);
    if (c == EOF) return 1;
    if (c == '0') {
      int c2 = fgetc(PgnFile);
      int c3 = c2 == EOF ? EOF : fgetc(PgnFile);
      int read = (c2 != EOF) + (c3 != EOF);
      if (c2 == '-' && c3 == '0') {
        StepBack(3);
        return 0;
      }
      StepBack(read);
      continue;
    }
    if (c < ' ' || strchr(" !#$*+-./?\\123456789", c)) continue;
    ungetc(c, PgnFile);
    return 0;
  }
}

static int IsSanChar(int c) {
  return (c >= 'a' && c <= 'h') || (c >= '0' && c <= '8') || (c && strchr("-:=BKNOQRx", c));
}

// The progress line ends in a carriage return, so that the next one is
// written over it; a message after it begins a line of its own.
static void EndProgressLine() {
  if (!PgnProgressShown) return;
  PgnProgressShown = 0;
  printf("\n");
}

// Reads a move into SanToken; the character that ends it is consumed. A
// token of 15 characters ends the program.
static int ReadSanToken() {
  int length = 0;
  for (;;) {
    int c = fgetc(PgnFile);
    if (c == EOF) return 1;
    if (!IsSanChar(c)) break;
    SanToken[length++] = char(c);
    if (length == SAN_TOKEN_SIZE - 1) {
      SanToken[length] = 0;
      EndProgressLine();
      PrintMessage("Error parsing move (move too long): %s...", SanToken);
      ExitEngine(2);
    }
  }
  SanToken[length] = 0;
  return 0;
}

// Drops the first character of SanToken.
static void ShiftToken() { memmove(SanToken, SanToken + 1, strlen(SanToken)); }

static int PieceOfLetter(int c) {
  switch (c) {
    case 'B': return BISHOP;
    case 'R': return ROOK;
    case 'K': return KING;
    case 'Q': return QUEEN;
    case 'N': return KNIGHT;
    case 'P': return PAWN;
    default: return NO_PIECE;
  }
}

// Appends the training line of the current position and the quiet move to
// be played; the result is from the side to move's point of view.
static void WriteTrainingLine(Move move) {
  if (!TrainingFile) TrainingFile = OpenRegularFile(PGN_TRAINING_FILE, "a");
  if (!TrainingFile) return;
  int result = 0;
  if (PgnResult == PGN_RESULT_WHITE_WINS) result = thread_board.SideToMove == WHITE ? 1 : 2;
  if (PgnResult == PGN_RESULT_BLACK_WINS) result = thread_board.SideToMove == BLACK ? 1 : 2;
  char moveText[8];
  BuildFEN(MOVE_NONE);
  fprintf(TrainingFile, "%s;%s;%d;%d;%d\n", FenText, MoveToStringNoPromotion(moveText, move), PgnPlyCount - GamePly,
          PgnPlyCount, result);
}

// Finds the move of SanToken among the legal moves and plays it. An
// unrecognised or ambiguous move marks the game broken.
static void PlaySanMove() {
  // 1. The rest of a broken game is skipped.
  if (PgnGameBroken) return;

  // 2. Capture marks and '=' out.
  char asRead[SAN_TOKEN_SIZE];
  snprintf(asRead, sizeof asRead, "%s", SanToken);
  int capture = 0, n = 0;
  for (const char* p = asRead; *p; p++) {
    if (*p == 'x' || *p == ':')
      capture = 1;
    else if (*p != '=')
      SanToken[n++] = *p;
  }
  SanToken[n] = 0;

  // 3.-4. The components the token gives; -1 = not given.
  int piece = PAWN, fromFile = -1, fromRank = -1, toFile = -1, toRank = -1, promotion = -1;
  int side = thread_board.SideToMove;
  if ((SanToken[0] == 'O' || SanToken[0] == '0') && n >= 3 && (SanToken[2] == 'O' || SanToken[2] == '0')) {
    piece = -1;  // any man on the king's square
    fromFile = 4;
    fromRank = side == WHITE ? 0 : 7;
    toFile = SanToken[3] == '-' ? 2 : 6;
    toRank = fromRank;
  } else {
    if (PieceOfLetter(SanToken[0]) != NO_PIECE) {
      piece = PieceOfLetter(SanToken[0]);
      ShiftToken();
    }
    int len = int(strlen(SanToken));
    if (len > 0 && PieceOfLetter(SanToken[len - 1]) != NO_PIECE) promotion = PieceOfLetter(SanToken[--len]);
    // Squares: files and ranks in order; the last file and rank are the
    // to-square, what comes before them the from-square.
    int files[4], ranks[4], kinds[4], count = 0, bad = 0;
    for (int i = 0; i < len; i++) {
      char c = SanToken[i];
      if (c >= 'a' && c <= 'h') {
        if (count == 4) { bad = 1; break; }
        kinds[count] = 0, files[count++] = c - 'a';
      } else if (c >= '1' && c <= '8') {
        if (count == 4) { bad = 1; break; }
        kinds[count] = 1, ranks[count++] = c - '1';
      }
    }
    if (!bad && count >= 2 && kinds[count - 2] == 0 && kinds[count - 1] == 1) {
      toFile = files[count - 2];
      toRank = ranks[count - 1];
      for (int i = 0; i < count - 2; i++) {
        if (kinds[i] == 0 && fromFile < 0 && fromRank < 0)
          fromFile = files[i];
        else if (kinds[i] == 1 && fromRank < 0)
          fromRank = ranks[i];
        else
          bad = 1;
      }
    }
    if (bad) toFile = -1;
  }

  // 5. Walk the legal moves.
  Move found = MOVE_NONE;
  if (toFile >= 0 && GamePly < MAX_GAME_MOVES) {
    int saved = MoveCount;
    GenerateLegalMoves(LEGALITY_LIST_START);
    int end = MoveCount;
    MoveCount = saved;
    for (int k = LEGALITY_LIST_START; k < end; k++) {
      Move m = MoveStack[k].Move;
      int from = MOVE_FROM(m), to = MOVE_TO(m);
      if (piece >= 0 && MOVE_PIECE(m) != piece) continue;
      if (fromFile >= 0 && (from & 7) != fromFile) continue;
      if (fromRank >= 0 && (from >> 3) != fromRank) continue;
      if ((to & 7) != toFile || (to >> 3) != toRank) continue;
      if (promotion >= 0 && MOVE_PROMOTION(m) != promotion) continue;
      int enPassant = MOVE_PIECE(m) == PAWN && (from & 7) != (to & 7) && MOVE_CAPTURED(m) == NO_PIECE;
      if (capture && MOVE_CAPTURED(m) == NO_PIECE && !enPassant) continue;
      // 6. Every further match is an ambiguity; the last one counts.
      if (found != MOVE_NONE) {
        char a[8], b[8];
        EndProgressLine();
        PrintMessage("Ambiguous move: %s... [%s, %s]", asRead, MoveToStringWithPiece(a, found),
                     MoveToStringWithPiece(b, m));
        PgnGameBroken = 1;
      }
      found = m;
    }
  }

  // 7. Nothing matches.
  if (found == MOVE_NONE) {
    EndProgressLine();
    PrintMessage("Can't recognize: %s...", asRead);
    PgnGameBroken = 1;
    return;
  }

  // 8. A training line for a quiet move of a decided game, then the move.
  int enPassant = MOVE_PIECE(found) == PAWN && (MOVE_FROM(found) & 7) != (MOVE_TO(found) & 7) &&
                  MOVE_CAPTURED(found) == NO_PIECE;
  if (PgnResult != PGN_RESULT_NONE && GamePly != 0 && MOVE_CAPTURED(found) == NO_PIECE &&
      !MOVE_IS_PROMOTION(found) && !enPassant)
    WriteTrainingLine(found);
  make_move(found, 1);
}

// Ends the PGN run: closes the input and the training file.
static void ClosePgnFiles() {
  if (PgnFile) fclose(PgnFile);
  PgnFile = nullptr;
  if (TrainingFile) fclose(TrainingFile);
  TrainingFile = nullptr;
}

// Plays through every game of a PGN file.
void ProcessPgnFile(const char* path) {
  // 1. The file.
  PgnFile = OpenRegularFile(path, "rb");
  if (!PgnFile) {
    PrintMessage("Error opening file %s...", path);
    return;
  }
  PgnProgressShown = 0;
  int games = 0;
  // 2. Each game: its tags.
  while (!NextGame()) {
    PgnResult = PGN_RESULT_NONE;
    PgnFenRejected = 0;
    NewGame();
    int r;
    while ((r = ReadTagPair()) != 3)
      if (r == 1) return ClosePgnFiles();

    // 3. Up to the moves.
    if (PeekChar() == '{' && SkipComment()) return ClosePgnFiles();
    if (SkipToMovesOrTag()) return ClosePgnFiles();
    StepBack(1);
    PgnGameBroken = PgnFenRejected;  // a game without its position is skipped

    // 4. The moves, up to the next game's '['.
    for (;;) {
      if (SkipMoveNumber()) return ClosePgnFiles();
      if (PeekChar() == '[') break;
      if (ReadSanToken()) return ClosePgnFiles();
      PlaySanMove();
      for (int64_t before = -1; before != ftello(PgnFile);) {
        before = ftello(PgnFile);
        if (SkipMoveNumber()) return ClosePgnFiles();
        int c = PeekChar();
        if (c == '{' && SkipComment()) return ClosePgnFiles();
        if (c == '(' && SkipVariation()) return ClosePgnFiles();
      }
    }

    // 5. Progress.
    games++;
    if (games % 100 == 0) {
      printf("Processed %d games, hit/game = %1.3f...              \r", games, 0.0 / games);
      fflush(stdout);
      PgnProgressShown = 1;
    }
  }
  // 6. The end of the file.
  ClosePgnFiles();
}
