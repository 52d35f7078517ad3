// Endgames with known results, the bitbase probes and the scaling of endings
// that are hard to win.
#pragma once
#include <cstdint>

// 1 when *score now holds the final score for the side to move; 0 when it
// holds the partial (Black-positive) score the full evaluation starts from.
// *score is -32700 on entry.
int EvaluateSpecialEndgame(int* score);

// King and pawn against king, squares seen with the pawn as White; stm 0 =
// the pawn's side to move. Clears *sideIndependent when the answer depends on
// the side to move.
int ProbeKPK(int sideToMove, int pawn, int pawnKing, int defendingKing, int32_t* sideIndependent);

// The rook-against-pawn bitbase bit (pawn files a..d probed mirrored); the
// pawn must stand on ranks 4..7.
int ProbeRookPawnBitbase(int rook, int rookKing, int pawn, int pawnKing);

// Rook against pawn: 1 = the pawn's side holds, 0 = it does not, 2 = unknown.
int ProbeRookPawnWhite(int pawn, int rook);
int ProbeRookPawnBlack(int pawn, int rook);

// Scales a pawn ending with no passed pawns and equal pieces.
int ScaleDrawishPawnEnding(int score);

// The drawish-scaling step of EvaluatePosition on thread_eval_info's
// FinalScore and TempoSwing.
void ScaleDrawishEndings();

// (s * f) >> 8 with an arithmetic shift; 256 = 1.0.
int ScaleScore(int s, int f);
