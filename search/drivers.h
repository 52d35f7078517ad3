// Search drivers: iterative deepening with aspiration windows over the root
// moves, MultiPV, and the per-search state the shell reads back.
#pragma once
#include "board/types.h"

#include <cstdint>

constexpr int DEPTH_NO_LIMIT = 999;

extern int32_t Iteration;
extern int32_t SelDepth;
extern int64_t Nodes;
extern int32_t RootMoveIndex;
extern int32_t RootMoveCount;
extern int32_t RootGamePly;
extern int32_t DepthLimit;
extern int32_t RootFirstMoveDone;
extern int32_t InfoCountdown;
extern int32_t PollCountdown;
extern int32_t TbHits;
extern int32_t BookMovePlayed;
extern int32_t SearchesSinceBook;
extern int32_t LastBestMove;
// MultiPV: the printed depth of the last pass over all root moves (0 before
// the first), the depth that the final lines of a MultiPV search show.
extern int32_t MultiPVDepth;
// 1 while the search is a timed one (Think): the time rules apply to it,
// beside whatever depth limit it has.
extern int32_t TimedSearch;
// 1 when the driver returned its move without a finished search of it (a
// single legal move of an xboard ponder search, or a brief search stopped
// before its first iteration): there is no depth, score or node count of
// this search to show.
extern int32_t UnsearchedAnswer;
// 1 while the search is the brief one of a single legal move in a game whose
// clock runs: a few plies (SINGLE_MOVE_PLIES), ended between iterations once
// a small share of the move's time is spent, so that the move is played
// almost at once with a real line of a search behind it.
extern int32_t SingleMoveSearch;
constexpr int SINGLE_MOVE_PLIES = 4;

extern const int32_t AspirationWidth[32];
extern const int32_t AspirationScale[64];

// 1 when the position has no legal move, else 0; the move to play is then
// MoveStack[0].Move with its score RootScores[0]. Think is the timed search:
// it ends when its time is up or at depthLimit, whichever comes first.
int ThinkDepth(int depthLimit, int bookAllowed);
int Think(int depthLimit);
int ThinkMultiPV(int depthLimit);
// 1 when the root list of the running search is one move that is played
// at once, after a brief search at most: a single legal move (or a
// "searchmoves" list that leaves one without naming only it) while a game's
// clock runs (xboard's "st" included) and nothing asks for analysis ("go
// movetime", "go mate", "go infinite", "go ponder"; a depth or node limit
// without a clock).
int PlaysSingleMoveAtOnce();
int SearchRootMove(int alpha, int beta, int depth, int seeFlag);
void SetLazyEvalMargins(int widen);
// Puts the lazy-evaluation margins back to their start values (no lazy
// evaluation), as a fresh process has them.
void ResetLazyEvalMargins();
// The aspiration half-width of an iteration around score.
int AspirationDelta(int iteration, int score);
