// Thinking output: UCI info lines, MultiPV blocks, xboard thinking lines and
// the principal variation read back from the transposition table; and the
// console board.
#pragma once
#include "board/types.h"

#include <cstdint>

// Nodes when the last full UCI info line was printed.
extern int64_t LastInfoNodes;

// The final lines of a MultiPV search, printed once when it ends whatever
// the node count: the first MultiPV root moves in their order (the move
// played first), at the depth of the last pass over them, without the
// current-move fields. PonderMove is left at the first line's reply.
void PrintUciMultiPVFinal();
// The xboard thinking line (depth, score with mates 67 further from zero,
// centiseconds, nodes, principal variation), whatever Post says.
void PrintXboardLine();

// " move move ..." from MoveStack[rootIndex] on through the table; no newline.
// Sets PonderMove to the reply to the root move. The board is left as found.
void PrintPV(int rootIndex);

// Prints the board as the console shows it ("brd") and flushes it.
void PrintBoard();

// Appends the score in UCI form ("cp 12 ", "mate 3 ", "mate -2 ") to out.
void FormatUciScore(char* out, int size, int score);
