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

#include <initializer_list>

PawnHashEntry* PawnHashTable = nullptr;
int32_t PawnHashEntries = PAWN_HASH_DEFAULT_ENTRIES;

// thread_board.PawnEntry answers only while this is set: a pawn key can take
// any 64-bit value, so no key alone can mark the copy as empty.
static bool PawnEntryValid = false;

void InvalidatePawnEntry() { PawnEntryValid = false; }

// 0 for an empty file set, else the distance of its outer files plus one.
static int Span(int files) { return files ? ByteHighBit[files] - ByteLowBit[files] + 1 : 0; }

// Shelter file code of `colour` on file f: bit 2 when no enemy pawn is on the
// file; bits 0-1 the nearest own pawn on the own second (0), third (1) or
// fourth (2) rank, 3 otherwise.
static int ShelterFileCode(int colour, int f, uint64_t own, uint64_t enemy) {
  int code = (enemy & FileMask(f)) ? 0 : 4;
  int step;
  for (step = 0; step < 3; step++) {
    int rank = colour == WHITE ? 1 + step : 6 - step;
    if (own & FileMask(f) & RankMask(rank)) break;
  }
  return code | step;
}

// Storm sum of `attackers` pawns (colour `by`) on the files of `stormFiles`
// against the defender's pawns on `shelterFiles`.
static int StormSum(int by, uint64_t attackers, uint64_t defenders, uint64_t stormFiles,
                    uint64_t shelterFiles) {
  int32_t sum = 0;
  uint64_t ranks = by == BLACK ? (RankMask(1) | RankMask(2) | RankMask(3) | RankMask(4))
                               : (RankMask(3) | RankMask(4) | RankMask(5) | RankMask(6));
  uint64_t targets = defenders & shelterFiles;
  for (uint64_t set = attackers & stormFiles & ranks; set;) {
    int s = PopLowestBit(&set);
    int r = RankOf(s);
    int k = by == BLACK ? 4 - r : r - 3;
    int ahead = by == BLACK ? s - 8 : s + 8;
    int kind;
    if (PawnAttacks[by][s] & targets)
      kind = 0;  // lever
    else if (targets & Bit(ahead))
      kind = 1;  // blocked
    else
      kind = 2;  // free
    AddTo(sum, StormTable[kind][k]);
  }
  return sum;
}

static uint8_t SaturateByte(int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

void EvaluatePawnShelters() {
  const uint64_t wp = thread_board.PieceBB[PAWN][WHITE], bp = thread_board.PieceBB[PAWN][BLACK];
  const uint64_t filesAD = FILES_AC | FileMask(3);
  const uint64_t filesEH = FILES_FH | FileMask(4);
  for (int colour = WHITE; colour <= BLACK; colour++) {
    uint64_t own = colour == WHITE ? wp : bp, enemy = colour == WHITE ? bp : wp;
    int kingSide = ShelterFileCode(colour, 5, own, enemy) | ShelterFileCode(colour, 6, own, enemy) << 3 |
                   ShelterFileCode(colour, 7, own, enemy) << 6;
    int queenSide = ShelterFileCode(colour, 2, own, enemy) | ShelterFileCode(colour, 1, own, enemy) << 3 |
                    ShelterFileCode(colour, 0, own, enemy) << 6;
    int ks = Add32(ShelterPattern[kingSide], StormSum(colour ^ 1, enemy, own, filesEH, FILES_FH));
    int qs = Add32(ShelterPattern[queenSide], StormSum(colour ^ 1, enemy, own, filesAD, FILES_AC));
    int base = colour == WHITE ? SHELTER_WHITE_KING_SIDE : SHELTER_BLACK_KING_SIDE;
    thread_board.PawnEntry.Shelter[base] = SaturateByte(ks);
    thread_board.PawnEntry.Shelter[base + 1] = SaturateByte(qs);
  }
}

// Scores the pawns of one colour into the flank sums F and the common sum S
// (both Black-positive; White's terms enter negated) and fills the file sets.
static void ScorePawnsOf(int colour, uint32_t F[4], uint32_t& S) {
  PawnHashEntry& e = thread_board.PawnEntry;
  const uint64_t own = thread_board.PieceBB[PAWN][colour];
  const uint64_t enemy = thread_board.PieceBB[PAWN][colour ^ 1];
  const uint64_t all = own | enemy;
  const bool black = colour == BLACK;
  const int startRank = black ? 6 : 1;
  for (uint64_t set = own; set;) {
    int s = PopLowestBit(&set);
    int f = FileOf(s), r = RankOf(s);
    int ahead = black ? s - 8 : s + 8;
    int t = black ? s : 63 - s;           // index of the Black-oriented square tables
    int flankSq = black ? s : s ^ 56;     // index of FlankPieceSquare
    uint32_t sign = black ? 1u : uint32_t(-1);
    for (int k = 0; k < 4; k++) F[k] += sign * uint32_t(FlankPieceSquare[4][k][flankSq]);
    e.PawnFiles[colour] |= uint8_t(1 << f);

    // Own pawns on the neighbouring files on this rank or behind it, and the
    // enemy pawns on the neighbouring files strictly ahead.
    uint64_t ownRankOrBehind = black ? RanksAbove[s - 8] : RanksBelow[s + 8];
    uint64_t strictlyAhead = black ? RanksBelow[s] : RanksAbove[s];
    uint64_t neighbours = own & AdjacentFiles[s];
    uint64_t defenders = own & PawnAttacks[colour ^ 1][s];
    uint64_t attackers = enemy & PawnAttacks[colour][s];

    if ((neighbours & RankMask(r)) || defenders) S += sign * uint32_t(PawnConnected[t]);
    bool doubled = (own & (black ? FileAheadWhite[s] : FileAheadBlack[s])) != 0;
    bool isolated = neighbours == 0;
    bool backward = false;
    if (!isolated && !(neighbours & ownRankOrBehind)) {
      auto aheadBad = [&](int sq) { return (all & Bit(sq)) || (enemy & PawnAttacks[colour][sq]); };
      if (own & PawnAttacks[colour][s]) {
        backward = aheadBad(ahead) || attackers;
      } else if (r != startRank) {
        backward = true;
      } else {
        int twoAhead = black ? s - 16 : s + 16;
        int rank2 = black ? 4 : 3;
        bool escape = (neighbours & RankMask(rank2)) && !aheadBad(ahead) && !aheadBad(twoAhead);
        backward = escape ? attackers != 0 : true;
      }
    }
    bool open = (all & (black ? FileAheadBlack[s] : FileAheadWhite[s])) == 0;
    bool passed = open && !(enemy & PassedPawnMask[colour][s]);
    if (passed) e.PassedVector[colour] |= uint8_t(1 << f);
    bool candidate = open && !passed &&
                     PopCount(neighbours & ownRankOrBehind) >= PopCount(enemy & AdjacentFiles[s] & strictlyAhead) &&
                     PopCount(defenders) >= PopCount(attackers);

    // An advanced pawn blocked by an enemy pawn but supported from behind on a
    // file the enemy cannot contest.
    if ((black ? r < 3 : r > 4) && (enemy & Bit(ahead)) && !(enemy & PassedPawnMask[colour][ahead])) {
      uint64_t rankAndAhead = black ? RanksBelow[s + 8] : RanksAbove[s - 8];
      int behindRank = black ? r + 1 : r - 1;
      for (int dir : {1, -1}) {
        int g = f + dir;
        if (g < 0 || g > 7) continue;
        if (!(own & Bit(behindRank * 8 + g))) continue;
        if (enemy & FileMask(g) & rankAndAhead) continue;
        int beyond = g + dir;
        if (beyond >= 0 && beyond <= 7 && (enemy & FileMask(beyond) & rankAndAhead)) continue;
        S += sign * uint32_t(PawnBlockedAdvanced[t]);
        break;
      }
    }

    if (doubled) S -= sign * uint32_t(PawnDoubled[t]);
    // An isolated or backward pawn with no pawn in front is weaker, and its
    // file is marked for the rooks.
    auto weak = [&](const ScorePair* openTable, const ScorePair* closedTable) {
      if (open) {
        e.WeakFiles[colour] |= uint8_t(1 << f);
        S -= sign * uint32_t(openTable[t]);
      } else {
        S -= sign * uint32_t(closedTable[t]);
      }
    };
    if (isolated) weak(PawnIsolatedOpen, PawnIsolated);
    if (backward) weak(PawnBackwardOpen, PawnBackward);
    if (candidate) S += sign * uint32_t(PawnCandidate[t]);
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
      const PawnHashEntry& slot = PawnHashTable[uint32_t(key) % uint32_t(PawnHashEntries)];
      if (slot.Key == key) {
        e = slot;
        PawnEntryValid = true;
        found = true;
      }
    }
  }
  if (!found) {
    EvaluatePawnShelters();
    for (int c = 0; c < 2; c++) e.PassedVector[c] = e.PawnFiles[c] = e.WeakFiles[c] = 0;
    uint32_t F[4] = {0, 0, 0, 0}, S = 0;
    ScorePawnsOf(BLACK, F, S);
    ScorePawnsOf(WHITE, F, S);
    S += uint32_t(PawnSpan[Span(e.PawnFiles[BLACK])]) - uint32_t(PawnSpan[Span(e.PawnFiles[WHITE])]) +
         uint32_t(PasserSpan[Span(e.PassedVector[BLACK])]) - uint32_t(PasserSpan[Span(e.PassedVector[WHITE])]);
    for (int k = 0; k < 4; k++) e.Score[k] = ScorePair(F[k] + S);
    if (PawnHashEntries != 0 && PawnHashTable != nullptr) {
      e.Key = key;
      PawnHashTable[uint32_t(key) % uint32_t(PawnHashEntries)] = e;
      PawnEntryValid = true;
    } else {
      PawnEntryValid = false;
    }
  }
  thread_eval_info.PairScore =
      ScorePair(uint32_t(thread_eval_info.PairScore) + uint32_t(e.Score[thread_eval_info.KingFlanks[WHITE]]));
  for (int c = 0; c < 2; c++)
    thread_eval_info.PassedPawns[c] =
        (uint64_t(e.PassedVector[c]) * 0x0101010101010101ULL) & thread_board.PieceBB[PAWN][c];
}
