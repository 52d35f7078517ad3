// The evaluation's front door: Evaluate with its lazy material cut, the
// evaluation cache and the fifty-move scaling; the scratch record of the
// evaluation and the step that loads the material information.
#pragma once
#include "board/types.h"
#include "eval/wrap32.h"

#include <cstddef>
#include <cstdint>

// The evaluation's scratch record. EvaluatePosition clears it at its start,
// all but the fields from KingFlanks on, which each evaluation sets before it
// reads them; between evaluations it keeps the last values for the search
// and "evl". [2] arrays are indexed by colour (WHITE, BLACK).
struct EvalInfo {
  int32_t FinalScore;           // blended score, Black-positive, before sign and tempo
  ScorePair PairScore;          // phase-blended terms, Black-positive
  int32_t KingTerms[2];         // king-safety terms for that colour
  int32_t PasserTerms[2];       // endgame-weighted terms for that colour
  int32_t ToMoveBonus[2];       // counted only when that colour is to move
  uint64_t QueenAttacksBy[2];
  uint64_t KnightAttacksBy[2];
  uint64_t BishopAttacksBy[2];
  uint64_t RookAttacksBy[2];
  uint64_t SafeZoneSquares[2];
  int32_t danger[2];            // attack strength on the enemy king, 0..127 after use
  int32_t shelter_penalty[2];   // shelter index 0..63 of that colour's king
  int32_t ENDING[2];            // nonzero: that colour's king needs no shelter
  int32_t MaterialScore;        // Material[BLACK] - Material[WHITE] + imbalance
  int32_t SideIndependent;      // 1 while no term depends on the side to move
  int32_t Cacheable;            // 1 while the result may be cached
  int32_t BlendedScore;
  int32_t TempoSwing;           // other side to move scores TempoSwing - score
  int32_t AttackUnits[2];
  uint64_t AttackedBy[2];       // every square attacked by that colour
  uint64_t PassedPawns[2];
  int32_t CannotWin[2];
  // Set by the evaluation before it reads them; read by nothing else.
  int32_t KingFlanks[2];        // king-flank configuration 0..3 of each colour's view
  int32_t Development[2];
  int32_t BlackThreats;
  int32_t WhiteThreats;
  uint64_t BlackPawnAttacks;
  uint64_t WhitePawnAttacks;
  uint64_t BlockedPawns[2];
  uint64_t KingZone[2];
  uint64_t MinorAttacksBy[2];
  uint64_t RookCheckSquares[2];
  uint64_t BishopCheckSquares[2];
  uint64_t KnightCheckSquares[2];
};
// The bytes that EvaluatePosition clears: every field before KingFlanks.
constexpr size_t EVAL_INFO_CLEARED = offsetof(EvalInfo, KingFlanks);

extern EvalInfo thread_eval_info;

// EvalCacheEntry, packed (32 bytes):
//   offset  0  Key            u64  thread_board.Key ^ CastleKeys[CastlingRights]
//   offset  8  AttackedBy[2]  u64  WHITE, BLACK
//   offset 24  Score[2]       i16  with WHITE / BLACK to move; -32700 = empty
//   offset 28  MaterialScore  i16
//   offset 30  (padding)
struct EvalCacheEntry {
  uint64_t Key;
  uint64_t AttackedBy[2];
  int16_t Score[2];
  int16_t MaterialScore;
  int16_t Padding;
};
static_assert(sizeof(EvalCacheEntry) == 32);

constexpr int32_t EVAL_CACHE_DEFAULT_ENTRIES = 0x80000;
constexpr int EVAL_SCORE_EMPTY = -32700;

// Allocated, cleared and freed with the other hash tables.
extern EvalCacheEntry* EvalCache;
extern int32_t EvalCacheEntries;

// Slot of a cache key: low 32 bits, unsigned, modulo the number of entries.
inline uint32_t EvalCacheIndex(uint64_t key) {
  uint32_t low = uint32_t(key);
  return EvalCacheEntries == EVAL_CACHE_DEFAULT_ENTRIES ? (low & (EVAL_CACHE_DEFAULT_ENTRIES - 1))
                                                        : low % uint32_t(EvalCacheEntries);
}

// Score of thread_board for the side to move in centipawns: lazy cut, cache,
// full evaluation, then the fifty-move scaling.
int Evaluate();

// The full evaluation; *score is -32700 on entry and the score for the side
// to move on return.
void EvaluatePosition(int* score);

// Phases, king-safety weights and ENDING flags of the current material
// configuration (from the material table, or computed when it has no entry).
void LoadMaterialInfo();

// ScorePair helpers.
inline int BlendScorePair(ScorePair v, int phase) {
  return Add32(Mul32(ScorePairMg(v), 256 - phase), Mul32(ScorePairEg(v), phase)) >> 8;
}
