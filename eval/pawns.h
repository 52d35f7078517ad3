// Pawn structure and king-wing shelter codes, cached per pawn key in the pawn
// hash and in thread_board.PawnEntry.
#pragma once
#include <cstdint>

// Scores the pawn structure of thread_board (adds the pair of the king-flank
// configuration to thread_eval_info.PairScore) and sets PawnEntry and
// thread_eval_info.PassedPawns.
void EvaluatePawns();

// Writes the four shelter bytes of thread_board.PawnEntry.
void EvaluatePawnShelters();

// Shelter byte indexes of PawnHashEntry.Shelter.
constexpr int SHELTER_WHITE_KING_SIDE = 0;
constexpr int SHELTER_WHITE_QUEEN_SIDE = 1;
constexpr int SHELTER_BLACK_KING_SIDE = 2;
constexpr int SHELTER_BLACK_QUEEN_SIDE = 3;
