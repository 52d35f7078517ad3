// Attack tables, line tables and magic bitboards, built once at start-up.
#include "board/attacks.h"

#include "board/position.h"

#include <cstring>
#include <initializer_list>

// The loops here run in order in every program: each is a few thousand
// instructions, far less than waking the OpenMP threads would cost.

uint64_t PawnAttacks[2][64];
uint64_t KnightAttacks[64];
uint64_t KingAttacks[64];
uint64_t InBetween[64][64];
uint64_t RectangleMask[64][64];
uint64_t PassedPawnMask[2][64];
uint64_t RaysStorage[19][65];
int8_t Direction[64][64];

uint64_t RookMask[64], BishopMask[64];
uint64_t RookMagic[64], BishopMagic[64];
int32_t RookShift[64], BishopShift[64];
const uint64_t* RookAttackPtr[64];
const uint64_t* BishopAttackPtr[64];
uint64_t RookTable[ROOK_TABLE_SIZE];
uint64_t BishopTable[BISHOP_TABLE_SIZE];
uint64_t RookPseudoAttacks[64], BishopPseudoAttacks[64], QueenPseudoAttacks[64];

// Settings of the multiplier generator per rank of the square: bits 0-5 and
// 6-11 are the two rotation amounts.
const int32_t MagicBoosters[8] = {1059, 3608, 605, 3234, 3326, 38, 2029, 3043};

static const int kSteps[8] = {+1, -1, +7, -7, +8, -8, +9, -9};

// Returns the square one step d away from sq, or -1 when the step leaves the
// board or wraps across an edge (moves more than one file or rank).
static int StepSquare(int sq, int d) {
  int t = sq + d;
  if (t < 0 || t > 63) return -1;
  int df = FileOf(t) - FileOf(sq), dr = RankOf(t) - RankOf(sq);
  if (df < -1 || df > 1 || dr < -1 || dr > 1) return -1;
  return t;
}

// Returns the squares reached from sq by repeating step d to the edge.
static uint64_t WalkRay(int sq, int d) {
  uint64_t set = 0;
  for (int t = StepSquare(sq, d); t >= 0; t = StepSquare(t, d)) set |= Bit(t);
  return set;
}

static int Abs(int v) { return v < 0 ? -v : v; }

void InitializeBitBoards() {
  // 1. Passed-pawn masks: own and adjacent files, ranks strictly ahead.
  for (int s = 0; s < 64; s++) {
    uint64_t w = 0, b = 0;
    for (int t = 0; t < 64; t++) {
      if (Abs(FileOf(t) - FileOf(s)) > 1) continue;
      if (RankOf(t) > RankOf(s)) w |= Bit(t);
      if (RankOf(t) < RankOf(s)) b |= Bit(t);
    }
    PassedPawnMask[WHITE][s] = w;
    PassedPawnMask[BLACK][s] = b;
  }

  // 2. Clear the two square-pair tables.
  for (int i = 0; i < 4096; i++) {
    InBetween[i >> 6][i & 63] = 0;
    RectangleMask[i >> 6][i & 63] = 0;
  }

  // 3. Rectangles spanned by two squares, bounds included.
  for (int a = 0; a < 64; a++) {
    for (int b = 0; b < 64; b++) {
      int f0 = FileOf(a) < FileOf(b) ? FileOf(a) : FileOf(b);
      int f1 = FileOf(a) ^ FileOf(b) ^ f0;
      int r0 = RankOf(a) < RankOf(b) ? RankOf(a) : RankOf(b);
      int r1 = RankOf(a) ^ RankOf(b) ^ r0;
      uint64_t m = 0;
      for (int r = r0; r <= r1; r++)
        for (int f = f0; f <= f1; f++) m |= Bit(r * 8 + f);
      RectangleMask[a][b] = m;
    }
  }

  // 4. Per square: the InBetween row, king, knight and pawn attacks.
  static const int kKnightJumps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
  for (int s = 0; s < 64; s++) {
    for (int d : kSteps) {
      uint64_t running = Bit(s);
      for (int t = StepSquare(s, d); t >= 0; t = StepSquare(t, d)) {
        InBetween[s][t] = running;
        running |= Bit(t);
      }
    }
    uint64_t king = 0;
    for (int d : kSteps) {
      int t = StepSquare(s, d);
      if (t >= 0) king |= Bit(t);
    }
    KingAttacks[s] = king;
    uint64_t knight = 0;
    for (const auto& j : kKnightJumps) {
      int f = FileOf(s) + j[0], r = RankOf(s) + j[1];
      if (f >= 0 && f < 8 && r >= 0 && r < 8) knight |= Bit(r * 8 + f);
    }
    KnightAttacks[s] = knight;
    uint64_t wp = 0, bp = 0;
    for (int df = -1; df <= 1; df += 2) {
      int f = FileOf(s) + df;
      if (f < 0 || f > 7) continue;
      if (RankOf(s) < 7) wp |= Bit((RankOf(s) + 1) * 8 + f);
      if (RankOf(s) > 0) bp |= Bit((RankOf(s) - 1) * 8 + f);
    }
    PawnAttacks[WHITE][s] = wp;
    PawnAttacks[BLACK][s] = bp;
  }

  // 5. Rays: Rays[d][s] runs from s in the direction of -d.
  for (int s = 0; s < 64; s++) {
    for (int d : {+7, -7, +9, -9}) Rays[d][s] = WalkRay(s, -d);
  }
  for (int d : kSteps) Rays[d][64] = 0;
  for (int s = 0; s < 64; s++) {
    for (int d : {+1, -1, +8, -8}) Rays[d][s] = WalkRay(s, -d);
  }
}

// The multiplier generator of the magic search: four 64-bit state words.
struct MagicRandom {
  uint64_t x0, x1, x2, x3;
};

static uint64_t Rotl(uint64_t v, int k) { return k == 0 ? v : (v << k) | (v >> (64 - k)); }
static uint64_t Rotr(uint64_t v, int k) { return k == 0 ? v : (v >> k) | (v << (64 - k)); }

// Advances the generator and returns its next output.
static uint64_t NextRandom(MagicRandom* r) {
  uint64_t t = r->x0 - Rotl(r->x1, 7);
  r->x0 = r->x1 ^ Rotl(r->x2, 13);
  r->x1 = r->x2 + Rotl(r->x3, 37);
  r->x2 = r->x3 + t;
  r->x3 = t + r->x0;
  return r->x3;
}

// Fills mask, shift, slice pointer, multiplier and slice contents of all 64
// squares of one slider kind, given its four steps.
static void InitSliderMagics(const int steps[4], uint64_t* table, const uint64_t** ptr, uint64_t* magic,
                             uint64_t* mask, int32_t* shift) {
  // 1. Seed the generator and throw away its first outputs.
  MagicRandom rng{0xF1EA5EEDULL, 0xD4E12C77ULL, 0xD4E12C77ULL, 0xD4E12C77ULL};
  for (int i = 0; i < 73; i++) NextRandom(&rng);

  static uint64_t subsets[4096], attacks[4096];
  // The slice of the candidate under test, and for each entry the stamp of
  // the candidate that wrote it. Stamps only grow within a call, so an entry
  // left by an earlier candidate reads as free: a failed candidate costs the
  // entries it looked at, not a clearing of the whole slice.
  static uint64_t trial[4096];
  static uint32_t written[4096];
  std::memset(written, 0, sizeof(written));
  uint32_t stamp = 0;

  uint64_t* slice = table;
  for (int s = 0; s < 64; s++) {
    // 2.1 Relevant occupancy: the lines without the edges not holding s.
    uint64_t m = 0;
    for (int i = 0; i < 4; i++) m |= WalkRay(s, steps[i]);
    uint64_t edges = 0;
    if (RankOf(s) != 0) edges |= 0xFFULL;
    if (RankOf(s) != 7) edges |= 0xFFULL << 56;
    if (FileOf(s) != 0) edges |= 0x0101010101010101ULL;
    if (FileOf(s) != 7) edges |= 0x8080808080808080ULL;
    m &= ~edges;
    mask[s] = m;
    shift[s] = 64 - PopCount(m);
    ptr[s] = slice;

    // 2.2 Every subset of the mask with its reference attack set.
    int n = 0;
    uint64_t sub = 0;
    do {
      uint64_t att = 0;
      for (int i = 0; i < 4; i++) {
        for (int t = StepSquare(s, steps[i]); t >= 0; t = StepSquare(t, steps[i])) {
          att |= Bit(t);
          if (sub & Bit(t)) break;
        }
      }
      subsets[n] = sub;
      attacks[n] = att;
      n++;
      sub = (sub - m) & m;
    } while (sub != 0);

    // 2.4 - 2.8 Draw candidates until one maps every subset consistently:
    // two subsets may share an entry only when their attack sets are equal.
    // The accepted multiplier and its slice are those of clearing the slice
    // before every candidate.
    int boost = MagicBoosters[s >> 3];
    int k1 = boost & 63, k2 = (boost >> 6) & 63;
    for (;;) {
      uint64_t r1 = NextRandom(&rng);
      uint64_t r2 = NextRandom(&rng);
      uint64_t r3 = NextRandom(&rng);
      uint64_t cand = Rotr(Rotr(r1, k1) & r2, k2) & r3;
      if (PopCount((m * cand) >> 56) < 6) continue;
      const uint32_t current = ++stamp;
      bool ok = true;
      for (int i = 0; i < n; i++) {
        uint32_t idx = uint32_t(((subsets[i] & m) * cand) >> shift[s]);
        if (written[idx] != current) {
          written[idx] = current;
          trial[idx] = attacks[i];
        } else if (trial[idx] != attacks[i]) {
          ok = false;
          break;
        }
      }
      if (!ok) continue;
      magic[s] = cand;
      for (int i = 0; i < n; i++) slice[i] = written[i] == current ? trial[i] : 0;
      break;
    }
    // 2.3 The next square's slice follows this one.
    slice += n;
  }
}

void InitMagics() {
  static const int kRookSteps[4] = {+8, +1, -8, -1};
  static const int kBishopSteps[4] = {+9, -7, -9, +7};
  InitSliderMagics(kRookSteps, RookTable, RookAttackPtr, RookMagic, RookMask, RookShift);
  InitSliderMagics(kBishopSteps, BishopTable, BishopAttackPtr, BishopMagic, BishopMask, BishopShift);
  for (int s = 0; s < 64; s++) {
    RookPseudoAttacks[s] = RookAttackPtr[s][0];
    BishopPseudoAttacks[s] = BishopAttackPtr[s][0];
    QueenPseudoAttacks[s] = RookPseudoAttacks[s] | BishopPseudoAttacks[s];
  }
  for (int j = 0; j < 64; j++) {
    for (int t = 0; t < 64; t++) Direction[j][t] = 0;
    for (int d : kSteps) {
      uint64_t ray = Rays[d][j];
      while (ray) Direction[j][PopLowestBit(&ray)] = int8_t(d);
    }
  }
}

uint64_t RayAttacks(int square, int step) {
  switch (step) {
    case 7: case -7: case 9: case -9:
      return BishopAttacks(square, thread_board.AllPieces) & Rays[step][square];
    case 1: case -1: case 8: case -8:
      return RookAttacks(square, thread_board.AllPieces) & Rays[step][square];
    default:
      return 0;
  }
}

uint64_t AttackersOfSquare(int colour, int square) {
  const ThreadBoard& b = thread_board;
  uint64_t own = b.Pieces[colour];
  return (PawnAttacks[1 - colour][square] & b.PieceBB[PAWN][colour]) |
         (KnightAttacks[square] & b.PieceBB[KNIGHT][colour]) | (KingAttacks[square] & b.PieceBB[KING][colour]) |
         (RookAttacks(square, b.AllPieces) & b.RooksQueens & own) |
         (BishopAttacks(square, b.AllPieces) & b.BishopsQueens & own);
}
