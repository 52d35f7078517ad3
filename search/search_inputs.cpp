// The limits, protocol and ponder state of a search and the settings it
// reads.
#include "search/search_inputs.h"

// With no initializers these globals start at zero. Until the shell sets them, RemainingTime is 0
// rather than NO_CLOCK, MovesToGo means sudden death, and MoveTime, NodeLimit and MateInMoves set
// no limit.
int32_t RemainingTime;
int32_t Increment;
int32_t MovesToGo;
int32_t MoveTime;
int32_t MaxDepth;
int32_t NodeLimit;
int32_t MateInMoves;
int32_t StartTime;
int32_t TargetTime;
int32_t MaxTime;
int32_t PollInterval;

int32_t FritzMode;
int32_t Post;
int32_t PonderActive;
int32_t ForceMode;
int32_t GoPonder;
int32_t PonderSearch;
Move PredictedMove;
int32_t FindingPonderMove;
int32_t Rethink;
Move OpponentMove;
int32_t NewGameRequest;
int32_t UndoRequest;
int32_t ExitRequest;
Move PonderMove;
int32_t LastScore;
int32_t LastScoreSide;
Move SearchMoves[MAX_SEARCH_MOVES];
int32_t SearchMoveCount;
int32_t GoInfinite;
int32_t AnalyzeActive;


// These settings also read as zero until the shell's options or settings file assign them.
int32_t OwnBook;
int32_t MultiPV;
int32_t UseLearningData;
