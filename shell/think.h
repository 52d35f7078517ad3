// Think-and-move: the time budget of a move, the search call, the move's
// announcement in the protocol in use, resignation and pondering.
#pragma once
#include "board/types.h"
#include "shell/game_state.h"

#include <cstdint>

// Thinks about the current position and plays (and announces) the move.
void ThinkAndMove();

// Answers a "go" while no position may be searched (the last "position"
// line was refused): a message saying so, then "bestmove 0000",
// after "stop" or "ponderhit" for "go infinite" and "go ponder".
void AnswerWithoutPosition();

// The move the transposition table holds for the current position, 0 if none.
Move ProbePonderMove();

// Prints "Hint: <move>" for a move expected from the opponent (nothing for 0).
void AnnounceHint(Move move);
// xboard's "hint": the reply to the engine's last move that its search
// expected, while the game stands where that move left it; nothing else.
void AnswerHint();

// Sets TargetTime, MaxTime and PollInterval from the clock settings.
void ComputeTimeBudget();

// "post" (1) or "nopost" (0) given while the engine thinks: the search for
// a move to ponder on runs silent and takes up the setting when it ends.
void SetThinkingOutput(int on);

// The resignation test over the engine-move memory (1 = resign now).
int ShouldResign();
