// Sigmoid lookup tables and the packing of score pairs.
#include "eval/sigmoid.h"

#include "eval/params.h"
#include "eval/wrap32.h"

#include <cmath>

// The five tables are zero-initialised globals and hold sigmoid values only after their Init
// function has run. Each Init reads its parameters when it is called, so it has to run again after
// EvalParams or PressureCentre change.
int32_t PawnEndgameSigmoid[PAWN_ENDGAME_SIGMOID_SIZE];
int32_t PressureSigmoid[PRESSURE_SIGMOID_SIZE];
int32_t AttackHorrorSigmoid[HORROR_WEIGHT_SIGMOID_SIZE];
int32_t DefendHorrorSigmoid[HORROR_WEIGHT_SIGMOID_SIZE];
int32_t HorrorSigmoid[HORROR_SIGMOID_SIZE];

// The argument S * (C0 - i) is formed in 64 bits so that no parameter value
// overflows it; the rounded value always lies within +-A/2 and fits 32 bits.
int32_t SigmoidValue(int32_t a, int32_t s, int32_t c0, int32_t i) {
  // With s > 0 the curve rises with i. Far below c0 the exponential is huge and the value tends to
  // -a/2, far above it the exponential tends to 0 and the value tends to +a/2, and i == c0 gives
  // exactly 0. Example: a = 200, s = 100, c0 = 0, i = 10 gives x = -1000, then 200 / (e^-1 + 1) -
  // 100 = 46.21, stored as 46.
  const int64_t x = int64_t(s) * (int64_t(c0) - int64_t(i));
  const double amplitude = double(a);
  // If exp overflows to infinity the quotient is 0 and the result is -a/2, so a very steep s gives
  // a step rather than an error.
  const double v = amplitude / (std::exp(double(x) / 1000.0) + 1.0) - 0.5 * amplitude;
  // Halves away from zero.
  const double rounded = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
  // These bounds come before the narrowing conversion, which would be undefined for a double
  // outside the int32 range.
  if (rounded >= 2147483647.0) return INT32_MAX;
  if (rounded <= -2147483648.0) return INT32_MIN;
  return int32_t(rounded);
}

// Fills table[0..size-1] (at most 2001 entries: in order in every program,
// as threads would cost more than they save).
static void FillSigmoid(int32_t* table, int size, int32_t a, int32_t s, int32_t c0, int32_t offset) {
  for (int i = 0; i < size; i++) {
    // The offset is added after rounding. With HorrorSigmoid's 256, the entry at the centre i =
    // 1000 is 256 and the tails approach 256 +- a/2.
    table[i] = int32_t(int64_t(SigmoidValue(a, s, c0, i)) + offset);
  }
}

void InitPawnEndgameSigmoid() {
  // Centre 150 matches the index clamp(x, -150, 150) + 150, so x = 0 reads entry 150, which is 0.
  // Amplitude and steepness are EvalParams[52] and [53], file numbers 140014-140015.
  FillSigmoid(PawnEndgameSigmoid, PAWN_ENDGAME_SIGMOID_SIZE, EvalParams[52], EvalParams[53], 150, 0);
}

void InitPressureSigmoid() {
  // The centre comes from PressureCentre, read as its own file number 139588. Amplitude and
  // steepness are EvalParams[31] and [32], the last two of the block read from 139584.
  FillSigmoid(PressureSigmoid, PRESSURE_SIGMOID_SIZE, EvalParams[31], EvalParams[32], PressureCentre, 0);
}

void InitAttackHorrorSigmoid() {
  // Amplitude, steepness and centre are EvalParams[37..39], and the defending table takes the next
  // three, [40..42]. All six come from the ten-word block that starts at file number 139597.
  FillSigmoid(AttackHorrorSigmoid, HORROR_WEIGHT_SIGMOID_SIZE, EvalParams[37], EvalParams[38], EvalParams[39], 0);
}

void InitDefendHorrorSigmoid() {
  FillSigmoid(DefendHorrorSigmoid, HORROR_WEIGHT_SIGMOID_SIZE, EvalParams[40], EvalParams[41], EvalParams[42], 0);
}

void InitHorrorSigmoid() {
  // Centre 1000 matches the index 1000 + material score, so an even material score reads entry
  // 1000, worth 0 + 256.
  FillSigmoid(HorrorSigmoid, HORROR_SIGMOID_SIZE, EvalParams[29], EvalParams[30], 1000, 256);
}

// ---------------------------------------------------------------------------

// A pair whose halves are each kept within 16 bits, so that it splits back
// into the two values: a larger parameter would change the sign of its half
// or spill into the other one. Every parameter of a sane file fits as it is.
static ScorePair PackPair(int32_t mg, int32_t eg) {
  // Example: mg = 40000, eg = -5 packs as 32767 and -5.
  return MakeScorePair(Clamp32(mg, INT16_MIN, INT16_MAX), Clamp32(eg, INT16_MIN, INT16_MAX));
}

static void PackPairs(const int32_t* mg, const int32_t* eg, ScorePair* dest, int count) {
  // Reads mg[0..count-1] and eg[0..count-1] and writes dest[0..count-1], so all three must hold
  // count entries.
  for (int i = 0; i < count; i++) dest[i] = PackPair(mg[i], eg[i]);
}

// Each wrapper fixes the count, and each count matches the length of the tables it is applied to
// below, for example 9 for knight mobility and 1280 for the flank piece-square block.
void PackPairs5(const int32_t* mg, const int32_t* eg, ScorePair* dest) { PackPairs(mg, eg, dest, 5); }
void PackPairs8(const int32_t* mg, const int32_t* eg, ScorePair* dest) { PackPairs(mg, eg, dest, 8); }
void PackPairs9(const int32_t* mg, const int32_t* eg, ScorePair* dest) { PackPairs(mg, eg, dest, 9); }
void PackPairs15(const int32_t* mg, const int32_t* eg, ScorePair* dest) { PackPairs(mg, eg, dest, 15); }
void PackPairs29(const int32_t* mg, const int32_t* eg, ScorePair* dest) { PackPairs(mg, eg, dest, 29); }
void PackPairs64(const int32_t* mg, const int32_t* eg, ScorePair* dest) { PackPairs(mg, eg, dest, 64); }
void PackPairs108(const int32_t* mg, const int32_t* eg, ScorePair* dest) { PackPairs(mg, eg, dest, 108); }
void PackPairs1280(const int32_t* mg, const int32_t* eg, ScorePair* dest) { PackPairs(mg, eg, dest, 1280); }

void PackScorePairs() {
  // The 1280 words fill FlankPieceSquare as one flat run, which the copy below indexes as
  // [plane][k][square].
  PackPairs1280(FlankPieceSquareMg, FlankPieceSquareEg, &FlankPieceSquare[0][0][0]);
  // Copies plane 4, transposed, into PawnFlankSquare[square][k]. It must follow the packing above,
  // since it copies the packed pairs.
  for (int sq = 0; sq < 64; sq++)
    for (int k = 0; k < 4; k++) PawnFlankSquare[sq][k] = FlankPieceSquare[4][k][sq];
  PackPairs108(KnightTrappedMg, KnightTrappedEg, KnightTrapped);
  PackPairs108(BishopTrappedMg, BishopTrappedEg, BishopTrapped);
  PackPairs9(KnightMobilityMg, KnightMobilityEg, KnightMobility);
  PackPairs9(KnightSafeMobilityMg, KnightSafeMobilityEg, KnightSafeMobility);
  PackPairs15(BishopMobilityMg, BishopMobilityEg, BishopMobility);
  PackPairs15(BishopSafeMobilityMg, BishopSafeMobilityEg, BishopSafeMobility);
  PackPairs15(RookMobilityMg, RookMobilityEg, RookMobility);
  PackPairs15(RookSafeMobilityMg, RookSafeMobilityEg, RookSafeMobility);
  PackPairs29(QueenMobilityMg, QueenMobilityEg, QueenMobility);
  PackPairs29(QueenSafeMobilityMg, QueenSafeMobilityEg, QueenSafeMobility);
  PackPairs8(RookOpenFileMg, RookOpenFileEg, RookOpenFile);
  PackPairs8(RookHalfOpenFileMg, RookHalfOpenFileEg, RookHalfOpenFile);
  PackPairs8(RookOnWeakPawnFileMg, RookOnWeakPawnFileEg, RookOnWeakPawnFile);
  PackPairs8(RookAttacksWeakPawnMg, RookAttacksWeakPawnEg, RookAttacksWeakPawn);
  // PinBonus is an 8 x 8 table packed flat. The file fills only the 12 cells named by
  // PinPairOrder, and the rest keep what they held.
  PackPairs64(&PinBonusMg[0][0], &PinBonusEg[0][0], &PinBonus[0][0]);
  PackPairs64(KnightOutpostMg, KnightOutpostEg, KnightOutpost);
  PackPairs64(KnightOutpostDefendedMg, KnightOutpostDefendedEg, KnightOutpostDefended);
  PackPairs64(KnightOutpostDefendedBishopMg, KnightOutpostDefendedBishopEg, KnightOutpostDefendedBishop);
  PackPairs64(BishopOutpostMg, BishopOutpostEg, BishopOutpost);
  PackPairs64(BishopOutpostDefendedMg, BishopOutpostDefendedEg, BishopOutpostDefended);
  PackPairs64(BishopOutpostDefendedBishopMg, BishopOutpostDefendedBishopEg, BishopOutpostDefendedBishop);
  PackPairs9(KnightClosedMg, KnightClosedEg, KnightClosed);
  PackPairs9(BlockedPawnCountMg, BlockedPawnCountEg, BlockedPawnCount);
  PackPairs9(BishopColourPawnsMg, BishopColourPawnsEg, BishopColourPawns);
  PackPairs9(BishopFixedPawnsMg, BishopFixedPawnsEg, BishopFixedPawns);
  PackPairs9(ThreatScoreMg, ThreatScoreEg, ThreatScore);

  // Entry 0 is not in the file; the last number sets entries 4..8.
  int32_t rookVsMinors[9] = {0};
  // Example: source {a, b, c, d} gives {0, a, b, c, d, d, d, d, d}.
  for (int i = 1; i <= 3; i++) rookVsMinors[i] = RookVsMinorsPasserSource[i - 1];
  for (int i = 4; i <= 8; i++) rookVsMinors[i] = RookVsMinorsPasserSource[3];
  // The same array goes in as both halves, so each entry counts alike in middlegame and endgame.
  PackPairs9(rookVsMinors, rookVsMinors, RookVsMinorsPasser);

  // The file holds only the middlegame word of this pair (number 2955), and that word is used for
  // both halves.
  PawnEndingKingCutoff = PackPair(PawnEndingKingCutoffMg, PawnEndingKingCutoffMg);
  BackRankNoLuft = PackPair(BackRankNoLuftMg, BackRankNoLuftEg);
  RookTrappedByKing = PackPair(RookTrappedByKingMg, RookTrappedByKingEg);
  Rook7th = PackPair(Rook7thMg, Rook7thEg);
  Rook7thConnected = PackPair(Rook7thConnectedMg, Rook7thConnectedEg);
  Rook7thPasser = PackPair(Rook7thPasserMg, Rook7thPasserEg);
  RookBackRank = PackPair(RookBackRankMg, RookBackRankEg);
  QueenBackRank = PackPair(QueenBackRankMg, QueenBackRankEg);
  QueenRank7 = PackPair(QueenRank7Mg, QueenRank7Eg);
  BishopWingPawns = PackPair(BishopWingPawnsMg, BishopWingPawnsEg);
  Fianchetto = PackPair(FianchettoMg, FianchettoEg);

  PackPairs64(PawnConnectedMg, PawnConnectedEg, PawnConnected);
  PackPairs64(PawnBlockedAdvancedMg, PawnBlockedAdvancedEg, PawnBlockedAdvanced);
  PackPairs64(PawnDoubledMg, PawnDoubledEg, PawnDoubled);
  PackPairs64(PawnIsolatedOpenMg, PawnIsolatedOpenEg, PawnIsolatedOpen);
  PackPairs64(PawnIsolatedMg, PawnIsolatedEg, PawnIsolated);
  PackPairs64(PawnBackwardOpenMg, PawnBackwardOpenEg, PawnBackwardOpen);
  PackPairs64(PawnBackwardMg, PawnBackwardEg, PawnBackward);
  PackPairs64(PawnCandidateMg, PawnCandidateEg, PawnCandidate);
  PackPairs9(PawnSpanMg, PawnSpanEg, PawnSpan);
  PackPairs9(PasserSpanMg, PasserSpanEg, PasserSpan);
  PackPairs64(RookBehindPasserMg, RookBehindPasserEg, RookBehindPasser);
  PackPairs64(RookBehindBlockedPasserMg, RookBehindBlockedPasserEg, RookBehindBlockedPasser);
  PackPairs64(EnemyRookBehindPasserMg, EnemyRookBehindPasserEg, EnemyRookBehindPasser);

  // One value counting in both phases.
  PackPairs8(PasserKpkWinMg, PasserKpkWinMg, PasserKpkWin);
  PackPairs5(PassersVsBareMg, PassersVsBareMg, PassersVsBare);
  PackPairs5(PassersVsKnightMg, PassersVsKnightMg, PassersVsKnight);
  PackPairs5(PassersVsBishopMg, PassersVsBishopMg, PassersVsBishop);
  PackPairs8(RaceAheadOneMg, RaceAheadOneMg, RaceAheadOne);
  PackPairs8(RaceQueenCheckMg, RaceQueenCheckMg, RaceQueenCheck);
  PackPairs8(RaceQueenControlMg, RaceQueenControlMg, RaceQueenControl);
  PackPairs8(RaceKingOnFileMg, RaceKingOnFileMg, RaceKingOnFile);
  PackPairs8(RaceKingCornerAMg, RaceKingCornerAMg, RaceKingCornerA);
  PackPairs8(RaceKingCornerHMg, RaceKingCornerHMg, RaceKingCornerH);
  PackPairs8(RaceWinMg, RaceWinMg, RaceWin);
  PackPairs8(RaceAheadTwoMg, RaceAheadTwoMg, RaceAheadTwo);
  PackPairs9(RaceLoosePawnsMg, RaceLoosePawnsMg, RaceLoosePawns);
  PackPairs9(RaceLoosePawnsSafeMg, RaceLoosePawnsSafeMg, RaceLoosePawnsSafe);
}
