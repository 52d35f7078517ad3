// The staged move picker and the update of the move-ordering tables after a
// quiet cutoff.
#pragma once
#include "board/movegen.h"
#include "board/position.h"
#include "board/search_stack.h"
#include "board/types.h"

#include <algorithm>
#include <cstdint>

// Stage codes: the code NextMoves returns names the stage whose moves it has
// just appended; the caller passes it back for the next batch.
constexpr int STAGE_CAPTURES = 11;
constexpr int STAGE_THREAT_REPLY1 = 10;
constexpr int STAGE_THREAT_REPLY2 = 9;
constexpr int STAGE_KILLER = 8;
constexpr int STAGE_COUNTER1 = 7;
constexpr int STAGE_COUNTER2 = 6;
constexpr int STAGE_QUIETS = 2;
constexpr int STAGE_NONE = 0;

// Generation flags kept with the position in the transposition table.
constexpr int GEN_NO_QUIET_CHECKS = 0x01;
constexpr int GEN_NO_GOOD_CAPTURES = 0x02;
constexpr int GEN_NO_CAPTURES = 0x10;

int NextMoves(int stage, int quietChecksOnly, int context, int& genFlags, int goodCapturesOnly, int safeQuietsOnly);
void UpdateHistory(int depth, Move move, int context, int inCheck, int seeFlag);

// The SeeFlag of a move whose flag is still pending: king moves and en passant
// are safe; the static exchange decides when the opponent attacks the
// to-square (or the from-square of a non-knight, or when no attack set is
// known); otherwise safe, except an under-promotion.
int PendingSeeFlag(Move move);
// True when a remembered move (killer, countermove, threat reply) can be
// played in the current position.
bool RememberedMovePlayable(Move move);
// True when a move taken from the transposition table can be played in the
// current position: the remembered-move test extended to captures, en passant
// and promotions, plus the pin test and the king's destination.
bool HashMovePlayable(Move move);
// True when the move was inserted at this ply by a single-move stage (asked
// for every quiet move, hence inline).
inline bool MoveInTried(Move move) {
  const PlyInfo& p = SearchStack[Ply];
  for (int i = 0; i < p.TriedCount; i++)
    if (p.TriedMoves[i] == move) return true;
  return false;
}
// Moves the entry with the highest score among MoveStack[i .. end - 1] to i
// (a strictly higher score wins, so the first of equal scores stays); the
// searches take their moves in this order one at a time.
inline void SelectHighestScore(int i, int end) {
  // The scan runs over the rest of the list for every move taken, the
  // longest loop of a node: it takes four entries per round.
  int sel = i;
  int32_t best = MoveStack[i].Score;
  int j = i + 1;
  for (; j + 3 < end; j += 4) {
    const int32_t a = MoveStack[j].Score, b = MoveStack[j + 1].Score;
    const int32_t c = MoveStack[j + 2].Score, d = MoveStack[j + 3].Score;
    // Most rounds hold no higher score: one test answers for all four.
    if (std::max(std::max(a, b), std::max(c, d)) <= best) continue;
    const int32_t four[4] = {a, b, c, d};
    for (int k = 0; k < 4; k++) {
      if (four[k] > best) {
        best = four[k];
        sel = j + k;
      }
    }
  }
  for (; j < end; j++) {
    if (MoveStack[j].Score > best) {
      best = MoveStack[j].Score;
      sel = j;
    }
  }
  if (sel != i) {
    const MoveEntry t = MoveStack[i];
    MoveStack[i] = MoveStack[sel];
    MoveStack[sel] = t;
  }
}
// Two-slot push: a new move goes to slot 1, the old slot 1 to slot 2.
inline void PushTwoSlots(Move& slot1, Move& slot2, Move move) {
  if (slot1 != move) {
    slot2 = slot1;
    slot1 = move;
  }
}
