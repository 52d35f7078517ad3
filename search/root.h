// The root move list with its parallel scores and check flags, and the
// game-end announcements made before a search.
#pragma once
#include "board/types.h"
#include "search/repetition.h"

#include <cstdint>

constexpr int MAX_ROOT_MOVES = 256;

extern int32_t RootScores[MAX_ROOT_MOVES];
extern int32_t RootGivesCheck[MAX_ROOT_MOVES];
extern int32_t ExpectedBestMove;

// Builds the legal root moves at MoveStack[0..]; 1 when there is none.
int GenerateRootMoves();
// The first thinking line of a search (the table's move and the starting
// score, depth 1, no nodes yet), when the last GenerateRootMoves found a
// move for the root in the table; at most once per root list. The drivers
// call it after the tablebase filter, unless the list is played at once.
void PrintFirstThinkingLine();
// Announces the results that the last root list held back because its
// position was a predicted one (xboard pondering), once that position has
// become the game's; returns at once when none is held.
void AnnounceHeldResults();
// The transposition-table probe of the root (same key, bucket and bound
// order as the search's probe).
int ProbeRootHash(int* alpha, int* beta, int* move, int* haveScore);
// Moves root entry from to index to, shifting the entries between by one;
// the move, its ordering fields, its score and its check flag travel together.
void MoveRootEntry(int from, int to);
// Exchanges two root entries with all their parallel data.
void SwapRootEntries(int a, int b);
