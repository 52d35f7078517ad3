// Quiescence search below the horizon of the principal-variation search.
#pragma once
#include "board/types.h"

// qdepth is 0 on entry from the main search and falls by 2, 4 or 8 per ply.
int Quiesce(int alpha, int beta, int qdepth, int nodeType);
// An optimistic evaluation gain of a capture or promotion for its side.
int CaptureGainEstimate(Move move);
