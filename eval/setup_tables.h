// Tables built once at start-up for the evaluation and the search.
#pragma once
#include <cstdint>
#include "board/types.h"

// Value of a man of a code and colour on a square, from its owner's point of
// view; make_move and PutPiece add the black entries and subtract the white
// ones into thread_board.PstScore. Codes 0 and 4 are all zero.
extern ScorePair PieceSquareTable[8][2][64];
