// Coordinate notation, legal-move lists and the console board.
#include "board/notation.h"

#include "board/attack_tests.h"
#include "board/movegen.h"
#include "board/position.h"
#include "board/search_stack.h"
#include "board/words.h"

#include <cstdio>

const char PieceLetters[9] = ".KNP?RBQ";
// Code 0 holds a NUL, so a move without a promotion prints as four characters: the fifth %c writes
// the terminator early, giving "e2e4".
const char PromotionLetters[8] = {0, 'k', 'n', 'p', '?', 'r', 'b', 'q'};
int32_t PonderReplyCount = PONDER_LIST_START;

char* MoveToString(char* buffer, Move move) {
  if (move == MOVE_NONE) {
    std::snprintf(buffer, 6, "0000");
    return buffer;
  }
  int from = MOVE_FROM(move), to = MOVE_TO(move);
  // The buffer size of 6 leaves room for five characters and the terminator.
  std::snprintf(buffer, 6, "%c%c%c%c%c", 'a' + FileOf(from), '1' + RankOf(from), 'a' + FileOf(to), '1' + RankOf(to),
                PromotionLetters[MOVE_PROMOTION(move)]);
  return buffer;
}

char* MoveToStringNoPromotion(char* buffer, Move move) {
  int from = MOVE_FROM(move), to = MOVE_TO(move);
  std::snprintf(buffer, 5, "%c%c%c%c", 'a' + FileOf(from), '1' + RankOf(from), 'a' + FileOf(to), '1' + RankOf(to));
  return buffer;
}

char* MoveToStringWithPiece(char* buffer, Move move) {
  if (move == MOVE_NONE) {
    std::snprintf(buffer, 6, "-");
    return buffer;
  }
  int from = MOVE_FROM(move), to = MOVE_TO(move);
  std::snprintf(buffer, 6, "%c%c%c%c%c", PieceLetters[MOVE_PIECE(move)], 'a' + FileOf(from), '1' + RankOf(from),
                'a' + FileOf(to), '1' + RankOf(to));
  return buffer;
}

int IsCoordinateMove(const char* text) {
  auto file = [](int c) { c = LowerCaseMap[(unsigned char)c]; return c >= 'a' && c <= 'h'; };
  auto rank = [](int c) { return c >= '1' && c <= '8'; };
  // The && chain stops at the first failed test, so a text shorter than four characters is never
  // read past its terminator.
  return file(text[0]) && rank(text[1]) && file(text[2]) && rank(text[3]) ? 1 : 0;
}

Move ParseCoordinateMove(int c0, int c1, int c2, int c3, int c4) {
  // Upper-case files and other characters give no square: answer no move,
  // which no legal list contains.
  if (c0 < 'a' || c0 > 'h' || c2 < 'a' || c2 > 'h' || c1 < '1' || c1 > '8' || c3 < '1' || c3 > '8') return MOVE_NONE;
  // Squares count from a1 upward along the ranks; for example, "e2" gives (1 * 8) + 4 = 12.
  int from = (c1 - '1') * 8 + (c0 - 'a');
  int to = (c3 - '1') * 8 + (c2 - 'a');
  int promotion = NO_PIECE;
  // Any other fifth character, including the 0 from a four-character text, leaves NO_PIECE.
  switch (c4) {
    case 'b': promotion = BISHOP; break;
    case 'n': promotion = KNIGHT; break;
    case 'r': promotion = ROOK; break;
    case 'q': promotion = QUEEN; break;
    default: break;
  }
  // The piece and captured codes come from the current board, so the word compares equal only
  // against the generator's words for this same position.
  return MOVE_MAKE(from, to, thread_board.Board[from], thread_board.Board[to], promotion);
}

Move ParseMoveText(const char* text) {
  // Characters past the end of a short text are not read.
  int c[5] = {0, 0, 0, 0, 0};
  for (int i = 0; i < 5 && text[i]; i++) c[i] = (unsigned char)text[i];
  return ParseCoordinateMove(c[0], c[1], c[2], c[3], c[4]);
}

void GenerateLegalMoves(int start) {
  ThreadBoard& b = thread_board;
  // 1. Lend a scratch ply record to the generators.
  MoveCount = start;
  int savedPly = Ply;
  // The generators read the in-check flag from the scratch record, so the live search ply's record
  // is left untouched.
  Ply = SCRATCH_PLY;
  int side = b.SideToMove;
  int inCheck = IsSquareAttacked(1 - side, b.KingSquare[side]);
  SearchStack[SCRATCH_PLY].InCheck = inCheck;

  // 2. Every pseudo-legal move.
  GenerateCaptures(b.Pieces[1 - side]);
  GeneratePromotions();
  GenerateQuietMoves(1);

  // 3. Keep the moves that leave the own king safe; no castling out of check.
  int end = MoveCount, kept = start;
  for (int i = start; i < end; i++) {
    Move m = MoveStack[i].Move;
    if (inCheck && MOVE_IS_CASTLING(m)) continue;
    make_move(m, 1);
    // After make_move the opponent is to move, and KingSquare already holds the king's new square.
    int illegal = IsSquareAttacked(b.SideToMove, b.KingSquare[side]);
    unmake_move();
    // The kept count never passes i, so only entries already read are overwritten; only the move
    // words are copied.
    if (!illegal) MoveStack[kept++].Move = m;
  }
  // 4.
  MoveCount = kept;
  Ply = savedPly;
}

int IsLegalMove(Move move) {
  // GenerateLegalMoves overwrites MoveCount, so saving and restoring it throws the list away.
  int saved = MoveCount;
  GenerateLegalMoves(LEGALITY_LIST_START);
  int found = 0;
  for (int i = LEGALITY_LIST_START; i < MoveCount; i++) {
    if (MoveStack[i].Move == move) {
      found = 1;
      break;
    }
  }
  MoveCount = saved;
  // A move whose captured code is KING is refused even when it is listed.
  return found && MOVE_CAPTURED(move) != KING;
}

Move FindPonderReply(Move move) {
  // Only the squares and the promotion are matched, so a word parsed on another board still
  // returns the full listed word.
  for (int i = PONDER_LIST_START; i < PonderReplyCount && i < MOVE_STACK_SIZE; i++) {
    Move m = MoveStack[i].Move;
    if (MOVE_FROM(m) == MOVE_FROM(move) && MOVE_TO(m) == MOVE_TO(move) &&
        MOVE_PROMOTION(m) == MOVE_PROMOTION(move))
      return m;
  }
  return MOVE_NONE;
}

char* BoardText(char* buffer) {
  char* p = buffer;
  for (int rank = 7; rank >= 0; rank--) {
    for (int file = 0; file < 8; file++) {
      // Each rank takes 8 squares × 2 characters + a newline = 17, and 8 ranks plus the terminator
      // give BOARD_TEXT_SIZE = 137.
      int sq = rank * 8 + file;
      *p++ = (thread_board.Pieces[BLACK] >> sq) & 1 ? '*' : ' ';
      *p++ = PieceLetters[thread_board.Board[sq] & 7];
    }
    *p++ = '\n';
  }
  *p = '\0';
  return buffer;
}
