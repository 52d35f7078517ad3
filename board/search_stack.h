// The search stack (one record per ply) and the move-ordering tables that the
// search writes and the move generators, the notation and the exchange test
// read. They live with the board so that the generators know nothing of the
// search.
#pragma once
#include "board/types.h"

#include <cstdint>

// The current search ply: 0 at the root, 1 for the root's children.
extern int32_t Ply;

// PlyInfo, one per ply of SearchStack:
//   MoveFlags   i32      bits of the move searched from this ply (0x01 check,
//                        0x40 searched reduced, further bits by the extensions)
//   MoveThreat  move     capture threatened by the move made from this ply
//   InCheck     i32      0/1: the side to move at this ply is in check
//   StaticEval  i32      evaluation of this node
//   Reduced     i32      0/1: a losing move from this ply is being searched
//   Killers     move[2][2]  [slot][colour]: slot 1 W, slot 1 B, slot 2 W, slot 2 B
//   BestMove    move     best move found at this ply
//   ThreatMove  move     the opponent's threat at this node
//   Attacks     u64[2]   squares attacked by WHITE and by BLACK
//   TriedMoves  move[9]  moves inserted by the picker's single-move stages
//   TriedCount  i32      entries used in TriedMoves
struct PlyInfo {
  int32_t MoveFlags;
  Move MoveThreat;
  int32_t InCheck;
  int32_t StaticEval;
  int32_t Reduced;
  Move Killers[2][2];
  Move BestMove;
  Move ThreatMove;
  uint64_t Attacks[2];
  Move TriedMoves[9];
  int32_t TriedCount;
};

extern PlyInfo SearchStack[MAX_SEARCH_PLY];

// Move-ordering tables. Two-slot tables have the slot as first index; a move
// word of 0 is an empty slot.
constexpr int CAPTURE_HISTORY_SIZE = (1 << 20) + 128;
extern int32_t HistoryTable[2][3][4][4096][2];  // [SeeFlag][context][group][from + 64*to][side]
extern int32_t CaptureHistoryTries[CAPTURE_HISTORY_SIZE];
extern int32_t CaptureHistoryHits[CAPTURE_HISTORY_SIZE];
extern Move CounterMoves[2][64][7][2];          // [slot][to][PieceIndex][side]
extern Move FollowUpMoves[2][64][7][2];         // [slot][to][PieceIndex][side]
extern Move ThreatReplies[2][64][7][7][2];      // [slot][to][PieceIndex piece][PieceIndex captured][side]
extern Move EvasionSlots[2][64][64][2];         // [slot][to of checking move][own king square][side]

// History group by piece code: king and knight 0, pawn and bishop 1, rook 2, queen 3.
constexpr int HistoryGroup[8] = {0, 0, 0, 1, 0, 2, 1, 3};
// Index 0..6 by piece code for the reply tables.
constexpr int PieceIndex[8] = {0, 1, 2, 3, 0, 4, 5, 6};
// (k + 1)^2 for k = 0..16.
constexpr int HistoryBonusWeight[17] = {1, 4, 9, 16, 25, 36, 49, 64, 81, 100, 121, 144, 169, 196, 225, 256, 289};

// Zeroes the first 2^20 entries of both capture-statistics tables.
void ClearCaptureHistory();
// Zeroes the killer words of every SearchStack record.
void ClearKillers();
// Moves the killers of every record two plies towards the root.
void ShiftKillers();
