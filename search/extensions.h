// Depth changes of the moves searched (extensions and their marks in the
// per-ply record) and the singular tests of the hash move.
#pragma once
#include "board/attack_tests.h"
#include "board/types.h"

#include <cstdint>

// Marks of PlyInfo.MoveFlags.
constexpr int MF_CHECK = 0x01;
constexpr int MF_MATE_THREAT = 0x02;
constexpr int MF_RECAPTURE = 0x04;
constexpr int MF_PASSED_PUSH = 0x08;
constexpr int MF_THREAT = 0x20;
constexpr int MF_REDUCED = 0x40;
constexpr int MF_PAWN_ENDING = 0x80;
constexpr int MF_FORCED = 0x100;

extern int32_t SingularSearch;

// The depth change (quarter plies) of a move about to be made from this ply;
// writes MoveFlags and MoveThreat of this ply and InCheck of the next.
// checks holds ComputeCheckInfo of the current position.
int MoveExtension(int checksAllowed, int mateThreat, int depth, int singleReply, Move move, int score, int isPV,
                  int& extra, int alphaMinusEval, int& seeFlag, int firstMove, const CheckInfo& checks);
// 1 when the piece on from capturing the man on to does not lose material.
int SeeNotLosing(int to, int from, int piece, int captured);
// 1 when no move but the hash move reaches bound in a one-ply search.
int SingularTestShallow(int bound, int depth, Move hashMove, int context);
// 1 when no move but the hash move reaches bound at depth max(1 ply, depth - 7 plies).
int SingularTest(int bound, int depth, Move hashMove, int context);
