// The parameter file: every number lands where its line says, damaged files
// keep what they did not reach, the clean-up pass corrects and reports, and
// the built-in values are the engine's own parameter set.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "board/types.h"
#include "eval/material.h"
#include "eval/params.h"
#include "eval/values_file.h"
#include "values_writer.h"

namespace {

// Builds the numbers 1, 2, 3, … so that index i holds i + 1. The number on file line n is then n
// itself, and any entry's value names the line it was read from.
std::vector<int64_t> LineNumbers() {
  std::vector<int64_t> numbers(VALUES_FILE_NUMBERS);
  for (int i = 0; i < VALUES_FILE_NUMBERS; i++) numbers[i] = i + 1;
  return numbers;
}

// Reflects a square across the board's vertical middle. It keeps the rank bits and turns the low
// three bits f into 7 − f, so 10 (rank 1, file 2) becomes 8 | 5 = 13. Applying it twice gives back
// the original square.
constexpr int Mirror(int i) { return (i & ~7) | (7 - (i & 7)); }

}  // namespace

// A file holding n at line n: each target entry must hold the line the
// layout gives it, for every read mode.
TEST(ValuesFile, EveryLineReachesItsTarget) {
  // Saves every parameter before the file overwrites them and loads them back at the end of the
  // test, so later tests see the original values.
  ParameterSnapshot snapshot;
  const std::string path = WriteNumbersFile("identity", LineNumbers());
  // The reader must report every number as read, which proves that no row stopped early.
  ASSERT_EQ(ReadValuesQuietly(path), VALUES_FILE_NUMBERS);
  std::remove(path.c_str());

  // Each row of the shared layout table is checked against the value that its mode and first line
  // predict for every entry.
  for (const ValueRow& row : ValueRows) {
    SCOPED_TRACE("row starting at line " + std::to_string(row.first));
    const int first = row.first;
    switch (row.mode) {
      case ValueMode::Plain:
        for (int i = 0; i < row.count; i++) ASSERT_EQ(row.target[i], first + i);
        break;
      case ValueMode::Mirrored:
        // The later of two mirrored numbers wins.
        for (int i = 0; i < row.count; i++) {
          // Both i and Mirror(i) are read from the file, and the later line wins, so both entries
          // expect first + max(i, Mirror(i)). For example, at i = 2, Mirror gives 5, and both
          // entries must hold first + 5. For a four-number row, entry i and its mirror both expect
          // first + i.
          const int expected = row.count == 4 ? first + i : first + std::max(i, Mirror(i));
          ASSERT_EQ(row.target[i], expected) << i;
          ASSERT_EQ(row.target[Mirror(i)], expected) << i;
        }
        break;
      case ValueMode::HalfBoard:
        for (int rank = 0; rank < 8; rank++)
          for (int file = 0; file < 8; file++) {
            // The file holds four numbers per rank, shared by file f and file 7 − f. For example,
            // rank 2, file 6 gives f = 1 and expects first + 8 + 1.
            const int f = std::min(file, 7 - file);
            ASSERT_EQ(row.target[rank * 8 + file], first + rank * 4 + f) << rank << file;
          }
        break;
      case ValueMode::Alternate2:
        // The numbers alternate between two targets: even offsets go to target, odd offsets to
        // target2, which gives count / 2 pairs.
        for (int i = 0; i < row.count / 2; i++) {
          ASSERT_EQ(row.target[i], first + 2 * i);
          ASSERT_EQ(row.target2[i], first + 2 * i + 1);
        }
        break;
      case ValueMode::Alternate3:
        // The numbers are dealt in turn to three targets, which gives count / 3 triples.
        for (int i = 0; i < row.count / 3; i++) {
          ASSERT_EQ(row.target[i], first + 3 * i);
          ASSERT_EQ(row.target2[i], first + 3 * i + 1);
          ASSERT_EQ(row.target3[i], first + 3 * i + 2);
        }
        break;
      // Skip rows store nothing, so there is nothing to check for them.
      default:
        break;
    }
  }

  // Named entries, with the lines of the layout written out.
  struct Case { const char* name; int64_t actual; int64_t line; };
  // These expected lines are written out as constants rather than taken from the row table, so an
  // error in the table itself also shows up. Sums such as 39578 + 3 * 8192 keep the stride
  // arithmetic visible. One entry lies outside the file and must stay 0.
  const Case cases[] = {
      {"PawnValueByMajors[1][3]", PawnValueByMajors[1][3], 8},
      {"MaterialValueBase[PAWN]", MaterialValueBase[PAWN], 21},
      {"MaterialValueLow[PAWN]", MaterialValueLow[PAWN], 22},
      {"MaterialValueBase[ROOK]", MaterialValueBase[ROOK], 23},
      {"MaterialValueBase[KNIGHT]", MaterialValueBase[KNIGHT], 25},
      {"MaterialValueBase[BISHOP]", MaterialValueBase[BISHOP], 27},
      {"MaterialValueLow[QUEEN]", MaterialValueLow[QUEEN], 30},
      {"ImbalanceTable[0][0]", ImbalanceTable[0][0], 31},
      {"ImbalanceTable[0][1] (black knight, innermost)", ImbalanceTable[0][1], 32},
      {"ImbalanceTable[1][0] (white knight)", ImbalanceTable[1][0], 34},
      {"ImbalanceTable[0][27] (black queen)", ImbalanceTable[0][27], 31 + 729},
      {"ImbalanceTable[53][53]", ImbalanceTable[53][53], 2946},
      {"ShelterHole", ShelterHole, 2949},
      {"CentreKingOpenFile[2]", CentreKingOpenFile[2], 170826},
      {"FianchettoMg", FianchettoMg, 2954},
      {"FianchettoEg", FianchettoEg, 140147},
      {"KbnCornerBase", KbnCornerBase, 2967},
      {"RookFileDanger source", KingDangerWords[12], 3024},
      {"QueenFileDanger source [2]", KingDangerWords[22], 3034},
      {"PinBonusMg[BISHOP][PAWN]", PinBonusMg[BISHOP][PAWN], 3047},
      {"PinBonusMg[ROOK][KNIGHT]", PinBonusMg[ROOK][KNIGHT], 3052},
      {"PinBonusEg[QUEEN][BISHOP]", PinBonusEg[QUEEN][BISHOP], 3070},
      {"DrawScale[0]", DrawScale[0], 3075},
      {"DrawScale[1]", DrawScale[1], 3077},
      {"RookValueByPawns[14]", RookValueByPawns[14], 3175},
      {"SafeBishopCheck word", SafeBishopCheckWords[1], 3179},
      {"SafeQueenCheck word", SafeQueenCheckWords[1], 3211},
      {"SafeKnightCheck word", SafeKnightCheckWords[1], 3243},
      {"SafeRookCheck word", SafeRookCheckWords[1], 170835},
      {"StormTable[2][3]", StormTable[2][3], 3814},
      {"PstKingMgSource[0]", PstKingMgSource[0], 4278},
      {"PstPawnEgSource[31]", PstPawnEgSource[31], 4597},
      {"EvalParams[6]", EvalParams[6], 4860},
      {"EvalParams[29]", EvalParams[29], 139584},
      {"EvalParams[46]", EvalParams[46], 139606},
      {"EvalParams[47]", EvalParams[47], 139608},
      {"EvalParams[53]", EvalParams[53], 140015},
      {"KnightKingDistance[8]", KnightKingDistance[8], 139506},
      {"CentreBlockMg[1]", CentreBlockMg[1], 139507},
      {"RookEndingTable[38][38]", RookEndingTable[38][38], 39577},
      {"LowMaterialTable[113][5][1]", LowMaterialTable[113][5][1], 139249},
      {"LowMaterialKingTable[2][3][3][3]", LowMaterialKingTable[2][3][3][3], 139441},
      {"PruneStatsHits[0][KING][0][0]", PruneStatsHits[0][KING][0][0], 39578},
      {"PruneStatsTotal[0][KING][0][1]", PruneStatsTotal[0][KING][0][1], 39581},
      {"PruneStatsHits[0][KNIGHT][0][0]", PruneStatsHits[0][KNIGHT][0][0], 39578 + 8192},
      {"PruneStatsHits[0][ROOK][0][0] (code 4 skipped)", PruneStatsHits[0][ROOK][0][0], 39578 + 3 * 8192},
      {"PruneStatsTotal[1][QUEEN][63][63]", PruneStatsTotal[1][QUEEN][63][63], 137881},
      {"PasserKingOwn[0][0]", PasserKingOwn[0][0], 140016},
      {"PasserKingOpp[5][3]", PasserKingOpp[5][3], 140063},
      {"PasserFile[3]", PasserFile[3], 140113},
      {"PawnRaceScale[1]", PawnRaceScale[1], 140115},
      {"PasserSpanMg[8]", PasserSpanMg[8], 140806},
      {"ThreatToMove[8]", ThreatToMove[8], 140833},
      {"KpkWinScore[1]", KpkWinScore[1], 141554},
      {"PawnImbalanceTable[0][0]", PawnImbalanceTable[0][0], 141661},
      {"PawnImbalanceTable[0][1] (black pawn, innermost)", PawnImbalanceTable[0][1], 141662},
      {"PawnImbalanceTable[1][0] (white pawn)", PawnImbalanceTable[1][0], 141664},
      {"PawnImbalanceTable[0][9] (black knight)", PawnImbalanceTable[0][9], 141661 + 9},
      {"PawnImbalanceTable[0][3] (three pawns, not in the file)", PawnImbalanceTable[0][3], 0},
      {"PawnImbalanceTable[467][467]", PawnImbalanceTable[243 + 162 + 54 + 18 + 2][243 + 162 + 54 + 18 + 2], 167904},
      {"KingPawnProximity[5][23]", KingPawnProximity[5][23], 168103},
      {"BishopEndingScale[0][0]", BishopEndingScale[0][0], 168113},
      {"BishopEndingScale[1][35]", BishopEndingScale[1][35], 168184},
      {"ShelterMaterialScale[1][2][4]", ShelterMaterialScale[1][2][4], 170823},
      {"CastleHalfOpenFile[2]", CastleHalfOpenFile[2], 170833},
      {"QueenSafeMobilityEg[28]", QueenSafeMobilityEg[28], 171641},
  };
  // EXPECT rather than ASSERT, so every mismatched entry is reported with its name.
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.line) << c.name;
}

// The writer is the reader's inverse: the parameters after reading any file
// write back the numbers that the reader keeps.
TEST(ValuesFile, WriterReproducesAPlainFile) {
  // Restores the real parameters afterwards, since this test loads a file of made-up numbers.
  ParameterSnapshot snapshot;
  // Numbers in the range of every target, keeping the mirrored and
  // half-board rows symmetric so that they read back unchanged.
  std::vector<int64_t> numbers = CurrentValuesFileNumbers();
  // Starts from the current numbers so that symmetric rows stay symmetric. Zeros are replaced by
  // (i % 97) − 40, in the range −40..56, so that a number lost on the way does not pass unseen; i
  // = 100 gives −37.
  for (size_t i = 0; i < numbers.size(); i++)
    if (numbers[i] == 0) numbers[i] = int64_t(i % 97) - 40;
  const std::string path = WriteNumbersFile("writer", numbers);
  // The count is not checked here; the comparison below covers it.
  ReadValuesQuietly(path);
  std::remove(path.c_str());
  // Writes the parameters back in file order, so index line − 1 holds the number for that line.
  const std::vector<int64_t> back = CurrentValuesFileNumbers();
  int differences = 0;
  for (const ValueRow& row : ValueRows)
    for (int i = 0; i < row.count; i++) {
      const int line = row.first + i;
      // Skip rows are not stored, and a Mirrored row keeps only the later number of each pair, so
      // neither can be expected to match what was written.
      if (row.mode == ValueMode::Skip || row.mode == ValueMode::Mirrored) continue;
      // At most ten mismatches are reported; any one of them fails the test.
      if (back[line - 1] != numbers[line - 1] && differences++ < 10)
        ADD_FAILURE() << "line " << line << ": wrote " << numbers[line - 1] << ", read back " << back[line - 1];
    }
}
