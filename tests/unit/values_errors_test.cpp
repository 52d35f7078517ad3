// Built-in parameters, damaged files and the clean-up pass.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "board/types.h"
#include "eval/material.h"
#include "eval/params.h"
#include "eval/values_file.h"
#include "os/messages.h"
#include "values_writer.h"

namespace {

struct BuiltInBlock {
  int first;
  std::vector<int64_t> values;
};

// The parameter set of an engine without "values.txt", by file line; every
// line not listed here or set by code is 0.
const BuiltInBlock kBuiltIn[] = {
    {2953, {25}},
    {2954, {10}},
    {2955, {150}},
    {2957, {20}},
    {2958, {30}},
    {2959, {30}},
    {2960, {20}},
    {2961, {10}},
    {2962, {12}},
    {2964, {24}},
    {2965, {300}},
    {2966, {20}},
    {2967, {100}},
    {2979, {30}},
    {2984, {25}},
    {2985, {25}},
    {2986, {3}},
    {2989, {15}},
    {2990, {15}},
    {2991, {-2, 9, 11, 30, 21, 46, 48, 62, 60, 79, 81, 91, 87, 116, 105, 109}},
    {3024, {2, 2, 1}},
    {3027, {2, 2, 2, 1, 1}},
    {3032, {2, 2, 1}},
    {3042, {50, 45, 40, 30, 15}},
    {3047, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {3059, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {3075, {128}},
    {3077, {128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 342, 258, 342, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128}},
    {3116, {128, 128, 128, 128, 128, 128, 128, 128, 128}},
    {3125, {9}},
    {3126, {14}},
    {3127, {30, 60, 100, 110, 120}},
    {3132, {5, 10, 15, 20}},
    {3136, {15, 15, 13, 11, 9, 7, 5, 3, 1, -1, -3, -5, -7, -9}},
    {3175, {-11, -13, -15}},
    {3179, {2}},
    {3211, {6}},
    {3243, {3}},
    {3815, {2}},
    {3816, {0, 2, 5, 6, 7, 8, 9, 10, 11}},
    {3825, {0, 15, 35, 40, 45, 50, 55, 60, 65}},
    {3834, {-2, 1, 7, 6, 13, 5, -1, 7, 32, 4, 2, 2, 6, 19, 49, 3, 6, 9, 16, 49}},
    {4174, {0, 6, 12, 19, 150, 350, 600, 0}},
    {4182, {0, 1, 3, 4, 5, 6, 6, 6, 0, 1, 3, 4, 5, 6, 6, 6, 1, 2, 3, 4, 5, 6, 6, 6, 3, 3, 3, 4, 5, 6, 6, 6}},
    {4598, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 19, 21, 23, 26, 29, 32, 35, 39, 43, 47, 51, 56, 61, 66, 71, 77, 83, 89, 95, 102, 109, 117, 125, 134, 144, 155, 167, 179, 191, 203, 215, 225, 235, 245, 255, 265, 275, 285, 295, 305, 315, 325, 335, 345, 350, 354, 357, 359, 360, 361, 362, 363, 364, 365, 366, 367, 368, 369, 370, 371, 372, 373, 374, 375, 376, 377, 378, 379, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380, 380}},
    {4726, {8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32, 32}},
    {4854, {5, 1, 21, 43, 61, 80, 106}},
    {4861, {-2, 1, 7, 6, 13, 5, -1, 7, 32, 4, 2, 2, 6, 19, 49, 3, 6, 9, 16, 49}},
    {4881, {15, 15, 0, -10, -20, -30, -30, -30}},
    {139507, {20, 30}},
    {139509, {2}},
    {139510, {4, 8, 16, 32, 48}},
    {139579, {0, 20, 30}},
    {139582, {10347}},
    {139583, {10922}},
    {139584, {10, -120, -1249, -237}},
    {139589, {10}},
    {139590, {10}},
    {139591, {10}},
    {139592, {10}},
    {139597, {-8, 8, 200, 8, 8, 200, 30, 30, 50, 100}},
    {139608, {30, 30, 50, 100}},
    {139613, {25}},
    {140014, {50, 50}},
    {140116, {9, 9, 6, 11, 14, 16, 29, 41, 47}},
    {140597, {0, 0, 0, 0, 21, 21, 21, 21, 20, 20, 20, 20, 19, 19, 19, 19, 17, 17, 17, 17, 15, 15, 15, 15, 13, 13, 13, 13, 0, 0, 0, 0}},
    {140807, {-100, -100, 4, -50, -50, 3, -25, -25, 2, -10, -10, 1, 0, 0, 0, 10, 10, 1, 25, 25, 2, 50, 50, 3, 100, 100, 4}},
    {140834, {16, 18, 20, 22}},
    {141560, {100}},
    {141561, {400}},
    {141562, {400}},
    {141563, {0, 50, 100, 150, 200, 250}},
    {141585, {64}},
    {141586, {64, 64, 64, 64, 64}},
    {141591, {64}},
    {141592, {64, 64, 64, 64, 64}},
    {167946, {64, 64, 64, 64, 64, 64, 64, 64, 64}},
    {167955, {64, 64, 64, 64, 64}},
    {168104, {8}},
    {168105, {8, 8, 8, 8, 8, 8, 8, 8}},
    {168199, {64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64}},
    {168215, {2}},
};

}  // namespace

TEST(BuiltInValues, WriterOutputIsTheEnginesParameterSet) {
  std::vector<int64_t> expected(VALUES_FILE_NUMBERS, 0);
  for (const BuiltInBlock& block : kBuiltIn)
    for (size_t i = 0; i < block.values.size(); i++) expected[block.first - 1 + i] = block.values[i];
  // Values that code sets at start-up: the king-zone danger by code, the
  // bishop-ending scales, and the fixed won king-and-pawn scores.
  for (int code = 0; code < 384; code++) expected[139614 - 1 + code] = (code & 128 ? 0 : 1) + (code & 256 ? 3 : 0);
  for (int i = 0; i < 72; i++) expected[168113 - 1 + i] = 256;
  for (int i = 0; i < 6; i++) expected[141554 - 1 + i] = 800 + 20 * i;
  // The build copies the rook value for 13 pawns over those for 14..16.
  for (int i = 0; i < 3; i++) expected[3175 - 1 + i] = -9;
  // The half-board piece-square sources: the built-in tables folded onto
  // files a..d, except five numbers.
  const int codes[6] = {KNIGHT, KING, BISHOP, ROOK, QUEEN, PAWN};
  for (int t = 0; t < 12; t++)
    for (int f = 0; f < 4; f++)
      for (int r = 0; r < 8; r++)
        expected[4214 - 1 + t * 32 + f * 8 + r] = PstBuiltIn[codes[t / 2]][t % 2][(7 - r) * 8 + f];
  expected[4278 - 1 + 2 * 8 + 4] = -15;  // king mg, c-file, relative ranks 5..7
  expected[4278 - 1 + 2 * 8 + 5] = -14;
  expected[4278 - 1 + 2 * 8 + 6] = -23;
  expected[4214 - 1 + 1 * 8 + 6] = -8;   // knight mg, b-file, relative ranks 7..8
  expected[4214 - 1 + 1 * 8 + 7] = -28;

  const std::vector<int64_t> actual = CurrentValuesFileNumbers();
  int shown = 0;
  for (int line = 1; line <= VALUES_FILE_NUMBERS; line++)
    if (actual[line - 1] != expected[line - 1] && shown++ < 20)
      ADD_FAILURE() << "line " << line << ": " << actual[line - 1] << ", expected " << expected[line - 1];
}

// Built-in piece-square tables, spot checks against the board tables.
TEST(BuiltInValues, PieceSquareValues) {
  struct Case { int code, half, square, value; };
  // Squares as Black sees them: a black man on s; a8 (56) is rank 1 for White.
  const Case cases[] = {
      {KING, 0, 57, 19},   {KING, 0, 62, 15},  {KING, 1, 56, -76}, {KING, 0, 26, -14},
      {KNIGHT, 0, 0, -76}, {KNIGHT, 1, 27, 10}, {PAWN, 0, 35, 25}, {PAWN, 1, 56, 0},
      {PAWN, 0, 56, -15},  {BISHOP, 0, 59, -14}, {BISHOP, 1, 63, -18}, {BISHOP, 1, 27, 6},
      {QUEEN, 1, 27, 8},   {QUEEN, 1, 0, -24},   {QUEEN, 0, 58, -5},  {QUEEN, 0, 50, 0},  {ROOK, 0, 3, 3},
      {ROOK, 0, 7, -6},    {ROOK, 1, 20, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(PstBuiltIn[c.code][c.half][c.square], c.value) << c.code << " " << c.half << " " << c.square;
}

TEST(ValuesFileErrors, MissingFileReportsAndKeepsParameters) {
  ParameterSnapshot snapshot;
  const std::vector<int64_t> before = CurrentValuesFileNumbers();
  ImbalanceWeights[3] = 7;
  EXPECT_EQ(LoadValuesQuietly("/nonexistent/values.txt"), "Error loading values.txt\n");
  EXPECT_EQ(ImbalanceWeights[3], 0) << "load-time defaults are set even without a file";
  EXPECT_EQ(CurrentValuesFileNumbers(), before);
  EXPECT_EQ(TimeScaleTable[3][3], 236);
  EXPECT_EQ(TimeScaleTable[3][4], 256);
}

// Damaged files: the numbers before the damage are used, the rest keep
// their values and nothing else changes. A token that is no number is
// reported with its line; a file that just ends early, with the count of
// numbers it held. A byte-order
// mark is skipped at the start of the file, and only there.
TEST(ValuesFileErrors, DamagedFiles) {
  struct Case {
    const char* name;
    std::string text;
    int numbersRead;
    int badLine;  // 0: no message
    const char* badToken;
  };
  std::string crlf;
  for (int i = 1; i <= 40; i++) crlf += std::to_string(i) + "\r\n";
  const Case cases[] = {
      {"empty", "", 0, 0, ""},
      {"truncated", "1\n2\n3", 3, 0, ""},
      {"garbage", "1\n2\nthree\n4\n", 2, 3, "three"},
      {"sign only", "1\n-\n3\n", 1, 2, "-"},
      {"sign at the end", "1\n+", 1, 2, "+"},
      {"number glued to text", "1\n2x\n3\n", 2, 2, "x"},
      {"blank lines and spaces", "  1\n\n\t2   \n+3\n", 3, 0, ""},
      {"crlf", crlf, 40, 0, ""},
      {"inside the imbalance table", crlf + "oops", 40, 41, "oops"},
      {"byte-order mark", "\xEF\xBB\xBF" "1\n2\n3\n", 3, 0, ""},
      {"byte-order mark after the start", "1\n\xEF\xBB\xBF" "2\n", 1, 2, "\\xEF\\xBB\\xBF2"},
      {"binary junk", std::string("1\n2\n\x89PNG\0\x01\n3\n", 13), 2, 3, "\\x89PNG\\x00\\x01"},
      {"long junk is cut", "1\n" + std::string(40, '#'), 1, 2, "################"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParameterSnapshot snapshot;
    std::vector<int64_t> before = CurrentValuesFileNumbers();
    // Load-time defaults: the adjustments and work tables start from zero.
    for (int line = 9; line <= 30; line++) before[line - 1] = 0;
    for (int line = 31; line <= 2946; line++) before[line - 1] = 0;
    for (int line = 141661; line <= 167904; line++) before[line - 1] = 0;
    const std::string path = WriteTextFile("damaged", c.text);
    int n = 0;
    const std::string out = CaptureOutput([&] {
      n = ReadValuesFile(path.c_str(), ImbalanceTable, PawnImbalanceTable, TimeScaleTable);
    });
    std::remove(path.c_str());
    // The last words say "built-in" or "earlier": whether a load before
    // this one read any numbers.
    const std::string expected =
        c.badLine == 0 ? "values.txt WARNING: the file holds only " + std::to_string(c.numbersRead) + " of its " +
                             std::to_string(VALUES_FILE_NUMBERS) + " numbers, the rest keep their "
                       : "values.txt(" + std::to_string(c.badLine) + ") WARNING: \"" + c.badToken +
                             "\" is not a number; the load stopped after " + std::to_string(c.numbersRead) +
                             " numbers, the rest keep their ";
    EXPECT_EQ(out.substr(0, expected.size()), expected);
    EXPECT_TRUE(out == expected + "built-in values\n" || out == expected + "earlier values\n") << out;
    EXPECT_EQ(n, c.numbersRead);
    const std::vector<int64_t> after = CurrentValuesFileNumbers();
    for (int line = 1; line <= VALUES_FILE_NUMBERS; line++) {
      const int64_t expected = line <= c.numbersRead ? line : before[line - 1];
      if (after[line - 1] != expected) {
        ADD_FAILURE() << "line " << line << ": " << after[line - 1] << ", expected " << expected;
        break;
      }
    }
  }
}

// Numbers after the last position are ignored; numbers beyond the range of
// their target saturate.
TEST(ValuesFileErrors, ExtraNumbersAndOutOfRangeValues) {
  ParameterSnapshot snapshot;
  std::vector<int64_t> numbers(VALUES_FILE_NUMBERS, 1);
  std::string text;
  for (int64_t v : numbers) text += std::to_string(v) + "\n";
  text += "99\n98\n";
  std::string path = WriteTextFile("extra", text);
  EXPECT_EQ(ReadValuesQuietly(path), VALUES_FILE_NUMBERS);
  EXPECT_EQ(QueenSafeMobilityEg[28], 1);
  std::remove(path.c_str());

  // Digits beyond what 64 bits hold must saturate too, not wrap round to a
  // small number (2^64 + 1 would otherwise read as 1).
  struct Case { const char* text; int32_t value; };
  const Case cases[] = {
      {"99999999999", INT32_MAX},
      {"-99999999999", INT32_MIN},
      {"18446744073709551617", INT32_MAX},
      {"-18446744073709551617", INT32_MIN},
      {"20000000000000000000", INT32_MAX},
      {"-9223372036854775809", INT32_MIN},
      {"0000000000000000000000000000042", 42},
  };
  for (const Case& c : cases) {
    path = WriteTextFile("range", std::string(c.text) + "\n");
    ReadValuesQuietly(path);
    EXPECT_EQ(PawnValueByMajors[0][0], c.value) << c.text;
    std::remove(path.c_str());
  }

  // The 64-bit prune statistics saturate at the 64-bit limits.
  std::vector<int64_t> lines = CurrentValuesFileNumbers();
  text.clear();
  for (int line = 1; line < 39578; line++) text += std::to_string(lines[line - 1]) + "\n";
  text += "9223372036854775808\n184467440737095516170\n-9223372036854775809\n-30000000000000000000\n";
  path = WriteTextFile("range64", text);
  ReadValuesQuietly(path);
  std::remove(path.c_str());
  EXPECT_EQ(PruneStatsHits[0][KING][0][0], INT64_MAX);
  EXPECT_EQ(PruneStatsTotal[0][KING][0][0], INT64_MAX);
  EXPECT_EQ(PruneStatsHits[0][KING][0][1], INT64_MIN);
  EXPECT_EQ(PruneStatsTotal[0][KING][0][1], INT64_MIN);
}

// Negative hits are kept and reported once per load, however many there are:
// the first value, and the count when there is more than one.
TEST(ValuesFileErrors, NegativePruneHitsAreReportedOnceAndKept) {
  struct Case {
    const char* name;
    std::map<int, int64_t> lines;  // file line -> number
    int lastLine;                  // the file ends after this line (0: complete)
    std::string message;
  };
  constexpr int kFirstPair = 39578;  // hits of side 0, king, a1-a1
  const Case cases[] = {
      {"none", {}, 0, ""},
      {"a negative total alone", {{kFirstPair + 1, -1}}, 0, ""},
      {"one", {{kFirstPair, -5}}, 0, "Error! Negative prune stats value: -5\n"},
      {"two, the first 64-bit", {{kFirstPair + 2, -123456789012LL}, {kFirstPair + 4, -7}}, 0,
       "Error! Negative prune stats value: -123456789012 (2 negative values in all)\n"},
      {"the file ends inside the block", {{kFirstPair, -5}, {kFirstPair + 2, -6}}, kFirstPair + 4,
       "Error! Negative prune stats value: -5 (2 negative values in all)\n"
       "values.txt WARNING: the file holds only 39582 of its 171641 numbers, the rest keep their earlier values\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParameterSnapshot snapshot;
    std::vector<int64_t> numbers = CurrentValuesFileNumbers();
    for (const auto& [line, value] : c.lines) numbers[line - 1] = value;
    if (c.lastLine) numbers.resize(c.lastLine);
    const std::string path = WriteNumbersFile("prune", numbers);
    const std::string out = CaptureOutput(
        [&] { ReadValuesFile(path.c_str(), ImbalanceTable, PawnImbalanceTable, TimeScaleTable); });
    std::remove(path.c_str());
    // "built-in" or "earlier": whether a load before this one read numbers.
    std::string said = out;
    const std::string builtIn = "their built-in values";
    if (const size_t at = said.find(builtIn); at != std::string::npos)
      said.replace(at, builtIn.size(), "their earlier values");
    EXPECT_EQ(said, c.message);
    for (const auto& [line, value] : c.lines) {
      const int pair = (line - kFirstPair) / 2, to = pair % 64, from = pair / 64;
      const int64_t kept =
          (line - kFirstPair) % 2 ? PruneStatsTotal[0][KING][from][to] : PruneStatsHits[0][KING][from][to];
      EXPECT_EQ(kept, value) << "line " << line;
    }
  }
}

// A file of numbers at the 32-bit limits: every packed pair still splits
// back into two values of its 16-bit halves with their signs, and each
// imbalance weight is brought into the score range with its message.
TEST(ValuesFileErrors, ExtremeNumbersKeepPackedPairsInRange) {
  ParameterSnapshot snapshot;
  for (int64_t v : {int64_t(INT32_MAX), int64_t(INT32_MIN)}) {
    SCOPED_TRACE(v);
    std::vector<int64_t> numbers(VALUES_FILE_NUMBERS, v);
    const std::string out = LoadNumbersFile("extreme", numbers);
    const int sign = v > 0 ? 1 : -1, half = v > 0 ? INT16_MAX : INT16_MIN;
    EXPECT_EQ(ScorePairMg(KnightMobility[3]), half);
    EXPECT_EQ(ScorePairEg(KnightMobility[3]), half);
    EXPECT_EQ(ScorePairMg(Rook7th), half);
    EXPECT_EQ(ScorePairEg(QueenSafeMobility[28]), half);
    for (int32_t w : ImbalanceWeights) EXPECT_EQ(w, sign * 30000);
    const std::string fix = ", " + std::to_string(v) + " to " + std::to_string(sign * 30000) + "]; ";
    EXPECT_NE(out.find(fix), std::string::npos) << fix;
  }
}

// After a reload with a shorter file the parameters beyond its end keep the
// values of the first file.
TEST(ValuesFileErrors, ShorterReloadKeepsTheFirstFilesValues) {
  ParameterSnapshot snapshot;
  std::vector<int64_t> numbers = CurrentValuesFileNumbers();
  numbers[139589 - 1] = 17;  // KnightAttackUnits
  numbers[4 - 1] = 44;       // PawnValueByMajors[0][3]
  LoadNumbersFile("first", numbers);
  const std::string path = WriteTextFile("second", "1\n2\n3\n");
  LoadValuesQuietly(path);
  std::remove(path.c_str());
  EXPECT_EQ(KnightAttackUnits, 17);
  EXPECT_EQ(PawnValueByMajors[0][2], 3);
  EXPECT_EQ(PawnValueByMajors[0][3], 44);
}

// The clean-up pass: each correction is one "fix [check, old to new]; "
// message with the running check number, and a pass with corrections ends
// with one line end.
TEST(FixValues, CorrectionsAndMessages) {
  struct Case {
    const char* name;
    std::map<int, int64_t> lines;  // file line -> number
    std::string message;
  };
  // Check numbers: 0 ShelterHole, 1-2 CentreKingOpenFile, 3-4 the half-open
  // files, 5 Fianchetto, 6-28 the 23 king-danger words, 29-30 the ending
  // thresholds, 31-414 KingZoneDanger, 415-446 the bishop check block,
  // 447-464 the development weights (interleaved), 465-656 development
  // classes and wing shapes (interleaved), 657-662 KpkWinScore, ...
  const Case cases[] = {
      {"clean", {}, ""},
      {"shelter hole", {{2949, -3}}, "fix [0, -3 to 0]; \n"},
      {"fianchetto and a skipped king-danger word", {{2954, -1}, {3013, -9}},
       "fix [5, -1 to 0]; fix [7, -9 to 0]; \n"},
      {"ending threshold", {{3126, -14}}, "fix [30, -14 to 0]; \n"},
      {"king zone danger", {{139614, 200}, {139614 + 383, 128}},
       "fix [31, 200 to 127]; fix [414, 128 to 127]; \n"},
      {"bishop check block", {{3178, -1}, {3209, -2}}, "fix [415, -1 to 0]; fix [446, -2 to 0]; \n"},
      {"development weights", {{139509, 0}, {141591, -4}, {141590, 0}},
       "fix [447, 0 to 1]; fix [448, -4 to 1]; fix [464, 0 to 1]; \n"},
      {"development class and wing shape", {{141597, 9}, {139442 + 1, -300}, {139515 + 63, 201}},
       "fix [465, 9 to 5]; fix [469, -300 to -200]; fix [656, 201 to 200]; \n"},
      {"won king-and-pawn scores", {{141554, 5}, {141559, 901}},
       "fix [657, 5 to 800]; fix [662, 901 to 900]; \n"},
      {"passer ranks, alternating", {{140006, -1}, {139998 + 7, -2}},
       "fix [663, -1 to 0]; fix [678, -2 to 0]; \n"},
      {"shelter scale", {{4726, 0}}, "fix [" + std::to_string(663 + 16 + 64 + 512 + 12 + 1 + 32 + 128) +
                                         ", 0 to 1]; \n"},
      {"imbalance weights beyond the score range", {{9, 30001}, {20, -2147483648LL}},
       "fix [" + std::to_string(663 + 16 + 64 + 512 + 12 + 1 + 32 + 128 + 64 + 64) + ", 30001 to 30000]; fix [" +
           std::to_string(663 + 16 + 64 + 512 + 12 + 1 + 32 + 128 + 64 + 64 + 11) + ", -2147483648 to -30000]; \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParameterSnapshot snapshot;
    std::vector<int64_t> numbers = CurrentValuesFileNumbers();
    for (const auto& [line, value] : c.lines) numbers[line - 1] = value;
    EXPECT_EQ(LoadNumbersFile("fix", numbers), c.message);
  }
}

// A load after "uci" (a "reload") reports as every message does then: as
// info strings, which a GUI shows, the corrections still on one line.
TEST(FixValues, MessagesAfterUciAreInfoStrings) {
  ParameterSnapshot snapshot;
  std::vector<int64_t> numbers = CurrentValuesFileNumbers();
  numbers[2949 - 1] = -3;   // ShelterHole
  numbers[3126 - 1] = -14;  // an ending threshold
  numbers[39578 - 1] = -5;  // the first prune hits
  const int32_t saved = UciMode;
  UciMode = 1;
  const std::string out = LoadNumbersFile("uci", numbers);
  UciMode = saved;
  EXPECT_EQ(out,
            "info string Error! Negative prune stats value: -5\n"
            "info string fix [0, -3 to 0]; fix [30, -14 to 0]; \n");
}

TEST(FixValues, ResultsReachTheParameters) {
  ParameterSnapshot snapshot;
  std::vector<int64_t> numbers = CurrentValuesFileNumbers();
  numbers[139614 - 1 + 5] = 200;  // KingZoneDanger[5]
  numbers[141554 - 1] = 5;        // KpkWinScore[1]
  numbers[140834 - 1] = 3;        // RookOpenFileMg[0]: mirrored to h
  numbers[140149 - 1 + 4] = 9;    // PawnBlockedAdvancedMg a2 (half board)
  LoadNumbersFile("fixresult", numbers);
  EXPECT_EQ(KingZoneDanger[5], 127);
  EXPECT_EQ(KpkWinScore[1], 800);
  EXPECT_EQ(ScorePairMg(RookOpenFile[7]), 3);
  EXPECT_EQ(ScorePairMg(PawnBlockedAdvanced[15]), 9);  // h2 mirrors a2
}
