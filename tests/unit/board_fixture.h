// Small helpers for board tests: set up a position from FEN text with the
// engine's own set-up rules, square names, and move lists.
#pragma once
#include <cstring>
#include <string>
#include <vector>
#include "board/position.h"
#include "board/notation.h"
#include "board/search_stack.h"

namespace fixture {

inline int Sq(const char* s) { return (s[1] - '1') * 8 + (s[0] - 'a'); }

// Places the men, side, castling rights (only where king and rook stand at
// home) and the en-passant square as a synthetic double push.
inline void SetFen(const std::string& fen) {
  GamePly = 0;
  MoveCount = 0;
  ClearBoard();
  size_t i = 0;
  int rank = 7, file = 0;
  const char* letters = "KNPRBQknprbq";
  const int codes[12] = {KING, KNIGHT, PAWN, ROOK, BISHOP, QUEEN, KING, KNIGHT, PAWN, ROOK, BISHOP, QUEEN};
  for (; i < fen.size() && fen[i] != ' '; i++) {
    char c = fen[i];
    if (c == '/') { rank--; file = 0; continue; }
    if (c >= '1' && c <= '8') { file += c - '0'; continue; }
    const char* p = std::strchr(letters, c);
    if (!p) continue;
    int k = int(p - letters);
    int colour = k < 6 ? WHITE : BLACK;
    int sq = rank * 8 + file++;
    PutPiece(sq, colour, codes[k]);
    if (codes[k] == KING) thread_board.KingSquare[colour] = sq;
  }
  while (i < fen.size() && fen[i] == ' ') i++;
  thread_board.SideToMove = (i < fen.size() && fen[i] == 'w') ? WHITE : BLACK;
  i++;
  while (i < fen.size() && fen[i] == ' ') i++;
  int rights = 0;
  for (; i < fen.size() && fen[i] != ' '; i++) {
    if (fen[i] == 'K') rights |= CASTLE_WHITE_SHORT;
    if (fen[i] == 'Q') rights |= CASTLE_WHITE_LONG;
    if (fen[i] == 'k') rights |= CASTLE_BLACK_SHORT;
    if (fen[i] == 'q') rights |= CASTLE_BLACK_LONG;
  }
  const int* board = thread_board.Board;
  auto has = [&](int colour, int code, int sq) {
    return board[sq] == code && ((thread_board.Pieces[colour] >> sq) & 1);
  };
  if (!has(WHITE, KING, 4)) rights &= ~3;
  if (!has(BLACK, KING, 60)) rights &= ~12;
  if (!has(WHITE, ROOK, 0)) rights &= ~CASTLE_WHITE_LONG;
  if (!has(WHITE, ROOK, 7)) rights &= ~CASTLE_WHITE_SHORT;
  if (!has(BLACK, ROOK, 56)) rights &= ~CASTLE_BLACK_LONG;
  if (!has(BLACK, ROOK, 63)) rights &= ~CASTLE_BLACK_SHORT;
  thread_board.CastlingRights = rights;
  while (i < fen.size() && fen[i] == ' ') i++;
  if (i + 1 < fen.size() && fen[i] >= 'a' && fen[i] <= 'h') {
    int f = fen[i] - 'a';
    if (fen[i + 1] == '3' && thread_board.SideToMove == BLACK && has(WHITE, PAWN, 24 + f)) {
      GameHistory[0].Move = MOVE_MAKE(8 + f, 24 + f, PAWN);
      GamePly = 1;
    }
    if (fen[i + 1] == '6' && thread_board.SideToMove == WHITE && has(BLACK, PAWN, 32 + f)) {
      GameHistory[0].Move = MOVE_MAKE(48 + f, 32 + f, PAWN);
      GamePly = 1;
    }
  }
}

inline std::string Str(Move m) {
  char buf[8];
  return MoveToString(buf, m);
}

// The entries appended since start, as coordinate texts.
inline std::vector<std::string> Texts(int start) {
  std::vector<std::string> v;
  for (int i = start; i < MoveCount; i++) v.push_back(Str(MoveStack[i].Move));
  return v;
}

// Clears the search state the generators read.
inline void ResetOrderingState() {
  Ply = 0;
  for (PlyInfo& p : SearchStack) p.Attacks[0] = p.Attacks[1] = 0;
}

}  // namespace fixture
