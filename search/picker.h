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
// The losing captures and promotions that the capture stage put aside, searched
// by the search itself after the quiet moves; NextMoves never returns it.
constexpr int STAGE_LOSING_CAPTURES = 1;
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
  // longest loop of a node. Which entry holds the highest score is
  // unpredictable, so the scan has no branches that depend on the scores:
  // entry j gives the key score * 2^32 - j, whose highest value is the first
  // entry of the highest score (move scores stay far inside 32 bits), and
  // four independent running maxima take it in one pass. A second pass to
  // find the entry, whose end the processor mispredicts, is not needed: the
  // low half of -key is j.
  const auto key = [](int j) { return int64_t(MoveStack[j].Score) * (int64_t(1) << 32) - j; };
  int64_t m0 = key(i), m1 = m0, m2 = m0, m3 = m0;
  int j = i + 1;
  for (; j + 3 < end; j += 4) {
    m0 = std::max(m0, key(j));
    m1 = std::max(m1, key(j + 1));
    m2 = std::max(m2, key(j + 2));
    m3 = std::max(m3, key(j + 3));
  }
  for (; j < end; j++) m0 = std::max(m0, key(j));
  const int64_t best = std::max(std::max(m0, m1), std::max(m2, m3));
  const int sel = int(uint32_t(-uint64_t(best)));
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
