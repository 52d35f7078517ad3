// Reading "values.txt", the clean-up pass FixValues and LoadValues.
#include "eval/values_file.h"

#include "eval/material.h"
#include "eval/params.h"
#include "eval/wrap32.h"
#include "os/files.h"
#include "os/messages.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// These are the global work tables that LoadValuesFile reads into and hands to InitEvalTables. The
// imbalance rows of the file land here rather than in a row target, and CurrentValuesFileNumbers
// writes these globals back out.
int32_t ImbalanceTable[54][54];
int32_t PawnImbalanceTable[486][486];
// Not in the file: each load first sets every cell to 256, then LoadValuesFile overwrites the 112
// cells listed in kTimeScaleEntries.
int32_t TimeScaleTable[486][486];

// File order of the 12 words of each PinPairs row. A pair {p, q} lands in cell p * 8 + q of the
// flat 8 x 8 pin table, and cells not listed are never read or written.
const int8_t PinPairOrder[12][2] = {
    {BISHOP, PAWN}, {BISHOP, ROOK}, {BISHOP, KNIGHT}, {BISHOP, QUEEN},
    {ROOK, PAWN},   {ROOK, KNIGHT}, {ROOK, BISHOP},   {ROOK, QUEEN},
    {QUEEN, PAWN},  {QUEEN, ROOK},  {QUEEN, KNIGHT},  {QUEEN, BISHOP}};
// File order of the MaterialPairs row: for each code the base word is read, then the low word, ten
// words in all. Codes not listed stay at the zero set before each load.
const int8_t MaterialPairCodes[5] = {PAWN, ROOK, KNIGHT, BISHOP, QUEEN};
// Order of the piece-code index in the prune statistics, used for both reading and writing. The
// file runs by side, then this code, then from-square, then to-square.
const int8_t PruneStatCodes[6] = {KING, KNIGHT, PAWN, ROOK, BISHOP, QUEEN};

// The layout of the file, one row per block of numbers, in file order.
constexpr ValueRow ValueRows[VALUE_ROW_COUNT] = {
    {1, 8, ValueMode::Plain, &PawnValueByMajors[0][0], nullptr, nullptr},  // 1-8
    {9, 12, ValueMode::Plain, &ImbalanceWeights[0], nullptr, nullptr},  // 9-20
    {21, 10, ValueMode::MaterialPairs, &MaterialValueBase[0], &MaterialValueLow[0], nullptr},  // 21-30
    {31, 2916, ValueMode::Imbalance, nullptr, nullptr, nullptr},  // 31-2946
    {2947, 2, ValueMode::Skip, nullptr, nullptr, nullptr},  // 2947-2948
    {2949, 1, ValueMode::Plain, &ShelterHole, nullptr, nullptr},  // 2949
    {2950, 2, ValueMode::Plain, &CentreKingOpenFile[0], nullptr, nullptr},  // 2950-2951
    {2952, 1, ValueMode::Plain, &CastleRightsBonus, nullptr, nullptr},  // 2952
    {2953, 1, ValueMode::Plain, &BishopWingPawnsMg, nullptr, nullptr},  // 2953
    {2954, 1, ValueMode::Plain, &FianchettoMg, nullptr, nullptr},  // 2954
    {2955, 1, ValueMode::Plain, &PawnEndingKingCutoffMg, nullptr, nullptr},  // 2955
    {2956, 1, ValueMode::Skip, nullptr, nullptr, nullptr},  // 2956
    {2957, 1, ValueMode::Plain, &RookBackRankMg, nullptr, nullptr},  // 2957
    {2958, 1, ValueMode::Plain, &QueenBackRankMg, nullptr, nullptr},  // 2958
    {2959, 1, ValueMode::Plain, &Rook7thMg, nullptr, nullptr},  // 2959
    {2960, 1, ValueMode::Plain, &Rook7thPasserMg, nullptr, nullptr},  // 2960
    {2961, 1, ValueMode::Plain, &QueenRank7Mg, nullptr, nullptr},  // 2961
    {2962, 1, ValueMode::Plain, &BackRankNoLuftMg, nullptr, nullptr},  // 2962
    {2963, 1, ValueMode::Skip, nullptr, nullptr, nullptr},  // 2963
    {2964, 1, ValueMode::Plain, &Rook7thConnectedMg, nullptr, nullptr},  // 2964
    {2965, 1, ValueMode::Plain, &KbnBonus, nullptr, nullptr},  // 2965
    {2966, 1, ValueMode::Plain, &KbnCornerStep, nullptr, nullptr},  // 2966
    {2967, 1, ValueMode::Plain, &KbnCornerBase, nullptr, nullptr},  // 2967
    {2968, 11, ValueMode::Skip, nullptr, nullptr, nullptr},  // 2968-2978
    {2979, 1, ValueMode::Plain, &RookTrappedByKingMg, nullptr, nullptr},  // 2979
    {2980, 4, ValueMode::Skip, nullptr, nullptr, nullptr},  // 2980-2983
    {2984, 1, ValueMode::Plain, &KnightWingsBehind, nullptr, nullptr},  // 2984
    {2985, 1, ValueMode::Plain, &KnightWingsLone, nullptr, nullptr},  // 2985
    {2986, 1, ValueMode::Plain, &KnightWingsMajors, nullptr, nullptr},  // 2986
    {2987, 2, ValueMode::Skip, nullptr, nullptr, nullptr},  // 2987-2988
    {2989, 1, ValueMode::Plain, &QueenKnightBonus, nullptr, nullptr},  // 2989
    {2990, 1, ValueMode::Plain, &RookBishopBonus, nullptr, nullptr},  // 2990
    {2991, 16, ValueMode::Plain, &ShelterQueenMg[0], nullptr, nullptr},  // 2991-3006
    {3007, 5, ValueMode::Skip, nullptr, nullptr, nullptr},  // 3007-3011
    {3012, 12, ValueMode::Plain, &KingDangerWords[0], nullptr, nullptr},  // 3012-3023
    {3024, 3, ValueMode::Plain, &KingDangerWords[12], nullptr, nullptr},  // 3024-3026
    {3027, 5, ValueMode::Plain, &KingDangerWords[15], nullptr, nullptr},  // 3027-3031
    {3032, 3, ValueMode::Plain, &KingDangerWords[20], nullptr, nullptr},  // 3032-3034
    {3035, 7, ValueMode::Skip, nullptr, nullptr, nullptr},  // 3035-3041
    {3042, 5, ValueMode::Plain, &BishopPairParams[0], nullptr, nullptr},  // 3042-3046
    {3047, 12, ValueMode::PinPairs, &PinBonusMg[0][0], nullptr, nullptr},  // 3047-3058
    {3059, 12, ValueMode::PinPairs, &PinBonusEg[0][0], nullptr, nullptr},  // 3059-3070
    {3071, 4, ValueMode::Skip, nullptr, nullptr, nullptr},  // 3071-3074
    {3075, 1, ValueMode::Plain, &DrawScale[0], nullptr, nullptr},  // 3075
    {3076, 1, ValueMode::Skip, nullptr, nullptr, nullptr},  // 3076
    {3077, 39, ValueMode::Plain, &DrawScale[1], nullptr, nullptr},  // 3077-3115
    {3116, 9, ValueMode::Plain, &RookVsPawns[0], nullptr, nullptr},  // 3116-3124
    {3125, 1, ValueMode::Plain, &EndingThreshold, nullptr, nullptr},  // 3125
    {3126, 1, ValueMode::Plain, &EndingThresholdNoQueen, nullptr, nullptr},  // 3126
    {3127, 5, ValueMode::Plain, &MinorVsPawnsParams[0], nullptr, nullptr},  // 3127-3131
    {3132, 4, ValueMode::Plain, &RookVsMinorsPasserSource[0], nullptr, nullptr},  // 3132-3135
    {3136, 14, ValueMode::Plain, &RookValueByPawns[0], nullptr, nullptr},  // 3136-3149
    {3150, 25, ValueMode::Skip, nullptr, nullptr, nullptr},  // 3150-3174
    {3175, 3, ValueMode::Plain, &RookValueByPawns[14], nullptr, nullptr},  // 3175-3177
    {3178, 1, ValueMode::Plain, &SafeBishopCheckWords[0], nullptr, nullptr},  // 3178
    {3179, 1, ValueMode::Plain, &SafeBishopCheckWords[1], nullptr, nullptr},  // 3179
    {3180, 30, ValueMode::Plain, &SafeBishopCheckWords[2], nullptr, nullptr},  // 3180-3209
    {3210, 1, ValueMode::Plain, &SafeQueenCheckWords[0], nullptr, nullptr},  // 3210
    {3211, 1, ValueMode::Plain, &SafeQueenCheckWords[1], nullptr, nullptr},  // 3211
    {3212, 30, ValueMode::Plain, &SafeQueenCheckWords[2], nullptr, nullptr},  // 3212-3241
    {3242, 1, ValueMode::Plain, &SafeKnightCheckWords[0], nullptr, nullptr},  // 3242
    {3243, 1, ValueMode::Plain, &SafeKnightCheckWords[1], nullptr, nullptr},  // 3243
    {3244, 30, ValueMode::Plain, &SafeKnightCheckWords[2], nullptr, nullptr},  // 3244-3273
    {3274, 17, ValueMode::Skip, nullptr, nullptr, nullptr},  // 3274-3290
    {3291, 512, ValueMode::Plain, &ShelterPattern[0], nullptr, nullptr},  // 3291-3802
    {3803, 12, ValueMode::Plain, &StormTable[0][0], nullptr, nullptr},  // 3803-3814
    {3815, 1, ValueMode::Plain, &PawnZoneDanger, nullptr, nullptr},  // 3815
    {3816, 9, ValueMode::Plain, &RaceLoosePawnsMg[0], nullptr, nullptr},  // 3816-3824
    {3825, 9, ValueMode::Plain, &RaceLoosePawnsSafeMg[0], nullptr, nullptr},  // 3825-3833
    {3834, 20, ValueMode::Plain, &PawnConnectedMgSource[0], nullptr, nullptr},  // 3834-3853
    {3854, 320, ValueMode::Skip, nullptr, nullptr, nullptr},  // 3854-4173
    {4174, 8, ValueMode::Plain, &PasserKpkWinMg[0], nullptr, nullptr},  // 4174-4181
    {4182, 32, ValueMode::Plain, &KingSquareShelterSource[0], nullptr, nullptr},  // 4182-4213
    {4214, 32, ValueMode::Plain, &PstKnightMgSource[0], nullptr, nullptr},  // 4214-4245
    {4246, 32, ValueMode::Plain, &PstKnightEgSource[0], nullptr, nullptr},  // 4246-4277
    {4278, 32, ValueMode::Plain, &PstKingMgSource[0], nullptr, nullptr},  // 4278-4309
    {4310, 32, ValueMode::Plain, &PstKingEgSource[0], nullptr, nullptr},  // 4310-4341
    {4342, 32, ValueMode::Plain, &PstBishopMgSource[0], nullptr, nullptr},  // 4342-4373
    {4374, 32, ValueMode::Plain, &PstBishopEgSource[0], nullptr, nullptr},  // 4374-4405
    {4406, 32, ValueMode::Plain, &PstRookMgSource[0], nullptr, nullptr},  // 4406-4437
    {4438, 32, ValueMode::Plain, &PstRookEgSource[0], nullptr, nullptr},  // 4438-4469
    {4470, 32, ValueMode::Plain, &PstQueenMgSource[0], nullptr, nullptr},  // 4470-4501
    {4502, 32, ValueMode::Plain, &PstQueenEgSource[0], nullptr, nullptr},  // 4502-4533
    {4534, 32, ValueMode::Plain, &PstPawnMgSource[0], nullptr, nullptr},  // 4534-4565
    {4566, 32, ValueMode::Plain, &PstPawnEgSource[0], nullptr, nullptr},  // 4566-4597
    {4598, 128, ValueMode::Plain, &KingAttackTable[0], nullptr, nullptr},  // 4598-4725
    {4726, 64, ValueMode::Plain, &ShelterScale[0], nullptr, nullptr},  // 4726-4789
    {4790, 64, ValueMode::Plain, &Shelter[0], nullptr, nullptr},  // 4790-4853
    {4854, 7, ValueMode::Plain, &EvalParams[0], nullptr, nullptr},  // 4854-4860
    {4861, 20, ValueMode::Plain, &PawnConnectedEgSource[0], nullptr, nullptr},  // 4861-4880
    {4881, 8, ValueMode::Plain, &KnightKingDistance[0], nullptr, nullptr},  // 4881-4888
    {4889, 16, ValueMode::Plain, &PstPawnWeight[0], nullptr, nullptr},  // 4889-4904
    {4905, 384, ValueMode::Skip, nullptr, nullptr, nullptr},  // 4905-5288
    {5289, 32768, ValueMode::Skip, nullptr, nullptr, nullptr},  // 5289-38056
    {38057, 1521, ValueMode::Plain, &RookEndingTable[0][0], nullptr, nullptr},  // 38057-39577
    {39578, 98304, ValueMode::PrunePairs, nullptr, nullptr, nullptr},  // 39578-137881
    {137882, 1368, ValueMode::Plain, &LowMaterialTable[0][0][0], nullptr, nullptr},  // 137882-139249
    {139250, 192, ValueMode::Plain, &LowMaterialKingTable[0][0][0][0], nullptr, nullptr},  // 139250-139441
    {139442, 64, ValueMode::Plain, &WingPawnShapeMg[0], nullptr, nullptr},  // 139442-139505
    {139506, 1, ValueMode::Plain, &KnightKingDistance[8], nullptr, nullptr},  // 139506
    {139507, 2, ValueMode::Plain, &CentreBlockMg[1], nullptr, nullptr},  // 139507-139508
    {139509, 1, ValueMode::Plain, &DevelopmentWeight[0], nullptr, nullptr},  // 139509
    {139510, 5, ValueMode::Plain, &DevelopmentWeight[1], nullptr, nullptr},  // 139510-139514
    {139515, 64, ValueMode::Plain, &WingPawnShapeEg[0], nullptr, nullptr},  // 139515-139578
    {139579, 3, ValueMode::Plain, &CentreBlockEg[0], nullptr, nullptr},  // 139579-139581
    {139582, 1, ValueMode::Plain, &QUEEN_ATTACK_FACTOR, nullptr, nullptr},  // 139582
    {139583, 1, ValueMode::Plain, &NO_QUEEN_ATTACK_FACTOR, nullptr, nullptr},  // 139583
    {139584, 4, ValueMode::Plain, &EvalParams[29], nullptr, nullptr},  // 139584-139587
    {139588, 1, ValueMode::Plain, &PressureCentre, nullptr, nullptr},  // 139588
    {139589, 1, ValueMode::Plain, &KnightAttackUnits, nullptr, nullptr},  // 139589
    {139590, 1, ValueMode::Plain, &BishopAttackUnits, nullptr, nullptr},  // 139590
    {139591, 1, ValueMode::Plain, &RookAttackUnits, nullptr, nullptr},  // 139591
    {139592, 1, ValueMode::Plain, &QueenAttackUnits, nullptr, nullptr},  // 139592
    {139593, 1, ValueMode::Plain, &PawnZoneUnits, nullptr, nullptr},  // 139593
    {139594, 1, ValueMode::Plain, &KingContactUnits, nullptr, nullptr},  // 139594
    {139595, 2, ValueMode::Plain, &CentreKingHalfOpenFile[0], nullptr, nullptr},  // 139595-139596
    {139597, 10, ValueMode::Plain, &EvalParams[37], nullptr, nullptr},  // 139597-139606
    {139607, 1, ValueMode::Plain, &DefendWeightPawn, nullptr, nullptr},  // 139607
    {139608, 4, ValueMode::Plain, &EvalParams[47], nullptr, nullptr},  // 139608-139611
    {139612, 1, ValueMode::Plain, &AttackWeightPawn, nullptr, nullptr},  // 139612
    {139613, 1, ValueMode::Plain, &BishopWingPawnsEg, nullptr, nullptr},  // 139613
    {139614, 384, ValueMode::Plain, &KingZoneDanger[0], nullptr, nullptr},  // 139614-139997
    {139998, 8, ValueMode::Plain, &PasserKingRank[0], nullptr, nullptr},  // 139998-140005
    {140006, 8, ValueMode::Plain, &PasserRank[0], nullptr, nullptr},  // 140006-140013
    {140014, 2, ValueMode::Plain, &EvalParams[52], nullptr, nullptr},  // 140014-140015
    {140016, 48, ValueMode::Alternate2, &PasserKingOwn[0][0], &PasserKingOpp[0][0], nullptr},  // 140016-140063
    {140064, 18, ValueMode::Plain, &PasserKingRace[0], nullptr, nullptr},  // 140064-140081
    {140082, 8, ValueMode::Plain, &PasserKingFlags[0], nullptr, nullptr},  // 140082-140089
    {140090, 16, ValueMode::Plain, &PasserFlags[0], nullptr, nullptr},  // 140090-140105
    {140106, 8, ValueMode::Alternate2, &PasserKingFile[0], &PasserFile[0], nullptr},  // 140106-140113
    {140114, 2, ValueMode::Plain, &PawnRaceScale[0], nullptr, nullptr},  // 140114-140115
    {140116, 9, ValueMode::Plain, &PawnSpanEg[0], nullptr, nullptr},  // 140116-140124
    {140125, 9, ValueMode::Plain, &PasserSpanEg[0], nullptr, nullptr},  // 140125-140133
    {140134, 1, ValueMode::Plain, &Rook7thConnectedEg, nullptr, nullptr},  // 140134
    {140135, 1, ValueMode::Plain, &Rook7thPasserEg, nullptr, nullptr},  // 140135
    {140136, 1, ValueMode::Plain, &RookTrappedByKingEg, nullptr, nullptr},  // 140136
    {140137, 1, ValueMode::Plain, &BackRankNoLuftEg, nullptr, nullptr},  // 140137
    {140138, 3, ValueMode::Skip, nullptr, nullptr, nullptr},  // 140138-140140
    {140141, 1, ValueMode::Plain, &QueenBackRankEg, nullptr, nullptr},  // 140141
    {140142, 1, ValueMode::Plain, &QueenRank7Eg, nullptr, nullptr},  // 140142
    {140143, 1, ValueMode::Plain, &Rook7thEg, nullptr, nullptr},  // 140143
    {140144, 2, ValueMode::Skip, nullptr, nullptr, nullptr},  // 140144-140145
    {140146, 1, ValueMode::Plain, &RookBackRankEg, nullptr, nullptr},  // 140146
    {140147, 1, ValueMode::Plain, &FianchettoEg, nullptr, nullptr},  // 140147
    {140148, 1, ValueMode::Skip, nullptr, nullptr, nullptr},  // 140148
    {140149, 32, ValueMode::HalfBoard, &PawnBlockedAdvancedMg[0], nullptr, nullptr},  // 140149-140180
    {140181, 32, ValueMode::HalfBoard, &PawnBlockedAdvancedEg[0], nullptr, nullptr},  // 140181-140212
    {140213, 32, ValueMode::HalfBoard, &KnightOutpostMg[0], nullptr, nullptr},  // 140213-140244
    {140245, 32, ValueMode::HalfBoard, &KnightOutpostEg[0], nullptr, nullptr},  // 140245-140276
    {140277, 32, ValueMode::HalfBoard, &KnightOutpostDefendedMg[0], nullptr, nullptr},  // 140277-140308
    {140309, 32, ValueMode::HalfBoard, &KnightOutpostDefendedEg[0], nullptr, nullptr},  // 140309-140340
    {140341, 32, ValueMode::HalfBoard, &KnightOutpostDefendedBishopMg[0], nullptr, nullptr},  // 140341-140372
    {140373, 32, ValueMode::HalfBoard, &KnightOutpostDefendedBishopEg[0], nullptr, nullptr},  // 140373-140404
    {140405, 32, ValueMode::HalfBoard, &BishopOutpostMg[0], nullptr, nullptr},  // 140405-140436
    {140437, 32, ValueMode::HalfBoard, &BishopOutpostEg[0], nullptr, nullptr},  // 140437-140468
    {140469, 32, ValueMode::HalfBoard, &BishopOutpostDefendedMg[0], nullptr, nullptr},  // 140469-140500
    {140501, 32, ValueMode::HalfBoard, &BishopOutpostDefendedEg[0], nullptr, nullptr},  // 140501-140532
    {140533, 32, ValueMode::HalfBoard, &BishopOutpostDefendedBishopMg[0], nullptr, nullptr},  // 140533-140564
    {140565, 32, ValueMode::HalfBoard, &BishopOutpostDefendedBishopEg[0], nullptr, nullptr},  // 140565-140596
    {140597, 32, ValueMode::HalfBoard, &RookBehindPasserMg[0], nullptr, nullptr},  // 140597-140628
    {140629, 32, ValueMode::HalfBoard, &RookBehindPasserEg[0], nullptr, nullptr},  // 140629-140660
    {140661, 32, ValueMode::HalfBoard, &RookBehindBlockedPasserMg[0], nullptr, nullptr},  // 140661-140692
    {140693, 32, ValueMode::HalfBoard, &RookBehindBlockedPasserEg[0], nullptr, nullptr},  // 140693-140724
    {140725, 32, ValueMode::HalfBoard, &PawnCandidateMg[0], nullptr, nullptr},  // 140725-140756
    {140757, 32, ValueMode::HalfBoard, &PawnCandidateEg[0], nullptr, nullptr},  // 140757-140788
    {140789, 18, ValueMode::Alternate2, &PawnSpanMg[0], &PasserSpanMg[0], nullptr},  // 140789-140806
    {140807, 27, ValueMode::Alternate3, &ThreatScoreMg[0], &ThreatScoreEg[0], &ThreatToMove[0]},  // 140807-140833
    {140834, 4, ValueMode::Mirrored, &RookOpenFileMg[0], nullptr, nullptr},  // 140834-140837
    {140838, 4, ValueMode::Mirrored, &RookOpenFileEg[0], nullptr, nullptr},  // 140838-140841
    {140842, 64, ValueMode::Mirrored, &PawnIsolatedOpenEg[0], nullptr, nullptr},  // 140842-140905
    {140906, 64, ValueMode::Mirrored, &PawnBackwardOpenEg[0], nullptr, nullptr},  // 140906-140969
    {140970, 64, ValueMode::Mirrored, &PawnIsolatedOpenMg[0], nullptr, nullptr},  // 140970-141033
    {141034, 64, ValueMode::Mirrored, &PawnBackwardOpenMg[0], nullptr, nullptr},  // 141034-141097
    {141098, 64, ValueMode::Mirrored, &PawnIsolatedMg[0], nullptr, nullptr},  // 141098-141161
    {141162, 64, ValueMode::Mirrored, &PawnIsolatedEg[0], nullptr, nullptr},  // 141162-141225
    {141226, 64, ValueMode::Mirrored, &PawnBackwardMg[0], nullptr, nullptr},  // 141226-141289
    {141290, 64, ValueMode::Mirrored, &PawnBackwardEg[0], nullptr, nullptr},  // 141290-141353
    {141354, 64, ValueMode::Mirrored, &PawnDoubledMg[0], nullptr, nullptr},  // 141354-141417
    {141418, 64, ValueMode::Mirrored, &PawnDoubledEg[0], nullptr, nullptr},  // 141418-141481
    {141482, 4, ValueMode::Mirrored, &RookHalfOpenFileMg[0], nullptr, nullptr},  // 141482-141485
    {141486, 4, ValueMode::Mirrored, &RookHalfOpenFileEg[0], nullptr, nullptr},  // 141486-141489
    {141490, 8, ValueMode::Plain, &RaceAheadOneMg[0], nullptr, nullptr},  // 141490-141497
    {141498, 8, ValueMode::Plain, &RaceQueenCheckMg[0], nullptr, nullptr},  // 141498-141505
    {141506, 8, ValueMode::Plain, &RaceQueenControlMg[0], nullptr, nullptr},  // 141506-141513
    {141514, 8, ValueMode::Plain, &RaceKingOnFileMg[0], nullptr, nullptr},  // 141514-141521
    {141522, 8, ValueMode::Plain, &RaceKingCornerAMg[0], nullptr, nullptr},  // 141522-141529
    {141530, 8, ValueMode::Plain, &RaceKingCornerHMg[0], nullptr, nullptr},  // 141530-141537
    {141538, 8, ValueMode::Plain, &RaceWinMg[0], nullptr, nullptr},  // 141538-141545
    {141546, 8, ValueMode::Plain, &RaceAheadTwoMg[0], nullptr, nullptr},  // 141546-141553
    {141554, 6, ValueMode::Plain, &KpkWinScore[1], nullptr, nullptr},  // 141554-141559
    {141560, 1, ValueMode::Plain, &PawnEndingBase, nullptr, nullptr},  // 141560
    {141561, 1, ValueMode::Plain, &PawnEndingOffset, nullptr, nullptr},  // 141561
    {141562, 1, ValueMode::Plain, &PawnEndingRank[0], nullptr, nullptr},  // 141562
    {141563, 6, ValueMode::Plain, &PawnEndingRank[1], nullptr, nullptr},  // 141563-141568
    {141569, 16, ValueMode::Plain, &ShelterQueenEg[0], nullptr, nullptr},  // 141569-141584
    {141585, 1, ValueMode::Plain, &ShelterQueenWeight[0], nullptr, nullptr},  // 141585
    {141586, 5, ValueMode::Plain, &ShelterQueenWeight[1], nullptr, nullptr},  // 141586-141590
    {141591, 1, ValueMode::Plain, &DevelopmentAttackScale[0], nullptr, nullptr},  // 141591
    {141592, 5, ValueMode::Plain, &DevelopmentAttackScale[1], nullptr, nullptr},  // 141592-141596
    {141597, 64, ValueMode::Plain, &DevelopmentClass[0], nullptr, nullptr},  // 141597-141660
    {141661, 26244, ValueMode::PawnImbalance, nullptr, nullptr, nullptr},  // 141661-167904
    {167905, 5, ValueMode::Plain, &PassersVsBareMg[0], nullptr, nullptr},  // 167905-167909
    {167910, 5, ValueMode::Plain, &PassersVsKnightMg[0], nullptr, nullptr},  // 167910-167914
    {167915, 5, ValueMode::Plain, &PassersVsBishopMg[0], nullptr, nullptr},  // 167915-167919
    {167920, 13, ValueMode::Plain, &PasserKingMaterial[0], nullptr, nullptr},  // 167920-167932
    {167933, 13, ValueMode::Plain, &PasserMaterial[0], nullptr, nullptr},  // 167933-167945
    {167946, 9, ValueMode::Plain, &ProximityMaterialWeight[0], nullptr, nullptr},  // 167946-167954
    {167955, 5, ValueMode::Plain, &ProximityRankWeight[0], nullptr, nullptr},  // 167955-167959
    {167960, 144, ValueMode::Plain, &KingPawnProximity[0][0], nullptr, nullptr},  // 167960-168103
    {168104, 1, ValueMode::Plain, &KingAttackToMove, nullptr, nullptr},  // 168104
    {168105, 8, ValueMode::Plain, &TempoTable[0], nullptr, nullptr},  // 168105-168112
    {168113, 72, ValueMode::Alternate2, &BishopEndingScale[0][0], &BishopEndingScale[1][0], nullptr},  // 168113-168184
    {168185, 8, ValueMode::Plain, &MaterialValueCommon[0], nullptr, nullptr},  // 168185-168192
    {168193, 1, ValueMode::Plain, &MinorValueCommon, nullptr, nullptr},  // 168193
    {168194, 1, ValueMode::Plain, &MajorValueCommon, nullptr, nullptr},  // 168194
    {168195, 1, ValueMode::Plain, &MinorValueBase, nullptr, nullptr},  // 168195
    {168196, 1, ValueMode::Plain, &MajorValueBase, nullptr, nullptr},  // 168196
    {168197, 1, ValueMode::Plain, &MinorValueLow, nullptr, nullptr},  // 168197
    {168198, 1, ValueMode::Plain, &MajorValueLow, nullptr, nullptr},  // 168198
    {168199, 16, ValueMode::Plain, &MaterialScale[0], nullptr, nullptr},  // 168199-168214
    {168215, 1, ValueMode::Plain, &KingContactDanger, nullptr, nullptr},  // 168215
    {168216, 4, ValueMode::Mirrored, &RookOnWeakPawnFileMg[0], nullptr, nullptr},  // 168216-168219
    {168220, 4, ValueMode::Mirrored, &RookOnWeakPawnFileEg[0], nullptr, nullptr},  // 168220-168223
    {168224, 4, ValueMode::Mirrored, &RookAttacksWeakPawnMg[0], nullptr, nullptr},  // 168224-168227
    {168228, 4, ValueMode::Mirrored, &RookAttacksWeakPawnEg[0], nullptr, nullptr},  // 168228-168231
    {168232, 1280, ValueMode::Plain, &FlankPieceSquareMg[0], nullptr, nullptr},  // 168232-169511
    {169512, 1280, ValueMode::Plain, &FlankPieceSquareEg[0], nullptr, nullptr},  // 169512-170791
    {170792, 1, ValueMode::Plain, &CastleBase, nullptr, nullptr},  // 170792
    {170793, 1, ValueMode::Plain, &CastleShelterConstant, nullptr, nullptr},  // 170793
    {170794, 30, ValueMode::Plain, &ShelterMaterialScale[0][0][0], nullptr, nullptr},  // 170794-170823
    {170824, 1, ValueMode::Plain, &CastleTargetWeight, nullptr, nullptr},  // 170824
    {170825, 1, ValueMode::Plain, &CastleCurrentWeight, nullptr, nullptr},  // 170825
    {170826, 1, ValueMode::Plain, &CentreKingOpenFile[2], nullptr, nullptr},  // 170826
    {170827, 1, ValueMode::Plain, &CentreKingHalfOpenFile[2], nullptr, nullptr},  // 170827
    {170828, 3, ValueMode::Plain, &CastleOpenFile[0], nullptr, nullptr},  // 170828-170830
    {170831, 3, ValueMode::Plain, &CastleHalfOpenFile[0], nullptr, nullptr},  // 170831-170833
    {170834, 1, ValueMode::Plain, &SafeRookCheckWords[0], nullptr, nullptr},  // 170834
    {170835, 1, ValueMode::Plain, &SafeRookCheckWords[1], nullptr, nullptr},  // 170835
    {170836, 30, ValueMode::Plain, &SafeRookCheckWords[2], nullptr, nullptr},  // 170836-170865
    {170866, 9, ValueMode::Plain, &KnightMobilityMg[0], nullptr, nullptr},  // 170866-170874
    {170875, 9, ValueMode::Plain, &KnightMobilityEg[0], nullptr, nullptr},  // 170875-170883
    {170884, 9, ValueMode::Plain, &KnightSafeMobilityMg[0], nullptr, nullptr},  // 170884-170892
    {170893, 9, ValueMode::Plain, &KnightSafeMobilityEg[0], nullptr, nullptr},  // 170893-170901
    {170902, 15, ValueMode::Plain, &BishopMobilityMg[0], nullptr, nullptr},  // 170902-170916
    {170917, 15, ValueMode::Plain, &BishopMobilityEg[0], nullptr, nullptr},  // 170917-170931
    {170932, 15, ValueMode::Plain, &BishopSafeMobilityMg[0], nullptr, nullptr},  // 170932-170946
    {170947, 15, ValueMode::Plain, &BishopSafeMobilityEg[0], nullptr, nullptr},  // 170947-170961
    {170962, 108, ValueMode::Plain, &KnightTrappedMg[0], nullptr, nullptr},  // 170962-171069
    {171070, 108, ValueMode::Plain, &KnightTrappedEg[0], nullptr, nullptr},  // 171070-171177
    {171178, 108, ValueMode::Plain, &BishopTrappedMg[0], nullptr, nullptr},  // 171178-171285
    {171286, 108, ValueMode::Plain, &BishopTrappedEg[0], nullptr, nullptr},  // 171286-171393
    {171394, 9, ValueMode::Plain, &BishopFixedPawnsMg[0], nullptr, nullptr},  // 171394-171402
    {171403, 9, ValueMode::Plain, &BishopFixedPawnsEg[0], nullptr, nullptr},  // 171403-171411
    {171412, 9, ValueMode::Plain, &KnightClosedMg[0], nullptr, nullptr},  // 171412-171420
    {171421, 9, ValueMode::Plain, &KnightClosedEg[0], nullptr, nullptr},  // 171421-171429
    {171430, 9, ValueMode::Plain, &BlockedPawnCountMg[0], nullptr, nullptr},  // 171430-171438
    {171439, 9, ValueMode::Plain, &BlockedPawnCountEg[0], nullptr, nullptr},  // 171439-171447
    {171448, 9, ValueMode::Plain, &BishopColourPawnsMg[0], nullptr, nullptr},  // 171448-171456
    {171457, 9, ValueMode::Plain, &BishopColourPawnsEg[0], nullptr, nullptr},  // 171457-171465
    {171466, 15, ValueMode::Plain, &RookMobilityMg[0], nullptr, nullptr},  // 171466-171480
    {171481, 15, ValueMode::Plain, &RookMobilityEg[0], nullptr, nullptr},  // 171481-171495
    {171496, 15, ValueMode::Plain, &RookSafeMobilityMg[0], nullptr, nullptr},  // 171496-171510
    {171511, 15, ValueMode::Plain, &RookSafeMobilityEg[0], nullptr, nullptr},  // 171511-171525
    {171526, 29, ValueMode::Plain, &QueenMobilityMg[0], nullptr, nullptr},  // 171526-171554
    {171555, 29, ValueMode::Plain, &QueenMobilityEg[0], nullptr, nullptr},  // 171555-171583
    {171584, 29, ValueMode::Plain, &QueenSafeMobilityMg[0], nullptr, nullptr},  // 171584-171612
    {171613, 29, ValueMode::Plain, &QueenSafeMobilityEg[0], nullptr, nullptr},  // 171613-171641
};

// Every row starts where the previous one ended, the rows cover the whole
// file, and the fixed-shape modes have their fixed counts.
constexpr bool RowsAreContiguous() {
  // File numbers count from 1, as in the row comments.
  int32_t next = 1;
  for (const ValueRow& row : ValueRows) {
    // A zero or negative count would let two rows share a first number, so it is rejected just
    // like a gap or an overlap.
    if (row.first != next || row.count <= 0) return false;
    switch (row.mode) {
      case ValueMode::HalfBoard: if (row.count != 32) return false; break;
      case ValueMode::Mirrored: if (row.count != 4 && row.count != 64) return false; break;
      case ValueMode::Alternate2: if (row.count % 2) return false; break;
      case ValueMode::Alternate3: if (row.count % 3) return false; break;
      case ValueMode::MaterialPairs: if (row.count != 10) return false; break;
      case ValueMode::PinPairs: if (row.count != 12) return false; break;
      // 2 x 2 x 3^6 = 2916 cells of the material imbalance table.
      case ValueMode::Imbalance: if (row.count != 2 * 2 * 3 * 3 * 3 * 3 * 3 * 3) return false; break;
      // 26244 = 2916 x 9 cells of the pawn imbalance table.
      case ValueMode::PawnImbalance: if (row.count != 2916 * 9) return false; break;
      // 98304 = 2 sides x 6 codes x 64 x 64 squares x 2 words (hits and total), exactly what
      // ReadPruneStats reads.
      case ValueMode::PrunePairs: if (row.count != 2 * 6 * 64 * 64 * 2) return false; break;
      default: break;
    }
    next += row.count;
  }
  // The last row ends at 171613 + 29 - 1 = 171641, so next must be 171642.
  return next == VALUES_FILE_NUMBERS + 1;
}
// Changing any row's count without shifting the first number of every later row stops the build.
static_assert(RowsAreContiguous(), "the rows of values.txt must be contiguous and hold 171641 numbers");


// ---------------------------------------------------------------------------
// Number reader: the "%d" / "%lld" conversions of the file, with leading
// white space skipped, an optional sign, and values outside the target's
// range saturated. A UTF-8 byte-order mark before the first number is
// skipped. The first token that is not a number ends the load: that read and
// every later one fail and leave their targets unchanged, and the reader
// keeps the token's line and its first bytes for the message.

namespace {

// Reads the file through a 64 KiB buffer in one forward pass. ReadRow calls it word by word in
// ValueRows order, and ReadOpenValuesFile then asks it how many numbers it stored and why it
// stopped.
class NumberReader {
 public:
  // The first block is read at once so that the byte-order mark can be checked; a file shorter
  // than three bytes skips the check.
  explicit NumberReader(FILE* file) : file_(file) {
    static const char bom[] = "\xEF\xBB\xBF";
    // An empty file leaves len_ at 0, so the first Peek refills, gets nothing and returns EOF.
    len_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
    if (len_ >= 3 && std::memcmp(buffer_.data(), bom, 3) == 0) pos_ = 3;
  }

  bool Read64(int64_t* out, int64_t lo, int64_t hi) {
    // Once failed, every call returns false at once, without reading the stream or writing *out.
    if (failed_) return false;
    int c = Peek();
    while (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
      // Lines are counted only on '\n', so CRLF and LF files give the same line numbers in the
      // message.
      if (c == '\n') line_++;
      Advance();
      c = Peek();
    }
    bool negative = false;
    int sign = 0;
    if (c == '+' || c == '-') {
      sign = c;
      negative = c == '-';
      Advance();
      c = Peek();
    }
    // Fails on anything but a digit here, including a lone sign. For example, '12abc' reads 12,
    // and the next call fails at 'a'.
    if (c < '0' || c > '9') {
      failed_ = true;
      // At the end of the file the load just ends; anything else is damage.
      if (c != EOF || sign) KeepBadToken(sign, c);
      return false;
    }
    // The magnitude stops at 2^63, which saturates either way; it must never
    // wrap round through 2^64 to a small number.
    uint64_t magnitude = 0;
    const uint64_t cap = uint64_t(1) << 63;
    while (c >= '0' && c <= '9') {
      const uint64_t digit = uint64_t(c - '0');
      // The test is magnitude * 10 + digit > 2^63, rearranged so that it cannot overflow; once at
      // the cap the magnitude stays there. Example: twenty nines reach the cap, become INT64_MAX,
      // and Read32 then clamps that to INT32_MAX.
      magnitude = magnitude > (cap - digit) / 10 ? cap : magnitude * 10 + digit;
      Advance();
      c = Peek();
    }
    int64_t value;
    if (negative) {
      // A magnitude below 2^63 negates without overflow, and exactly 2^63 becomes INT64_MIN, so
      // '-9223372036854775808' reads exactly.
      value = magnitude >= cap ? INT64_MIN : -int64_t(magnitude);
    } else {
      value = magnitude >= cap ? INT64_MAX : int64_t(magnitude);
    }
    *out = value < lo ? lo : value > hi ? hi : value;
    // Counts only numbers that were stored, skipped words included; the load messages report this
    // count.
    count_++;
    return true;
  }

  bool Read32(int32_t* out) {
    int64_t v;
    // On failure *out is left unchanged, which is what lets ReadRow keep targets at their earlier
    // values.
    if (!Read64(&v, INT32_MIN, INT32_MAX)) return false;
    *out = int32_t(v);
    return true;
  }

  bool failed() const { return failed_; }
  int count() const { return count_; }
  // The line of the token that ended the load early and its first bytes
  // (blank line when the file simply ended).
  int badLine() const { return badLine_; }
  // Empty unless a token that is not a number ended the load.
  const std::string& badToken() const { return badToken_; }

 private:
  int Peek() {
    // Refills only after every buffered byte has been consumed. Peek never moves pos_; Advance
    // does.
    if (pos_ == len_) {
      len_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
      pos_ = 0;
      // After EOF, pos_ and len_ are both 0, so each further Peek calls fread again and returns
      // EOF again.
      if (len_ == 0) return EOF;
    }
    // Widened through unsigned char so that bytes 0x80..0xFF are positive and never equal EOF.
    return static_cast<unsigned char>(buffer_[pos_]);
  }
  void Advance() { pos_++; }

  // Keeps the line and the text of the token that is no number (its sign,
  // if one was read, and up to 16 more bytes to the next white space; bytes
  // outside printable ASCII as \xNN).
  void KeepBadToken(int sign, int c) {
    // line_ starts at 1, so a kept token always has badLine_ > 0. That is how the caller tells a
    // bad token from a plain end of file.
    badLine_ = line_;
    badToken_.clear();
    if (sign) badToken_ += char(sign);
    // At most 16 bytes after the sign are kept, stopping at white space or end of file. They are
    // consumed, but nothing reads after them since failed_ is already set.
    for (int n = 0; c != EOF && n < 16; n++) {
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') break;
      char text[8];
      // The quote and the backslash are escaped because the message shows the token inside quotes.
      // For example, byte 0xE9 becomes \xE9 and a quote becomes \x22.
      if (c >= 33 && c < 127 && c != '"' && c != '\\')
        std::snprintf(text, sizeof text, "%c", c);
      else
        std::snprintf(text, sizeof text, "\\x%02X", c);
      badToken_ += text;
      Advance();
      c = Peek();
    }
  }

  FILE* file_;
  std::vector<char> buffer_ = std::vector<char>(1 << 16);
  size_t pos_ = 0, len_ = 0;
  bool failed_ = false;
  int count_ = 0;
  // Lines count from 1, as editors show them.
  int line_ = 1;
  int badLine_ = 0;
  std::string badToken_;
};

// Reads the prune statistics, pairs of hits and total. Negative hits are
// kept; a damaged file may hold thousands of them, so the load reports them
// once: the first value, and how many there are when there is more than one.
void ReadPruneStats(NumberReader& in) {
  // first keeps the first negative hits value; negatives counts all of them.
  int64_t first = 0;
  int negatives = 0;
  for (int side = 0; side < 2; side++)
    for (int code : PruneStatCodes)
      for (int from = 0; from < 64; from++)
        for (int to = 0; to < 64; to++) {
          int64_t& hits = PruneStatsHits[side][code][from][to];
          // Hits and total are read as full int64 values with no clamping, so the prune tables
          // take the file's values as they stand.
          in.Read64(&hits, INT64_MIN, INT64_MAX);
          in.Read64(&PruneStatsTotal[side][code][from][to], INT64_MIN, INT64_MAX);
          // On failure the loop ends at once. A hits value read just before a failed total is not
          // checked, and every later cell keeps its earlier value.
          if (in.failed()) goto report;
          // The post-increment makes first take only the first negative value found.
          if (hits < 0 && negatives++ == 0) first = hits;
        }
report:
  // One message for a single negative value, another with the total when there are several, and
  // none when all are non-negative.
  if (negatives == 1) PrintMessage("Error! Negative prune stats value: %lld", (long long)first);
  if (negatives > 1)
    PrintMessage("Error! Negative prune stats value: %lld (%d negative values in all)", (long long)first, negatives);
}

// Reads one row of the layout. The work tables stand in for the rows that
// name them.
void ReadRow(NumberReader& in, const ValueRow& row, int32_t (*imbalance)[54],
             int32_t (*pawnImbalance)[486]) {
  // Receives words that are skipped or that are copied to more than one place.
  int32_t scratch;
  switch (row.mode) {
    case ValueMode::Plain:
      // Words after a failed read are left as they were, since Read32 does not write on failure.
      for (int i = 0; i < row.count; i++) in.Read32(&row.target[i]);
      break;
    case ValueMode::Skip:
      // Skipped words are still read and counted, so they must be numbers.
      for (int i = 0; i < row.count; i++) in.Read32(&scratch);
      break;
    case ValueMode::Mirrored:
      // A later number overwrites the mirrored copy of an earlier one.
      for (int i = 0; i < row.count; i++) {
        if (!in.Read32(&scratch)) continue;
        row.target[i] = scratch;
        // i & ~7 keeps the rank and 7 - (i & 7) mirrors the file. In a 4-word row, i = 1 writes
        // entries 1 and 6, so an 8-entry file table is filled from files a..d. In a 64-word row, i
        // = 1 writes squares 1 and 6, then i = 6 writes both again, so both end up holding word 6.
        row.target[(i & ~7) | (7 - (i & 7))] = scratch;
      }
      break;
    case ValueMode::HalfBoard:
      for (int j = 0; j < 32; j++) {
        if (!in.Read32(&scratch)) continue;
        // The 32 words cover files a..d of each rank. For example, j = 5 is rank 1, file 1, square
        // 9, and square ^ 7 flips the file bits to give its mirror, square 14.
        const int square = (j >> 2) * 8 + (j & 3);
        row.target[square] = scratch;
        row.target[square ^ 7] = scratch;
      }
      break;
    case ValueMode::Alternate2:
      for (int i = 0; i < row.count / 2; i++) {
        // Words come interleaved as first, second, first, second; a 48-word row fills 24 entries
        // of each table.
        in.Read32(row.target + i);
        in.Read32(row.target2 + i);
      }
      break;
    case ValueMode::Alternate3:
      for (int i = 0; i < row.count / 3; i++) {
        // Three interleaved tables; the 27-word threat row fills 9 entries of each.
        in.Read32(row.target + i);
        in.Read32(row.target2 + i);
        in.Read32(row.target3 + i);
      }
      break;
    case ValueMode::MaterialPairs:
      for (int code : MaterialPairCodes) {
        in.Read32(&row.target[code]);
        in.Read32(&row.target2[code]);
      }
      break;
    case ValueMode::PinPairs:
      // Only these 12 cells of the 8 x 8 table are read.
      for (const auto& pair : PinPairOrder) in.Read32(&row.target[pair[0] * 8 + pair[1]]);
      break;
    case ValueMode::Imbalance:
      // Cells are visited in the order ForImbalanceCells gives. CurrentValuesFileNumbers uses the
      // same call, so writing and reading agree. The target is the table passed in.
      ForImbalanceCells(IMBALANCE_WEIGHTS, [&](int w, int b) { in.Read32(&imbalance[w][b]); });
      break;
    case ValueMode::PawnImbalance:
      ForImbalanceCells(PAWN_IMBALANCE_WEIGHTS, [&](int w, int b) { in.Read32(&pawnImbalance[w][b]); });
      break;
    case ValueMode::PrunePairs:
      // This row's targets are unused, because the prune tables are globals filled directly.
      ReadPruneStats(in);
      break;
  }
}

}  // namespace

void PrintValuesLoadError() { PrintMessage("Error loading values.txt"); }

FILE* OpenValuesFile(const char* path) {
  // On failure the error is printed here and nullptr is returned, which ReadOpenValuesFile treats
  // as no file.
  FILE* file = OpenRegularFile(path, "r");
  if (!file) PrintValuesLoadError();
  return file;
}

// ReadValuesFile on a file already opened (nullptr: none).
static int ReadOpenValuesFile(FILE* file, int32_t (*imbalance)[54], int32_t (*pawnImbalance)[486],
                              int32_t (*timeScale)[486]) {
  // Load-time defaults, set whether or not there is a file.
  for (int c = 0; c < 8; c++) MaterialValueBase[c] = MaterialValueLow[c] = 0;
  // Row targets keep their earlier values when a file is short, but these words start again from
  // zero on every load.
  for (int32_t& w : ImbalanceWeights) w = 0;
  // The work tables are cleared through the pointers passed in, which must hold 54 x 54 and 486 x
  // 486 words.
  std::memset(imbalance, 0, sizeof(int32_t) * 54 * 54);
  std::memset(pawnImbalance, 0, sizeof(int32_t) * 486 * 486);
  // 256 is the time-scale value of every configuration that is not set later.
  for (int w = 0; w < 486; w++)
    for (int b = 0; b < 486; b++) timeScale[w][b] = 256;
  // With no file the result is -1, and the defaults above are already in place.
  if (!file) return -1;
  NumberReader in(file);
  for (const ValueRow& row : ValueRows) {
    // After a failure no further row is read, so every later target keeps its earlier or built-in
    // value.
    if (in.failed()) break;
    ReadRow(in, row, imbalance, pawnImbalance);
  }
  const int numbers = in.count();
  // The reader never closes the file, so it is closed here whenever one was opened.
  std::fclose(file);
  // Parameters are built-in until a load has read some of them.
  static bool earlierLoadRead = false;
  const char* rest = earlierLoadRead ? "earlier" : "built-in";
  // A bad token stops the load at any count, so this warning is checked first. A whole file with
  // no bad token prints nothing.
  if (in.badLine() > 0) {
    PrintMessage("values.txt(%d) WARNING: \"%s\" is not a number; the load stopped after %d numbers, the rest "
                 "keep their %s values",
                 in.badLine(), in.badToken().c_str(), numbers, rest);
  } else if (numbers < VALUES_FILE_NUMBERS) {
    // A file that just ends early may be meant (a part of the parameters
    // tried alone), but its reader should know how much of it counted.
    PrintMessage("values.txt WARNING: the file holds only %d of its %d numbers, the rest keep their %s values",
                 numbers, VALUES_FILE_NUMBERS, rest);
  }
  // Set even by a partial load.
  if (numbers > 0) earlierLoadRead = true;
  std::fflush(stdout);
  // The count of numbers stored: VALUES_FILE_NUMBERS for a whole file, fewer for a short or
  // damaged one.
  return numbers;
}

int ReadValuesFile(const char* path, int32_t (*imbalance)[54], int32_t (*pawnImbalance)[486],
                   int32_t (*timeScale)[486]) {
  // Returns -1 when the file can't be opened, otherwise the count of numbers read.
  return ReadOpenValuesFile(OpenValuesFile(path), imbalance, pawnImbalance, timeScale);
}

// The writer is the reader inverted, row by row: work tables, prune
// statistics and every parameter as they are now, skipped words 0.
std::vector<int64_t> CurrentValuesFileNumbers() {
  // Output follows ValueRows row by row, so its length is VALUES_FILE_NUMBERS and the reader takes
  // it back in the same order.
  std::vector<int64_t> out;
  out.reserve(VALUES_FILE_NUMBERS);
  for (const ValueRow& row : ValueRows) {
    switch (row.mode) {
      case ValueMode::Plain:
      // A Mirrored row writes only its first count entries, the words the reader mirrors from; for
      // a 4-word row these are files a..d.
      case ValueMode::Mirrored:
        for (int i = 0; i < row.count; i++) out.push_back(row.target[i]);
        break;
      case ValueMode::Skip:
        // Skipped words are written as 0, since the reader never stores them.
        for (int i = 0; i < row.count; i++) out.push_back(0);
        break;
      case ValueMode::HalfBoard:
        // Files a..d of each rank, the same squares the reader reads directly.
        for (int j = 0; j < 32; j++) out.push_back(row.target[(j >> 2) * 8 + (j & 3)]);
        break;
      case ValueMode::Alternate2:
        for (int i = 0; i < row.count / 2; i++) {
          out.push_back(row.target[i]);
          out.push_back(row.target2[i]);
        }
        break;
      case ValueMode::Alternate3:
        for (int i = 0; i < row.count / 3; i++) {
          out.push_back(row.target[i]);
          out.push_back(row.target2[i]);
          out.push_back(row.target3[i]);
        }
        break;
      case ValueMode::MaterialPairs:
        for (int code : MaterialPairCodes) {
          out.push_back(row.target[code]);
          out.push_back(row.target2[code]);
        }
        break;
      case ValueMode::PinPairs:
        for (const auto& pair : PinPairOrder) out.push_back(row.target[pair[0] * 8 + pair[1]]);
        break;
      case ValueMode::Imbalance:
        // Writes the global tables rather than work tables passed in, so the output shows what the
        // last LoadValuesFile read.
        ForImbalanceCells(IMBALANCE_WEIGHTS, [&](int w, int b) { out.push_back(ImbalanceTable[w][b]); });
        break;
      case ValueMode::PawnImbalance:
        ForImbalanceCells(PAWN_IMBALANCE_WEIGHTS, [&](int w, int b) { out.push_back(PawnImbalanceTable[w][b]); });
        break;
      case ValueMode::PrunePairs: {
        for (int side = 0; side < 2; side++) for (int code : PruneStatCodes)
        for (int from = 0; from < 64; from++) for (int to = 0; to < 64; to++) {
          // Full 64-bit values, as ReadPruneStats reads them.
          out.push_back(PruneStatsHits[side][code][from][to]);
          out.push_back(PruneStatsTotal[side][code][from][to]);
        }
        break;
      }
    }
  }
  return out;
}

// ---------------------------------------------------------------------------
// FixValues: each check advances a running counter; a correction adds
// "fix [counter, old to new]; " to the pass's message, which goes out as one
// line when the pass ends.

namespace {

// One pass of checks over the loaded parameters. counter numbers each check in the order FixValues
// makes it, changed or not, so the number in a message names a single check.
struct FixPass {
  int counter = 0;
  std::string message;

  void Set(int32_t* word, int32_t value) {
    if (*word != value) {
      char text[64];
      // Example: counter 3, word -5 and value 0 append 'fix [3, -5 to 0]; '. 64 bytes hold the
      // text for any three int32 values.
      std::snprintf(text, sizeof text, "fix [%d, %d to %d]; ", counter, *word, value);
      message += text;
      *word = value;
    }
    // Advances for every check, even when the word was already right.
    counter++;
  }
  void Clamp(int32_t* word, int32_t lo, int32_t hi) {
    // Example: a clamp to 0..5 turns 9 into 5 and leaves 3 alone, and both count as checks.
    Set(word, *word < lo ? lo : *word > hi ? hi : *word);
  }
  void FixNegative(int32_t* word) { Clamp(word, 0, INT32_MAX); }
  void AtLeastOne(int32_t* word) { Clamp(word, 1, INT32_MAX); }
  void AtMost(int32_t* word, int32_t hi) { Clamp(word, INT32_MIN, hi); }
};

// File tables of 8 entries: files e..h take the values of d..a.
void MirrorFileTable(int32_t* table) {
  // f = 4 takes entry 3 and f = 7 takes entry 0, so the table ends symmetric about its centre.
  for (int f = 4; f < 8; f++) table[f] = table[7 - f];
}

// Square tables: on every rank files e..h take the values of files d..a.
void MirrorSquareTable(int32_t* table) {
  for (int rank = 0; rank < 8; rank++)
    for (int f = 4; f < 8; f++) table[rank * 8 + f] = table[rank * 8 + 7 - f];
}

}  // namespace

void FixValues() {
  // 1-2. Symmetric tables.
  for (int32_t* t : {RookHalfOpenFileMg, RookHalfOpenFileEg, RookOpenFileMg, RookOpenFileEg,
                     RookOnWeakPawnFileMg, RookOnWeakPawnFileEg, RookAttacksWeakPawnMg,
                     RookAttacksWeakPawnEg})
    MirrorFileTable(t);
  // Mirroring runs before the FixPass exists, so it changes words without any message and without
  // moving the counter. Whatever files e..h held, they end as a copy of a..d.
  for (int32_t* t : {PawnIsolatedOpenMg, PawnIsolatedOpenEg, PawnBackwardOpenMg, PawnBackwardOpenEg,
                     PawnIsolatedMg, PawnIsolatedEg, PawnBackwardMg, PawnBackwardEg, PawnDoubledMg,
                     PawnDoubledEg, PawnBlockedAdvancedMg, PawnBlockedAdvancedEg, KnightOutpostMg,
                     KnightOutpostEg, KnightOutpostDefendedMg, KnightOutpostDefendedEg,
                     KnightOutpostDefendedBishopMg, KnightOutpostDefendedBishopEg, BishopOutpostMg,
                     BishopOutpostEg, BishopOutpostDefendedMg, BishopOutpostDefendedEg,
                     BishopOutpostDefendedBishopMg, BishopOutpostDefendedBishopEg, RookBehindPasserMg,
                     RookBehindPasserEg, RookBehindBlockedPasserMg, RookBehindBlockedPasserEg,
                     PawnCandidateMg, PawnCandidateEg})
    MirrorSquareTable(t);

  // The counter starts at 0 with the first check below, so each number depends on the order and
  // number of every check before it.
  FixPass fix;
  // 3. Words that must not be negative.
  fix.FixNegative(&ShelterHole);
  fix.FixNegative(&CentreKingOpenFile[0]);
  fix.FixNegative(&CentreKingOpenFile[1]);
  fix.FixNegative(&CentreKingHalfOpenFile[0]);
  fix.FixNegative(&CentreKingHalfOpenFile[1]);
  fix.FixNegative(&FianchettoMg);
  // Each word of the king danger block is a separate check and advances the counter once.
  for (int32_t& w : KingDangerWords) fix.FixNegative(&w);
  fix.FixNegative(&EndingThreshold);
  fix.FixNegative(&EndingThresholdNoQueen);
  // 4. Zone danger at most 127.
  for (int32_t& w : KingZoneDanger) fix.AtMost(&w, 127);
  // 5. The bishop safe-check block.
  for (int32_t& w : SafeBishopCheckWords) fix.FixNegative(&w);
  // 6. Weights by development class at least 1.
  for (int i = 0; i < 6; i++) {
    // Indexes 0..5 cover the single word and the five-word block that the file holds for each of
    // these arrays.
    fix.AtLeastOne(&DevelopmentWeight[i]);
    fix.AtLeastOne(&DevelopmentAttackScale[i]);
    fix.AtLeastOne(&ShelterQueenWeight[i]);
  }
  // 7. Development classes and wing-pawn shapes.
  for (int i = 0; i < 64; i++) {
    // Classes are clamped to 0..5, the index range of the six weights fixed just above.
    fix.Clamp(&DevelopmentClass[i], 0, 5);
    fix.Clamp(&WingPawnShapeMg[i], -200, 200);
    fix.Clamp(&WingPawnShapeEg[i], -200, 200);
  }
  // 8. The won king-and-pawn scores are fixed.
  for (int i = 1; i <= 6; i++) fix.Set(&KpkWinScore[i], 780 + 20 * i);
  // 9. Passer weights, the queen and knight safe-check blocks, shelter patterns.
  for (int i = 0; i < 8; i++) {
    // Passer rank weights for the pawn and for its king stay non-negative on all eight ranks.
    fix.FixNegative(&PasserRank[i]);
    fix.FixNegative(&PasserKingRank[i]);
  }
  for (int32_t& w : SafeQueenCheckWords) fix.FixNegative(&w);
  for (int32_t& w : SafeKnightCheckWords) fix.FixNegative(&w);
  for (int32_t& w : ShelterPattern) fix.FixNegative(&w);
  // StormTable is checked as one flat run of 12 words, the length the file fills.
  for (int32_t* w = &StormTable[0][0]; w < &StormTable[0][0] + 12; w++) fix.FixNegative(w);
  fix.FixNegative(&PawnZoneDanger);
  // 10. King-square shelter source.
  for (int32_t& w : KingSquareShelterSource) fix.FixNegative(&w);
  // 11. King attack table, shelter scale and shelter.
  for (int32_t& w : KingAttackTable) fix.FixNegative(&w);
  // At least 1 here, while the neighbouring tables may be 0.
  for (int32_t& w : ShelterScale) fix.AtLeastOne(&w);
  for (int32_t& w : Shelter) fix.FixNegative(&w);
  // 12. The imbalance weights: the capture estimate of the quiescence search
  // adds the first of them to scores, so none may lie beyond the score range.
  for (int32_t& w : ImbalanceWeights) fix.Clamp(&w, -EVAL_SCORE_LIMIT, EVAL_SCORE_LIMIT);

  // Nothing is printed when every check left its word unchanged.
  if (!fix.message.empty()) PrintMessage("%s", fix.message.c_str());
}

// ---------------------------------------------------------------------------

namespace {

// 16-bit fields: configurations run up to 485 and values up to 354, both inside int16.
struct TimeScaleEntry {
  int16_t white, black, value;
};

// Think-time factors of a few configurations (White's and Black's
// piece-and-pawn configuration), set after every load.
constexpr TimeScaleEntry kTimeScaleEntries[] = {
    {3, 3, 236}, {81, 82, 117}, {81, 83, 110}, {82, 81, 117}, {82, 82, 74}, {82, 83, 117},
    {82, 84, 99}, {83, 81, 110}, {83, 82, 117}, {83, 83, 126}, {83, 84, 164}, {84, 82, 99},
    {84, 83, 164}, {84, 84, 143}, {84, 85, 156}, {85, 84, 156}, {85, 85, 172}, {85, 86, 182},
    {86, 85, 182}, {86, 86, 191}, {93, 111, 150}, {94, 112, 191}, {95, 113, 214}, {110, 110, 107},
    {110, 111, 153}, {111, 93, 150}, {111, 110, 153}, {111, 111, 143}, {111, 112, 159},
    {112, 94, 191}, {112, 111, 159}, {112, 112, 171}, {112, 113, 195}, {113, 95, 214},
    {113, 112, 195}, {113, 113, 179}, {114, 114, 235}, {122, 122, 230}, {123, 123, 273},
    {177, 195, 257}, {194, 194, 207}, {195, 177, 257}, {195, 195, 201}, {203, 203, 246},
    {204, 204, 240}, {204, 222, 258}, {205, 205, 225}, {214, 232, 296}, {222, 204, 258},
    {231, 231, 270}, {232, 214, 296}, {232, 232, 251}, {240, 240, 237}, {241, 241, 354},
    {246, 246, 94}, {328, 328, 177}, {329, 329, 163}, {356, 356, 248}, {357, 357, 217},
    {366, 366, 266}, {411, 411, 253}, {420, 420, 266}, {420, 438, 310}, {421, 421, 245},
    {421, 439, 311}, {430, 448, 334}, {437, 437, 277}, {438, 420, 310}, {438, 438, 285},
    {439, 421, 311}, {439, 439, 300}, {446, 446, 270}, {446, 447, 322}, {447, 446, 322},
    {447, 447, 307}, {447, 448, 314}, {447, 465, 320}, {448, 430, 334}, {448, 447, 314},
    {448, 448, 308}, {448, 466, 327}, {449, 449, 281}, {456, 456, 306}, {456, 474, 318},
    {457, 457, 302}, {457, 474, 349}, {457, 475, 334}, {458, 458, 316}, {458, 476, 339},
    {465, 447, 320}, {465, 465, 288}, {466, 448, 327}, {466, 466, 263}, {473, 473, 305},
    {473, 474, 295}, {474, 456, 318}, {474, 457, 349}, {474, 473, 295}, {474, 474, 297},
    {474, 475, 323}, {475, 457, 334}, {475, 474, 323}, {475, 475, 325}, {476, 458, 339},
    {476, 476, 329}, {483, 483, 308}, {483, 484, 348}, {484, 483, 348}, {484, 484, 335},
    {484, 485, 391}, {485, 484, 391}, {485, 485, 340},
};
// Guards the entry count: exactly 112 cells are set.
static_assert(sizeof kTimeScaleEntries / sizeof kTimeScaleEntries[0] == 112);

}  // namespace

int LoadValuesFile(FILE* file) {
  // The read comes first because it resets every time-scale cell to 256; entries set before it
  // would be lost.
  const int numbers = ReadOpenValuesFile(file, ImbalanceTable, PawnImbalanceTable, TimeScaleTable);
  // Runs after the prune statistics are read, whether or not the read succeeded.
  InitPruneRates();
  // These cells are set after every load, so no file value can change them.
  for (const TimeScaleEntry& e : kTimeScaleEntries) TimeScaleTable[e.white][e.black] = e.value;
  // Builds the evaluation tables from the work tables just filled. It runs even when there was no
  // file, using the defaults.
  InitEvalTables(ImbalanceTable, PawnImbalanceTable, TimeScaleTable);
  // The count from the read, or -1 when there was no file.
  return numbers;
}

// When the path can't be opened, OpenValuesFile prints the error and passes nullptr on, and the
// load still runs on defaults.
int LoadValuesFrom(const char* path) { return LoadValuesFile(OpenValuesFile(path)); }

// A relative path, resolved against the current working directory.
void LoadValues() { LoadValuesFrom("values.txt"); }
