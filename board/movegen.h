// Move generators. Each appends pseudo-legal moves to MoveStack at MoveCount
// and sets every entry's SeeFlag and ordering score as it appends it.
#pragma once
#include "board/types.h"

#include <cstdint>

// Picker stage codes used by the evasion stage.
constexpr int STAGE_EVASIONS = 12;
constexpr int STAGE_START = 14;
constexpr int EVASION_CAPTURE_BONUS = 0x20027100;

// Captures onto target (capturing promotions included) and en-passant captures.
void GenerateCaptures(uint64_t target);
// The same without the captures that lose material by static exchange.
void GenerateGoodCaptures(uint64_t target);
// Promotions that do not capture.
void GeneratePromotions();
// Castling, piece moves to empty squares and non-promoting pawn pushes.
void GenerateQuietMoves(int context);
// The same without the moves that lose material by static exchange.
void GenerateSafeQuietMoves(int context);
// Ordering score of a quiet move of the side to move.
int QuietMoveScore(Move move, int context, int seeFlag);
// SEE_SAFE or SEE_LOSING for a move of the side to move not yet made.
int MoveSeeFlag(Move move);
// Appends move (Score 0, SEE_PENDING) when it is pseudo-legal here.
void AddKillerMove(Move move);
// The same three generators writing only the move words, in the same order
// (for perft, which reads nothing else).
void GenerateCapturesBare(uint64_t target);
void GeneratePromotionsBare();
void GenerateQuietMovesBare();
// Non-capturing, non-promoting checks that do not lose material.
void GenerateQuietChecks(int context);
// In check: appends every evasion when stage is STAGE_START and returns
// STAGE_EVASIONS when one was appended; otherwise returns 0.
int EvasionStage(int stage);
// In check: appends every evasion.
void GenerateEvasions();
// Ordering score of one evasion; may mark a losing capture SEE_LOSING_POSITIVE.
int EvasionMoveScore(Move move, int32_t* seeFlag);
