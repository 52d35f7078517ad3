// FEN piece letters and the piece placement field, for the tests and
// benchmarks that build positions square by square.
#pragma once
#include <string>

#include "board/types.h"

// The piece code of a FEN piece letter of either colour ('K', 'q', ...);
// NO_PIECE for any other character.
inline int PieceOfLetter(char c) {
  switch (c | 0x20) {
    case 'k': return KING;
    case 'q': return QUEEN;
    case 'r': return ROOK;
    case 'b': return BISHOP;
    case 'n': return KNIGHT;
    case 'p': return PAWN;
    default: return NO_PIECE;
  }
}

// The placement field ("8/8/3k4/...") of board[0..63] (a1, b1, ..., h8),
// each square a piece letter or empty: 0, or the character blank.
inline std::string FenPlacement(const char* board, char blank = 0) {
  std::string fen;
  for (int r = 7; r >= 0; r--) {
    int empty = 0;
    for (int f = 0; f < 8; f++) {
      char c = board[r * 8 + f];
      if (c == 0 || c == blank) {
        empty++;
        continue;
      }
      if (empty) fen += char('0' + empty);
      empty = 0;
      fen += c;
    }
    if (empty) fen += char('0' + empty);
    if (r) fen += '/';
  }
  return fen;
}
