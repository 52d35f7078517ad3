// The limits, protocol and ponder state a search runs under, and the
// settings it reads: the shell sets them (commands, options, the settings
// file), the drivers and the searches read them and write back the ponder
// and stop state.
#pragma once
#include "board/types.h"
#include "os/messages.h"

#include <cstdint>

// Time values are milliseconds (xboard's centiseconds and seconds are
// converted where they are read).
constexpr int32_t NO_CLOCK = -1;
constexpr int32_t INFINITE_TIME = 999999999;
constexpr int32_t NO_TIME_LIMIT = 99999999;
// The part of the clock kept for what a move costs outside the search:
// reading the command, the answer's way back through the pipe and the GUI,
// and the scheduler's delays, which on a loaded machine reach tens of
// milliseconds. No search plans to use it; with an increment the clock
// settles a little above it in long games, never at zero.
constexpr int32_t MOVE_OVERHEAD_MS = 100;
constexpr int32_t DEFAULT_MAX_DEPTH = 998;
constexpr int MAX_SEARCH_MOVES = 256;

// Time control.
extern int32_t RemainingTime;  // own clock; NO_CLOCK, or INFINITE_TIME after "go infinite"
extern int32_t Increment;
extern int32_t MovesToGo;      // 0 = sudden death
extern int32_t MoveTime;       // fixed time per move, 0 = none
extern int32_t MaxDepth;       // depth of searches without a clock
extern int32_t NodeLimit;      // 0 = none
extern int32_t MateInMoves;    // "go mate n", 0 = normal search
extern int32_t StartTime;
extern int32_t TargetTime;
extern int32_t MaxTime;
extern int32_t PollInterval;

// Protocol and ponder state (UciMode, which the messages read too, is
// os/messages.h's).
extern int32_t FritzMode;
extern int32_t Post;
extern int32_t PonderActive;
extern int32_t ForceMode;
extern int32_t GoPonder;
extern int32_t PonderSearch;
extern Move PredictedMove;
extern int32_t FindingPonderMove;
extern int32_t Rethink;
extern Move OpponentMove;
extern int32_t NewGameRequest;
extern int32_t UndoRequest;
extern int32_t ExitRequest;
extern Move PonderMove;
extern int32_t LastScore;
extern int32_t LastScoreSide;
extern Move SearchMoves[MAX_SEARCH_MOVES];
extern int32_t SearchMoveCount;
// Set by "go infinite": the move is held back until "stop".
extern int32_t GoInfinite;
// Set while the xboard analyze mode runs.
extern int32_t AnalyzeActive;

// Settings the search reads (the shell's options and settings file set them).
extern int32_t OwnBook;
extern int32_t MultiPV;
extern int32_t UseLearningData;
