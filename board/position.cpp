// The position record, game history and move stack.
#include "board/position.h"

ThreadBoard thread_board;
GameRecord GameHistory[MAX_GAME_PLY];
int32_t GamePly;
MoveEntry MoveStack[MOVE_STACK_SIZE];
int32_t MoveCount;

// Castling rights kept when a king or rook leaves (or a rook is captured on) a square.
const uint8_t CastleMask[64] = {
    253, 255, 255, 255, 252, 255, 255, 254,
    255, 255, 255, 255, 255, 255, 255, 255,
    255, 255, 255, 255, 255, 255, 255, 255,
    255, 255, 255, 255, 255, 255, 255, 255,
    255, 255, 255, 255, 255, 255, 255, 255,
    255, 255, 255, 255, 255, 255, 255, 255,
    255, 255, 255, 255, 255, 255, 255, 255,
    247, 255, 255, 255, 243, 255, 255, 251};

const int32_t PieceValue[8] = {0, 10000, 300, 100, 0, 500, 300, 900};
