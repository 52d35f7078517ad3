// The search stack and the move-ordering tables (see search_stack.h).
#include "board/search_stack.h"

#include <cstring>

int32_t Ply;
PlyInfo SearchStack[MAX_SEARCH_PLY];
int32_t HistoryTable[2][3][4][4096][2];
int32_t CaptureHistoryTries[CAPTURE_HISTORY_SIZE];
int32_t CaptureHistoryHits[CAPTURE_HISTORY_SIZE];
Move CounterMoves[2][64][7][2];
Move FollowUpMoves[2][64][7][2];
Move ThreatReplies[2][64][7][7][2];
Move EvasionSlots[2][64][64][2];

void ClearCaptureHistory() {
  // The 128 entries past 2^20 are left as they are.
  std::memset(CaptureHistoryTries, 0, sizeof(int32_t) << 20);
  std::memset(CaptureHistoryHits, 0, sizeof(int32_t) << 20);
}

void ClearKillers() {
  for (PlyInfo& p : SearchStack) std::memset(p.Killers, 0, sizeof p.Killers);
}

void ShiftKillers() {
  // The game has advanced two plies since the last search: ply p + 2 then
  // is ply p now. Records 192..195 keep their words.
  for (int ply = 0; ply < MAX_SEARCH_PLY - 4; ply++)
    std::memcpy(SearchStack[ply].Killers, SearchStack[ply + 2].Killers, sizeof SearchStack[ply].Killers);
}
