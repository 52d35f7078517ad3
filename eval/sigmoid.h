// Logistic lookup tables of the king attack and the pawn endgame, and the
// packing of middlegame/endgame parameter pairs into ScorePair tables.
#pragma once
#include "board/types.h"

#include <cstdint>

constexpr int PAWN_ENDGAME_SIGMOID_SIZE = 301;
constexpr int PRESSURE_SIGMOID_SIZE = 64;
constexpr int HORROR_WEIGHT_SIGMOID_SIZE = 512;
constexpr int HORROR_SIGMOID_SIZE = 2001;

// Entry i = round(A / (exp(S * (C0 - i) / 1000) + 1) - A / 2), halves away
// from zero. HorrorSigmoid stores the value + 256.
extern int32_t PawnEndgameSigmoid[PAWN_ENDGAME_SIGMOID_SIZE];     // clamp(x, -150, 150) + 150
extern int32_t PressureSigmoid[PRESSURE_SIGMOID_SIZE];            // AttackUnits 0..63
extern int32_t AttackHorrorSigmoid[HORROR_WEIGHT_SIGMOID_SIZE];   // attacker's AttackWeight 0..511
extern int32_t DefendHorrorSigmoid[HORROR_WEIGHT_SIGMOID_SIZE];   // defender's DefendWeight 0..511
extern int32_t HorrorSigmoid[HORROR_SIGMOID_SIZE];                // 1000 + material score -1000..1000

// Indexes of the tables with both ends clamped, so that parameters which make
// a count negative or huge never read outside a table.
inline int PressureSigmoidIndex(int attackUnits) {
  return attackUnits < 0 ? 0 : attackUnits > 63 ? 63 : attackUnits;
}
inline int HorrorWeightIndex(int weight) { return weight < 0 ? 0 : weight > 511 ? 511 : weight; }

// One rounded sigmoid value: amplitude a, steepness s, centre c0, index i.
int32_t SigmoidValue(int32_t a, int32_t s, int32_t c0, int32_t i);

void InitPawnEndgameSigmoid();
void InitPressureSigmoid();
void InitAttackHorrorSigmoid();
void InitDefendHorrorSigmoid();
void InitHorrorSigmoid();

// destination[i] = (middlegame[i] << 16) + endgame[i] for the count of the name.
void PackPairs5(const int32_t* mg, const int32_t* eg, ScorePair* dest);
void PackPairs8(const int32_t* mg, const int32_t* eg, ScorePair* dest);
void PackPairs9(const int32_t* mg, const int32_t* eg, ScorePair* dest);
void PackPairs15(const int32_t* mg, const int32_t* eg, ScorePair* dest);
void PackPairs29(const int32_t* mg, const int32_t* eg, ScorePair* dest);
void PackPairs64(const int32_t* mg, const int32_t* eg, ScorePair* dest);
void PackPairs108(const int32_t* mg, const int32_t* eg, ScorePair* dest);
void PackPairs1280(const int32_t* mg, const int32_t* eg, ScorePair* dest);

// Packs every middlegame/endgame parameter pair into its ScorePair table.
void PackScorePairs();
