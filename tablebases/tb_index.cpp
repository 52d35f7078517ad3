// Position index encoding of the Syzygy tables.
//
// Pawnless tables use the eight symmetries of the board so that the first
// man lies in the a1-d1-d4 triangle (and, when it is on the diagonal, the
// next off-diagonal man lies below it). Tables with pawns use the file flip
// only and are split into four file groups by the leading pawn.
#include "tablebases/tb_index.h"

#include <array>

namespace {

constexpr int Fold(int f) { return f < 7 - f ? f : 7 - f; }
constexpr int FileOfSq(int sq) { return sq & 7; }
constexpr int RankOfSq(int sq) { return sq >> 3; }
constexpr int Distance(int a, int b) {
  int df = FileOfSq(a) - FileOfSq(b), dr = RankOfSq(a) - RankOfSq(b);
  df = df < 0 ? -df : df;
  dr = dr < 0 ? -dr : dr;
  return df > dr ? df : dr;
}

constexpr std::array<int8_t, 64> MakeOffDiagonalSign() {
  std::array<int8_t, 64> t{};
  for (int sq = 0; sq < 64; sq++) {
    int f = FileOfSq(sq), r = RankOfSq(sq);
    t[sq] = int8_t(f == r ? 0 : (f > r ? -1 : 1));
  }
  return t;
}

constexpr std::array<uint8_t, 64> MakeDiagonalMirror() {
  std::array<uint8_t, 64> t{};
  for (int sq = 0; sq < 64; sq++) t[sq] = uint8_t((FileOfSq(sq) << 3) | RankOfSq(sq));
  return t;
}

// Triangle numbers by (folded file, folded rank) with file >= rank.
constexpr int TriangleNumber(int f, int r) {
  // b1 0, c1 1, d1 2, c2 3, d2 4, d3 5, a1 6, b2 7, c3 8, d4 9
  if (f == r) return 6 + f;
  if (r == 0) return f - 1;  // b1, c1, d1
  if (r == 1) return f + 1;  // c2 3, d2 4
  return 5;                  // d3
}

constexpr std::array<uint8_t, 64> MakeTriangleSquare() {
  std::array<uint8_t, 64> t{};
  for (int sq = 0; sq < 64; sq++) {
    int f = Fold(FileOfSq(sq)), r = Fold(RankOfSq(sq));
    if (r > f) {
      int x = f;
      f = r;
      r = x;
    }
    t[sq] = uint8_t(TriangleNumber(f, r));
  }
  return t;
}

constexpr std::array<uint8_t, 64> MakeLowerTriangleSquare() {
  std::array<uint8_t, 64> t{};
  int next = 0;
  for (int sq = 0; sq < 64; sq++)
    if (FileOfSq(sq) > RankOfSq(sq)) t[sq] = uint8_t(next++);
  for (int sq = 0; sq < 64; sq++) {
    int f = FileOfSq(sq), r = RankOfSq(sq);
    if (r > f) t[sq] = t[(f << 3) | r];
    if (r == f) t[sq] = uint8_t(28 + r);
  }
  return t;
}

constexpr std::array<uint8_t, 64> MakeDiagonalSquare() {
  std::array<uint8_t, 64> t{};
  for (int sq = 0; sq < 64; sq++) {
    int f = FileOfSq(sq), r = RankOfSq(sq);
    if (f == r) t[sq] = uint8_t(r);
    else if (f + r == 7) t[sq] = uint8_t(8 + r);
  }
  return t;
}

// The square of each triangle number.
constexpr int TriangleSquareOf[10] = {1, 2, 3, 10, 11, 19, 0, 9, 18, 27};

constexpr std::array<std::array<int16_t, 64>, 10> MakeKingPairIndex() {
  std::array<std::array<int16_t, 64>, 10> t{};
  for (auto& row : t)
    for (auto& e : row) e = -1;
  int next = 0;
  for (int tri = 0; tri < 10; tri++) {
    int first = TriangleSquareOf[tri];
    for (int s = 0; s < 64; s++) {
      if (Distance(first, s) <= 1) continue;
      if (tri >= 6 && !(FileOfSq(s) > RankOfSq(s))) continue;
      t[tri][s] = int16_t(next++);
    }
  }
  for (int tri = 6; tri < 10; tri++) {
    int first = TriangleSquareOf[tri];
    for (int s = 0; s < 64; s++) {
      if (FileOfSq(s) != RankOfSq(s) || Distance(first, s) <= 1) continue;
      t[tri][s] = int16_t(next++);
    }
  }
  return t;
}

constexpr std::array<uint8_t, 64> MakeLeadPawnOrder() {
  std::array<uint8_t, 64> t{};
  for (int sq = 0; sq < 64; sq++) {
    int r = RankOfSq(sq);
    if (r >= 1 && r <= 6) t[sq] = uint8_t(6 * Fold(FileOfSq(sq)) + (r - 1));
  }
  return t;
}

constexpr std::array<uint8_t, 24> MakeLeadPawnSquare() {
  std::array<uint8_t, 24> t{};
  for (int j = 0; j < 24; j++) t[j] = uint8_t(8 * (j % 6 + 1) + j / 6);
  return t;
}

constexpr std::array<uint8_t, 64> MakePawnSquareOrder() {
  std::array<uint8_t, 64> t{};
  for (int sq = 0; sq < 64; sq++) {
    int r = RankOfSq(sq), f = FileOfSq(sq);
    if (r >= 1 && r <= 6) t[sq] = uint8_t(47 - 2 * (r - 1) - 12 * Fold(f) - (f >= 4 ? 1 : 0));
  }
  return t;
}

}  // namespace

constexpr std::array<int8_t, 64> OffDiagonalSign = MakeOffDiagonalSign();
constexpr std::array<uint8_t, 64> DiagonalMirror = MakeDiagonalMirror();
constexpr std::array<uint8_t, 64> TriangleSquare = MakeTriangleSquare();
constexpr std::array<uint8_t, 64> LowerTriangleSquare = MakeLowerTriangleSquare();
constexpr std::array<uint8_t, 64> DiagonalSquare = MakeDiagonalSquare();
constexpr std::array<std::array<int16_t, 64>, 10> KingPairIndex = MakeKingPairIndex();
constexpr std::array<int, 3> PivotFactor = {31332, 28056, 462};
constexpr std::array<uint8_t, 64> LeadPawnOrder = MakeLeadPawnOrder();
constexpr std::array<uint8_t, 24> LeadPawnSquare = MakeLeadPawnSquare();
constexpr std::array<uint8_t, 64> PawnSquareOrder = MakePawnSquareOrder();
constexpr std::array<uint8_t, 8> FileFold = {0, 1, 2, 3, 3, 2, 1, 0};

static_assert(KingPairIndex[9][63] == 461, "462 king pairs");
static_assert(TriangleSquare[0] == 6 && TriangleSquare[63] == 6 && TriangleSquare[27] == 9);
static_assert(LowerTriangleSquare[1] == 0 && LowerTriangleSquare[55] == 27 && LowerTriangleSquare[8] == 0);

int BinomialTable[5][64];
int LeadPawnIndexBase[5][24];
int LeadPawnFactor[5][4];

// Binom(m, q) in signed 32-bit arithmetic: m (m - 1) ... (m - q + 1) / q!.
static int Binom(int m, int q) {
  int num = 1, den = 1;
  for (int i = 0; i < q; i++) {
    num *= m - i;
    den *= i + 1;
  }
  return num / den;
}

// Builds the binomial table and the running sums of the leading-pawn
// placements per file group.
void InitTableIndexing() {
  for (int k = 0; k < 5; k++)
    for (int n = 0; n < 64; n++) BinomialTable[k][n] = n < k + 1 ? 0 : Binom(n, k + 1);
  for (int p = 0; p < 5; p++) {
    for (int g = 0; g < 4; g++) {
      int s = 0;
      for (int j = 6 * g; j < 6 * g + 6; j++) {
        LeadPawnIndexBase[p][j] = s;
        s += p == 0 ? 1 : BinomialTable[p - 1][PawnSquareOrder[LeadPawnSquare[j]]];
      }
      LeadPawnFactor[p][g] = s;
    }
  }
}

// Splits the men after the leading group into runs of equal piece order.
static void RunSizes(int n, int start, uint8_t sizes[TB_MAX_MEN], const uint8_t order[TB_MAX_MEN]) {
  for (int i = start; i < n;) {
    int j = i + 1;
    while (j < n && order[j] == order[i]) j++;
    sizes[i] = uint8_t(j - i);
    i = j;
  }
}

void PieceGroupSizes(int n, int encodingType, uint8_t sizes[TB_MAX_MEN], const uint8_t order[TB_MAX_MEN]) {
  for (int i = 0; i < TB_MAX_MEN; i++) sizes[i] = 0;
  sizes[0] = uint8_t(encodingType == 0 ? 3 : encodingType == 2 ? 2 : encodingType - 1);
  RunSizes(n, sizes[0], sizes, order);
}

void PawnGroupSizes(int n, const uint8_t pawns[2], uint8_t sizes[TB_MAX_MEN], const uint8_t order[TB_MAX_MEN]) {
  for (int i = 0; i < TB_MAX_MEN; i++) sizes[i] = 0;
  sizes[0] = pawns[0];
  if (pawns[1] > 0) sizes[pawns[0]] = pawns[1];
  RunSizes(n, pawns[0] + pawns[1], sizes, order);
}

// The factor of the group of like men that starts at *i, placed among the *m
// squares still free: stores the running product *f as its factor, multiplies
// by the group's placements and moves *i and *m past it. False when no group
// starts there.
static bool GroupFactor(int32_t factors[TB_MAX_MEN], int n, const uint8_t sizes[TB_MAX_MEN], int* i, int* m,
                        uint64_t* f) {
  if (*i >= n || sizes[*i] == 0) return false;
  factors[*i] = int32_t(*f);
  *f *= uint64_t(Binom(*m, sizes[*i]));
  *m -= sizes[*i];
  *i += sizes[*i];
  return true;
}

// Walks the groups in index order; the leading group stands at position
// `order` of the product. Returns the product (index range) or 0 when the
// order nibble lies beyond the groups.
uint64_t PieceIndexFactors(int32_t factors[TB_MAX_MEN], int n, int order, const uint8_t sizes[TB_MAX_MEN],
                           int encodingType) {
  if (encodingType < 0 || encodingType > 2) return 0;
  int m = 64 - sizes[0];
  uint64_t f = 1;
  int i = sizes[0];
  bool lead = false;
  for (int k = 0; i < n || k == order; k++) {
    if (k == order) {
      factors[0] = int32_t(f);
      f *= uint64_t(PivotFactor[encodingType]);
      lead = true;
    } else if (!GroupFactor(factors, n, sizes, &i, &m, &f)) {
      return 0;
    }
  }
  return lead ? f : 0;
}

uint64_t PawnIndexFactors(int32_t factors[TB_MAX_MEN], int n, int order, int order2, const uint8_t sizes[TB_MAX_MEN],
                          int fileGroup) {
  if (sizes[0] < 1 || sizes[0] > 5) return 0;
  int i = sizes[0];
  if (order2 < 15) {
    if (i >= n) return 0;
    i += sizes[i];
  }
  int m = 64 - i;
  uint64_t f = 1;
  bool lead = false, second = order2 >= 15;
  for (int k = 0; i < n || k == order || k == order2; k++) {
    if (k == order) {
      factors[0] = int32_t(f);
      f *= uint64_t(LeadPawnFactor[sizes[0] - 1][fileGroup]);
      lead = true;
    } else if (k == order2) {
      factors[sizes[0]] = int32_t(f);
      f *= uint64_t(Binom(48 - sizes[0], sizes[sizes[0]]));
      second = true;
    } else if (!GroupFactor(factors, n, sizes, &i, &m, &f)) {
      return 0;
    }
  }
  return lead && second ? f : 0;
}

static void SortAscending(int* s, int count) {
  for (int a = 1; a < count; a++)
    for (int b = a; b > 0 && s[b - 1] > s[b]; b--) {
      int x = s[b];
      s[b] = s[b - 1];
      s[b - 1] = x;
    }
}

// Adds the index of the groups from `start` on: each group is a sorted set of
// squares, numbered by the combinatorial number system over the squares that
// the earlier men leave free.
static uint64_t RemainingGroups(uint64_t idx, int n, int start, const uint8_t sizes[TB_MAX_MEN],
                                int squares[TB_MAX_MEN], const int32_t factors[TB_MAX_MEN]) {
  for (int i = start; i < n;) {
    int t = sizes[i];
    SortAscending(squares + i, t);
    uint64_t s = 0;
    for (int m = i; m < i + t; m++) {
      int below = 0;
      for (int j = 0; j < i; j++) below += squares[j] < squares[m];
      s += uint64_t(BinomialTable[m - i][squares[m] - below]);
    }
    idx += s * uint64_t(uint32_t(factors[i]));
    i += t;
  }
  return idx;
}

uint64_t PieceTableIndex(int n, int encodingType, const uint8_t sizes[TB_MAX_MEN], int squares[TB_MAX_MEN],
                         const int32_t factors[TB_MAX_MEN]) {
  // 1. Bring the first man to files a-d and ranks 1-4.
  if (squares[0] & 4)
    for (int i = 0; i < n; i++) squares[i] ^= 7;
  if (squares[0] & 0x20)
    for (int i = 0; i < n; i++) squares[i] ^= 0x38;
  // 2. The first off-diagonal man of the leading group goes below the diagonal.
  int i = 0;
  while (i < n && OffDiagonalSign[squares[i]] == 0) i++;
  int limit = encodingType == 0 ? 3 : 2;
  if (i < limit && i < n && OffDiagonalSign[squares[i]] > 0)
    for (int j = 0; j < n; j++) squares[j] = DiagonalMirror[squares[j]];
  // 3. The leading group.
  uint64_t idx;
  int next;
  if (encodingType == 0) {
    int s0 = squares[0], s1 = squares[1], s2 = squares[2];
    int a = s1 > s0;
    int b = (s2 > s0) + (s2 > s1);
    if (OffDiagonalSign[s0])
      idx = uint64_t(TriangleSquare[s0]) * 3906 + uint64_t(s1 - a) * 62 + uint64_t(s2 - b);
    else if (OffDiagonalSign[s1])
      idx = 23436 + uint64_t(DiagonalSquare[s0]) * 1736 + uint64_t(LowerTriangleSquare[s1]) * 62 + uint64_t(s2 - b);
    else if (OffDiagonalSign[s2])
      idx = 30380 + uint64_t(DiagonalSquare[s0]) * 196 + uint64_t(DiagonalSquare[s1] - a) * 28 +
            uint64_t(LowerTriangleSquare[s2]);
    else
      idx = 31164 + uint64_t(DiagonalSquare[s0]) * 42 + uint64_t(DiagonalSquare[s1] - a) * 6 +
            uint64_t(DiagonalSquare[s2] - b);
    next = 3;
  } else if (encodingType == 1) {
    int s0 = squares[0], s1 = squares[1], s2 = squares[2];
    int kk = KingPairIndex[TriangleSquare[s0]][s1];
    int b = (s2 > s0) + (s2 > s1);
    if (kk < 441) {
      idx = uint64_t(kk + 441 * (s2 - b));
    } else {
      int v = 441 * 62 + (kk - 441) + 21 * LowerTriangleSquare[s2];
      if (OffDiagonalSign[s2] == 0) v -= 21 * b;
      idx = uint64_t(v);
    }
    next = 3;
  } else {
    idx = uint64_t(KingPairIndex[TriangleSquare[squares[0]]][squares[1]]);
    next = 2;
  }
  // 4-5. The other groups.
  idx *= uint64_t(uint32_t(factors[0]));
  return RemainingGroups(idx, n, next, sizes, squares, factors);
}

int LeadPawnFile(int squares[TB_MAX_MEN], int count) {
  for (int i = 1; i < count; i++)
    if (LeadPawnOrder[squares[0]] > LeadPawnOrder[squares[i]]) {
      int x = squares[0];
      squares[0] = squares[i];
      squares[i] = x;
    }
  return FileFold[squares[0] & 7];
}

uint64_t PawnTableIndex(int n, const uint8_t pawns[2], const uint8_t sizes[TB_MAX_MEN], int squares[TB_MAX_MEN],
                        const int32_t factors[TB_MAX_MEN]) {
  // 1. The leading pawn goes to files a-d.
  if (squares[0] & 4)
    for (int i = 0; i < n; i++) squares[i] ^= 7;
  // 2. The other leading pawns by descending PawnSquareOrder.
  int p = pawns[0];
  for (int i = 1; i < p - 1; i++)
    for (int j = i + 1; j < p; j++)
      if (PawnSquareOrder[squares[i]] < PawnSquareOrder[squares[j]]) {
        int x = squares[i];
        squares[i] = squares[j];
        squares[j] = x;
      }
  // 3. The leading pawns.
  uint64_t idx = uint64_t(LeadPawnIndexBase[p - 1][LeadPawnOrder[squares[0]]]);
  for (int i = p - 1; i > 0; i--) idx += uint64_t(BinomialTable[p - 1 - i][PawnSquareOrder[squares[i]]]);
  idx *= uint64_t(uint32_t(factors[0]));
  // 4. The other colour's pawns, on the 48 squares of ranks 2-7.
  int i = p;
  if (pawns[1] > 0) {
    int t = pawns[1];
    SortAscending(squares + p, t);
    uint64_t s = 0;
    for (int m = p; m < p + t; m++) {
      int below = 0;
      for (int j = 0; j < p; j++) below += squares[j] < squares[m];
      s += uint64_t(BinomialTable[m - p][squares[m] - 8 - below]);
    }
    idx += s * uint64_t(uint32_t(factors[p]));
    i += t;
  }
  // 5. The pieces.
  return RemainingGroups(idx, n, i, sizes, squares, factors);
}
