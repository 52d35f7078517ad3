// Built-in values of the evaluation parameters: the parameters of an engine
// that runs without "values.txt". A load changes only the words the file
// reaches; the derived tables are rebuilt by InitEvalTables.
#include "eval/params.h"

#include <cstring>

// ---------------------------------------------------------------------------
// Material and imbalance.

int32_t PawnValueByMajors[2][4];
// ImbalanceWeights and the other arrays and scalars in this group that have no initialiser start
// at zero through static storage, and keep zero until something writes them.
int32_t ImbalanceWeights[12];
int32_t MaterialValueBase[8];
int32_t MaterialValueLow[8];
int32_t MaterialValueCommon[8];
int32_t MinorValueCommon, MajorValueCommon;
int32_t MinorValueBase, MajorValueBase;
int32_t MinorValueLow, MajorValueLow;
// There are 17 entries, indices 0..16. Both index 0 and index 1 hold 15, then each step subtracts
// 2, so the sign changes between index 8 (1) and index 9 (-1) and the table ends at -15.
int32_t RookValueByPawns[17] = {15, 15, 13, 11, 9, 7, 5, 3, 1, -1, -3, -5, -7, -9, -11, -13, -15};
int32_t BishopPairParams[5] = {50, 45, 40, 30, 15};
// BishopPairByPawns and MinorVsPawns below have nine entries each, while their Params arrays have
// five. The nine-entry tables start at zero.
int32_t BishopPairByPawns[9];
int32_t MinorVsPawnsParams[5] = {30, 60, 100, 110, 120};
int32_t MinorVsPawns[9];
int32_t MaterialScale[16] = {64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64};
int32_t QueenKnightBonus = 15, RookBishopBonus = 15;
int32_t DefendWeightPawn, AttackWeightPawn;

// Only entries 0..53 are listed. If EVAL_PARAMS_SIZE is larger, aggregate initialisation sets
// every later entry to zero. The trailing comments give the indices that each row covers.
int32_t EvalParams[EVAL_PARAMS_SIZE] = {
    5, 1, 21, 43, 61, 80, 106, 0, 0, 0,            // 0..9
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                  // 10..19
    0, 0, 0, 0, 0, 0, 0, 0, 0, 10,                 // 20..29
    -120, -1249, -237, 0, 0, 0, 0, -8, 8, 200,     // 30..39
    8, 8, 200, 30, 30, 50, 100, 30, 30, 50,        // 40..49
    100, 0, 50, 50};                               // 50..53
int32_t QueenSafeCheck[7];

// ---------------------------------------------------------------------------
// King safety.

int32_t ShelterHole;
int32_t CentreKingOpenFile[3];
int32_t CentreKingHalfOpenFile[3];
int32_t CastleRightsBonus;
int32_t CastleOpenFile[3];
int32_t CastleHalfOpenFile[3];
int32_t CastleBase, CastleShelterConstant, CastleTargetWeight, CastleCurrentWeight;
int32_t ShelterMaterialScale[2][3][5];
int32_t ShelterQueenMg[16] = {-2, 9, 11, 30, 21, 46, 48, 62, 60, 79, 81, 91, 87, 116, 105, 109};
int32_t ShelterQueenEg[16];
int32_t ShelterQueenWeight[6] = {64, 64, 64, 64, 64, 64};
int32_t ShelterPattern[512];
int32_t StormTable[3][4];
// The source covers only files a..d, which is 32 squares, eight ranks per file in rank order,
// while KingSquareShelter below has all 64. Within each file the values never fall as the rank
// rises: on the c-file they run 1, 2, 3, 4, 5, 6, 6, 6.
int32_t KingSquareShelterSource[32] = {
    0, 1, 3, 4, 5, 6, 6, 6,   // a-file, ranks 1..8
    0, 1, 3, 4, 5, 6, 6, 6,   // b-file
    1, 2, 3, 4, 5, 6, 6, 6,   // c-file
    3, 3, 3, 4, 5, 6, 6, 6};  // d-file
int32_t KingSquareShelter[64];
// The values never decrease over the 128 entries. An entry equals its index up to index 15, then
// the steps grow to as much as 12 and shrink again. From index 64 (359) they rise by 1 to 380 at
// index 85, and every index from 85 to 127 reads 380.
int32_t KingAttackTable[128] = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
    17, 19, 21, 23, 26, 29, 32, 35, 39, 43, 47, 51, 56, 61, 66, 71,
    77, 83, 89, 95, 102, 109, 117, 125, 134, 144, 155, 167, 179, 191, 203, 215,
    225, 235, 245, 255, 265, 275, 285, 295, 305, 315, 325, 335, 345, 350, 354, 357,
    359, 360, 361, 362, 363, 364, 365, 366, 367, 368, 369, 370, 371, 372, 373, 374,
    375, 376, 377, 378, 379, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380,
    380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380,
    380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380};
// Index 0 holds 8 and each index adds 1, reaching 32 at index 24. Every entry from 24 to 63 stays
// at 32.
int32_t ShelterScale[64] = {
    8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
    24, 25, 26, 27, 28, 29, 30, 31, 32, 32, 32, 32, 32, 32, 32, 32,
    32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32,
    32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32};
int32_t Shelter[64];
// InitKingZoneDanger fills KingZoneDanger from the bits of each code. KingZoneDangerByCode is not
// written in this file.
int32_t KingZoneDanger[384];
int32_t KingZoneDangerByCode[512];
int32_t QUEEN_ATTACK_FACTOR = 10347, NO_QUEEN_ATTACK_FACTOR = 10922;
int32_t DevelopmentAttackScale[6] = {64, 64, 64, 64, 64, 64};
int32_t KingAttackToMove = 8;
int32_t PressureCentre;
int32_t KnightAttackUnits = 10, BishopAttackUnits = 10, RookAttackUnits = 10, QueenAttackUnits = 10;
int32_t PawnZoneDanger = 2, PawnZoneUnits;
int32_t KingContactDanger = 2, KingContactUnits;
// Only words 0 and 1 are set; the other 30 start at zero. Word 1 equals the scalar SafeBishopCheck
// of 2 declared below. In the same way the queen (6) and knight (3) words equal SafeQueenCheck and
// SafeKnightCheck, and the all-zero rook words match SafeRookCheck of 0.
int32_t SafeBishopCheckWords[32] = {0, 2};
int32_t SafeQueenCheckWords[32] = {0, 6};
int32_t SafeKnightCheckWords[32] = {0, 3};
int32_t SafeRookCheckWords[32];
int32_t SafeKnightCheck = 3, SafeBishopCheck = 2, SafeRookCheck = 0, SafeQueenCheck = 6;
// After the twelve unused words, each group starts with the same numbers as the matching array
// below. For example, words 12..14 read 2, 2, 1, just as RookFileDanger[0..2] does.
int32_t KingDangerWords[23] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // unused
    2, 2, 1,                             // RookFileDanger [0..2]
    2, 2, 2, 1, 1,                       // QueenKingDistance [0..4]
    2, 2, 1};                            // QueenFileDanger [0..2]
// Only the listed entries are set. Indices 3..7 here, 5..8 of QueenKingDistance and 3..7 of
// QueenFileDanger start at zero; these lie beyond the ranges that KingDangerWords mirrors.
int32_t RookFileDanger[8] = {2, 2, 1};
int32_t QueenKingDistance[9] = {2, 2, 2, 1, 1};
int32_t QueenFileDanger[8] = {2, 2, 1};

// ---------------------------------------------------------------------------
// Pieces, development and tempo.

int32_t PstPawnWeight[16];
int32_t KingPawnProximity[6][24];
int32_t ProximityRankWeight[5] = {64, 64, 64, 64, 64};
int32_t ProximityMaterialWeight[9] = {64, 64, 64, 64, 64, 64, 64, 64, 64};
int32_t DevelopmentClass[64];
// The first five entries double from 2 to 32, and the last entry is 48.
int32_t DevelopmentWeight[6] = {2, 4, 8, 16, 32, 48};
int32_t WingPawnShapeMg[64], WingPawnShapeEg[64];
int32_t CentreBlockMg[3] = {0, 20, 30}, CentreBlockEg[3] = {0, 20, 30};
int32_t TempoTable[8] = {8, 8, 8, 8, 8, 8, 8, 8};
// Each value is the distance of the index from 4: indices 0 and 8 give 4, and index 4 gives 0.
int32_t ThreatToMove[9] = {4, 3, 2, 1, 0, 1, 2, 3, 4};
int32_t PawnRaceScale[2];

// ---------------------------------------------------------------------------
// Endgames and scaling.

int32_t RookEndingTable[39][39];
// This table has no built-in values and ClearParameterFileTables zeroes it. A row number of -1,
// from MaterialEntry::LowMaterialRow or LowMaterialRows, means the pair has no row. It must be
// checked before indexing here, since -1 is out of range.
int32_t LowMaterialTable[LOW_MATERIAL_ROWS][6][2];
int32_t LowMaterialKingTable[3][4][4][4];
// Entries 1..6 are the only ones read; the clean-up pass keeps them at these values.
int32_t KpkWinScore[8] = {0, 800, 820, 840, 860, 880, 900, 0};
int32_t PawnEndingBase = 100, PawnEndingOffset = 400;
// Entries 1..6 rise by 50 from 0 to 250. The two end entries, 400 and 64, break that pattern.
int32_t PawnEndingRank[8] = {400, 0, 50, 100, 150, 200, 250, 64};
int32_t RookVsPawns[9] = {128, 128, 128, 128, 128, 128, 128, 128, 128};
int32_t KbnBonus = 300, KbnCornerBase = 100, KbnCornerStep = 20;
int32_t KnightWingsBehind = 25, KnightWingsLone = 25, KnightWingsMajors = 3;
int32_t KnightKingDistance[9] = {15, 15, 0, -10, -20, -30, -30, -30, 0};
// Every index holds 128 except 21, 22 and 23, which hold 342, 258 and 342.
int32_t DrawScale[40] = {
    128, 128, 128, 128, 128, 128, 128, 128, 128, 128,
    128, 128, 128, 128, 128, 128, 128, 128, 128, 128,
    128, 342, 258, 342, 128, 128, 128, 128, 128, 128,
    128, 128, 128, 128, 128, 128, 128, 128, 128, 128};
// ResetBishopEndingScales sets these to 256; until that runs, every entry is zero.
int32_t BishopEndingScale[2][36];
int32_t EndingThreshold = 9, EndingThresholdNoQueen = 14;

// ---------------------------------------------------------------------------
// Passed pawns.

int32_t PasserKingOwn[6][4], PasserKingOpp[6][4];
int32_t PasserKingRace[18];
int32_t PasserFlags[16];
int32_t PasserRank[8], PasserFile[4], PasserMaterial[13];
int32_t PasserKingRank[8], PasserKingFlags[8], PasserKingFile[4], PasserKingMaterial[13];

// ---------------------------------------------------------------------------
// Prune statistics and rates.

int64_t PruneStatsHits[2][8][64][64];
// Each of the two statistics arrays holds 2*8*64*64 = 65,536 counters of 8 bytes, which is 512 KiB
// apiece. They start at zero and ClearParameterFileTables zeroes them again.
int64_t PruneStatsTotal[2][8][64][64];
// InitPruneRates fills this table from the two statistics arrays above. It holds 2*4*4096*2 =
// 65,536 int32 entries, which is 256 KiB.
int32_t PruneRate[2][4][4096][2];

// ---------------------------------------------------------------------------
// Piece-square parameters.

// Built-in piece-square values by piece code, mg/eg and square as Black sees
// it (row by row from a1: the first row is Black's back rank).
const int16_t PstBuiltIn[8][2][64] = {
    {},  // no piece
    {  // King
        {
            -15, -21, -42, -34, -34, -42, -21, -15,
            -16, -24, -25, -48, -48, -25, -24, -16,
            -20, -13, -23, -21, -21, -23, -13, -20,
            -9, -10, -14, -12, -12, -14, -10, -9,
            -6, -5, -7, -15, -15, -7, -5, -6,
            -1, 0, -7, -10, -10, -7, 0, -1,
            9, 11, 9, -2, -2, 9, 11, 9,
            10, 19, 10, -1, -1, 10, 15, 10,
        },
        {
            -72, -48, -42, -24, -24, -42, -48, -72,
            -48, -22, -12, 0, 0, -12, -22, -48,
            -38, -12, 0, 11, 11, 0, -12, -38,
            -23, 0, 12, 24, 24, 12, 0, -23,
            -24, -1, 12, 24, 24, 12, -1, -24,
            -36, -12, 0, 12, 12, 0, -12, -36,
            -48, -24, -14, -2, -2, -14, -24, -48,
            -76, -48, -36, -30, -30, -36, -48, -76,
        },
    },
    {  // Knight
        {
            -76, -25, -13, -16, -16, -13, -25, -76,
            -11, -10, 0, 7, 7, 0, -10, -11,
            -4, 6, 17, 25, 25, 17, 6, -4,
            -5, 3, 15, 20, 20, 15, 3, -5,
            -10, -1, 10, 7, 7, 10, -1, -10,
            -20, -10, 1, 6, 6, 1, -10, -20,
            -23, -35, -15, -10, -10, -15, -35, -23,
            -38, -42, -30, -25, -25, -30, -42, -38,
        },
        {
            -40, -30, -20, -15, -15, -20, -30, -40,
            -30, -20, -10, -5, -5, -10, -20, -30,
            -20, -10, 0, 5, 5, 0, -10, -20,
            -21, -5, 5, 10, 10, 5, -5, -21,
            -16, -5, 5, 10, 10, 5, -5, -16,
            -20, -10, 0, 5, 5, 0, -10, -20,
            -27, -20, -10, -5, -5, -10, -20, -27,
            -39, -30, -20, -15, -15, -20, -30, -39,
        },
    },
    {  // Pawn
        {
            -15, -5, 0, 5, 5, 0, -5, -15,
            -15, -5, 0, 5, 5, 0, -5, -15,
            -15, -5, 0, 5, 5, 0, -5, -15,
            -15, -5, 0, 15, 15, 0, -5, -15,
            -15, -5, 0, 25, 25, 0, -5, -15,
            -15, -5, 0, 15, 15, 0, -5, -15,
            -15, -5, 0, 5, 5, 0, -5, -15,
            -15, -5, 0, 5, 5, 0, -5, -15,
        },
        {
            0, 0, 0, 0, 0, 0, 0, 0,
            6, 7, 8, 9, 9, 8, 7, 6,
            6, 7, 8, 9, 9, 8, 7, 6,
            2, 3, 4, 5, 5, 4, 3, 2,
            -1, 0, 1, 2, 2, 1, 0, -1,
            -3, -2, -1, 0, 0, -1, -2, -3,
            -3, -2, -1, 0, 0, -1, -2, -3,
            0, 0, 0, 0, 0, 0, 0, 0,
        },
    },
    {},  // unused code 4
    {  // Rook
        {
            -6, -3, 0, 3, 3, 0, -3, -6,
            -6, -3, 0, 3, 3, 0, -3, -6,
            -6, -3, 0, 3, 3, 0, -3, -6,
            -6, -3, 0, 3, 3, 0, -3, -6,
            -6, -3, 0, 3, 3, 0, -3, -6,
            -6, -3, 0, 3, 3, 0, -3, -6,
            -6, -3, 0, 3, 3, 0, -3, -6,
            -6, -3, 0, 3, 3, 0, -3, -6,
        },
        {
            0, 0, 0, 0, 0, 0, 0, 0,
            0, 0, 0, 0, 0, 0, 0, 0,
            0, 0, 0, 0, 0, 0, 0, 0,
            0, 0, 0, 0, 0, 0, 0, 0,
            0, 0, 0, 0, 0, 0, 0, 0,
            0, 0, 0, 0, 0, 0, 0, 0,
            0, 0, 0, 0, 0, 0, 0, 0,
            0, 0, 0, 0, 0, 0, 0, 0,
        },
    },
    {  // Bishop
        {
            -8, -8, -6, -4, -4, -6, -8, -8,
            -8, 0, -2, 0, 0, -2, 0, -8,
            -6, -2, 4, 2, 2, 4, -2, -6,
            -4, 0, 2, 8, 8, 2, 0, -4,
            -4, 0, 2, 8, 8, 2, 0, -4,
            -6, -2, 4, 2, 2, 4, -2, -6,
            -8, 0, -2, 0, 0, -2, 0, -8,
            -18, -18, -16, -14, -14, -16, -18, -18,
        },
        {
            -18, -12, -9, -6, -6, -9, -12, -18,
            -12, -6, -3, 0, 0, -3, -6, -12,
            -9, -3, 0, 3, 3, 0, -3, -9,
            -6, 0, 3, 6, 6, 3, 0, -6,
            -6, 0, 3, 6, 6, 3, 0, -6,
            -9, -3, 0, 3, 3, 0, -3, -9,
            -12, -6, -3, 0, 0, -3, -6, -12,
            -18, -12, -9, -6, -6, -9, -12, -18,
        },
    },
    {  // Queen
        {
            0, 0, 0, 0, 0, 0, 0, 0,
            0, 0, 0, 0, 0, 0, 0, 0,
            0, 0, 0, 0, 0, 0, 0, 0,
            0, 0, 0, 0, 0, 0, 0, 0,
            0, 0, 0, 0, 0, 0, 0, 0,
            0, 0, 0, 0, 0, 0, 0, 0,
            0, 0, 0, 0, 0, 0, 0, 0,
            -5, -5, -5, -5, -5, -5, -5, -5,
        },
        {
            -24, -16, -12, -8, -8, -12, -16, -24,
            -16, -8, -4, 0, 0, -4, -8, -16,
            -12, -4, 0, 4, 4, 0, -4, -12,
            -8, 0, 4, 8, 8, 4, 0, -8,
            -8, 0, 4, 8, 8, 4, 0, -8,
            -12, -4, 0, 4, 4, 0, -4, -12,
            -16, -8, -4, 0, 0, -4, -8, -16,
            -24, -16, -12, -8, -8, -12, -16, -24,
        },
    },
};

// Each Source table holds files a..d of the matching PstBuiltIn table, eight entries per file.
// Entry 8f+i is built-in square 56-8i+f, so each file is read from the last row back to the first.
// Here entry 0 is PstBuiltIn[KING][0][56] = 10, entry 1 is square 48 = 9, and entry 7 is square 0
// = -15.
int32_t PstKingMgSource[32] = {
    10, 9, -1, -6, -9, -20, -16, -15,
    19, 11, 0, -5, -10, -13, -24, -21,
    10, 9, -7, -7, -15, -14, -23, -42,
    -1, -2, -10, -15, -12, -21, -48, -34,
};
int32_t PstKingEgSource[32] = {
    -76, -48, -36, -24, -23, -38, -48, -72,
    -48, -24, -12, -1, 0, -12, -22, -48,
    -36, -14, 0, 12, 12, 0, -12, -42,
    -30, -2, 12, 24, 24, 11, 0, -24,
};
int32_t PstKnightMgSource[32] = {
    -38, -23, -20, -10, -5, -4, -11, -76,
    -42, -35, -10, -1, 3, 6, -8, -28,
    -30, -15, 1, 10, 15, 17, 0, -13,
    -25, -10, 6, 7, 20, 25, 7, -16,
};
int32_t PstKnightEgSource[32] = {
    -39, -27, -20, -16, -21, -20, -30, -40,
    -30, -20, -10, -5, -5, -10, -20, -30,
    -20, -10, 0, 5, 5, 0, -10, -20,
    -15, -5, 5, 10, 10, 5, -5, -15,
};
// The d-file run 5, 5, 15, 25, 15, 5, 5, 5 peaks at entry 27 (f=3, i=3). That is built-in square
// 56-24+3 = 35, where PstBuiltIn[PAWN][0] holds 25.
int32_t PstPawnMgSource[32] = {
    -15, -15, -15, -15, -15, -15, -15, -15,
    -5, -5, -5, -5, -5, -5, -5, -5,
    0, 0, 0, 0, 0, 0, 0, 0,
    5, 5, 15, 25, 15, 5, 5, 5,
};
int32_t PstPawnEgSource[32] = {
    0, -3, -3, -1, 2, 6, 6, 0,
    0, -2, -2, 0, 3, 7, 7, 0,
    0, -1, -1, 1, 4, 8, 8, 0,
    0, 0, 0, 2, 5, 9, 9, 0,
};
int32_t PstRookMgSource[32] = {
    -6, -6, -6, -6, -6, -6, -6, -6,
    -3, -3, -3, -3, -3, -3, -3, -3,
    0, 0, 0, 0, 0, 0, 0, 0,
    3, 3, 3, 3, 3, 3, 3, 3,
};
int32_t PstRookEgSource[32] = {
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
};
int32_t PstBishopMgSource[32] = {
    -18, -8, -6, -4, -4, -6, -8, -8,
    -18, 0, -2, 0, 0, -2, 0, -8,
    -16, -2, 4, 2, 2, 4, -2, -6,
    -14, 0, 2, 8, 8, 2, 0, -4,
};
int32_t PstBishopEgSource[32] = {
    -18, -12, -9, -6, -6, -9, -12, -18,
    -12, -6, -3, 0, 0, -3, -6, -12,
    -9, -3, 0, 3, 3, 0, -3, -9,
    -6, 0, 3, 6, 6, 3, 0, -6,
};
int32_t PstQueenMgSource[32] = {
    -5, 0, 0, 0, 0, 0, 0, 0,
    -5, 0, 0, 0, 0, 0, 0, 0,
    -5, 0, 0, 0, 0, 0, 0, 0,
    -5, 0, 0, 0, 0, 0, 0, 0,
};
int32_t PstQueenEgSource[32] = {
    -24, -16, -12, -8, -8, -12, -16, -24,
    -16, -8, -4, 0, 0, -4, -8, -16,
    -12, -4, 0, 4, 4, 0, -4, -12,
    -8, 0, 4, 8, 8, 4, 0, -8,
};

// These tables are zero until the constructor of pst_initialiser runs during this file's dynamic
// initialisation. A static initialiser in another file that reads them can run first and would
// then see zeros.
int16_t PstKingMg[64], PstKingEg[64], PstPawnMg[64], PstPawnEg[64];
int16_t PstKnightMg[64], PstKnightEg[64], PstRookMg[64], PstRookEg[64];
int16_t PstQueenMg[64], PstQueenEg[64], PstBishopMg[64], PstBishopEg[64];

namespace {
// The twelve mutable piece-square tables start as copies of the built-in ones.
struct PstInitialiser {
  // The constructor runs once, before main, through the const object pst_initialiser. It copies
  // both halves for the six piece codes, so each mutable table starts equal to its PstBuiltIn
  // block. The blocks for codes 0 and 4 are never read.
  PstInitialiser() {
    struct { int16_t* mg; int16_t* eg; int code; } const tables[] = {
        {PstKingMg, PstKingEg, KING},       {PstKnightMg, PstKnightEg, KNIGHT},
        {PstPawnMg, PstPawnEg, PAWN},       {PstRookMg, PstRookEg, ROOK},
        {PstBishopMg, PstBishopEg, BISHOP}, {PstQueenMg, PstQueenEg, QUEEN}};
    // The loop copies 6 tables × 64 squares × 2 halves, 768 int16 values in all.
    for (const auto& t : tables)
      for (int s = 0; s < 64; s++) {
        // Index 0 of the middle dimension is the first (mg) block of each piece in PstBuiltIn and
        // index 1 the second (eg) block, matching the order of the mg and eg pointers.
        t.mg[s] = PstBuiltIn[t.code][0][s];
        t.eg[s] = PstBuiltIn[t.code][1][s];
      }
  }
} const pst_initialiser;
}  // namespace

// ---------------------------------------------------------------------------
// Loaded halves of the packed tables.

int32_t FlankPieceSquareMg[1280], FlankPieceSquareEg[1280];
int32_t KnightTrappedMg[108], KnightTrappedEg[108];
int32_t BishopTrappedMg[108], BishopTrappedEg[108];
int32_t KnightMobilityMg[9], KnightMobilityEg[9];
int32_t KnightSafeMobilityMg[9], KnightSafeMobilityEg[9];
int32_t BishopMobilityMg[15], BishopMobilityEg[15];
int32_t BishopSafeMobilityMg[15], BishopSafeMobilityEg[15];
int32_t RookMobilityMg[15], RookMobilityEg[15];
int32_t RookSafeMobilityMg[15], RookSafeMobilityEg[15];
int32_t QueenMobilityMg[29], QueenMobilityEg[29];
int32_t QueenSafeMobilityMg[29], QueenSafeMobilityEg[29];
// Only the Mg half has values: 16 to 22, rising toward the centre files and the same from either
// edge. RookOpenFileEg starts at zero.
int32_t RookOpenFileMg[8] = {16, 18, 20, 22, 22, 20, 18, 16}, RookOpenFileEg[8];
int32_t RookHalfOpenFileMg[8], RookHalfOpenFileEg[8];
int32_t RookOnWeakPawnFileMg[8], RookOnWeakPawnFileEg[8];
int32_t RookAttacksWeakPawnMg[8], RookAttacksWeakPawnEg[8];
// Rows used: ROOK (5), BISHOP (6), QUEEN (7); columns by the pinned man.
int32_t PinBonusMg[8][8] = {
    {}, {}, {}, {}, {},
    {0, 0, 1, 1, 0, 0, 1, 1},   // rook pins knight, pawn, bishop, queen
    {0, 0, 1, 1, 0, 1, 0, 1},   // bishop pins knight, pawn, rook, queen
    {0, 0, 1, 1, 0, 1, 1, 0}};  // queen pins knight, pawn, rook, bishop
// This table has the same layout and starting values as PinBonusMg. In each used row, the column
// of the pinning piece's own code is 0, as are columns 0, 1 (king) and 4. So a rook pinning a
// rook, a bishop pinning a bishop or a queen pinning a queen scores nothing.
int32_t PinBonusEg[8][8] = {
    {}, {}, {}, {}, {},
    {0, 0, 1, 1, 0, 0, 1, 1},
    {0, 0, 1, 1, 0, 1, 0, 1},
    {0, 0, 1, 1, 0, 1, 1, 0}};
int32_t KnightOutpostMg[64], KnightOutpostEg[64];
int32_t KnightOutpostDefendedMg[64], KnightOutpostDefendedEg[64];
int32_t KnightOutpostDefendedBishopMg[64], KnightOutpostDefendedBishopEg[64];
int32_t BishopOutpostMg[64], BishopOutpostEg[64];
int32_t BishopOutpostDefendedMg[64], BishopOutpostDefendedEg[64];
int32_t BishopOutpostDefendedBishopMg[64], BishopOutpostDefendedBishopEg[64];
int32_t KnightClosedMg[9], KnightClosedEg[9];
int32_t BlockedPawnCountMg[9], BlockedPawnCountEg[9];
int32_t BishopColourPawnsMg[9], BishopColourPawnsEg[9];
int32_t BishopFixedPawnsMg[9], BishopFixedPawnsEg[9];
// Both tables are antisymmetric around index 4: entry 8-i is minus entry i. So index 4 gives 0,
// index 0 gives -100 and index 8 gives 100.
int32_t ThreatScoreMg[9] = {-100, -50, -25, -10, 0, 10, 25, 50, 100};
int32_t ThreatScoreEg[9] = {-100, -50, -25, -10, 0, 10, 25, 50, 100};
int32_t RookVsMinorsPasserSource[4] = {5, 10, 15, 20};
int32_t PawnEndingKingCutoffMg = 150;
int32_t BackRankNoLuftMg = 12, BackRankNoLuftEg;
int32_t RookTrappedByKingMg = 30, RookTrappedByKingEg;
int32_t Rook7thMg = 30, Rook7thEg;
int32_t Rook7thConnectedMg = 24, Rook7thConnectedEg;
int32_t Rook7thPasserMg = 20, Rook7thPasserEg;
int32_t RookBackRankMg = 20, RookBackRankEg;
int32_t QueenBackRankMg = 30, QueenBackRankEg;
int32_t QueenRank7Mg = 10, QueenRank7Eg;
int32_t BishopWingPawnsMg = 25, BishopWingPawnsEg = 25;
int32_t FianchettoMg = 10, FianchettoEg;
// The Mg and Eg sources start with the same 20 values. Each source has its own 64-entry working
// table, so a load can make the two differ.
int32_t PawnConnectedMgSource[20] = {-2, 1, 7, 6, 13, 5, -1, 7, 32, 4, 2, 2, 6, 19, 49, 3, 6, 9, 16, 49};
int32_t PawnConnectedEgSource[20] = {-2, 1, 7, 6, 13, 5, -1, 7, 32, 4, 2, 2, 6, 19, 49, 3, 6, 9, 16, 49};
int32_t PawnConnectedMg[64], PawnConnectedEg[64];
int32_t PawnBlockedAdvancedMg[64], PawnBlockedAdvancedEg[64];
int32_t PawnDoubledMg[64], PawnDoubledEg[64];
int32_t PawnIsolatedOpenMg[64], PawnIsolatedOpenEg[64];
int32_t PawnIsolatedMg[64], PawnIsolatedEg[64];
int32_t PawnBackwardOpenMg[64], PawnBackwardOpenEg[64];
int32_t PawnBackwardMg[64], PawnBackwardEg[64];
int32_t PawnCandidateMg[64], PawnCandidateEg[64];
// Only the Eg half has values; PawnSpanMg starts at zero.
int32_t PawnSpanMg[9], PawnSpanEg[9] = {9, 9, 6, 11, 14, 16, 29, 41, 47};
int32_t PasserSpanMg[9], PasserSpanEg[9];
// Rows 0 and 7 are zero. Each of rows 1..6 holds one value across all eight files, falling from 21
// in row 1 to 13 in row 6.
int32_t RookBehindPasserMg[64] = {
    0, 0, 0, 0, 0, 0, 0, 0,
    21, 21, 21, 21, 21, 21, 21, 21,
    20, 20, 20, 20, 20, 20, 20, 20,
    19, 19, 19, 19, 19, 19, 19, 19,
    17, 17, 17, 17, 17, 17, 17, 17,
    15, 15, 15, 15, 15, 15, 15, 15,
    13, 13, 13, 13, 13, 13, 13, 13,
    0, 0, 0, 0, 0, 0, 0, 0};
int32_t RookBehindPasserEg[64];
int32_t RookBehindBlockedPasserMg[64], RookBehindBlockedPasserEg[64];
int32_t EnemyRookBehindPasserMg[64], EnemyRookBehindPasserEg[64];
// Entries 0 and 7 are 0. The value jumps from 19 at index 3 to 150 at index 4 and reaches 600 at
// index 6.
int32_t PasserKpkWinMg[8] = {0, 6, 12, 19, 150, 350, 600, 0};
int32_t PassersVsBareMg[5], PassersVsKnightMg[5], PassersVsBishopMg[5];
int32_t RaceAheadOneMg[8], RaceQueenCheckMg[8], RaceQueenControlMg[8], RaceKingOnFileMg[8];
int32_t RaceKingCornerAMg[8], RaceKingCornerHMg[8], RaceWinMg[8], RaceAheadTwoMg[8];
// Both loose-pawn tables hold 0 at index 0. From index 3 onward they rise by 1 and by 5 per index
// respectively (6, 7, ... and 40, 45, ...).
int32_t RaceLoosePawnsMg[9] = {0, 2, 5, 6, 7, 8, 9, 10, 11};
int32_t RaceLoosePawnsSafeMg[9] = {0, 15, 35, 40, 45, 50, 55, 60, 65};

// ---------------------------------------------------------------------------
// Packed tables.

ScorePair FlankPieceSquare[5][4][64];
// FlankPieceSquare above has 5*4*64 = 1280 entries, the same count as FlankPieceSquareMg and
// FlankPieceSquareEg. alignas(16) places the start of PawnFlankSquare on a 16-byte boundary; each
// of its 64 rows holds four ScorePairs.
alignas(16) ScorePair PawnFlankSquare[64][4];
ScorePair KnightTrapped[108], BishopTrapped[108];
ScorePair KnightMobility[9], KnightSafeMobility[9];
ScorePair BishopMobility[15], BishopSafeMobility[15];
ScorePair RookMobility[15], RookSafeMobility[15];
ScorePair QueenMobility[29], QueenSafeMobility[29];
ScorePair RookOpenFile[8], RookHalfOpenFile[8], RookOnWeakPawnFile[8], RookAttacksWeakPawn[8];
ScorePair PinBonus[8][8];
ScorePair KnightOutpost[64], KnightOutpostDefended[64], KnightOutpostDefendedBishop[64];
ScorePair BishopOutpost[64], BishopOutpostDefended[64], BishopOutpostDefendedBishop[64];
ScorePair KnightClosed[9], BlockedPawnCount[9], BishopColourPawns[9], BishopFixedPawns[9];
ScorePair ThreatScore[9];
ScorePair RookVsMinorsPasser[9];
ScorePair PawnEndingKingCutoff;
ScorePair BackRankNoLuft, RookTrappedByKing, Rook7th, Rook7thConnected, Rook7thPasser;
ScorePair RookBackRank, QueenBackRank, QueenRank7, BishopWingPawns, Fianchetto;
ScorePair PawnConnected[64], PawnBlockedAdvanced[64], PawnDoubled[64], PawnIsolatedOpen[64];
ScorePair PawnIsolated[64], PawnBackwardOpen[64], PawnBackward[64], PawnCandidate[64];
ScorePair PawnSpan[9], PasserSpan[9];
ScorePair RookBehindPasser[64], RookBehindBlockedPasser[64], EnemyRookBehindPasser[64];
ScorePair PasserKpkWin[8];
ScorePair PassersVsBare[5], PassersVsKnight[5], PassersVsBishop[5];
ScorePair RaceAheadOne[8], RaceQueenCheck[8], RaceQueenControl[8], RaceKingOnFile[8];
ScorePair RaceKingCornerA[8], RaceKingCornerH[8], RaceWin[8], RaceAheadTwo[8];
ScorePair RaceLoosePawns[9], RaceLoosePawnsSafe[9];

// ---------------------------------------------------------------------------
// Start-up defaults.

void InitKingZoneDanger() {
  // Bit 128 of the code gives 0 when set and 1 when clear, and bit 256 adds 3. So codes 0..127 get
  // 1, codes 128..255 get 0, and codes 256..383 get 4. No code below 384 has both bits set,
  // because 384 = 256 + 128 is the first code that would.
  for (int code = 0; code < 384; code++)
    KingZoneDanger[code] = ((code & 128) ? 0 : 1) + ((code & 256) ? 3 : 0);
}

// This sets all 2×36 entries to 256, replacing whatever an earlier load left in them.
void ResetBishopEndingScales() {
  for (int t = 0; t < 2; t++)
    for (int i = 0; i < 36; i++) BishopEndingScale[t][i] = 256;
}

// None of the five tables has built-in values, and static storage already zeroes them at start-up.
// A call therefore changes only tables that hold earlier contents. Each memset covers the whole
// object through sizeof, so the multidimensional tables need no loops, and all-zero bytes read as
// integer zero.
void ClearParameterFileTables() {
  std::memset(LowMaterialTable, 0, sizeof LowMaterialTable);
  std::memset(RookEndingTable, 0, sizeof RookEndingTable);
  // The two prune statistics arrays make up 1 MiB of the memory cleared here, far more than the
  // other three tables.
  std::memset(PruneStatsHits, 0, sizeof PruneStatsHits);
  std::memset(PruneStatsTotal, 0, sizeof PruneStatsTotal);
  std::memset(LowMaterialKingTable, 0, sizeof LowMaterialKingTable);
}
