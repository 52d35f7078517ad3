// Singular tests of the hash move: does any other move reach a bound?

#include "board/attack_tests.h"
#include "board/position.h"
#include "board/search_stack.h"
#include "search/extensions.h"
#include "search/picker.h"
#include "search/search.h"

// One procedure for both singular tests: every move but the hash move is
// searched with a null window at bound; 1 when none reaches it.
static int SingularProcedure(int bound, int childDepth, Move hashMove, int context) {
  // 1. Remember what the test changes.
  const int start = MoveCount;
  const int savedChildCheck = SearchStack[Ply + 1].InCheck;
  SingularSearch = 1;
  int genFlags = 0;
  const int inCheck = SearchStack[Ply].InCheck;
  const int s = thread_board.SideToMove;
  int made = 0, quiets = 0;
  int result = 1;
  // 2. Batches from the picker.
  int batchStart = MoveCount;
  int stage = NextMoves(STAGE_START, 0, context, genFlags, 0, 0);
  while (stage != STAGE_NONE && result) {
    const int batchEnd = MoveCount;
    for (int i = batchStart; i < batchEnd; i++) {
      // Select the highest score of the rest of the batch.
      SelectHighestScore(i, batchEnd);
      const Move m = MoveStack[i].Move;
      // 3. Skips and stage ends.
      if (m == hashMove) continue;
      if (stage == STAGE_QUIETS && MoveInTried(m)) continue;
      if (stage == STAGE_CAPTURES && MoveStack[i].Score < 0) break;
      if (!inCheck && stage == STAGE_QUIETS && quiets >= 5) break;
      // 4. Make it; legality by the king test.
      make_move(m, made == 0);
      if (!inCheck && IsSquareAttacked(thread_board.SideToMove, thread_board.KingSquare[s])) {
        unmake_move();
        continue;
      }
      made++;
      if (stage == STAGE_QUIETS) quiets++;
      SearchStack[Ply + 1].InCheck = IsSquareAttacked(s, thread_board.KingSquare[1 - s]);
      // 5. Null-window search at the bound.
      Ply++;
      const int v = -Search(-bound, -bound + 1, childDepth, 1, CUT_NODE);
      Ply--;
      unmake_move();
      // 6. A move reaching the bound: not singular.
      if (v >= bound || StopSearch) {
        result = 0;
        break;
      }
    }
    if (!result) break;
    batchStart = MoveCount;
    stage = NextMoves(stage, 0, context, genFlags, 0, 0);
  }
  // 7. Restore.
  MoveCount = start;
  SearchStack[Ply + 1].InCheck = savedChildCheck;
  SingularSearch = 0;
  return result;
}

int SingularTestShallow(int bound, int /*depth*/, Move hashMove, int context) {
  return SingularProcedure(bound, ONE_PLY, hashMove, context);
}

int SingularTest(int bound, int depth, Move hashMove, int context) {
  return SingularProcedure(bound, depth - 28 > ONE_PLY ? depth - 28 : ONE_PLY, hashMove, context);
}
