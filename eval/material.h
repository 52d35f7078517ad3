// The material table (one entry per material configuration), the fallback
// routines for configurations outside it, InitEvalTables and the prune rates.
#pragma once
#include "board/types.h"

#include <cstddef>
#include <cstdint>

constexpr int MATERIAL_CANNOT_WIN = 1;
constexpr int MATERIAL_ENDING = 2;
constexpr int16_t MATERIAL_NOT_SET = 32700;
constexpr int MATERIAL_TABLE_SIZE = MATERIAL_INDEX_NONE + 1;  // plus the sentinel entry

// MaterialEntry (24 bytes, no padding):
//   offset  0  current_phase     i16  0 with all pieces .. 256 with none
//   offset  2  black_phase       i16
//   offset  4  white_phase       i16
//   offset  6  Imbalance         i16  centipawns, Black-positive
//   offset  8  TimeScale         i16  think-time factor, 256 = 1.0
//   offset 10  DefendWeight[2]   u16  WHITE, BLACK
//   offset 14  AttackWeight[2]   u16  WHITE, BLACK
//   offset 18  LowMaterialRow[2] i16  row of LowMaterialTable, -1 = none
//   offset 22  Flags[2]          u8   MATERIAL_CANNOT_WIN | MATERIAL_ENDING
struct MaterialEntry {
  int16_t current_phase;
  int16_t black_phase;
  int16_t white_phase;
  int16_t Imbalance;
  int16_t TimeScale;
  uint16_t DefendWeight[2];
  uint16_t AttackWeight[2];
  int16_t LowMaterialRow[2];
  uint8_t Flags[2];
};
static_assert(sizeof(MaterialEntry) == 24);

extern MaterialEntry MaterialTable[MATERIAL_TABLE_SIZE];

// Row of LowMaterialTable of a pair (side A, side B) of piece configurations
// (27 Q + 9 R + 3 B + N each), -1 when the pair has none.
extern int16_t LowMaterialRows[54][54];

// Turns the freshly loaded parameters into the working tables: FixValues,
// the working copies, the row numbering, the material table, the sigmoid
// tables and the packed score pairs. The three work tables come from the
// parameter file.
void InitEvalTables(const int32_t (*imbalance)[54], const int32_t (*pawnImbalance)[486],
                    const int32_t (*timeScale)[486]);

// InitEvalTables without the material table, for a change of parameters
// that the material table does not read (the parameter tuner tests single
// numbers this way; a full load always rebuilds everything).
void InitEvalTablesExceptMaterial();
// The same as InitEvalTables with only the material entries at the given
// indices rebuilt (others keep their contents): the tuner's cheap rebuild
// when it measures positions of known material only.
void InitEvalTablesForEntries(const int32_t (*imbalance)[54], const int32_t (*pawnImbalance)[486],
                              const int32_t (*timeScale)[486], const int32_t* indices, size_t count);

// Material balance of thread_board in centipawns, Black-positive, base
// material included; for positions outside the material table.
int EvaluateMaterial();

// Phases and king-safety weights of thread_board from its piece counts.
void ComputePhase();

// PruneRate from the prune statistics.
void InitPruneRates();
