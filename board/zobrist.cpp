// Zobrist keys and the MT19937-64 generator that draws them.
#include "board/zobrist.h"

#include "board/position.h"

uint64_t ZobristKeys[2][8][64];
uint64_t CastleKeys[16];
uint64_t EpKeys[8];

// Generator state: 312 words and an index; 313 means never seeded.
static constexpr int MT_N = 312;
static constexpr int MT_M = 156;
static constexpr uint64_t MT_MATRIX_A = 0xB5026F5AA96619E9ULL;
static constexpr uint64_t MT_UPPER = 0xFFFFFFFF80000000ULL;
static constexpr uint64_t MT_LOWER = 0x7FFFFFFFULL;
static uint64_t MtState[MT_N];
static int MtIndex = MT_N + 1;

void SeedRand64(uint64_t seed) {
  MtState[0] = seed;
  for (int i = 1; i < MT_N; i++)
    MtState[i] = 6364136223846793005ULL * (MtState[i - 1] ^ (MtState[i - 1] >> 62)) + uint64_t(i);
  MtIndex = MT_N;
}

void SeedRand64ByArray(const uint64_t* key, int length) {
  SeedRand64(19650218ULL);
  int i = 1, j = 0;
  for (int k = (MT_N > length ? MT_N : length); k; k--) {
    MtState[i] = (MtState[i] ^ ((MtState[i - 1] ^ (MtState[i - 1] >> 62)) * 3935559000370003845ULL)) + key[j] +
                 uint64_t(j);
    i++;
    j++;
    if (i >= MT_N) {
      MtState[0] = MtState[MT_N - 1];
      i = 1;
    }
    if (j >= length) j = 0;
  }
  for (int k = MT_N - 1; k; k--) {
    MtState[i] = (MtState[i] ^ ((MtState[i - 1] ^ (MtState[i - 1] >> 62)) * 2862933555777941757ULL)) - uint64_t(i);
    i++;
    if (i >= MT_N) {
      MtState[0] = MtState[MT_N - 1];
      i = 1;
    }
  }
  MtState[0] = 1ULL << 63;
}

// Returns the next output; regenerates the 312 words when they are used up
// (seeding with 5489 first when the generator was never seeded).
uint64_t Rand64() {
  static constexpr uint64_t mag01[2] = {0ULL, MT_MATRIX_A};
  if (MtIndex >= MT_N) {
    if (MtIndex == MT_N + 1) SeedRand64(5489ULL);
    int i;
    for (i = 0; i < MT_N - MT_M; i++) {
      uint64_t x = (MtState[i] & MT_UPPER) | (MtState[i + 1] & MT_LOWER);
      MtState[i] = MtState[i + MT_M] ^ (x >> 1) ^ mag01[x & 1];
    }
    for (; i < MT_N - 1; i++) {
      uint64_t x = (MtState[i] & MT_UPPER) | (MtState[i + 1] & MT_LOWER);
      MtState[i] = MtState[i + (MT_M - MT_N)] ^ (x >> 1) ^ mag01[x & 1];
    }
    uint64_t x = (MtState[MT_N - 1] & MT_UPPER) | (MtState[0] & MT_LOWER);
    MtState[MT_N - 1] = MtState[MT_M - 1] ^ (x >> 1) ^ mag01[x & 1];
    MtIndex = 0;
  }
  uint64_t x = MtState[MtIndex++];
  x ^= (x >> 29) & 0x5555555555555555ULL;
  x ^= (x << 17) & 0x71D67FFFEDA60000ULL;
  x ^= (x << 37) & 0xFFF7EEE000000000ULL;
  x ^= (x >> 43);
  return x;
}

// Draws the 792 keys in their fixed order: per square a1..h8 the twelve men
// (pawn, knight, bishop, rook, queen, king; white before black), then the
// castling keys, then the en-passant keys.
void InitHashKeys() {
  static const uint64_t seed[4] = {0x12345ULL, 0x23456ULL, 0x34567ULL, 0x45678ULL};
  static constexpr int order[6] = {PAWN, KNIGHT, BISHOP, ROOK, QUEEN, KING};
  SeedRand64ByArray(seed, 4);
  for (int sq = 0; sq < 64; sq++)
    for (int code : order)
      for (int colour = WHITE; colour <= BLACK; colour++) ZobristKeys[colour][code][sq] = Rand64();
  for (auto& k : CastleKeys) k = Rand64();
  for (auto& k : EpKeys) k = Rand64();
}

int EnPassantFilePossible(int* file) {
  if (GamePly <= 0) return 0;
  const Move last = GameHistory[GamePly - 1].Move;
  if (MOVE_PIECE(last) != PAWN) return 0;
  const int from = MOVE_FROM(last), to = MOVE_TO(last);
  if (((from ^ to) & 8) != 0) return 0;
  const uint64_t pawns = thread_board.PieceBB[PAWN][thread_board.SideToMove];
  const int f = FileOf(to);
  uint64_t beside = 0;
  if (f > 0) beside |= 1ULL << (to - 1);
  if (f < 7) beside |= 1ULL << (to + 1);
  if ((pawns & beside) == 0) return 0;
  *file = f;
  return 1;
}

uint64_t PositionKey() {
  uint64_t k = thread_board.Key;
  int file;
  if (EnPassantFilePossible(&file)) k ^= EpKeys[file];
  return k ^ CastleKeys[thread_board.CastlingRights & 15];
}
