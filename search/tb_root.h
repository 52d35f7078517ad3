// Root move filtering by the tablebases: the search's root list narrowed to
// the moves that keep the tablebase result.
#pragma once

// Narrows the root list MoveStack[0 .. MoveCount - 1] (with RootScores and
// RootGivesCheck) by the tablebases; sets TbRootResolved and TbRootShort,
// and TbHits.
void FilterRootMovesTb();
// Keeps the moves that preserve the best DTZ result within the fifty-move
// budget; 1 when the root and every root move were probed, else 0 (list
// unchanged).
int FilterRootMovesDtz();
// Keeps the moves of the best WDL class; the root's score goes to *score.
int FilterRootMovesWdl(int* score);
