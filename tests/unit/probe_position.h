// Leaving thread_board as the search leaves its root before a tablebase
// probe, for the tests and benchmarks that set positions up by hand.
#pragma once
#include "board/attack_tests.h"
#include "board/position.h"
#include "board/search_stack.h"

// Ply 0, an empty move stack and the in-check flag of the side to move, as
// the search has them at its root.
inline void PrepareProbeRoot() {
  Ply = 0;
  MoveCount = 0;
  int stm = thread_board.SideToMove;
  SearchStack[0].InCheck = IsSquareAttacked(1 - stm, thread_board.KingSquare[stm]);
}

// Completes a position whose men are placed: side to move, no castling
// rights, a fresh fifty-move count; false when the side not to move is in
// check (no legal position), else ready for a probe.
inline bool FinishProbePosition(int side) {
  thread_board.SideToMove = side;
  thread_board.CastlingRights = 0;
  thread_board.Rule50 = 0;
  if (IsSquareAttacked(side, thread_board.KingSquare[1 - side])) return false;
  PrepareProbeRoot();
  return true;
}
