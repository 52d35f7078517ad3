// Per-search state shared by the drivers, the searches and the shell.
#include "search/drivers.h"

int32_t Iteration = 0;
int32_t SelDepth = 0;
int64_t Nodes = 0;
int32_t RootMoveIndex = 0;
int32_t RootMoveCount = 0;
int32_t RootGamePly = 0;
int32_t DepthLimit = 0;
int32_t RootFirstMoveDone = 0;
int32_t InfoCountdown = 0;
int32_t PollCountdown = 0;
int32_t TbHits = 0;
int32_t BookMovePlayed = 0;
int32_t SearchesSinceBook = 0;
int32_t LastBestMove = 0;
int32_t MultiPVDepth = 0;
int32_t TimedSearch = 0;
int32_t UnsearchedAnswer = 0;
int32_t SingleMoveSearch = 0;
