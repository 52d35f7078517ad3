// Think-and-move: the time budget of a move, the search call, the move's
// announcement in the protocol in use, resignation and pondering.
#pragma once
#include "board/types.h"
#include "shell/game_state.h"

#include <cstdint>

// Thinks about the current position and plays (and announces) the move.
void ThinkAndMove();

// The move the transposition table holds for the current position, 0 if none.
Move ProbePonderMove();

// Sets TargetTime, MaxTime and PollInterval from the clock settings.
void ComputeTimeBudget();

// The resignation test over the engine-move memory (1 = resign now).
int ShouldResign();
