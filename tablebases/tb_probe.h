// Tablebase probes of the position on thread_board: the true win/draw/loss
// value (captures and en passant resolved by a small search on the WDL
// scale) and the distance to the next zeroing move.
//
// Success codes: 0 the probe failed (a table is missing); 1 the value comes
// from the position's own table entry; 2 it comes from a capture. The probes
// use MoveStack above MoveCount as scratch and restore it, make and unmake
// moves, and raise Ply around each child, writing the child's InCheck flag.
#pragma once

constexpr int WDL_LOSS = -2;
constexpr int WDL_LOSS_FIFTY_DRAW = -1;
constexpr int WDL_DRAW = 0;
constexpr int WDL_WIN_FIFTY_DRAW = 1;
constexpr int WDL_WIN = 2;

// DTZ of a position whose value is reached by a zeroing move, by wdl + 2.
extern const int DtzOfWdl[5];

// WDL value within (alpha, beta) after resolving captures.
int SearchWdlCaptures(int alpha, int beta, int* success);
int SearchWdlCapturesFromLoss(int beta, int* success);
// WDL value -2..2 for the side to move, en passant included.
int ProbePositionWdl(int* success);

// DTZ of the position: 0 draw, 1..100 win, above 100 a win the fifty-move
// rule draws, and the negatives for losses.
int ProbePositionDtzNoEnPassant(int* success);
int ProbePositionDtz(int* success);
