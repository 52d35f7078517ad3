// Repetition detection inside the search and the table of reversible
// man moves that the upcoming-repetition test looks up.
#pragma once
#include "board/position.h"
#include "board/types.h"
#include "tablebases/tb_state.h"

#include <cstdint>

// RepetitionBucket (40 bytes): slot j holds Key[j] with Move[j].
//   offset  0  Key[4]   u64  key difference of one man moving between two squares
//   offset 32  Move[4]  i16  from 0-5, to 6-11, piece code 12-14; 0 = free slot
struct RepetitionBucket {
  uint64_t Key[4];
  int16_t Move[4];
};
static_assert(sizeof(RepetitionBucket) == 40);

constexpr int REPETITION_BUCKETS = 8192;

extern RepetitionBucket* RepetitionTable;

void BuildRepetitionTable();
// True when a move word is reversible: not a null move, no capture, no
// promotion, not a pawn move.
inline bool IsReversibleMove(Move m) {
  return m != 0 && MOVE_CAPTURED(m) == NO_PIECE && MOVE_PROMOTION(m) == NO_PIECE && MOVE_PIECE(m) != PAWN;
}
// The draw tests at a search node: fifty-move rule, a repetition among the
// reversible plies and, when beta <= 0, an upcoming repetition. True when the
// node scores 0. Runs only when the fifty-move counter is at least 3. At the
// fifty-move point a side to move in check (inCheck) that has no legal move
// is mated, not drawn: false.
bool SearchDrawDetected(int beta, int inCheck);
// True when the fifty-move rule has drawn the node: the counter has reached
// its point and the side to move is not checkmated (inCheck: it is in check).
// Inline: every node of both searches asks it first.
inline bool FiftyMoveDraw(int inCheck) {
  return thread_board.Rule50 >= FIFTY_MOVE_PLIES && !(inCheck && IsCheckmate());
}
// True when the side to move can return with one reversible move to the
// position whose key differs from the current one by diff.
bool UpcomingRepetitionMove(uint64_t diff);
// 1 when the current position occurred twice before in the current run of
// reversible moves with the same castling rights.
int IsRepetitionDraw();
