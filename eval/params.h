// Every evaluation parameter: the words "values.txt" sets (with their
// built-in values in params.cpp) and the working tables that InitEvalTables
// derives from them after each load.
//
// Naming: a packed ScorePair table X is built from the two loaded halves XMg
// and XEg (or from XMg alone when one value counts in both phases). Arrays
// that the file fills in a different shape than the evaluation reads have a
// ...Source or ...Words array; the readers' name is the derived table.
#pragma once
#include "board/types.h"

#include <cstdint>

// ---------------------------------------------------------------------------
// Material and imbalance (read by the material-table build).

extern int32_t PawnValueByMajors[2][4];   // [0] base part, [1] low-material part
extern int32_t ImbalanceWeights[12];
extern int32_t MaterialValueBase[8];      // by piece code
extern int32_t MaterialValueLow[8];
extern int32_t MaterialValueCommon[8];
extern int32_t MinorValueCommon, MajorValueCommon;
extern int32_t MinorValueBase, MajorValueBase;
extern int32_t MinorValueLow, MajorValueLow;
extern int32_t RookValueByPawns[17];      // by the pawns on the board; [14..16] = [13]
extern int32_t BishopPairParams[5];
extern int32_t BishopPairByPawns[9];      // derived: by the opponent's pawns
extern int32_t MinorVsPawnsParams[5];
extern int32_t MinorVsPawns[9];           // derived: by the owner's pawns
extern int32_t MaterialScale[16];         // 64 = 1.0
extern int32_t QueenKnightBonus, RookBishopBonus;
extern int32_t DefendWeightPawn, AttackWeightPawn;

// EvalParams: [0..6] queen safe checks, [29..32] horror and pressure
// sigmoids, [37..42] attack/defend horror sigmoids, [43..46] defence weights
// N B R Q, [47..50] attack weights N B R Q, [52..53] pawn-endgame sigmoid.
constexpr int EVAL_PARAMS_SIZE = 54;
extern int32_t EvalParams[EVAL_PARAMS_SIZE];
extern int32_t QueenSafeCheck[7];         // derived: EvalParams[0..6]

// ---------------------------------------------------------------------------
// King safety.

extern int32_t ShelterHole;
extern int32_t CentreKingOpenFile[3];     // the king's file, toward a, toward h
extern int32_t CentreKingHalfOpenFile[3];
extern int32_t CastleRightsBonus;
extern int32_t CastleOpenFile[3];         // e-, d-, f-file
extern int32_t CastleHalfOpenFile[3];
extern int32_t CastleBase, CastleShelterConstant, CastleTargetWeight, CastleCurrentWeight;
extern int32_t ShelterMaterialScale[2][3][5];  // enemy queens, rooks, minors
extern int32_t ShelterQueenMg[16], ShelterQueenEg[16];
extern int32_t ShelterQueenWeight[6];     // by development class, 64 = 1.0
extern int32_t ShelterPattern[512];
extern int32_t StormTable[3][4];          // lever, blocked, free by advance
extern int32_t KingSquareShelterSource[32];  // files a..d, rank by rank of White
extern int32_t KingSquareShelter[64];     // derived: by king square, White's view
extern int32_t KingAttackTable[128];
extern int32_t ShelterScale[64];
extern int32_t Shelter[64];
extern int32_t KingZoneDanger[384];
extern int32_t KingZoneDangerByCode[512];  // derived: codes 384..511 read KingZoneDanger[383]
extern int32_t QUEEN_ATTACK_FACTOR, NO_QUEEN_ATTACK_FACTOR;  // 8192 = 1.0
extern int32_t DevelopmentAttackScale[6];
extern int32_t KingAttackToMove;
extern int32_t PressureCentre;
extern int32_t KnightAttackUnits, BishopAttackUnits, RookAttackUnits, QueenAttackUnits;
extern int32_t PawnZoneDanger, PawnZoneUnits;
extern int32_t KingContactDanger, KingContactUnits;
// The words of the file that hold the safe-check values: entry 1 of each
// 32-word block is the parameter, the other words are read and checked only.
extern int32_t SafeBishopCheckWords[32], SafeQueenCheckWords[32];
extern int32_t SafeKnightCheckWords[32], SafeRookCheckWords[32];
extern int32_t SafeKnightCheck, SafeBishopCheck, SafeRookCheck, SafeQueenCheck;  // derived
// 23 consecutive file words: 12 unused, then the sources of RookFileDanger
// [0..2], QueenKingDistance [0..4] and QueenFileDanger [0..2].
extern int32_t KingDangerWords[23];
extern int32_t RookFileDanger[8];         // derived, by file distance
extern int32_t QueenKingDistance[9];      // derived, by king distance
extern int32_t QueenFileDanger[8];        // derived, by file distance

// ---------------------------------------------------------------------------
// Pieces, development and tempo.

extern int32_t PstPawnWeight[16];
extern int32_t KingPawnProximity[6][24];
extern int32_t ProximityRankWeight[5], ProximityMaterialWeight[9];
extern int32_t DevelopmentClass[64], DevelopmentWeight[6];
extern int32_t WingPawnShapeMg[64], WingPawnShapeEg[64];
extern int32_t CentreBlockMg[3], CentreBlockEg[3];
extern int32_t TempoTable[8];
extern int32_t ThreatToMove[9];
extern int32_t PawnRaceScale[2];          // amplitude, steepness

// ---------------------------------------------------------------------------
// Endgames and scaling.

extern int32_t RookEndingTable[39][39];
constexpr int LOW_MATERIAL_ROWS = 114;
extern int32_t LowMaterialTable[LOW_MATERIAL_ROWS][6][2];  // row, own pawn class, other side has pawns
extern int32_t LowMaterialKingTable[3][4][4][4];
extern int32_t KpkWinScore[8];
extern int32_t PawnEndingBase, PawnEndingOffset;
extern int32_t PawnEndingRank[8];
extern int32_t RookVsPawns[9];
extern int32_t KbnBonus, KbnCornerBase, KbnCornerStep;
extern int32_t KnightWingsBehind, KnightWingsLone, KnightWingsMajors;
extern int32_t KnightKingDistance[9];
extern int32_t DrawScale[40];
extern int32_t BishopEndingScale[2][36];
extern int32_t EndingThreshold, EndingThresholdNoQueen;

// ---------------------------------------------------------------------------
// Passed pawns.

extern int32_t PasserKingOwn[6][4], PasserKingOpp[6][4];
extern int32_t PasserKingRace[18];
extern int32_t PasserFlags[16];
extern int32_t PasserRank[8], PasserFile[4], PasserMaterial[13];
extern int32_t PasserKingRank[8], PasserKingFlags[8], PasserKingFile[4], PasserKingMaterial[13];

// ---------------------------------------------------------------------------
// Prune statistics of the file and the per-mille rates built from them.

extern int64_t PruneStatsHits[2][8][64][64];
extern int64_t PruneStatsTotal[2][8][64][64];
extern int32_t PruneRate[2][4][4096][2];  // side, history group, from | to << 6, flip

// ---------------------------------------------------------------------------
// Piece-square parameters (16-bit, indexed by the square as Black sees it:
// a black man on s and a white man on s ^ 56 read entry s) and their
// half-board sources (entry f * 8 + r: file a..d, relative rank 0..7).

extern int16_t PstKingMg[64], PstKingEg[64], PstPawnMg[64], PstPawnEg[64];
extern int16_t PstKnightMg[64], PstKnightEg[64], PstRookMg[64], PstRookEg[64];
extern int16_t PstQueenMg[64], PstQueenEg[64], PstBishopMg[64], PstBishopEg[64];
extern int32_t PstKnightMgSource[32], PstKnightEgSource[32];
extern int32_t PstKingMgSource[32], PstKingEgSource[32];
extern int32_t PstBishopMgSource[32], PstBishopEgSource[32];
extern int32_t PstRookMgSource[32], PstRookEgSource[32];
extern int32_t PstQueenMgSource[32], PstQueenEgSource[32];
extern int32_t PstPawnMgSource[32], PstPawnEgSource[32];
// The piece-square values built into the program, by piece code, 0 = mg /
// 1 = eg, square as Black sees it. No load changes them.
extern const int16_t PstBuiltIn[8][2][64];

// ---------------------------------------------------------------------------
// Loaded halves of the packed tables.

extern int32_t FlankPieceSquareMg[1280], FlankPieceSquareEg[1280];
extern int32_t KnightTrappedMg[108], KnightTrappedEg[108];
extern int32_t BishopTrappedMg[108], BishopTrappedEg[108];
extern int32_t KnightMobilityMg[9], KnightMobilityEg[9];
extern int32_t KnightSafeMobilityMg[9], KnightSafeMobilityEg[9];
extern int32_t BishopMobilityMg[15], BishopMobilityEg[15];
extern int32_t BishopSafeMobilityMg[15], BishopSafeMobilityEg[15];
extern int32_t RookMobilityMg[15], RookMobilityEg[15];
extern int32_t RookSafeMobilityMg[15], RookSafeMobilityEg[15];
extern int32_t QueenMobilityMg[29], QueenMobilityEg[29];
extern int32_t QueenSafeMobilityMg[29], QueenSafeMobilityEg[29];
extern int32_t RookOpenFileMg[8], RookOpenFileEg[8];
extern int32_t RookHalfOpenFileMg[8], RookHalfOpenFileEg[8];
extern int32_t RookOnWeakPawnFileMg[8], RookOnWeakPawnFileEg[8];
extern int32_t RookAttacksWeakPawnMg[8], RookAttacksWeakPawnEg[8];
extern int32_t PinBonusMg[8][8], PinBonusEg[8][8];
extern int32_t KnightOutpostMg[64], KnightOutpostEg[64];
extern int32_t KnightOutpostDefendedMg[64], KnightOutpostDefendedEg[64];
extern int32_t KnightOutpostDefendedBishopMg[64], KnightOutpostDefendedBishopEg[64];
extern int32_t BishopOutpostMg[64], BishopOutpostEg[64];
extern int32_t BishopOutpostDefendedMg[64], BishopOutpostDefendedEg[64];
extern int32_t BishopOutpostDefendedBishopMg[64], BishopOutpostDefendedBishopEg[64];
extern int32_t KnightClosedMg[9], KnightClosedEg[9];
extern int32_t BlockedPawnCountMg[9], BlockedPawnCountEg[9];
extern int32_t BishopColourPawnsMg[9], BishopColourPawnsEg[9];
extern int32_t BishopFixedPawnsMg[9], BishopFixedPawnsEg[9];
extern int32_t ThreatScoreMg[9], ThreatScoreEg[9];
extern int32_t RookVsMinorsPasserSource[4];  // entries 1, 2, 3, then 4..8
extern int32_t PawnEndingKingCutoffMg;
extern int32_t BackRankNoLuftMg, BackRankNoLuftEg;
extern int32_t RookTrappedByKingMg, RookTrappedByKingEg;
extern int32_t Rook7thMg, Rook7thEg;
extern int32_t Rook7thConnectedMg, Rook7thConnectedEg;
extern int32_t Rook7thPasserMg, Rook7thPasserEg;
extern int32_t RookBackRankMg, RookBackRankEg;
extern int32_t QueenBackRankMg, QueenBackRankEg;
extern int32_t QueenRank7Mg, QueenRank7Eg;
extern int32_t BishopWingPawnsMg, BishopWingPawnsEg;
extern int32_t FianchettoMg, FianchettoEg;
extern int32_t PawnConnectedMgSource[20], PawnConnectedEgSource[20];  // files a..d, 5 each
extern int32_t PawnConnectedMg[64], PawnConnectedEg[64];  // derived from the sources
extern int32_t PawnBlockedAdvancedMg[64], PawnBlockedAdvancedEg[64];
extern int32_t PawnDoubledMg[64], PawnDoubledEg[64];
extern int32_t PawnIsolatedOpenMg[64], PawnIsolatedOpenEg[64];
extern int32_t PawnIsolatedMg[64], PawnIsolatedEg[64];
extern int32_t PawnBackwardOpenMg[64], PawnBackwardOpenEg[64];
extern int32_t PawnBackwardMg[64], PawnBackwardEg[64];
extern int32_t PawnCandidateMg[64], PawnCandidateEg[64];
extern int32_t PawnSpanMg[9], PawnSpanEg[9];
extern int32_t PasserSpanMg[9], PasserSpanEg[9];
extern int32_t RookBehindPasserMg[64], RookBehindPasserEg[64];
extern int32_t RookBehindBlockedPasserMg[64], RookBehindBlockedPasserEg[64];
extern int32_t EnemyRookBehindPasserMg[64], EnemyRookBehindPasserEg[64];
extern int32_t PasserKpkWinMg[8];
extern int32_t PassersVsBareMg[5], PassersVsKnightMg[5], PassersVsBishopMg[5];
extern int32_t RaceAheadOneMg[8], RaceQueenCheckMg[8], RaceQueenControlMg[8], RaceKingOnFileMg[8];
extern int32_t RaceKingCornerAMg[8], RaceKingCornerHMg[8], RaceWinMg[8], RaceAheadTwoMg[8];
extern int32_t RaceLoosePawnsMg[9], RaceLoosePawnsSafeMg[9];

// ---------------------------------------------------------------------------
// Packed ScorePair tables (built by PackScorePairs after every load).

extern ScorePair FlankPieceSquare[5][4][64];  // knight, rook, bishop, queen, pawn
// The pawn rows of FlankPieceSquare by square, the four king-flank
// configurations side by side, so that the pawn scan adds all four at once.
alignas(16) extern ScorePair PawnFlankSquare[64][4];
extern ScorePair KnightTrapped[108], BishopTrapped[108];
extern ScorePair KnightMobility[9], KnightSafeMobility[9];
extern ScorePair BishopMobility[15], BishopSafeMobility[15];
extern ScorePair RookMobility[15], RookSafeMobility[15];
extern ScorePair QueenMobility[29], QueenSafeMobility[29];
extern ScorePair RookOpenFile[8], RookHalfOpenFile[8], RookOnWeakPawnFile[8], RookAttacksWeakPawn[8];
extern ScorePair PinBonus[8][8];              // pinning code, pinned code
extern ScorePair KnightOutpost[64], KnightOutpostDefended[64], KnightOutpostDefendedBishop[64];
extern ScorePair BishopOutpost[64], BishopOutpostDefended[64], BishopOutpostDefendedBishop[64];
extern ScorePair KnightClosed[9], BlockedPawnCount[9], BishopColourPawns[9], BishopFixedPawns[9];
extern ScorePair ThreatScore[9];
extern ScorePair RookVsMinorsPasser[9];
extern ScorePair PawnEndingKingCutoff;
extern ScorePair BackRankNoLuft, RookTrappedByKing, Rook7th, Rook7thConnected, Rook7thPasser;
extern ScorePair RookBackRank, QueenBackRank, QueenRank7, BishopWingPawns, Fianchetto;
extern ScorePair PawnConnected[64], PawnBlockedAdvanced[64], PawnDoubled[64], PawnIsolatedOpen[64];
extern ScorePair PawnIsolated[64], PawnBackwardOpen[64], PawnBackward[64], PawnCandidate[64];
extern ScorePair PawnSpan[9], PasserSpan[9];
extern ScorePair RookBehindPasser[64], RookBehindBlockedPasser[64], EnemyRookBehindPasser[64];
extern ScorePair PasserKpkWin[8];
extern ScorePair PassersVsBare[5], PassersVsKnight[5], PassersVsBishop[5];
extern ScorePair RaceAheadOne[8], RaceQueenCheck[8], RaceQueenControl[8], RaceKingOnFile[8];
extern ScorePair RaceKingCornerA[8], RaceKingCornerH[8], RaceWin[8], RaceAheadTwo[8];
extern ScorePair RaceLoosePawns[9], RaceLoosePawnsSafe[9];

// ---------------------------------------------------------------------------
// Start-up defaults that code sets (not in the program image).

// KingZoneDanger[code] = 1 when bit 7 of the code is clear, plus 3 when bit 8 is set.
void InitKingZoneDanger();
// Both BishopEndingScale tables = 256 (1.0).
void ResetBishopEndingScales();
// Zeroes the large tables that only the parameter file fills (low-material
// tables, rook-ending table, prune statistics).
void ClearParameterFileTables();
