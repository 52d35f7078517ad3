// The principal-variation search below the root.
#pragma once
#include "board/types.h"
#include "search/drivers.h"
#include "search/root.h"

#include <cstdint>

constexpr int DRAW_SCORE = 0;
constexpr int PV_NODE = 0;
constexpr int CUT_NODE = -1;
constexpr int ALL_NODE = 1;

// Plies at which a node stops searching and returns its static evaluation,
// so that SearchStack, GameHistory and MoveStack keep room for the children.
constexpr int SEARCH_PLY_LIMIT = 190;
constexpr int GAME_PLY_RESERVE = 8;
constexpr int MOVE_STACK_RESERVE = 1024;

// The smaller and the larger of two scores or depths.
constexpr int Min(int a, int b) { return a < b ? a : b; }
constexpr int Max(int a, int b) { return a > b ? a : b; }

// 1 makes every level of the search return at once; the shell clears it.
extern int32_t StopSearch;

extern const int32_t LateMoveCount[2][32];
extern const int32_t FutilityDepthWeight[7];
extern const int32_t FutilityDepthBase[7];
extern const int32_t FutilityOppMaterial[128];
extern const int32_t FutilityOwnMaterial[128];
extern const int32_t FutilityMoveBonus[8];
extern const int32_t ReductionByGap[41];
extern const int32_t ReductionByRate[11];
extern const int32_t ProbCutDepthMargin[16];
extern const int32_t ProbCutMoveMargin[8];
extern const int32_t HistoryPenaltyWeight[17];

// What the depth change of a late quiet move depends on.
struct ReductionInputs {
  int depth;        // the node's depth (quarter plies)
  int ext;          // the move's depth change from MoveExtension
  int count;        // reducible moves so far at the node, this one included
  int gap;          // best score minus the evaluation after the move
  int gain;         // how much the move raised the evaluation (0 or more)
  int nodeType;     // PV_NODE, CUT_NODE or ALL_NODE
  int moveFlags;    // the move's marks (MoveExtension)
  int pruneRate;    // the stored prune rate of the move, per mille
  bool losing;      // SeeFlag is SEE_LOSING
  bool notPrunable; // the move must keep two plies at least
  bool improving;   // the evaluation rose since two plies up
  int moveScore;    // the move's ordering score
  bool deeperAllowed;  // not the evasions, the parent's evaluation above the child's, no check two plies up
};
// The child depth change (negative) of a reduced search.
int ReductionDepthChange(const ReductionInputs& in);

int Search(int alpha, int beta, int depth, int nullAllowed, int nodeType);
// Nonzero when the move uncovers an attack of a slider of the side to move on target.
int DiscoveredAttackPiece(Move move, int target);
// True when the node has no room left for children (ply, game history or
// move stack); the node then answers with its static evaluation.
bool SearchOutOfRoom();
// The capture-statistics index of a move made by side with its SeeFlag.
inline int CaptureStatsIndex(Move m, int side, int seeFlag) {
  return int((MOVE_CAPTURED(m) << 3) | MOVE_PIECE(m) | (MOVE_TO(m) << 6) | (MOVE_FROM(m) << 12) | (side << 13) |
             ((seeFlag != SEE_SAFE) << 14));
}
// Counts a searched capture in the capture statistics (hit when it raised the score).
void CountCapture(Move m, int side, int seeFlag, bool hit);
// Lowers the history of the quiet moves tried before a quiet cutoff.
void LowerEarlierQuiets(int first, int end, int weight, int context, int inCheck, bool quietOnly);
