// The material table, its row numbering, the fallback routines and the
// prune rates.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "board/position.h"
#include "eval/material.h"
#include "eval/params.h"
#include "eval/values_file.h"
#include "values_writer.h"

namespace {

struct Counts {
  int wq, bq, wr, br, wb, bb, wn, bn, wp, bp;
};

int IndexOf(const Counts& c) {
  return c.wq + 3 * c.bq + 9 * c.wr + 27 * c.br + 81 * c.wb + 243 * c.bb + 729 * c.wn + 2187 * c.bn +
         6561 * c.wp + 59049 * c.bp;
}

int SwapIndex(int index) {
  int digits[10];
  for (int k = 0, x = index; k < 10; k++) {
    const int radix = k < 8 ? 3 : 9;
    digits[k] = x % radix;
    x /= radix;
  }
  const Counts swapped{digits[1], digits[0], digits[3], digits[2], digits[5],
                       digits[4], digits[7], digits[6], digits[9], digits[8]};
  return IndexOf(swapped);
}

void ExpectInvariants() {
  int failures = 0;
  for (int i = 0; i < MATERIAL_INDEX_NONE && failures < 10; i++) {
    const MaterialEntry& e = MaterialTable[i];
    const int s = SwapIndex(i);
    if (s == i && e.Imbalance != 0) {
      ADD_FAILURE() << "self-swap " << i << " has imbalance " << e.Imbalance;
      failures++;
    }
    if (e.Imbalance != int16_t(-MaterialTable[s].Imbalance)) {
      ADD_FAILURE() << i << " and its swap " << s << ": " << e.Imbalance << ", " << MaterialTable[s].Imbalance;
      failures++;
    }
    if ((e.LowMaterialRow[0] < 0) != (e.LowMaterialRow[1] < 0) || e.LowMaterialRow[0] >= LOW_MATERIAL_ROWS ||
        e.LowMaterialRow[1] >= LOW_MATERIAL_ROWS || e.current_phase == MATERIAL_NOT_SET) {
      ADD_FAILURE() << "entry " << i;
      failures++;
    }
  }
  const MaterialEntry& none = MaterialTable[MATERIAL_INDEX_NONE];
  EXPECT_EQ(none.current_phase, -1);
  EXPECT_EQ(none.black_phase, -1);
  EXPECT_EQ(none.white_phase, -1);
  EXPECT_EQ(none.LowMaterialRow[0], -1);
  EXPECT_EQ(none.LowMaterialRow[1], -1);
  EXPECT_EQ(none.Imbalance, 0);
  EXPECT_EQ(none.TimeScale, 0);
  EXPECT_EQ(none.Flags[0] | none.Flags[1], 0);
  EXPECT_EQ(none.DefendWeight[0] | none.DefendWeight[1] | none.AttackWeight[0] | none.AttackWeight[1], 0);
}

}  // namespace

TEST(MaterialTable, InvariantsWithBuiltInParameters) { ExpectInvariants(); }

// Uneven imbalance tables make the formula round differently for a
// configuration and its swap: the swap rule must still hold.
TEST(MaterialTable, InvariantsWithAsymmetricParameters) {
  ParameterSnapshot snapshot;
  std::vector<int64_t> numbers = CurrentValuesFileNumbers();
  std::mt19937 rng(7);
  for (int line = 1; line <= 30; line++) numbers[line - 1] = int(rng() % 61) - 30;
  for (int line = 31; line <= 2946; line++) numbers[line - 1] = int(rng() % 201) - 100;
  for (int line = 141661; line <= 167904; line++) numbers[line - 1] = int(rng() % 101) - 50;
  for (int line = 168185; line <= 168214; line++) numbers[line - 1] = int(rng() % 90) + 10;
  LoadNumbersFile("asymmetric", numbers);
  ExpectInvariants();
}

// The tuner's partial rebuild: the chosen entries come out as the full
// build makes them (every digit of the index decoded in its place), the
// others and the sentinel stay as they were.
TEST(MaterialTable, PartialRebuildMatchesFullBuild) {
  ParameterSnapshot snapshot;
  std::vector<int64_t> numbers = CurrentValuesFileNumbers();
  std::mt19937 rng(11);
  for (int line = 31; line <= 2946; line++) numbers[line - 1] = int(rng() % 201) - 100;
  for (int line = 141661; line <= 167904; line++) numbers[line - 1] = int(rng() % 101) - 50;
  LoadNumbersFile("partial", numbers);
  const std::vector<MaterialEntry> full(MaterialTable, MaterialTable + MATERIAL_INDEX_NONE + 1);
  std::vector<int32_t> chosen = {0, 1, 6560, 6561, MATERIAL_INDEX_NONE - 1, MATERIAL_INDEX_NONE, -1};
  for (int i = 0; i < 3000; i++) chosen.push_back(int32_t(rng() % MATERIAL_INDEX_NONE));
  std::vector<char> isChosen(MATERIAL_INDEX_NONE + 1, 0);
  for (int32_t i : chosen)
    if (i >= 0 && i < MATERIAL_INDEX_NONE) isChosen[size_t(i)] = 1;
  MaterialEntry junk;
  std::memset(&junk, 0x55, sizeof junk);
  for (int i = 0; i < MATERIAL_INDEX_NONE; i++)
    if (isChosen[size_t(i)]) MaterialTable[i] = junk;
  InitEvalTablesForEntries(ImbalanceTable, PawnImbalanceTable, TimeScaleTable, chosen.data(), chosen.size());
  int failures = 0;
  for (int i = 0; i <= MATERIAL_INDEX_NONE && failures < 10; i++) {
    if (std::memcmp(&MaterialTable[i], &full[size_t(i)], sizeof(MaterialEntry)) != 0) {
      ADD_FAILURE() << "entry " << i << (isChosen[size_t(i)] ? " (rebuilt)" : " (not rebuilt)");
      failures++;
    }
  }
}

TEST(MaterialTable, LowMaterialRows) {
  int rows = 0;
  for (int a = 0; a < 54; a++)
    for (int b = 0; b < 54; b++) {
      rows += LowMaterialRows[a][b] >= 0;
      EXPECT_EQ(LowMaterialRows[a][b] >= 0, LowMaterialRows[b][a] >= 0) << a << " " << b;
    }
  EXPECT_EQ(rows, LOW_MATERIAL_ROWS);
  // (side A, side B) as 27 Q + 9 R + 3 B + N.
  const int N = 1, NN = 2, B = 3, Q = 27;
  struct Case { int a, b, row; };
  const Case cases[] = {{0, 0, 0}, {0, N, 1}, {N, 0, 2}, {N, N, 3}, {N, NN, 4},
                        {NN, N, 5}, {NN, NN, 6}, {0, B, 7}, {Q, Q, 113}};
  for (const Case& c : cases) EXPECT_EQ(LowMaterialRows[c.a][c.b], c.row) << c.a << " " << c.b;
  EXPECT_EQ(LowMaterialRows[9 + N][0], -1) << "rook and knight against nothing: 8 apart, two pieces";
  EXPECT_EQ(LowMaterialRows[Q][0], 102) << "one piece each side always has a row";
}

TEST(MaterialTable, HandCheckedEntries) {
  // Kings only.
  const MaterialEntry& kings = MaterialTable[0];
  EXPECT_EQ(kings.current_phase, 256);
  EXPECT_EQ(kings.black_phase, 256);
  EXPECT_EQ(kings.white_phase, 256);
  EXPECT_EQ(kings.Imbalance, 0);
  EXPECT_EQ(kings.TimeScale, 256);
  EXPECT_EQ(MaterialTable[IndexOf({0, 0, 0, 0, 0, 0, 0, 0, 3, 3})].TimeScale, 236);
  EXPECT_EQ(kings.LowMaterialRow[0], 0);
  EXPECT_EQ(kings.LowMaterialRow[1], 0);
  EXPECT_EQ(kings.Flags[WHITE], 3);
  EXPECT_EQ(kings.Flags[BLACK], 3);

  // King and queen against king.
  const MaterialEntry& kqk = MaterialTable[IndexOf({1, 0, 0, 0, 0, 0, 0, 0, 0, 0})];
  EXPECT_EQ(kqk.current_phase, 213);
  EXPECT_EQ(kqk.black_phase, 256);
  EXPECT_EQ(kqk.white_phase, 171);
  EXPECT_EQ(kqk.DefendWeight[WHITE], 100);
  EXPECT_EQ(kqk.AttackWeight[WHITE], 100);
  EXPECT_EQ(kqk.Flags[WHITE], MATERIAL_ENDING);
  EXPECT_EQ(kqk.Flags[BLACK], MATERIAL_CANNOT_WIN | MATERIAL_ENDING);

  // Two white queens: no low-material row and a neutral time scale.
  const MaterialEntry& qq = MaterialTable[IndexOf({2, 1, 0, 0, 0, 0, 0, 0, 3, 3})];
  EXPECT_EQ(qq.LowMaterialRow[0], -1);
  EXPECT_EQ(qq.LowMaterialRow[1], -1);
  EXPECT_EQ(qq.TimeScale, 256);

  // Cannot win: two knights yes; bishop and knight, two bishops no.
  EXPECT_TRUE(MaterialTable[IndexOf({0, 0, 0, 0, 0, 0, 2, 0, 0, 0})].Flags[WHITE] & MATERIAL_CANNOT_WIN);
  EXPECT_FALSE(MaterialTable[IndexOf({0, 0, 0, 0, 1, 0, 1, 0, 0, 0})].Flags[WHITE] & MATERIAL_CANNOT_WIN);
  EXPECT_FALSE(MaterialTable[IndexOf({0, 0, 0, 0, 2, 0, 0, 0, 0, 0})].Flags[WHITE] & MATERIAL_CANNOT_WIN);
  EXPECT_FALSE(MaterialTable[IndexOf({0, 0, 0, 0, 0, 0, 1, 0, 1, 0})].Flags[WHITE] & MATERIAL_CANNOT_WIN);

  // Imbalances with the built-in parameters (Black-positive), 8 pawns on
  // the board so that the rook term is 1 per rook.
  struct Case { const char* name; Counts c; int imbalance; };
  const Case cases[] = {
      {"queen against two rooks", {1, 0, 0, 2, 0, 0, 0, 0, 4, 4}, -(60 - 2)},
      {"two rooks against a queen", {0, 1, 2, 0, 0, 0, 0, 0, 4, 4}, 60 - 2},
      {"two knights against a rook", {0, 0, 0, 1, 0, 0, 2, 0, 4, 4}, -(90 - 1)},
      {"rook and knight against a rook", {0, 0, 1, 1, 0, 0, 1, 0, 4, 4}, -120},
      {"bishop pair against two knights", {0, 0, 0, 0, 2, 0, 0, 2, 2, 6}, -40},
      {"lone knight with two pawns", {0, 0, 0, 0, 0, 0, 1, 0, 2, 5}, -100},
      {"rook and bishop against rook and knight", {0, 0, 1, 1, 1, 0, 0, 1, 4, 4}, -15},
      {"the exchange, fourteen pawns use the 13-pawn rook value", {0, 0, 1, 0, 0, 0, 0, 1, 7, 7}, -(30 - 9)},
  };
  for (const Case& c : cases) EXPECT_EQ(MaterialTable[IndexOf(c.c)].Imbalance, c.imbalance) << c.name;
}

namespace {

// Sets thread_board's counts and material for the fallback routines.
void SetCounts(int wq, int wr, int wb, int wn, int wp, int bq, int br, int bb, int bn, int bp) {
  const int w[8] = {0, 1, wn, wp, 0, wr, wb, wq}, b[8] = {0, 1, bn, bp, 0, br, bb, bq};
  for (int code = 0; code < 8; code++) {
    thread_board.PieceCount[code * 2 + WHITE] = w[code];
    thread_board.PieceCount[code * 2 + BLACK] = b[code];
  }
  thread_board.PieceMaterial[WHITE] = 9 * wq + 5 * wr + 3 * wb + 3 * wn;
  thread_board.PieceMaterial[BLACK] = 9 * bq + 5 * br + 3 * bb + 3 * bn;
  thread_board.Material[WHITE] = 900 * wq + 500 * wr + 300 * (wb + wn) + 100 * wp;
  thread_board.Material[BLACK] = 900 * bq + 500 * br + 300 * (bb + bn) + 100 * bp;
}

}  // namespace

TEST(MaterialFallback, EvaluateMaterialAndComputePhase) {
  const ThreadBoard saved = thread_board;
  struct Case { const char* name; int counts[10]; int score; };
  const Case cases[] = {
      // 120 for the knights ahead, -15 for Black's rook, +400 material; a lead of 4: no scaling.
      {"three knights against a rook", {0, 0, 0, 3, 0, 0, 1, 0, 0, 0}, -(120 - 15 + 400)},
      // Pieces below 4 on both sides: only the lone minor counts.
      {"knight and pawn against pawns", {0, 0, 0, 1, 1, 0, 0, 0, 0, 3}, -(MinorVsPawns[1] + 300 + 100 - 300)},
      // Equal minors, more major units: 120 for White, plus the material.
      {"three queens against two queens", {3, 0, 0, 0, 0, 2, 0, 0, 0, 0}, -(120 + 900)},
  };
  for (const Case& c : cases) {
    const int* k = c.counts;
    SetCounts(k[0], k[1], k[2], k[3], k[4], k[5], k[6], k[7], k[8], k[9]);
    EXPECT_EQ(EvaluateMaterial(), c.score) << c.name;
  }
  SetCounts(0, 0, 0, 3, 0, 0, 1, 0, 0, 0);
  ComputePhase();
  EXPECT_EQ(thread_board.current_phase, 203);
  EXPECT_EQ(thread_board.black_phase, 213);
  EXPECT_EQ(thread_board.white_phase, 192);
  EXPECT_EQ(thread_board.DefendWeight[WHITE], 90);
  EXPECT_EQ(thread_board.DefendWeight[BLACK], 50);
  EXPECT_EQ(thread_board.AttackWeight[WHITE], 90);
  EXPECT_EQ(thread_board.AttackWeight[BLACK], 50);
  thread_board = saved;
}

TEST(PruneRates, RatesGroupsAndFlips) {
  ParameterSnapshot snapshot;
  constexpr int e2 = 12, e4 = 28, g1 = 6, f3 = 21;
  std::vector<int64_t> numbers = CurrentValuesFileNumbers();
  auto set = [&](int side, int codeIndex, int from, int to, int64_t hits, int64_t total) {
    const int pair = (((side * 6 + codeIndex) * 64 + from) * 64 + to);
    numbers[39578 - 1 + 2 * pair] = hits;
    numbers[39578 - 1 + 2 * pair + 1] = total;
  };
  // code indexes in file order: king 0, knight 1, pawn 2, rook 3, bishop 4, queen 5
  set(0, 2, e2, e4, 1, 3);          // pawn: 333 per mille
  set(1, 1, g1, f3, 0, 5);          // knight 0 rate: the king's 0 stays, then ...
  set(1, 0, g1, f3, 0, 0);          // king: no statistics
  set(0, 0, g1, f3, 2, 4);          // king 500 wins over the knight below
  set(0, 1, g1, f3, 1, 4);          // knight 250 (same group)
  set(0, 4, e2 ^ 56, e4 ^ 56, 9, 10);  // bishop (pawn group) on the mirrored squares: flip slot
  set(1, 5, 0, 63, INT64_MAX, 7);   // huge hits: clamped to 1000
  set(1, 3, 0, 63, -5, 7);          // negative: 0
  set(1, 3, 1, 63, 4000000000000000000LL, 8000000000000000000LL);  // 500 without overflow
  LoadNumbersFile("prunerates", numbers);
  EXPECT_EQ(PruneRate[0][1][e2 | e4 << 6][0], 333);
  EXPECT_EQ(PruneRate[0][1][e2 | e4 << 6][1], 900) << "bishop rate of the mirrored move";
  EXPECT_EQ(PruneRate[0][0][g1 | f3 << 6][0], 500);
  EXPECT_EQ(PruneRate[1][0][g1 | f3 << 6][0], 0);
  EXPECT_EQ(PruneRate[1][3][0 | 63 << 6][0], 1000);
  EXPECT_EQ(PruneRate[1][2][0 | 63 << 6][0], 0);
  EXPECT_EQ(PruneRate[1][2][1 | 63 << 6][0], 500);
}

// A file of random numbers over every line (every sign and size) must load
// without reading or writing outside a table; the sanitizer build checks it.
TEST(HostileValues, RandomNumbersLoad) {
  ParameterSnapshot snapshot;
  std::mt19937_64 rng(12345);
  std::vector<int64_t> numbers(VALUES_FILE_NUMBERS);
  for (int64_t& v : numbers) {
    switch (rng() % 4) {
      case 0: v = int64_t(rng() % 2001) - 1000; break;
      case 1: v = int64_t(rng()); break;
      case 2: v = int32_t(rng()); break;
      default: v = (rng() & 1) ? INT32_MAX : INT32_MIN; break;
    }
  }
  LoadNumbersFile("hostile", numbers);
  for (int i = 0; i < 2 * 4 * 4096 * 2; i++) {
    const int32_t rate = (&PruneRate[0][0][0][0])[i];
    ASSERT_TRUE(rate >= 0 && rate <= 1000);
  }
  const ThreadBoard saved = thread_board;
  SetCounts(3, 2, 2, 2, 8, 0, 2, 2, 2, 8);
  EvaluateMaterial();
  ComputePhase();
  thread_board = saved;
  ExpectInvariants();
}
