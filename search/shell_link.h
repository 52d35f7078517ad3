// The search's one way to the shell: the routines of the shell it calls
// (polling and the clock, thinking output, the book and learning probes,
// the way out of the process), declared here and defined in shell/. The
// limits and settings it reads are its own records (search_inputs.h), set
// by the shell. No file of search/ includes shell/.
#pragma once
#include "board/types.h"
#include "search/search_inputs.h"

#include <cstdint>

// Polling (shell/poll.cpp). 1 when the search must stop. CheckTime applies
// every rule (the drivers' call between iterations of a timed think);
// CheckTimeFlagged applies the early-stop rule only when its argument is
// set; CheckTimeInSearch never applies it (the search's own call when
// PollCountdown runs out).
int CheckTime(int betweenIterations);
int CheckTimeFlagged(int earlyStop);
int CheckTimeInSearch(int unused);
// The wait at the end of a ponder search (xboard) or a UCI "go ponder":
// executes input lines, sleeping between them, until the ponder state ends
// (a ponder hit, "ponderhit") or a line stops the search.
void AwaitPonderEnd();

// Thinking output (shell/output.cpp). bound: 1 upper, 2 lower, 3 exact.
// force prints also early in the search.
void PrintUciInfo(int force, int bound, int withPV);
void PrintUciNps();
void PrintUciMultiPV(int boundLine, int bound);
void PrintThinking(int unused);
void PrintThinkingNow(int unused);
void PrintThinkingFlagged(int flag);

// Opening book (shell/book.cpp): the book move of the current position, or
// 0; learning from the game so far (the moves of the side to move).
Move PickBookMove();
void LearnBookGame(int result);
// 1 when a valid book is open.
int BookIsLoaded();
// 1 when the game's result may still be learned into the open book
// (book learning on, a book open, not yet learned this game).
int BookLearningPending();

// Learning file (shell/learning.cpp). Looks up (key1, key2); *offset
// receives the record's file offset, or 0 when absent (depth and eval are
// then unchanged).
void FindLearnRecord(uint32_t key1, uint32_t key2, int32_t* depth, int32_t* eval, uint32_t* offset);

// Releases everything and ends the process with code; does not return
// (shell/startup.cpp).
[[noreturn]] void ExitEngine(int code);
