// Reading one stored value of the tables for the position on thread_board:
// the WDL value from the registered WDL table, the DTZ value from a table
// kept in a cache of the most recently used DTZ tables.
#pragma once
#include <cstdint>

// Engine piece codes in table-name order; read backwards it turns a file
// kind (1 pawn .. 6 king) into an engine piece code.
extern const int TbPieceOrder[6];
// By wdl + 2: which of a DTZ stream's value maps applies, and the stream
// flag that says values for this wdl are stored in plies.
extern const int DtzMapSlotOfWdl[5];
extern const int DtzPlyFlagOfWdl[5];
// DTZ files loaded into the cache so far (attempts, failed ones included);
// only read by tests and benchmarks.
extern uint64_t DtzTableLoads;

// Signature of the board's men (kings excluded); mirror swaps the colours.
uint64_t MaterialSignature(int mirror);
// "K<white men>vK<black men>" (colours swapped when mirror is 1).
void TableNameFromBoard(char* buffer, int mirror);

// WDL value -2..2 for the side to move; *success = 0 when no table answers.
int LookupWdlTable(int* success);
// DTZ value for the side to move, given its WDL value; *success = 0 when no
// table answers, -1 when the table stores only the other side to move.
int LookupDtzTable(int wdl, int* success);
