// The set of known tables: discovery along the tablebase path, the index by
// material signature, read-only mapping of table files, and the release of
// everything.
#pragma once
#include "tablebases/tb_format.h"

#include <cstdint>
#include <mutex>

constexpr int TBMAX_PIECE = 254;
constexpr int TBMAX_PAWN = 256;
constexpr int TB_KEY_BITS = 10;
constexpr int HSHMAX = 5;
constexpr int TB_NAME_SIZE = 256;
constexpr int DTZ_CACHE_SLOTS = 64;

// One slot of the signature index; a null Table marks a free slot.
struct TbKeySlot {
  uint64_t Signature;
  TbTableHead* Table;
};

// One slot of the DTZ cache: the table's own signature, its mirror, and the
// table (null when its load failed or the slot is unused).
struct DtzCacheSlot {
  uint64_t Key1;
  uint64_t Key2;
  TbTableHead* Table;
};

extern int TbIndexTablesBuilt;
extern char* TbDirText;
extern char** TbDirs;
extern int TbDirCount;
extern std::mutex* TbLoadMutex;
extern WdlPawnlessTable TbPawnlessRegistry[TBMAX_PIECE];
extern WdlPawnTable TbPawnRegistry[TBMAX_PAWN];
extern int TbPawnlessCount;
extern int TbPawnCount;
extern int TbMaxMen;
extern TbKeySlot TbKeyIndex[1 << TB_KEY_BITS][HSHMAX];
extern DtzCacheSlot DtzCache[DTZ_CACHE_SLOTS];

// Registers every table of up to six men found along `path` (directories
// separated by ';'); "" and "<empty>" register none.
void init_tablebases(const char* path);
// Unmaps and frees every table and the path copies.
void FreeTablebases();
void RegisterTable(const char* name);

// *mapping of a file that exists but cannot be mapped.
constexpr uint64_t TB_MAP_FAILED = ~uint64_t(0);
// Read-only view of the whole file "<dir>/<name><suffix>" of the first
// directory where it is a regular file that opens; the view's length goes
// to *mapping. Null when no directory has the file (*mapping 0) or when it
// cannot be mapped (*mapping TB_MAP_FAILED, after the message).
const uint8_t* MapTableFile(const char* name, const char* suffix, uint64_t* mapping);
void UnmapTableFile(const uint8_t* view, uint64_t mapping);
// Unmaps a DTZ table, frees its decoders and the record.
void FreeDtzTable(TbTableHead* table);

// Material signature of a men count array indexed by side * 8 + file kind
// (1 pawn .. 6 king; side 0 is the table's first side); mirror swaps sides.
uint64_t SignatureOfCounts(const int counts[16], int mirror);
// Registry record of a signature, or null.
TbTableHead* FindTable(uint64_t signature);
