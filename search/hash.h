// Transposition table and the memory of every hash-like table of the engine
// (transposition table, pawn hash, evaluation cache, repetition table).
#pragma once
#include "board/types.h"

#include <cstdint>

// HashEntry, packed (26 bytes; the 32-bit build rounds to 28):
//   offset  0  Key            u64  position key (men, en passant, castling; no side term)
//   offset  8  Data           u32  bits 0-20 move, 21-22 kind of the last bound written
//                                  (1 upper, 2 lower, 3 exact), 23 side to move,
//                                  30 mate threat; 0 = empty slot
//   offset 12  Upper          i16  upper bound (a winning mate relative to the node)
//   offset 14  Lower          i16  lower bound (a losing mate relative to the node)
//   offset 16  Exact          i16  exact score (mate scores relative to the node)
//   offset 18  Age            i16  SearchAge of the last store or probe hit
//   offset 20  UpperDepth     u8   depth of Upper in quarter plies + 12
//   offset 21  LowerDepth     u8   depth of Lower + 12
//   offset 22  ExactDepth     u8   depth of Exact + 12
//   offset 23  Flags          u8   bits 0-4 picker generation flags; 0x20 Upper,
//                                  0x40 Lower, 0x80 Exact valid
//   offset 24  MovesSearched  u8   moves searched at the node (replacement priority)
//   offset 25  (padding to 26, or to 28 in the 32-bit build)
#if UINTPTR_MAX == 0xffffffffu
#pragma pack(push, 4)
#else
#pragma pack(push, 2)
#endif
struct HashEntry {
  uint64_t Key;
  uint32_t Data;
  int16_t Upper;
  int16_t Lower;
  int16_t Exact;
  int16_t Age;
  uint8_t UpperDepth;
  uint8_t LowerDepth;
  uint8_t ExactDepth;
  uint8_t Flags;
  uint8_t MovesSearched;
};
#pragma pack(pop)

#if UINTPTR_MAX == 0xffffffffu
constexpr int HASH_ENTRY_SIZE = 28;
#else
constexpr int HASH_ENTRY_SIZE = 26;
#endif
static_assert(sizeof(HashEntry) == HASH_ENTRY_SIZE);

constexpr int HASH_UPPER = 1;
constexpr int HASH_LOWER = 2;
constexpr int HASH_EXACT = 3;
constexpr int HASH_FLAG_UPPER = 0x20;
constexpr int HASH_FLAG_LOWER = 0x40;
constexpr int HASH_FLAG_EXACT = 0x80;
constexpr uint32_t HASH_MOVE_MASK = 0x1fffff;
constexpr int DEFAULT_TRANS_TABLE_ENTRIES = 0x80000;
constexpr int MAX_HASH_MB = 1024;

extern HashEntry* TransTable;
extern int32_t TransTableEntries;
extern int16_t SearchAge;
extern int64_t HashFullCount;
extern int32_t HashBoundFound;
extern int32_t HashBoundDepth;
extern int32_t HashBoundScore;
extern int32_t HashScoreHint;
extern int16_t HashGenFlags;

void AllocHashTables();
void AllocTransTable();
void AllocPawnHash();
void AllocEvalCache();
void AllocRepetitionTable();
void ClearTransTable();
void ClearPawnHash();
void ClearEvalCache();
void FreeHashTables();
void SetHashSizeMb(int mb);
void SetPawnHashSizeMb(int mb);

// Memory helpers shared by the table allocators: a block or the end of the
// program, zeroing with the first key set to all ones, megabytes to entries.
void* AllocTable(uint64_t bytes);
void ClearKeyedTable(void* table, uint64_t bytes);
int64_t EntriesForMb(int mb, int entrySize);

// The key under which the current position is stored (men, en passant when a
// pawn stands beside a double-stepped pawn, castling rights).
uint64_t HashPositionKey();
// Starts loading the transposition bucket and the evaluation-cache slot that
// the position after move m (of the side to move) will probe, and its
// pawn-hash slot when m moves or takes a pawn, so that the child finds them
// in the processor's cache. No effect on the search.
void PrefetchBucketAfter(Move m);
// First entry of the bucket of key for the side to move, or nullptr when the
// table is off. The bucket is the four entries from there on.
HashEntry* HashBucket(uint64_t key);
// The entry stored for the current position (its key and side to move), or
// nullptr when the table holds none.
HashEntry* FindHashEntry();

// A score as the table keeps it: a mate or a tablebase result counted from
// the node at Ply rather than from the root, whatever kind of bound it is.
// Ordinary scores pass unchanged.
int ScoreToTable(int score);
// A stored score read back at Ply: a mate or tablebase result counted from
// the root again, unless it lies farther beyond the node than the fifty-move
// counter lets the game go; then it is the largest ordinary score of its
// sign. Ordinary scores pass unchanged.
int ScoreFromTable(int stored);

int ProbeHash(int depth, int& alpha, int beta, int& mateThreat, int& move, int& nullAllowed,
              int& cut, int exactOnly);
int ProbeHashQuiesce(int qdepth, int& alpha, int beta, int& move, int& cut, int exactOnly);
void StoreHash(int depth, int move, int score, int kind, int mateThreat, int genFlags, int movesSearched);
// Entries claimed in the current search per thousand entries ("hashfull").
int HashFullPermill();
