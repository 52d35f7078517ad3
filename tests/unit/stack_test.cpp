// Clearing and shifting of the search stack's killers and the capture statistics.
#include <gtest/gtest.h>

#include "board/search_stack.h"

namespace {

TEST(SearchStack, ShiftKillersMovesTwoPliesAndKeepsTheTop) {
  // Every killer gets a distinct value that encodes its ply, slot and colour. The + 1 keeps each
  // value non-zero, so a cleared slot shows as 0.
  for (int p = 0; p < MAX_SEARCH_PLY; p++)
    for (int slot = 0; slot < 2; slot++)
      for (int c = 0; c < 2; c++) SearchStack[p].Killers[slot][c] = Move(1000 * p + 10 * slot + c + 1);
  ShiftKillers();
  for (int p = 0; p < MAX_SEARCH_PLY; p++) {
    // Each ply below 192 takes ply p + 2's killers; plies from 192 up keep their own.
    int from = p < 192 ? p + 2 : p;
    for (int slot = 0; slot < 2; slot++)
      for (int c = 0; c < 2; c++)
        ASSERT_EQ(SearchStack[p].Killers[slot][c], Move(1000 * from + 10 * slot + c + 1)) << p;
  }
  // BestMove is set to show that ClearKillers leaves it alone. It is reset at the end because the
  // stack is global.
  SearchStack[7].BestMove = 77;
  ClearKillers();
  for (int p = 0; p < MAX_SEARCH_PLY; p++)
    for (int slot = 0; slot < 2; slot++)
      for (int c = 0; c < 2; c++) ASSERT_EQ(SearchStack[p].Killers[slot][c], 0u);
  EXPECT_EQ(SearchStack[7].BestMove, 77u);
  SearchStack[7].BestMove = 0;
}

TEST(SearchStack, ClearCaptureHistoryLeavesTheTailEntries) {
  // Entries below 1 << 20 must be cleared. Entries from 1 << 20 to the end must keep 7, and they
  // are zeroed by hand afterwards.
  CaptureHistoryTries[0] = CaptureHistoryHits[(1 << 20) - 1] = 5;
  CaptureHistoryTries[1 << 20] = CaptureHistoryHits[CAPTURE_HISTORY_SIZE - 1] = 7;
  ClearCaptureHistory();
  EXPECT_EQ(CaptureHistoryTries[0], 0);
  EXPECT_EQ(CaptureHistoryHits[(1 << 20) - 1], 0);
  EXPECT_EQ(CaptureHistoryTries[1 << 20], 7);
  EXPECT_EQ(CaptureHistoryHits[CAPTURE_HISTORY_SIZE - 1], 7);
  CaptureHistoryTries[1 << 20] = CaptureHistoryHits[CAPTURE_HISTORY_SIZE - 1] = 0;
}

}  // namespace
