// Perft over the pseudo-legal generators: a line whose last move left the
// king en prise is cut one ply later, when a king capture shows up.
#include "board/perft.h"
#include "board/attack_tests.h"
#include "board/movegen.h"
#include "board/position.h"

uint64_t PerftLeaves;

// More moves than any position can generate (16 men, each at most 27 moves,
// castling and en passant included).
constexpr int MAX_GENERATED_MOVES = 512;

int PerftMaxDepth() {
  int byHistory = MAX_GAME_PLY - GamePly;
  int byStack = (MOVE_STACK_SIZE - MoveCount) / MAX_GENERATED_MOVES;
  return byHistory < byStack ? byHistory : byStack;
}

void Perft(int depth) {
  if (depth <= 0) return;
  // Never write past the history or the move stack, whatever the caller asked.
  if (GamePly >= MAX_GAME_PLY || MoveCount + MAX_GENERATED_MOVES > MOVE_STACK_SIZE) return;
  ThreadBoard& b = thread_board;
  int side = b.SideToMove;

  // 1, 2. Captures and promotions first: a king capture means the previous
  // move was illegal.
  int start = MoveCount;
  GenerateCaptures(b.Pieces[1 - side]);
  GeneratePromotions();
  for (int i = start; i < MoveCount; i++) {
    if (MOVE_CAPTURED(MoveStack[i].Move) == KING) {
      MoveCount = start;
      return;
    }
  }
  // 3. Quiet moves.
  GenerateQuietMoves(1);
  int end = MoveCount;
  bool inCheck = IsSquareAttacked(1 - side, b.KingSquare[side]);

  // 4. Castling out of check is not a move.
  for (int i = start; i < end; i++) {
    Move m = MoveStack[i].Move;
    if (inCheck && MOVE_PIECE(m) == KING) {
      int df = FileOf(MOVE_TO(m)) - FileOf(MOVE_FROM(m));
      if (df == 2 || df == -2) continue;
    }
    make_move(m, 1);
    if (depth == 1) {
      if (!IsSquareAttacked(b.SideToMove, b.KingSquare[side])) PerftLeaves++;
    } else {
      Perft(depth - 1);
    }
    unmake_move();
  }
  // 5.
  MoveCount = start;
}
