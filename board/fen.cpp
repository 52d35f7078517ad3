// Position set-up and FEN.
#include "board/fen.h"

#include "board/attacks.h"
#include "board/position.h"
#include "board/words.h"
#include "board/zobrist.h"

#include <cstdio>
#include <cstring>

char FenText[FEN_TEXT_SIZE];
int32_t FenTextLength;
int32_t SetupPly;

void SetInitialPosition() {
  GamePly = 0;
  SetupPly = 0;
  DroppedPlies = 0;
  ClearBoard();
  static constexpr int backRank[8] = {ROOK, KNIGHT, BISHOP, QUEEN, KING, BISHOP, KNIGHT, ROOK};
  for (int f = 0; f < 8; f++) PutPiece(f, WHITE, backRank[f]);
  for (int f = 0; f < 8; f++) PutPiece(8 + f, WHITE, PAWN);
  for (int f = 0; f < 8; f++) PutPiece(56 + f, BLACK, backRank[f]);
  for (int f = 0; f < 8; f++) PutPiece(48 + f, BLACK, PAWN);
  // 3. Side, rights and the search limits of a new game.
  thread_board.KingSquare[WHITE] = 4;
  thread_board.KingSquare[BLACK] = 60;
  thread_board.SideToMove = WHITE;
  thread_board.CastlingRights = 15;
}

static int CodeOfFenLetter(char c) {
  switch (c) {
    case 'K': case 'k': return KING;
    case 'N': case 'n': return KNIGHT;
    case 'P': case 'p': return PAWN;
    case 'R': case 'r': return ROOK;
    case 'B': case 'b': return BISHOP;
    case 'Q': case 'q': return QUEEN;
  }
  return NO_PIECE;
}

// Reads the decimal digits from p up to end, held at MAX_FEN_CLOCK, into
// *clock. Returns 0, leaving *clock alone, when the text is empty or holds
// anything but digits (a sign, a point, a letter).
static int ReadClock(const char* p, const char* end, int32_t* clock) {
  if (p == end) return 0;
  int32_t v = 0;
  for (; p < end; p++) {
    if (*p < '0' || *p > '9') return 0;
    v = v * 10 + (*p - '0');
    if (v > MAX_FEN_CLOCK) v = MAX_FEN_CLOCK;
  }
  *clock = v;
  return 1;
}

// Reads the halfmove clock of EPD operations ("bm Kd7; hmvc 12; id \"x\";")
// into *clock: the operand of "hmvc", 0 without one. A ';' inside a quoted
// operand ends no operation. Returns 0 when hmvc's operand is no number.
static int ReadEpdClock(const char* p, int32_t* clock) {
  *clock = 0;
  while (*p) {
    p = SkipBlanks(p);
    const char* opcode = p;
    while (*p && !IsBlank(*p) && *p != ';') p++;
    const bool hmvc = p - opcode == 4 && std::strncmp(opcode, "hmvc", 4) == 0;
    const char* operand = SkipBlanks(p);
    bool quoted = false;
    for (; *p && (quoted || *p != ';'); p++)
      if (*p == '"') quoted = !quoted;
    if (hmvc) {
      const char* end = p;
      while (end > operand && IsBlank(end[-1])) end--;
      if (!ReadClock(operand, end, clock)) return 0;
    }
    if (*p == ';') p++;
  }
  return 1;
}

int LoadFEN(const char* text) {
  // 1-2. Placement into a scratch board, checked before anything changes:
  //      eight ranks of eight squares, written with the twelve piece
  //      letters and the digits 1-8 (never two digits in a row). Any other
  //      byte refuses the text: skipping it would set up a position nobody
  //      sent.
  int code[64] = {}, colour[64] = {};
  int men[2] = {0, 0}, kings[2] = {0, 0}, pawns[2] = {0, 0};
  int rank = 7, file = 0, bad = 0, afterDigit = 0;
  const char* p = text;
  for (; *p && !IsBlank(*p); p++) {
    const char c = *p;
    if (c >= '1' && c <= '8') {
      if (afterDigit) bad = 1;
      file += c - '0';
      if (file > 8) bad = 1;
      afterDigit = 1;
    } else if (c == '/') {
      if (file != 8 || --rank < 0) bad = 1;
      file = 0;
      afterDigit = 0;
    } else if (const int k = CodeOfFenLetter(c)) {
      if (file > 7) {
        bad = 1;
      } else {
        const int side = (c >= 'a') ? BLACK : WHITE, sq = rank * 8 + file;
        code[sq] = k;
        colour[sq] = side;
        men[side]++;
        if (k == KING) kings[side]++;
        if (k == PAWN) {
          pawns[side]++;
          if (rank == 0 || rank == 7) bad = 1;
        }
        file++;
      }
      afterDigit = 0;
    } else {
      bad = 1;
    }
    if (bad) break;
  }
  if (rank != 0 || file != 8) bad = 1;
  for (int side = 0; side < 2; side++)
    if (kings[side] != 1 || pawns[side] > 8 || men[side] > 16) bad = 1;
  if (bad) {
    return 0;
  }

  // 3. Side to move: "w" or "b" alone (a text cut short reads as "w - -").
  p = SkipBlanks(p);
  int side = WHITE;
  if (*p) {
    if ((*p != 'w' && *p != 'b') || FieldEnd(p) != p + 1) return 0;
    side = *p == 'w' ? WHITE : BLACK;
    p++;
  }
  // 4. Castling letters; others (Shredder-FEN's files) are ignored, and a
  //    field that starts with '-' grants nothing.
  p = SkipBlanks(p);
  int rights = 0;
  if (*p == '-') {
    p = FieldEnd(p);
  } else {
    for (; *p && !IsBlank(*p); p++) {
      if (*p == 'K') rights |= CASTLE_WHITE_SHORT;
      if (*p == 'Q') rights |= CASTLE_WHITE_LONG;
      if (*p == 'k') rights |= CASTLE_BLACK_SHORT;
      if (*p == 'q') rights |= CASTLE_BLACK_LONG;
    }
  }
  // 5. En passant: the double push that allows it, when a pawn made it.
  //    Only a field of one square counts ("e34" is no square).
  p = SkipBlanks(p);
  Move push = MOVE_NONE;
  if (p[0] >= 'a' && p[0] <= 'h' && p[1] >= '1' && p[1] <= '8' && FieldEnd(p) == p + 2) {
    const int f = p[0] - 'a', r = p[1] - '1';
    const int pusher = side ^ 1;
    const int passed = r * 8 + f;
    if ((r == 2 && side == BLACK) || (r == 5 && side == WHITE)) {
      const int step = pusher == WHITE ? 8 : -8;
      const int to = passed + step, from = passed - step;
      if (code[to] == PAWN && colour[to] == pusher && code[passed] == NO_PIECE && code[from] == NO_PIECE)
        push = MOVE_MAKE(from, to, PAWN);
    }
  }
  // 6. The halfmove clock: a FEN's fifth field, or the "hmvc" operation of
  //    an EPD line. A field that begins with a letter starts the EPD
  //    operations, whether or not a ';' closes the last one ("bm Kd2");
  //    any other field is a clock (a digit, a sign, a point), refused
  //    unless it is digits alone. A text that ends before it means 0; the
  //    move number is not read.
  p = SkipBlanks(FieldEnd(p));
  int32_t clock = 0;
  if (*p) {
    const bool epd = (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z');
    if (epd ? !ReadEpdClock(p, &clock) : !ReadClock(p, FieldEnd(p), &clock)) return 0;
  }
  // 7. Castling rights only where king and rook stand on their squares.
  auto at = [&](int sq, int c, int k) { return code[sq] == k && colour[sq] == c; };
  if (!at(4, WHITE, KING)) rights &= ~(CASTLE_WHITE_SHORT | CASTLE_WHITE_LONG);
  if (!at(60, BLACK, KING)) rights &= ~(CASTLE_BLACK_SHORT | CASTLE_BLACK_LONG);
  if (!at(0, WHITE, ROOK)) rights &= ~CASTLE_WHITE_LONG;
  if (!at(7, WHITE, ROOK)) rights &= ~CASTLE_WHITE_SHORT;
  if (!at(56, BLACK, ROOK)) rights &= ~CASTLE_BLACK_LONG;
  if (!at(63, BLACK, ROOK)) rights &= ~CASTLE_BLACK_SHORT;

  // The set-up itself; kept only when the side not to move is not in check.
  const ThreadBoard savedBoard = thread_board;
  const int32_t savedPly = GamePly, savedSetupPly = SetupPly;
  const GameRecord savedRecord = GameHistory[0];
  GamePly = 0;
  ClearBoard();
  for (int sq = 0; sq < 64; sq++)
    if (code[sq] != NO_PIECE) PutPiece(sq, colour[sq], code[sq]);
  thread_board.SideToMove = side;
  thread_board.CastlingRights = rights;
  thread_board.Rule50 = clock;
  if (AttackersOfSquare(side, thread_board.KingSquare[side ^ 1]) != 0) {
    thread_board = savedBoard;
    GamePly = savedPly;
    SetupPly = savedSetupPly;
    GameHistory[0] = savedRecord;
    return 0;
  }
  if (push != MOVE_NONE) {
    // A complete record of the position before the double push.
    const int pusher = side ^ 1, from = MOVE_FROM(push), to = MOVE_TO(push);
    const int32_t sign = pusher == BLACK ? 1 : -1;
    GameRecord& rec = GameHistory[0];
    rec.Key = thread_board.Key ^ ZobristKeys[pusher][PAWN][to] ^ ZobristKeys[pusher][PAWN][from];
    rec.Rule50 = 0;
    rec.Move = push;
    rec.CastlingRights = rights;
    rec.MaterialIndex = thread_board.MaterialIndex;
    rec.PstScore = thread_board.PstScore +
                   sign * (PieceSquareTable[PAWN][pusher][from] - PieceSquareTable[PAWN][pusher][to]);
    GamePly = 1;
  }
  SetupPly = GamePly;
  DroppedPlies = 0;
  return 1;
}

void AppendFenText(const char* text) {
  const size_t n = std::strlen(text);
  const size_t room = sizeof FenText - 1 - size_t(FenTextLength);
  const size_t k = n < room ? n : room;
  std::memcpy(FenText + FenTextLength, text, k);
  FenTextLength += int32_t(k);
  FenText[FenTextLength] = '\0';
}

void BuildFEN(Move move) {
  const ThreadBoard& b = thread_board;
  char buf[8];
  FenTextLength = 0;
  FenText[0] = '\0';
  // 2. Placement, rank 8 first.
  for (int rank = 7; rank >= 0; rank--) {
    int empty = 0;
    for (int file = 0; file < 8; file++) {
      const int sq = rank * 8 + file;
      if (b.Board[sq] == NO_PIECE) {
        empty++;
        continue;
      }
      if (empty) {
        buf[0] = char('0' + empty), buf[1] = '\0';
        AppendFenText(buf);
        empty = 0;
      }
      buf[0] = PIECE_LETTERS[b.Board[sq]];
      if ((b.Pieces[BLACK] >> sq) & 1) buf[0] = char(buf[0] | 0x20);
      buf[1] = '\0';
      AppendFenText(buf);
    }
    if (empty) {
      buf[0] = char('0' + empty), buf[1] = '\0';
      AppendFenText(buf);
    }
    if (rank) AppendFenText("/");
  }
  // 3-4. Side and castling letters.
  AppendFenText(b.SideToMove == WHITE ? " w " : " b ");
  if (b.CastlingRights & 15) {
    if (b.CastlingRights & CASTLE_WHITE_SHORT) AppendFenText("K");
    if (b.CastlingRights & CASTLE_WHITE_LONG) AppendFenText("Q");
    if (b.CastlingRights & CASTLE_BLACK_SHORT) AppendFenText("k");
    if (b.CastlingRights & CASTLE_BLACK_LONG) AppendFenText("q");
    AppendFenText(" ");
  } else {
    AppendFenText("- ");
  }
  // 5. The square passed over by a double push that could be taken.
  int file;
  if (EnPassantFilePossible(&file)) {
    const Move last = GameHistory[GamePly - 1].Move;
    const int passed = (MOVE_FROM(last) + MOVE_TO(last)) / 2;
    std::snprintf(buf, sizeof buf, "%c%c ", 'a' + FileOf(passed), '1' + RankOf(passed));
    AppendFenText(buf);
  } else {
    AppendFenText("- ");
  }
  // 6. The move, without promotion letter.
  if (move != MOVE_NONE) {
    std::snprintf(buf, sizeof buf, "%c%c%c%c", 'a' + FileOf(MOVE_FROM(move)), '1' + RankOf(MOVE_FROM(move)),
                  'a' + FileOf(MOVE_TO(move)), '1' + RankOf(MOVE_TO(move)));
    AppendFenText(buf);
  }
}
