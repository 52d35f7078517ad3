// Start-up tables of the evaluation.
#include "eval/setup_tables.h"

ScorePair PieceSquareTable[8][2][64];
