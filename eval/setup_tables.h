// Constant tables built once at start-up: board masks, byte tables, the
// knight-distance and knight-intercept tables, and the piece-square tables
// (PieceSquareTable, which make and unmake read, is the board's).
#pragma once
#include "board/types.h"

#include <cstdint>

extern uint64_t NotFileMask[8];
extern uint64_t RanksAbove[64], RanksBelow[64];
extern uint64_t AdjacentFiles[64];
extern uint64_t FrontThreeWhite[64], FrontThreeBlack[64];
extern uint64_t FileAheadWhite[64], FileAheadBlack[64];
extern uint64_t WhitePawnSquare[64], WhitePawnSquareWide[64];
extern uint64_t BlackPawnSquareWide[64], BlackPawnSquare[64];
// Bits stored mirrored: the square t of the other king is bit 63 - t.
extern uint64_t EdgeOpposition[64];
extern uint64_t LightSquares, DarkSquares;
extern uint64_t TrappedRookMask[12];
extern uint8_t ByteHighBit[256], ByteLowBit[256], ByteBitCount[256];
extern int32_t ByteReverse[256];
extern int32_t PawnFileClass[256];

// The middlegame and endgame halves of the built-in piece-square values.
extern int16_t MoveGainTableMg[8][2][64], MoveGainTableEg[8][2][64];

extern int32_t KnightDistance[64][64];
// [pawn square - 8][king square]: knights that catch a pawn running to rank 1.
extern uint64_t KnightIntercept[48][64];

void InitializeBitMasks();
void BuildPieceSquareTables();
void InitKnightDistance();
void InitKnightIntercept();
