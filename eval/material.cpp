// The material table and what is built with it after every parameter load:
// the working copies of the parameters, the low-material row numbers, the
// sigmoid tables and the packed score pairs; the fallback material routines
// and the prune rates.
#include "eval/material.h"

#include "board/position.h"
#include "eval/params.h"
#include "eval/sigmoid.h"
#include "eval/values_file.h"
#include "eval/wrap32.h"
#include "os/memory.h"
#include "os/threads.h"

#include <algorithm>

// Page-aligned only: an alignment of a large page (2 MB) on a global makes
// the program's load segment demand it, and valgrind then cannot read the
// program's symbols. The large pages are asked for by a hint instead (see
// BuildMaterialTable): the kernel backs every 2 MB-aligned stretch inside
// the table with one, so its first build still takes few page faults.
alignas(4096) MaterialEntry MaterialTable[MATERIAL_TABLE_SIZE];
int16_t LowMaterialRows[54][54];

namespace {

constexpr int PieceConfig(int q, int r, int b, int n) { return 27 * q + 9 * r + 3 * b + n; }
constexpr int PiecePawnConfig(int q, int r, int b, int n, int p) { return 243 * q + 81 * r + 27 * b + 9 * n + p; }
constexpr int PieceMaterialOf(int q, int r, int b, int n) { return 9 * q + 5 * r + 3 * b + 3 * n; }
constexpr int UnitsOf(int q, int r, int b, int n) { return n + b + 2 * r + 4 * q; }

// Rounding toward zero of a / b for the material arithmetic (b > 0).
constexpr int64_t TruncDiv(int64_t a, int64_t b) { return a / b; }

// ---------------------------------------------------------------------------
// Working copies.

// The largest piece-square value a table takes from the file: the sum over
// 32 men stays within one 16-bit half of the incremental piece-square pair,
// which make_move adds up without further checks.
constexpr int32_t PST_VALUE_LIMIT = 1000;

// Half-board source (entry f * 8 + r, relative rank r) to a full table in
// Black's orientation.
void ExpandHalfBoard(const int32_t* source, int16_t* table) {
  for (int s = 0; s < 64; s++) {
    const int f = s & 7, r = s >> 3;
    table[s] = int16_t(Clamp32(source[std::min(f, 7 - f) * 8 + (7 - r)], -PST_VALUE_LIMIT, PST_VALUE_LIMIT));
  }
}

void BuildWorkingCopies() {
  struct { const int32_t* source; int16_t* table; } const pst[] = {
      {PstKnightMgSource, PstKnightMg}, {PstKnightEgSource, PstKnightEg},
      {PstKingMgSource, PstKingMg},     {PstKingEgSource, PstKingEg},
      {PstBishopMgSource, PstBishopMg}, {PstBishopEgSource, PstBishopEg},
      {PstRookMgSource, PstRookMg},     {PstRookEgSource, PstRookEg},
      {PstQueenMgSource, PstQueenMg},   {PstQueenEgSource, PstQueenEg},
      {PstPawnMgSource, PstPawnMg},     {PstPawnEgSource, PstPawnEg}};
  for (const auto& t : pst) ExpandHalfBoard(t.source, t.table);

  // The king-shelter table keeps the rank as it is (White's view).
  for (int s = 0; s < 64; s++) {
    const int f = s & 7, r = s >> 3;
    KingSquareShelter[s] = KingSquareShelterSource[std::min(f, 7 - f) * 8 + r];
  }

  // The king-zone danger by any code a zone square can get (0..511): the
  // codes from 384 on read the last entry, so the zone scan needs no clamp.
  for (int code = 0; code < 512; code++) KingZoneDangerByCode[code] = KingZoneDanger[std::min(code, 383)];

  // Connected pawns: file f, number k to ranks 5 - k, symmetric left to right.
  for (int s = 0; s < 64; s++) PawnConnectedMg[s] = PawnConnectedEg[s] = 0;
  for (int f = 0; f < 4; f++)
    for (int k = 0; k < 5; k++) {
      const int row = 8 * (5 - k);
      PawnConnectedMg[row + f] = PawnConnectedMg[row + 7 - f] = PawnConnectedMgSource[f * 5 + k];
      PawnConnectedEg[row + f] = PawnConnectedEg[row + 7 - f] = PawnConnectedEgSource[f * 5 + k];
    }

  SafeBishopCheck = SafeBishopCheckWords[1];
  SafeQueenCheck = SafeQueenCheckWords[1];
  SafeKnightCheck = SafeKnightCheckWords[1];
  SafeRookCheck = SafeRookCheckWords[1];
  for (int i = 0; i < 8; i++) RookFileDanger[i] = i < 3 ? KingDangerWords[12 + i] : 0;
  for (int i = 0; i < 9; i++) QueenKingDistance[i] = i < 5 ? KingDangerWords[15 + i] : 0;
  for (int i = 0; i < 8; i++) QueenFileDanger[i] = i < 3 ? KingDangerWords[20 + i] : 0;
  for (int i = 0; i < 7; i++) QueenSafeCheck[i] = EvalParams[i];

  // Count tables.
  for (int p = 0; p <= 8; p++) {
    MinorVsPawns[p] = MinorVsPawnsParams[std::min(p, 4)];
    BishopPairByPawns[p] = p <= 4 ? BishopPairParams[0] : BishopPairParams[p - 4];
  }
  RookValueByPawns[14] = RookValueByPawns[15] = RookValueByPawns[16] = RookValueByPawns[13];

  // The sentinel entry for positions outside the table.
  MaterialEntry& none = MaterialTable[MATERIAL_INDEX_NONE];
  none = MaterialEntry{};
  none.current_phase = none.black_phase = none.white_phase = -1;
  none.LowMaterialRow[0] = none.LowMaterialRow[1] = -1;
}

// ---------------------------------------------------------------------------
// Row numbering of the low-material pairs.

void NumberLowMaterialRows() {
  int row = 0;
  for (int qa = 0; qa < 2; qa++)
    for (int qb = 0; qb < 2; qb++)
      for (int ra = 0; ra < 3; ra++)
        for (int rb = 0; rb < 3; rb++)
          for (int ba = 0; ba < 3; ba++)
            for (int bb = 0; bb < 3; bb++)
              for (int na = 0; na < 3; na++)
                for (int nb = 0; nb < 3; nb++) {
                  const int ma = PieceMaterialOf(qa, ra, ba, na), mb = PieceMaterialOf(qb, rb, bb, nb);
                  const bool few = qa + ra + ba + na <= 1 && qb + rb + bb + nb <= 1;
                  const bool has = ma <= 9 && mb <= 9 && (std::abs(ma - mb) <= 4 || few);
                  LowMaterialRows[PieceConfig(qa, ra, ba, na)][PieceConfig(qb, rb, bb, nb)] =
                      int16_t(has ? row++ : -1);
                }
}

// ---------------------------------------------------------------------------
// Material table.

// Counts of one side.
struct Side {
  int q, r, b, n, p;
  int PieceMaterial() const { return PieceMaterialOf(q, r, b, n); }
  int Units() const { return UnitsOf(q, r, b, n); }
  int Minors() const { return n + b; }
  int Majors() const { return r + 2 * q; }
};

// The six imbalance situations, in the order of their low-material weights.
enum Situation { AHEAD, MINORS_ROOK, MINORS_QUEEN, EXCHANGE, QUEEN_EXCHANGE, QUEEN_ROOKS, SITUATIONS };

// Piece imbalance, White-positive, with the situation indicators of each
// colour. Shared by the table build (counts 0..2) and EvaluateMaterial.
int64_t PieceImbalance(const Side& w, const Side& b, int ind[2][SITUATIONS]) {
  int64_t v = 0;
  const int pmW = w.PieceMaterial(), pmB = b.PieceMaterial();
  if (pmW <= 3 && pmB <= 3) {
    if (w.Minors() > 0 && b.Minors() == 0) v += MinorVsPawns[std::min(w.p, 8)];
    if (b.Minors() > 0 && w.Minors() == 0) v -= MinorVsPawns[std::min(b.p, 8)];
  } else {
    const int wm = w.Minors(), bm = b.Minors(), wM = w.Majors(), bM = b.Majors();
    if (wm == bm && wM == bM) {
      if (w.q > 0 && b.q == 0) {
        v += 60 + int64_t(ImbalanceWeights[5]);
        ind[WHITE][QUEEN_ROOKS] = 1;
      }
      if (b.q > 0 && w.q == 0) {
        v -= 60 + int64_t(ImbalanceWeights[5]);
        ind[BLACK][QUEEN_ROOKS] = 1;
      }
      if (wm == 1 && w.q > 0 && b.q > 0 && w.p + b.p > 0) {
        if (w.n > 0 && b.b > 0) v += QueenKnightBonus;
        if (w.b > 0 && b.n > 0) v -= QueenKnightBonus;
      }
    } else if ((wm == bm) != (wM == bM)) {
      const bool whiteMore = wm == bm ? wM > bM : wm > bm;
      v += (whiteMore ? 1 : -1) * (120 + int64_t(ImbalanceWeights[0]));
      ind[whiteMore ? WHITE : BLACK][AHEAD] = 1;
    } else if (wM == bM - 1) {
      if (wm >= bm + 2) {
        if (pmW == 6) {
          v += 90 + int64_t(ImbalanceWeights[1]);
          ind[WHITE][MINORS_ROOK] = 1;
        } else if (b.q > 0 && w.q == 0) {
          v += 60 + int64_t(ImbalanceWeights[2]);
          ind[WHITE][MINORS_QUEEN] = 1;
        } else {
          v += 120 + int64_t(ImbalanceWeights[0]);
          ind[WHITE][AHEAD] = 1;
        }
      } else if (wm == bm + 1) {
        v -= 30 + int64_t(ImbalanceWeights[3]);
        ind[BLACK][EXCHANGE] = 1;
        if (b.q > 0 && w.q == 0) {
          v -= 30 + int64_t(ImbalanceWeights[4]);
          ind[BLACK][QUEEN_EXCHANGE] = 1;
        }
      }
    } else if (bM == wM - 1) {
      if (bm >= wm + 2) {
        if (pmB == 6) {
          v -= 90 + int64_t(ImbalanceWeights[1]);
          ind[BLACK][MINORS_ROOK] = 1;
        } else if (w.q > 0 && b.q == 0) {
          v -= 60 + int64_t(ImbalanceWeights[2]);
          ind[BLACK][MINORS_QUEEN] = 1;
        } else {
          v -= 120 + int64_t(ImbalanceWeights[0]);
          ind[BLACK][AHEAD] = 1;
        }
      } else if (bm == wm + 1) {
        v += 30 + int64_t(ImbalanceWeights[3]);
        ind[WHITE][EXCHANGE] = 1;
        if (w.q > 0 && b.q == 0) {
          v += 30 + int64_t(ImbalanceWeights[4]);
          ind[WHITE][QUEEN_EXCHANGE] = 1;
        }
      }
    } else if (std::abs(wM - bM) == 2) {
      if (wm >= bm + 3) {
        v += 120 + int64_t(ImbalanceWeights[0]);
        ind[WHITE][AHEAD] = 1;
      } else if (bm >= wm + 3) {
        v -= 120 + int64_t(ImbalanceWeights[0]);
        ind[BLACK][AHEAD] = 1;
      }
    }
  }
  // Cooperation of pieces.
  if (w.q == 0 && b.q == 0) {
    if (w.r > 0 && w.b > 0) v += RookBishopBonus;
    if (b.r > 0 && b.b > 0) v -= RookBishopBonus;
  } else if (w.r == 0 && b.r == 0) {
    if (w.q > 0 && w.n > 0) v += QueenKnightBonus;
    if (b.q > 0 && b.n > 0) v -= QueenKnightBonus;
  }
  return v;
}

// Scales a White-positive total by MaterialScale of the side ahead, unless
// its lead in piece material is 4 or more.
int64_t ScaleForSideAhead(int64_t total, int pmW, int pmB, int wp, int bp) {
  if (total == 0) return 0;
  const int lead = total < 0 ? pmB - pmW : pmW - pmB;
  if (lead >= 4) return total;
  const int cls = lead < 0 ? 0 : lead == 0 ? 1 : lead <= 2 ? 2 : 3;
  const int pawns = std::min(total < 0 ? bp : wp, 3);
  int64_t scaled;
  // Only absurd parameters overflow here; they saturate.
  if (__builtin_mul_overflow(total, int64_t(MaterialScale[4 * cls + pawns]), &scaled))
    scaled = (total < 0) != (MaterialScale[4 * cls + pawns] < 0) ? INT64_MIN : INT64_MAX;
  return scaled >> 6;  // arithmetic shift
}

// Per-pawn value of a side with its own and the opponent's major share.
int64_t PawnValue(int fo, int fp, const int32_t k[4]) {
  const int64_t sum = int64_t(fo) * fp * k[0] + int64_t(256 - fo) * fp * k[1] +
                      int64_t(fo) * (256 - fp) * k[2] + int64_t(256 - fo) * (256 - fp) * k[3];
  return TruncDiv(sum, 65536);
}

int64_t DefendWeightOf(const Side& s) {
  return int64_t(s.q) * EvalParams[46] + int64_t(s.r) * EvalParams[45] + int64_t(s.b) * EvalParams[44] +
         int64_t(s.n) * EvalParams[43] + int64_t(s.p) * DefendWeightPawn;
}

int64_t AttackWeightOf(const Side& s) {
  return int64_t(s.q) * EvalParams[50] + int64_t(s.r) * EvalParams[49] + int64_t(s.b) * EvalParams[48] +
         int64_t(s.n) * EvalParams[47] + int64_t(s.p) * AttackWeightPawn;
}

// Phase 0 (all `full` piece units on the board) .. 256 (none), rounded.
int Phase(int units, int full) { return (std::max(0, full - units) * 256 + full / 2) / full; }

int MajorShare(const Side& s) {
  const int pm = s.PieceMaterial();
  return pm == 0 ? 0 : (256 * (9 * s.q + 5 * s.r)) / pm;
}

// Phases, weights, flags, low-material rows and time scale of one configuration.
void FillEntry(MaterialEntry& e, const Side& w, const Side& b, const int32_t (*timeScale)[486]) {
  // 1. Phases and weights.
  const int uW = w.Units(), uB = b.Units();
  e.current_phase = int16_t(Phase(uW + uB, 24));
  e.black_phase = int16_t(Phase(uB, 12));
  e.white_phase = int16_t(Phase(uW, 12));
  const Side* sides[2] = {&w, &b};
  for (int c = 0; c < 2; c++) {
    const Side& s = *sides[c];
    e.DefendWeight[c] = uint16_t(uint64_t(DefendWeightOf(s)));
    e.AttackWeight[c] = uint16_t(uint64_t(AttackWeightOf(s)));
  }
  // 2. Flags.
  for (int c = 0; c < 2; c++) {
    const Side& s = *sides[c];
    const Side& o = *sides[1 - c];
    uint8_t flags = 0;
    const int pm = s.PieceMaterial();
    if (s.p == 0 && s.r == 0 && s.q == 0 && pm <= 6 && (s.b == 0 || pm <= 3)) flags |= MATERIAL_CANNOT_WIN;
    const int opm = o.PieceMaterial();
    if (opm <= 9 || (opm <= 14 && o.q == 0)) flags |= MATERIAL_ENDING;
    e.Flags[c] = flags;
  }
  // 3. Rows and time scale (none for a side with two queens).
  if (w.q == 2 || b.q == 2) {
    e.LowMaterialRow[0] = e.LowMaterialRow[1] = -1;
    e.TimeScale = 256;
  } else {
    const int wc = PieceConfig(w.q, w.r, w.b, w.n), bc = PieceConfig(b.q, b.r, b.b, b.n);
    e.LowMaterialRow[0] = LowMaterialRows[wc][bc];
    e.LowMaterialRow[1] = LowMaterialRows[bc][wc];
    e.TimeScale = int16_t(timeScale[PiecePawnConfig(w.q, w.r, w.b, w.n, w.p)][PiecePawnConfig(b.q, b.r, b.b, b.n, b.p)]);
  }
}

// The White-positive imbalance total of one configuration, scaled for the
// side ahead (steps 3 to 6 of the build).
int64_t ImbalanceTotal(const Side& w, const Side& b, const int32_t (*imbalance)[54],
                       const int32_t (*pawnImbalance)[486]) {
  // 3. Start value from the imbalance tables.
  int64_t v = 0;
  if (w.q < 2 && b.q < 2) {
    const int wc = PieceConfig(w.q, w.r, w.b, w.n), bc = PieceConfig(b.q, b.r, b.b, b.n);
    const int wpc = PiecePawnConfig(w.q, w.r, w.b, w.n, w.p), bpc = PiecePawnConfig(b.q, b.r, b.b, b.n, b.p);
    v = -TruncDiv(int64_t(pawnImbalance[wpc][bpc]) - pawnImbalance[bpc][wpc], 2) -
        TruncDiv(int64_t(imbalance[wc][bc]) - imbalance[bc][wc], 2);
  }
  // 4. Piece imbalance and bishop pairs, rooks by pawns.
  int ind[2][SITUATIONS] = {};
  v += PieceImbalance(w, b, ind);
  if (w.b == 2) v += BishopPairByPawns[b.p];
  if (b.b == 2) v -= BishopPairByPawns[w.p];
  v += int64_t(w.r - b.r) * RookValueByPawns[w.p + b.p];
  // 5. Material values, base and low-material parts.
  const int64_t minorBase = int64_t(MinorValueCommon) + MinorValueBase;
  const int64_t minorLow = int64_t(MinorValueCommon) + MinorValueLow;
  const int64_t majorBase = int64_t(MajorValueCommon) + MajorValueBase;
  const int64_t majorLow = int64_t(MajorValueCommon) + MajorValueLow;
  auto value = [&](int code, int low) -> int64_t {
    const int64_t own = int64_t(low ? MaterialValueLow[code] : MaterialValueBase[code]) + MaterialValueCommon[code];
    switch (code) {
      case KNIGHT: case BISHOP: return own + (low ? minorLow : minorBase);
      case ROOK: return own + (low ? majorLow : majorBase);
      case QUEEN: return own + 2 * (low ? majorLow : majorBase);
      default: return own;
    }
  };
  const int fW = MajorShare(w), fB = MajorShare(b);
  int64_t parts[2];
  for (int low = 0; low < 2; low++) {
    int64_t t = value(KNIGHT, low) * (w.n - b.n) + value(BISHOP, low) * (w.b - b.b) +
                value(ROOK, low) * (w.r - b.r) + value(QUEEN, low) * (w.q - b.q) +
                value(PAWN, low) * (w.p - b.p);
    t += int64_t(w.p) * PawnValue(fW, fB, PawnValueByMajors[low]) -
         int64_t(b.p) * PawnValue(fB, fW, PawnValueByMajors[low]);
    if (low)
      for (int k = 0; k < SITUATIONS; k++) t += int64_t(ind[WHITE][k] - ind[BLACK][k]) * ImbalanceWeights[6 + k];
    parts[low] = t;
  }
  const int64_t L = std::max(0, 24 - w.Units() - b.Units());
  const int64_t total = TruncDiv(parts[1] * L + parts[0] * (256 - L), 256) + v;
  // 6. Scaling of the side ahead.
  return ScaleForSideAhead(total, w.PieceMaterial(), b.PieceMaterial(), w.p, b.p);
}

// Whether configuration (w, b) comes before its colour swap in the nested
// order WQ, BQ, WR, BR, WB, BB, WN, BN, WP, BP: decided by the first kind
// whose counts differ.
bool VisitedBeforeSwap(const Side& w, const Side& b) {
  const int wc[5] = {w.q, w.r, w.b, w.n, w.p}, bc[5] = {b.q, b.r, b.b, b.n, b.p};
  for (int k = 0; k < 5; k++)
    if (wc[k] != bc[k]) return wc[k] < bc[k];
  return false;
}

// Fills the table in index order. Of each colour-swapped pair the
// configuration that comes first in the nested order above is computed
// from the formula and the other gets its negation (the formula rounds, so
// it is not exactly antisymmetric); a configuration equal to its own swap
// gets 0.
constexpr int PIECE_CONFIGS = 6561;  // 3^8: WQ BQ WR BR WB BB WN BN

// The index digits of a piece configuration: WQ BQ WR BR WB BB WN BN, each
// 0..2 (radix 3); the pawn counts WP and BP follow them in the index.
inline void PieceDigits(int pieces, int (&digits)[8]) {
  for (int k = 0; k < 8; k++) {
    digits[k] = pieces % 3;
    pieces /= 3;
  }
}

// Computes the entry of one configuration: pieces holds the index digits
// WQ BQ WR BR WB BB WN BN (radix 3), pawns the pawn counts WP + 9 BP.
inline void BuildMaterialEntry(int pieces, const int (&digits)[8], int pawns, const int32_t (*imbalance)[54],
                               const int32_t (*pawnImbalance)[486], const int32_t (*timeScale)[486]) {
  const int index = pieces + PIECE_CONFIGS * pawns;
  const Side ww{digits[0], digits[2], digits[4], digits[6], pawns % 9};
  const Side bb{digits[1], digits[3], digits[5], digits[7], pawns / 9};
  MaterialEntry& e = MaterialTable[index];
  FillEntry(e, ww, bb, timeScale);
  const bool same = ww.q == bb.q && ww.r == bb.r && ww.b == bb.b && ww.n == bb.n && ww.p == bb.p;
  if (same) {
    e.Imbalance = 0;
  } else if (VisitedBeforeSwap(ww, bb)) {
    e.Imbalance = int16_t(uint64_t(-ImbalanceTotal(ww, bb, imbalance, pawnImbalance)));
  } else {
    const int16_t first = int16_t(uint64_t(-ImbalanceTotal(bb, ww, imbalance, pawnImbalance)));
    e.Imbalance = int16_t(-int32_t(first));
  }
}

void BuildMaterialTable(const int32_t (*imbalance)[54], const int32_t (*pawnImbalance)[486],
                        const int32_t (*timeScale)[486]) {
  static bool advised = false;
  if (!advised) {
    advised = true;
    // The whole table in pages of 4 KB (the hint wants a page-aligned start).
    AdviseHugePages(MaterialTable, (sizeof MaterialTable + 4095) & ~size_t(4095));
  }
  // Every entry is computed on its own, so the order of the loops is free:
  // the pawn counts vary fastest, which keeps the branches of the piece
  // imbalance steady and the pawn work tables' reads close together.
  // Every entry depends only on its own configuration and the parameters,
  // so any split among threads builds the same table (about 300 million
  // instructions); chunks of 81 configurations interleave the costly ones
  // with many pieces among the threads.
  [[maybe_unused]] const int threads = ParallelThreads(300000000);
#ifdef _OPENMP
#pragma omp parallel for schedule(static, 81) num_threads(threads) if (threads > 1)
#endif
  for (int pieces = 0; pieces < PIECE_CONFIGS; pieces++) {
    int digits[8];
    PieceDigits(pieces, digits);
    for (int pawns = 0; pawns < 81; pawns++) BuildMaterialEntry(pieces, digits, pawns, imbalance, pawnImbalance, timeScale);
  }
}

}  // namespace

// The sigmoid tables and the packed score pairs, built from the working
// copies of the values after the material table.
static void InitSigmoidsAndScorePairs() {
  InitPawnEndgameSigmoid();
  InitPressureSigmoid();
  InitAttackHorrorSigmoid();
  InitDefendHorrorSigmoid();
  InitHorrorSigmoid();
  PackScorePairs();
}

// The clean-up of the loaded values and the working tables every rebuild
// starts from.
static void PrepareWorkingTables() {
  FixValues();
  BuildWorkingCopies();
  NumberLowMaterialRows();
}

void InitEvalTables(const int32_t (*imbalance)[54], const int32_t (*pawnImbalance)[486],
                    const int32_t (*timeScale)[486]) {
  PrepareWorkingTables();
  BuildMaterialTable(imbalance, pawnImbalance, timeScale);
  InitSigmoidsAndScorePairs();
}

void InitEvalTablesExceptMaterial() {
  PrepareWorkingTables();
  InitSigmoidsAndScorePairs();
}

void InitEvalTablesForEntries(const int32_t (*imbalance)[54], const int32_t (*pawnImbalance)[486],
                              const int32_t (*timeScale)[486], const int32_t* indices, size_t count) {
  PrepareWorkingTables();
  for (size_t i = 0; i < count; i++) {
    if (indices[i] < 0 || indices[i] >= MATERIAL_INDEX_NONE) continue;
    const int pieces = indices[i] % PIECE_CONFIGS, pawns = indices[i] / PIECE_CONFIGS;
    int digits[8];
    PieceDigits(pieces, digits);
    BuildMaterialEntry(pieces, digits, pawns, imbalance, pawnImbalance, timeScale);
  }
  InitSigmoidsAndScorePairs();
}

// ---------------------------------------------------------------------------

static Side SideOfBoard(int colour) {
  const int32_t* c = thread_board.PieceCount;
  return Side{c[QUEEN * 2 + colour], c[ROOK * 2 + colour], c[BISHOP * 2 + colour], c[KNIGHT * 2 + colour],
              c[PAWN * 2 + colour]};
}

int EvaluateMaterial() {
  const Side w = SideOfBoard(WHITE), b = SideOfBoard(BLACK);
  int ind[2][SITUATIONS] = {};
  int64_t e;
  const int pmW = thread_board.PieceMaterial[WHITE], pmB = thread_board.PieceMaterial[BLACK];
  if (pmW < 4 && pmB < 4) {
    // Only the lone-minor term here; the cooperation terms below need pieces
    // that a side with piece material below 4 cannot have.
    e = 0;
    if (w.Minors() > 0 && b.Minors() == 0) e += MinorVsPawns[std::min(w.p, 8)];
    if (b.Minors() > 0 && w.Minors() == 0) e -= MinorVsPawns[std::min(b.p, 8)];
  } else {
    e = PieceImbalance(w, b, ind);
  }
  const int pawns = std::min(w.p + b.p, 16);
  e += int64_t(std::min(w.r, 2)) * RookValueByPawns[pawns] - int64_t(std::min(b.r, 2)) * RookValueByPawns[pawns];
  e += int64_t(thread_board.Material[WHITE]) - thread_board.Material[BLACK];
  e = ScaleForSideAhead(e, pmW, pmB, w.p, b.p);
  return int(int32_t(uint32_t(uint64_t(-e))));
}

void ComputePhase() {
  const Side w = SideOfBoard(WHITE), b = SideOfBoard(BLACK);
  const int uW = w.Units(), uB = b.Units();
  thread_board.current_phase = Phase(uW + uB, 24);
  thread_board.black_phase = Phase(uB, 12);
  thread_board.white_phase = Phase(uW, 12);
  const Side* sides[2] = {&w, &b};
  for (int c = 0; c < 2; c++) {
    thread_board.DefendWeight[c] = int16_t(uint16_t(uint64_t(DefendWeightOf(*sides[c]))));
    thread_board.AttackWeight[c] = int16_t(uint16_t(uint64_t(AttackWeightOf(*sides[c]))));
  }
}

// ---------------------------------------------------------------------------

// Per-mille rate hits / total, truncated toward zero and kept in 0..1000.
static int32_t PruneRateOf(int64_t hits, int64_t total) {
  if (total == 0 || hits == 0) return 0;
  if ((hits < 0) != (total < 0)) return 0;
  const uint64_t a = hits < 0 ? 0 - uint64_t(hits) : uint64_t(hits);
  const uint64_t b = total < 0 ? 0 - uint64_t(total) : uint64_t(total);
  if (a >= b) return 1000;
  if (a <= UINT64_MAX / 1000) return int32_t(a * 1000 / b);
  // Counts this large only come from a damaged file; any rate in range will do.
  return int32_t(double(a) / double(b) * 1000.0);
}

void InitPruneRates() {
  std::fill(&PruneRate[0][0][0][0], &PruneRate[0][0][0][0] + 2 * 4 * 4096 * 2, 0);
  // Group of each code of PruneStatCodes.
  static const int kGroups[6] = {0, 0, 1, 2, 1, 3};
  for (int k = 0; k < 6; k++)
    for (int from = 0; from < 64; from++)
      for (int to = 0; to < 64; to++)
        for (int flip = 0; flip < 2; flip++)
          for (int side = 0; side < 2; side++) {
            const int f = flip ? from ^ 56 : from, t = flip ? to ^ 56 : to;
            const int code = PruneStatCodes[k];
            const int32_t rate = PruneRateOf(PruneStatsHits[side][code][f][t], PruneStatsTotal[side][code][f][t]);
            int32_t& slot = PruneRate[side][kGroups[k]][from | to << 6][flip];
            if (slot == 0) slot = rate;
          }
}
