// Pawn structure: connected, doubled, isolated, backward, passed, candidate
// and advanced blocked pawns, file spans, and the shelter codes of both kings'
// wings. Everything here depends on the pawns alone, so results are cached
// per pawn key.
#include "eval/pawns.h"

#include "board/attacks.h"
#include "board/position.h"
#include "eval/evaluate.h"
#include "eval/params.h"
#include "eval/pawn_entry.h"
#include "eval/setup_tables.h"
#include "eval/squares.h"
#include "eval/wrap32.h"

#include <array>
#include <initializer_list>

PawnHashEntry* PawnHashTable = nullptr;
int32_t PawnHashEntries = PAWN_HASH_DEFAULT_ENTRIES;
TableDivisor PawnHashDivisor;

// thread_board.PawnEntry answers only while this is set: a pawn key can take
// any 64-bit value, so no key alone can mark the copy as empty.
static bool PawnEntryValid = false;

void InvalidatePawnEntry() { PawnEntryValid = false; }

// The files of a set as a byte (bit f for file f).
constexpr int FilesOf(uint64_t x) {
  x |= x >> 32;
  x |= x >> 16;
  x |= x >> 8;
  return int(x & 0xff);
}

// 0 for an empty file set, else the distance of its outer files plus one.
constexpr auto SpanOfFiles = [] {
  std::array<uint8_t, 256> span{};
  for (int files = 1; files < 256; files++) {
    int lo = 0, hi = 7;
    while (!(files >> lo & 1)) lo++;
    while (!(files >> hi & 1)) hi--;
    span[files] = uint8_t(hi - lo + 1);
  }
  return span;
}();

// Shelter codes of a wing of three files, three bits per file: bits 0-1 the
// nearest own pawn on the own second (0), third (1) or fourth (2) rank, 3
// otherwise; bit 2 set when no enemy pawn is on the file. The king side
// reads f g h, the queen side c b a, the first file lowest.
// OwnShelterCode: bits 0-1 of the three files from an index holding the
// wing's files (the wing's lowest file lowest) on the own second rank in bits
// 0-2, third rank in bits 3-5 and fourth rank in bits 6-8.
// EnemyShelterCode: bit 2 of the three files from the wing's files without
// an enemy pawn (the lowest file lowest).
constexpr auto MakeOwnShelterCode(bool reversed) {
  std::array<uint16_t, 512> code{};
  for (int index = 0; index < 512; index++)
    for (int file = 0; file < 3; file++) {
      const int nearest = (index >> file & 1) ? 0 : (index >> (3 + file) & 1) ? 1 : (index >> (6 + file) & 1) ? 2 : 3;
      code[index] |= uint16_t(nearest << (3 * (reversed ? 2 - file : file)));
    }
  return code;
}
constexpr auto MakeEnemyShelterCode(bool reversed) {
  std::array<uint16_t, 8> code{};
  for (int files = 0; files < 8; files++)
    for (int file = 0; file < 3; file++)
      if (files >> file & 1) code[files] |= uint16_t(4 << (3 * (reversed ? 2 - file : file)));
  return code;
}
constexpr auto OwnShelterCodeKing = MakeOwnShelterCode(false), OwnShelterCodeQueen = MakeOwnShelterCode(true);
constexpr auto EnemyShelterCodeKing = MakeEnemyShelterCode(false), EnemyShelterCodeQueen = MakeEnemyShelterCode(true);

// The index of OwnShelterCode for colour C's wing starting on `firstFile`.
template <int C, int firstFile>
constexpr int OwnShelterIndex(uint64_t own) {
  // Rank bytes of the own second, third and fourth ranks.
  constexpr int r2 = C == WHITE ? 1 : 6, r3 = C == WHITE ? 2 : 5, r4 = C == WHITE ? 3 : 4;
  return int((own >> (8 * r2 + firstFile)) & 7) | int((own >> (8 * r3 + firstFile - 3)) & 0x38) |
         int((own >> (8 * r4 + firstFile - 6)) & 0x1c0);
}

// Shelter codes of colour C's two wings.
template <int C>
static void ShelterWingCodes(uint64_t own, int enemyFiles, int* kingSide, int* queenSide) {
  const int open = ~enemyFiles;
  *kingSide = OwnShelterCodeKing[OwnShelterIndex<C, 5>(own)] | EnemyShelterCodeKing[(open >> 5) & 7];
  *queenSide = OwnShelterCodeQueen[OwnShelterIndex<C, 0>(own)] | EnemyShelterCodeQueen[open & 7];
}

static uint8_t SaturateByte(int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// Adds StormTable[kind][advance] of every pawn of `set` (pawns of colour `by`
// on their storm ranks) to *sum.
template <int by>
static void AddStorm(uint64_t set, const int32_t* row, int32_t* sum) {
  for (; set; set &= set - 1) {
    const int r = RankOf(LowestBit(set));
    AddTo(*sum, row[by == BLACK ? 4 - r : r - 3]);
  }
}

// Shelter bytes of colour C: the wing pattern plus the storm of the enemy
// pawns on ranks 3-6 of the enemy's advance. The storm of the king side
// (files e-h) is aimed at the shelter pawns on f-h, that of the queen side
// (a-d) at those on a-c. An enemy pawn is a lever when it attacks one of
// them, blocked when one stands right in front of it, free otherwise; the
// three classes are found for all pawns at once.
template <int C>
static void ShelterBytes(uint64_t own, uint64_t enemy, int enemyFiles, uint8_t* out) {
  constexpr int by = C ^ 1;
  constexpr uint64_t filesAD = FILES_AC | FileMask(3), filesEH = FILES_FH | FileMask(4);
  constexpr uint64_t ranks = by == BLACK ? (RankMask(1) | RankMask(2) | RankMask(3) | RankMask(4))
                                         : (RankMask(3) | RankMask(4) | RankMask(5) | RankMask(6));
  int kingSide, queenSide;
  ShelterWingCodes<C>(own, enemyFiles, &kingSide, &queenSide);
  const uint64_t kingTargets = own & FILES_FH, queenTargets = own & FILES_AC;
  // Squares from which a pawn of `by` attacks, or stands right behind, a set.
  auto attackFrom = [](uint64_t x) {
    return by == BLACK ? ((x & ~FILE_A) << 7) | ((x & ~FILE_H) << 9) : ((x & ~FILE_H) >> 7) | ((x & ~FILE_A) >> 9);
  };
  auto behind = [](uint64_t x) { return by == BLACK ? x << 8 : x >> 8; };
  const uint64_t storm = enemy & ranks;
  int32_t ks = ShelterPattern[kingSide], qs = ShelterPattern[queenSide];
  // Many wings see no storm at all.
  if (storm) {
    const uint64_t lever = storm & ((filesEH & attackFrom(kingTargets)) | (filesAD & attackFrom(queenTargets)));
    const uint64_t blocked = storm & ~lever & behind(kingTargets | queenTargets);
    const uint64_t free = storm & ~lever & ~blocked;
    if (storm & filesEH) {
      AddStorm<by>(lever & filesEH, StormTable[0], &ks);
      AddStorm<by>(blocked & filesEH, StormTable[1], &ks);
      AddStorm<by>(free & filesEH, StormTable[2], &ks);
    }
    if (storm & filesAD) {
      AddStorm<by>(lever & filesAD, StormTable[0], &qs);
      AddStorm<by>(blocked & filesAD, StormTable[1], &qs);
      AddStorm<by>(free & filesAD, StormTable[2], &qs);
    }
  }
  out[0] = SaturateByte(ks);
  out[1] = SaturateByte(qs);
}

// The four shelter bytes from both colours' pawns and pawn files.
static void ShelterBytesOfBoth(int whiteFiles, int blackFiles) {
  const uint64_t wp = thread_board.PieceBB[PAWN][WHITE], bp = thread_board.PieceBB[PAWN][BLACK];
  ShelterBytes<WHITE>(wp, bp, blackFiles, &thread_board.PawnEntry.Shelter[SHELTER_WHITE_KING_SIDE]);
  ShelterBytes<BLACK>(bp, wp, whiteFiles, &thread_board.PawnEntry.Shelter[SHELTER_BLACK_KING_SIDE]);
}

void EvaluatePawnShelters() {
  ShelterBytesOfBoth(FilesOf(thread_board.PieceBB[PAWN][WHITE]), FilesOf(thread_board.PieceBB[PAWN][BLACK]));
}

// Set helpers of the pawn scan, seen from colour C: Up moves one rank toward
// the enemy, FillUp / FillDown add every square above / below a set on its
// file, Sideways gives the squares beside a set on the same rank.
template <int C> constexpr uint64_t Up(uint64_t x) { return C == WHITE ? x << 8 : x >> 8; }
template <int C> constexpr uint64_t Down(uint64_t x) { return C == WHITE ? x >> 8 : x << 8; }
template <int C> constexpr uint64_t FillUp(uint64_t x) {
  if (C == WHITE) {
    x |= x << 8;
    x |= x << 16;
    return x | x << 32;
  }
  x |= x >> 8;
  x |= x >> 16;
  return x | x >> 32;
}
template <int C> constexpr uint64_t FillDown(uint64_t x) { return FillUp<C ^ 1>(x); }
constexpr uint64_t Sideways(uint64_t x) { return ((x & ~FILE_H) << 1) | ((x & ~FILE_A) >> 1); }

// The squares strictly ahead of each colour's pawns on their files (front)
// and strictly behind them (rear), each in its own colour's direction of
// advance; the classes of both colours' pawns read them.
struct PawnSpans {
  uint64_t front[2], rear[2];
};

// Scores the pawns of colour C into the flank sums F and the common sum S
// (both Black-positive; White's terms enter negated) and fills the file sets.
// The pawn classes (connected, doubled, isolated, open, passed) are found for
// all pawns at once; only the rarer tests (backward, candidate, advanced
// blocked) look at single pawns.
template <int C>
static void ScorePawnsOf(const PawnSpans& spans, uint32_t F[4], uint32_t& S) {
  PawnHashEntry& e = thread_board.PawnEntry;
  const uint64_t own = thread_board.PieceBB[PAWN][C];
  const uint64_t enemy = thread_board.PieceBB[PAWN][C ^ 1];
  const uint64_t all = own | enemy;
  constexpr bool black = C == BLACK;
  constexpr int startRank = black ? 6 : 1;
  constexpr uint32_t sign = black ? 1u : uint32_t(-1);
  auto T = [](int s) { return black ? s : 63 - s; };  // index of the Black-oriented square tables

  // 1. Flank piece-square sums.
  uint32_t flanks[4] = {0, 0, 0, 0};
  for (uint64_t set = own; set;) {
    const ScorePair* v = PawnFlankSquare[black ? PopLowestBit(&set) : PopLowestBit(&set) ^ 56];
    for (int k = 0; k < 4; k++) flanks[k] += uint32_t(v[k]);
  }
  for (int k = 0; k < 4; k++) F[k] += sign * flanks[k];

  // 2. Classes of all pawns: a neighbour on its rank or a defender
  // (connected), an own pawn behind it (doubled), no own pawn on a
  // neighbouring file (isolated), no pawn ahead on its file (open), and no
  // enemy pawn ahead on its own or a neighbouring file (passed).
  const uint64_t ownAttacks = Up<C>(Sideways(own));
  const uint64_t connected = own & (Sideways(own) | ownAttacks);
  const uint64_t doubled = own & spans.front[C];
  const uint64_t ownFiles = own | spans.front[C] | spans.rear[C];
  e.PawnFiles[C] = uint8_t(ownFiles);
  const uint64_t isolated = own & ~Sideways(ownFiles);
  // Squares behind an enemy pawn, seen in C's direction, are ahead of it in
  // the enemy's.
  const uint64_t enemySpan = spans.front[C ^ 1];
  const uint64_t open = own & ~(spans.rear[C] | enemySpan);
  const uint64_t passed = open & ~(enemySpan | Sideways(enemySpan));
  e.PassedVector[C] = uint8_t(FilesOf(passed));
  // Pawns with no own pawn on a neighbouring file on their rank or behind.
  const uint64_t unsupported = own & ~isolated & ~Sideways(own | spans.front[C]);

  for (uint64_t set = connected; set;) S += sign * uint32_t(PawnConnected[T(PopLowestBit(&set))]);
  for (uint64_t set = doubled; set;) S -= sign * uint32_t(PawnDoubled[T(PopLowestBit(&set))]);

  // 3. Backward pawns among the unsupported ones.
  uint64_t backward = 0;
  for (uint64_t set = unsupported; set;) {
    const int s = PopLowestBit(&set);
    const int ahead = black ? s - 8 : s + 8;
    const uint64_t attackers = enemy & PawnAttacks[C][s];
    auto aheadBad = [&](int sq) { return (all & Bit(sq)) || (enemy & PawnAttacks[C][sq]); };
    bool isBackward;
    if (own & PawnAttacks[C][s]) {
      isBackward = aheadBad(ahead) || attackers;
    } else if (RankOf(s) != startRank) {
      isBackward = true;
    } else {
      const int twoAhead = black ? s - 16 : s + 16;
      constexpr int rank2 = black ? 4 : 3;
      const bool escape =
          (own & AdjacentFiles[s] & RankMask(rank2)) && !aheadBad(ahead) && !aheadBad(twoAhead);
      isBackward = escape ? attackers != 0 : true;
    }
    if (isBackward) backward |= Bit(s);
  }

  // 4. Candidates: open, not passed, with at least as many own pawns beside
  // or behind as enemy pawns ahead beside, and as many defenders as attackers.
  for (uint64_t set = open & ~passed & ~isolated; set;) {
    const int s = PopLowestBit(&set);
    const uint64_t ownRankOrBehind = black ? RanksAbove[s - 8] : RanksBelow[s + 8];
    const uint64_t strictlyAhead = black ? RanksBelow[s] : RanksAbove[s];
    const uint64_t neighbours = own & AdjacentFiles[s];
    if (PopCount(neighbours & ownRankOrBehind) >= PopCount(enemy & AdjacentFiles[s] & strictlyAhead) &&
        PopCount(own & PawnAttacks[C ^ 1][s]) >= PopCount(enemy & PawnAttacks[C][s]))
      S += sign * uint32_t(PawnCandidate[T(s)]);
  }

  // 5. An advanced pawn blocked by an enemy pawn but supported from behind on
  // a file the enemy cannot contest.
  constexpr uint64_t advanced = black ? RankMask(1) | RankMask(2) : RankMask(5) | RankMask(6);
  for (uint64_t set = own & advanced & Down<C>(enemy); set;) {
    const int s = PopLowestBit(&set);
    const int f = FileOf(s), r = RankOf(s);
    const int ahead = black ? s - 8 : s + 8;
    if (enemy & PassedPawnMask[C][ahead]) continue;
    const uint64_t rankAndAhead = black ? RanksBelow[s + 8] : RanksAbove[s - 8];
    const int behindRank = black ? r + 1 : r - 1;
    for (int dir : {1, -1}) {
      int g = f + dir;
      if (g < 0 || g > 7) continue;
      if (!(own & Bit(behindRank * 8 + g))) continue;
      if (enemy & FileMask(g) & rankAndAhead) continue;
      int beyond = g + dir;
      if (beyond >= 0 && beyond <= 7 && (enemy & FileMask(beyond) & rankAndAhead)) continue;
      S += sign * uint32_t(PawnBlockedAdvanced[T(s)]);
      break;
    }
  }

  // 6. Isolated and backward pawns; with no pawn in front they are weaker,
  // and their file is marked for the rooks.
  for (uint64_t set = isolated & open; set;) S -= sign * uint32_t(PawnIsolatedOpen[T(PopLowestBit(&set))]);
  for (uint64_t set = isolated & ~open; set;) S -= sign * uint32_t(PawnIsolated[T(PopLowestBit(&set))]);
  for (uint64_t set = backward & open; set;) S -= sign * uint32_t(PawnBackwardOpen[T(PopLowestBit(&set))]);
  for (uint64_t set = backward & ~open; set;) S -= sign * uint32_t(PawnBackward[T(PopLowestBit(&set))]);
  e.WeakFiles[C] = uint8_t(FilesOf((isolated | backward) & open));
}

// Scores the pawns of thread_board into PawnEntry and stores it in the pawn
// hash when there is one. Kept apart from EvaluatePawns so that the common
// case, an entry that is already known, runs without the registers and the
// stack frame this needs.
__attribute__((noinline)) static void ComputePawnEntry(PawnHashEntry& e, uint64_t key) {
  uint32_t F[4] = {0, 0, 0, 0}, S = 0;
  const uint64_t wp = thread_board.PieceBB[PAWN][WHITE], bp = thread_board.PieceBB[PAWN][BLACK];
  PawnSpans spans;
  spans.front[WHITE] = FillUp<WHITE>(Up<WHITE>(wp));
  spans.rear[WHITE] = FillDown<WHITE>(Down<WHITE>(wp));
  spans.front[BLACK] = FillUp<BLACK>(Up<BLACK>(bp));
  spans.rear[BLACK] = FillDown<BLACK>(Down<BLACK>(bp));
  ScorePawnsOf<BLACK>(spans, F, S);
  ScorePawnsOf<WHITE>(spans, F, S);
  ShelterBytesOfBoth(e.PawnFiles[WHITE], e.PawnFiles[BLACK]);
  S += uint32_t(PawnSpan[SpanOfFiles[e.PawnFiles[BLACK]]]) - uint32_t(PawnSpan[SpanOfFiles[e.PawnFiles[WHITE]]]) +
       uint32_t(PasserSpan[SpanOfFiles[e.PassedVector[BLACK]]]) - uint32_t(PasserSpan[SpanOfFiles[e.PassedVector[WHITE]]]);
  for (int k = 0; k < 4; k++) e.Score[k] = ScorePair(F[k] + S);
  if (PawnHashEntries != 0 && PawnHashTable != nullptr) {
    e.Key = key;
    PawnHashSlot(key) = e;
    PawnEntryValid = true;
  } else {
    PawnEntryValid = false;
  }
}

void EvaluatePawns() {
  PawnHashEntry& e = thread_board.PawnEntry;
  const uint64_t key = thread_board.PawnKey;
  bool found = false;
  if (PawnHashEntries != 0 && PawnHashTable != nullptr) {
    if (PawnEntryValid && e.Key == key) {
      found = true;
    } else {
      const PawnHashEntry& slot = PawnHashSlot(key);
      if (slot.Key == key) {
        e = slot;
        PawnEntryValid = true;
        found = true;
      }
    }
  }
  if (!found) ComputePawnEntry(e, key);
  thread_eval_info.PairScore =
      ScorePair(uint32_t(thread_eval_info.PairScore) + uint32_t(e.Score[thread_eval_info.KingFlanks[WHITE]]));
  for (int c = 0; c < 2; c++)
    thread_eval_info.PassedPawns[c] =
        (uint64_t(e.PassedVector[c]) * 0x0101010101010101ULL) & thread_board.PieceBB[PAWN][c];
}
