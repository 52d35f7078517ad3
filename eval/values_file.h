// The parameter file "values.txt": one decimal number per line in a fixed
// order. The order is described by one table of rows that drives the reader
// (and, in the tests, a writer); LoadValues reads the file and rebuilds every
// table derived from the parameters.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

// How the numbers of one row reach their target.
enum class ValueMode : uint8_t {
  Plain,          // count numbers into target[0..count-1]
  Mirrored,       // number i into target[i] and target[i with its file mirrored]
  HalfBoard,      // 32 numbers for files a..d (a1, b1, c1, d1, a2, ...), copied to h..e
  Skip,           // read and dropped
  Alternate2,     // entry i of target, then entry i of target2, for i = 0, 1, ...
  Alternate3,     // entry i of target, target2, target3 in turn
  MaterialPairs,  // base then low value for the piece codes 3, 5, 2, 6, 7
  PinPairs,       // target is a [8][8] table; the 12 (pinning, pinned) pairs in file order
  Imbalance,      // the piece-configuration work table, nested order of the counts
  PawnImbalance,  // the piece-and-pawn work table, at most two pawns a side
  PrunePairs,     // 64-bit (hits, total) pairs of the prune statistics
};

// One row of the file layout: numbers first .. first + count - 1 (1-based).
struct ValueRow {
  int32_t first;
  int32_t count;
  ValueMode mode;
  int32_t* target;
  int32_t* target2;
  int32_t* target3;
};

constexpr int VALUE_ROW_COUNT = 267;
constexpr int VALUES_FILE_NUMBERS = 171641;
extern const ValueRow ValueRows[VALUE_ROW_COUNT];

// The order of the 12 pin pairs of the file: {pinning code, pinned code}.
extern const int8_t PinPairOrder[12][2];
// Piece codes of the MaterialPairs row, in file order.
extern const int8_t MaterialPairCodes[5];
// Piece codes of the prune statistics (PrunePairs row), in file order.
extern const int8_t PruneStatCodes[6];

// Work tables of the material-table build (filled by the file, read by
// InitEvalTables). Static storage: a load never fails to get them.
extern int32_t ImbalanceTable[54][54];
extern int32_t PawnImbalanceTable[486][486];
extern int32_t TimeScaleTable[486][486];

// A side's index into the imbalance work tables weighs its counts of
// queens, rooks, bishops and knights (and pawns) by these.
constexpr int IMBALANCE_WEIGHTS[4] = {27, 9, 3, 1};
constexpr int PAWN_IMBALANCE_WEIGHTS[5] = {243, 81, 27, 9, 1};

// Calls cell(w, b) for every cell of an imbalance work table in the file's
// order: for each kind of man in turn, queens first, the white count and
// then the black count, the last kind changing fastest (at most one queen,
// two of each other kind); w and b are the two sides' indexes.
template <size_t Kinds, class Cell>
void ForImbalanceCells(const int (&weight)[Kinds], Cell cell) {
  int cells = 1;
  for (size_t k = 0; k < Kinds; k++) cells *= k == 0 ? 4 : 9;
  for (int n = 0; n < cells; n++) {
    int rest = n, w = 0, b = 0;
    for (size_t k = Kinds; k-- > 0;) {
      const int counts = k == 0 ? 2 : 3;
      b += rest % counts * weight[k];
      rest /= counts;
      w += rest % counts * weight[k];
      rest /= counts;
    }
    cell(w, b);
  }
}

// Reads "values.txt" from the working directory and rebuilds the derived tables.
void LoadValues();
// The same from another file (the messages still name "values.txt").
// Returns the count of numbers read, -1 when the file could not be opened.
int LoadValuesFrom(const char* path);

// Opens a parameter file for reading, a regular file only; when it cannot be
// opened, prints "Error loading values.txt" (after the refusal of a name that
// is no regular file) and returns nullptr.
std::FILE* OpenValuesFile(const char* path);
// The message of a parameter file that could not be opened, for a caller
// that found none to open.
void PrintValuesLoadError();
// Loads the parameters from a file that OpenValuesFile opened, and closes
// it; with nullptr only the load-time defaults are set. Then rebuilds the
// derived tables. Returns the count of numbers read, -1 without a file.
int LoadValuesFile(std::FILE* file);

// Sets the load-time defaults and reads the file into the parameters and the
// three work tables; prints "Error loading values.txt" when it cannot be opened,
// one warning with the line number when a token that is no number ends the
// load early, and one when the file ends before its last number. Returns the
// number of numbers read, -1 when the file could not be opened.
int ReadValuesFile(const char* path, int32_t (*imbalance)[54], int32_t (*pawnImbalance)[486],
                   int32_t (*timeScale)[486]);

// The numbers of a complete file (171641, in file order) that loads the
// parameters, work tables and prune statistics as they are now; skipped
// words are 0.
std::vector<int64_t> CurrentValuesFileNumbers();

// The clean-up pass after every load: mirrors the symmetric tables and
// corrects out-of-range parameters, naming each correction ("fix [...]; ")
// in one message line.
void FixValues();
