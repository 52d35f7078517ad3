// Static exchange test and the ordering score of captures and promotions.
#pragma once
#include "board/attacks.h"
#include "board/position.h"
#include "board/search_stack.h"
#include "board/types.h"

#include <cstdint>

// Exchange values in pawns by piece code (king 200).
constexpr int SeeValue[8] = {0, 200, 3, 1, 0, 5, 3, 9};
// Capture score values by piece code: 10 x victim - attacker.
constexpr int CaptureOrderValue[8] = {0, 950, 300, 100, 0, 500, 300, 900};
// Bonuses by capture success rate >> 4 (rate 0..256).
constexpr int SafeCaptureRateBonus[17] = {-40, -30, -20, -10, 0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
constexpr int LosingCaptureRateBonus[17] = {-128000, -64000, -32000, 0, 10000, 20000, 30000, 40000, 50000,
                                            50000, 50000, 50000, 50000, 50000, 50000, 50000, 50000};

constexpr int EN_PASSANT_SCORE = 100901;
constexpr int GOOD_CAPTURE_BASE = 100000;
constexpr int GOOD_PROMOTION_CAPTURE_BASE = 108000;

// Index of the capture statistics. The fields overlap on purpose: the side
// and the flag bit are ORed into bits 1 and 2 of the from-square, so every
// key lies below 2^18 and some moves share a key.
constexpr int CaptureStatsKey(Move m, int side, int seeFlag) {
  return int((MOVE_CAPTURED(m) << 3) | MOVE_PIECE(m) | (MOVE_TO(m) << 6) | (MOVE_FROM(m) << 12) | (side << 13) |
             (int(seeFlag != SEE_SAFE) << 14));
}

// 1 when a move of colour `own` does not lose material in the exchange on
// its to-square, whoever is to move. The man must reach `to` from `from`
// with nothing between them, as every generated move and every square a
// man attacks does: the men behind it are then the ones it uncovers.
int ExchangeSafeFor(int own, int to, int from, int piece, int captured, int promotion);
// The same test for a move of the side to move.
inline int StaticExchangeSafe(int to, int from, int piece, int captured, int promotion) {
  return ExchangeSafeFor(thread_board.SideToMove, to, from, piece, captured, promotion);
}
// The bishops and queens (DiagonalAttackersOf) or rooks and queens
// (StraightAttackersOf) of both colours that attack `to` over the current
// board; the attack set is looked up only when one stands on its lines.
inline uint64_t DiagonalAttackersOf(int to) {
  const ThreadBoard& b = thread_board;
  const uint64_t diagonal = BishopPseudoAttacks[to] & b.BishopsQueens;
  return diagonal ? BishopAttacks(to, b.AllPieces) & diagonal : 0;
}
inline uint64_t StraightAttackersOf(int to) {
  const ThreadBoard& b = thread_board;
  const uint64_t straight = RookPseudoAttacks[to] & b.RooksQueens;
  return straight ? RookAttacks(to, b.AllPieces) & straight : 0;
}
// Line kind of a step from Direction, indexed by step + 9: 1 straight
// (+-1, +-8), 2 diagonal (+-7, +-9), 0 for anything else (0 included).
constexpr int8_t XrayStepKind[19] = {2, 1, 2, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 2, 1, 2};

// attackers plus the first rook/queen (straight steps) or bishop/queen
// (diagonal steps) behind square on Rays[step][square]. The exchange tests
// call it for every man they take off the square, so it is inline.
inline uint64_t AddXrayAttackers(uint64_t attackers, int square, int step) {
  const ThreadBoard& b = thread_board;
  const int kind = XrayStepKind[step + 9];
  if (kind == 1) {
    const uint64_t behind = b.RooksQueens & Rays[step][square];
    return behind ? attackers | (RookAttacks(square, b.AllPieces) & behind) : attackers;
  }
  if (kind == 2) {
    const uint64_t behind = b.BishopsQueens & Rays[step][square];
    return behind ? attackers | (BishopAttacks(square, b.AllPieces) & behind) : attackers;
  }
  return attackers;
}
// Ordering score of a capture or promotion whose flag has been set by the
// exchange test; may turn a losing flag into SEE_LOSING_POSITIVE. Inline
// for the capture generators, which score every capture they append.
inline int CaptureScoreOf(Move move, int32_t* seeFlag) {
  // 1. En passant: neither captured piece nor promotion.
  if (move < 0x8000) return EN_PASSANT_SCORE;

  // 2. Success rate of such captures so far.
  int key = CaptureStatsKey(move, thread_board.SideToMove, *seeFlag);
  // Only the search's counting writes the statistics: tries stays at most
  // 256 and hits at most tries, so the rate fits a 32-bit unsigned division.
  int tries = CaptureHistoryTries[key];
  int rate = tries <= 8 ? 0 : int(uint32_t(CaptureHistoryHits[key]) * 256u / uint32_t(tries));
  int index = rate >> 4;

  // 3. Victim and attacker.
  int base = 10 * CaptureOrderValue[MOVE_CAPTURED(move)] - CaptureOrderValue[MOVE_PIECE(move)];

  // 4, 5. Safe promotions and captures.
  int promotion = MOVE_PROMOTION(move);
  if (promotion != NO_PIECE) {
    if (promotion != QUEEN) index = 0;
    if (*seeFlag == SEE_SAFE) return base + SafeCaptureRateBonus[index] + GOOD_PROMOTION_CAPTURE_BASE;
  } else if (*seeFlag == SEE_SAFE) {
    return base + SafeCaptureRateBonus[index] + GOOD_CAPTURE_BASE;
  }

  // 6. Losing captures rank by how often they worked.
  int score = base + LosingCaptureRateBonus[index];
  if (score > 0) *seeFlag = SEE_LOSING_POSITIVE;
  return score;
}
// The same, out of line, for the other callers.
int CaptureMoveScore(Move move, int32_t* seeFlag);
