// Perft over the pseudo-legal generators: a line whose last move left the
// king en prise is cut one ply later, when a king capture shows up.
#include "board/perft.h"

#include "board/attack_tests.h"
#include "board/attacks.h"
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

// 1 when the king of side, moved to sq, would be attacked there (the king
// itself taken off the board, so a slider's line through its square counts).
static int KingStepAttacked(int side, int from, int sq) {
  const ThreadBoard& b = thread_board;
  int e = 1 - side;
  if (PawnAttacks[side][sq] & b.PieceBB[PAWN][e]) return 1;
  if (KnightAttacks[sq] & b.PieceBB[KNIGHT][e]) return 1;
  if (KingAttacks[sq] & b.PieceBB[KING][e]) return 1;
  uint64_t occ = b.AllPieces & ~Bit(from);
  if (RookAttacks(sq, occ) & b.RooksQueens & b.Pieces[e]) return 1;
  if (BishopAttacks(sq, occ) & b.BishopsQueens & b.Pieces[e]) return 1;
  return 0;
}

// Legal moves among MoveStack[start..end), counted without making them where
// the pin and attack tests are exact: out of check for every move but en
// passant; king steps always. The rest are made and tested.
static uint64_t CountLegalLeaves(int start, int end, bool inCheck) {
  ThreadBoard& b = thread_board;
  int side = b.SideToMove;
  uint64_t n = 0;
  for (int i = start; i < end; i++) {
    Move m = MoveStack[i].Move;
    int from = MOVE_FROM(m), to = MOVE_TO(m), piece = MOVE_PIECE(m);
    if (piece == KING) {
      // Castling: its path was tested by the generator; never out of check.
      if (MOVE_IS_CASTLING(m)) n += !inCheck;
      else n += !KingStepAttacked(side, from, to);
      continue;
    }
    if (!inCheck && !IsEnPassantMove(m)) {
      n += !BreaksPin(m);
      continue;
    }
    make_move(m, 1);
    n += !IsSquareAttacked(b.SideToMove, b.KingSquare[side]);
    unmake_move();
  }
  return n;
}

void Perft(int depth) {
  if (depth <= 0) return;
  // Never write past the history or the move stack, whatever the caller asked.
  if (GamePly >= MAX_GAME_PLY || MoveCount + MAX_GENERATED_MOVES > MOVE_STACK_SIZE) return;
  ThreadBoard& b = thread_board;
  int side = b.SideToMove;

  // 1, 2. Captures and promotions first: a king capture means the previous
  // move was illegal. Perft reads only the move words.
  int start = MoveCount;
  GenerateCapturesBare(b.Pieces[1 - side]);
  GeneratePromotionsBare();
  for (int i = start; i < MoveCount; i++) {
    if (MOVE_CAPTURED(MoveStack[i].Move) == KING) {
      MoveCount = start;
      return;
    }
  }
  // 3. Quiet moves.
  GenerateQuietMovesBare();
  int end = MoveCount;
  bool inCheck = IsSquareAttacked(1 - side, b.KingSquare[side]);

  // 4. The last ply is counted; above it every move is played. Castling out
  // of check is not a move.
  if (depth == 1) {
    PerftLeaves += CountLegalLeaves(start, end, inCheck);
  } else {
    for (int i = start; i < end; i++) {
      Move m = MoveStack[i].Move;
      if (inCheck && MOVE_IS_CASTLING(m)) continue;
      make_move(m, 1);
      Perft(depth - 1);
      unmake_move();
    }
  }
  // 5.
  MoveCount = start;
}
