// Attack, check and pin tests over the current position.
#pragma once
#include "board/types.h"

#include <cstdint>

// 1 when a man of colour attacks square on the current board.
int IsSquareAttacked(int colour, int square);
// 1 when the pseudo-legal move (not yet made) checks the opponent's king.
int GivesCheck(Move move);
// 1 when moving the man off its from-square uncovers a check by an own slider.
int IsDiscoveredCheck(Move move);
// 1 when the (non-king) move takes a man pinned to its own king off the pin line.
int BreaksPin(Move move);
// 1 when the man of the side to move on square is pinned to its own king.
int IsPinned(int square);
// 1 when the pseudo-legal move leaves the own king attacked (exact out of check,
// except for the captured pawn of an en-passant capture).
int IsIllegalMove(Move move);
