// Table registry: discovery of the table files along the path list, the
// signature index, file mapping and release.
#include "tablebases/tb_registry.h"

#include "board/types.h"
#include "board/zobrist.h"
#include "os/memory.h"
#include "os/messages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int TbIndexTablesBuilt = 0;
char* TbDirText = nullptr;
char** TbDirs = nullptr;
int TbDirCount = 0;
std::mutex* TbLoadMutex = nullptr;
WdlPawnlessTable TbPawnlessRegistry[TBMAX_PIECE];
WdlPawnTable TbPawnRegistry[TBMAX_PAWN];
int TbPawnlessCount = 0;
int TbPawnCount = 0;
int TbMaxMen = 0;
TbKeySlot TbKeyIndex[1 << TB_KEY_BITS][HSHMAX];
DtzCacheSlot DtzCache[DTZ_CACHE_SLOTS];

// Engine piece code of a file kind (1 pawn .. 6 king).
static constexpr int EngineCodeOfKind[7] = {NO_PIECE, PAWN, KNIGHT, BISHOP, ROOK, QUEEN, KING};

// Zero-length files cannot be mapped; they get this empty view so that the
// header check refuses them like any damaged file.
static const uint8_t EmptyView[8] = {0};

uint64_t SignatureOfCounts(const int counts[16], int mirror) {
  uint64_t sig = 0;
  for (int colour = 0; colour < 2; colour++) {
    int side = mirror ? 1 - colour : colour;
    for (int kind = 1; kind <= 5; kind++) sig ^= ZobristKeys[colour][EngineCodeOfKind[kind]][counts[side * 8 + kind]];
  }
  return sig;
}

TbTableHead* FindTable(uint64_t signature) {
  TbKeySlot* bucket = TbKeyIndex[signature >> (64 - TB_KEY_BITS)];
  for (int i = 0; i < HSHMAX; i++)
    if (bucket[i].Table && bucket[i].Signature == signature) return bucket[i].Table;
  return nullptr;
}

// Writes "<dir>/<name><suffix>" of directory dir into path (TB_NAME_SIZE
// bytes); 0 when it does not fit, and no such file is looked for.
static int TableFilePath(char* path, int dir, const char* name, const char* suffix) {
  const int len = snprintf(path, TB_NAME_SIZE, "%s/%s%s", TbDirs[dir], name, suffix);
  return len >= 0 && len < TB_NAME_SIZE;
}

// 1 when a directory of the path has the file as a regular file that opens.
// Only regular files count: a FIFO would block the reads, a directory
// cannot be mapped.
static int TableFileExists(const char* name, const char* suffix) {
  char path[TB_NAME_SIZE];
  for (int i = 0; i < TbDirCount; i++)
    if (TableFilePath(path, i, name, suffix) && CanReadRegularFile(path)) return 1;
  return 0;
}

// A file that cannot be mapped only disables its table: the engine goes on
// without it, and later directories are not searched for another copy.
const uint8_t* MapTableFile(const char* name, const char* suffix, uint64_t* mapping) {
  *mapping = 0;
  char path[TB_NAME_SIZE];
  for (int i = 0; i < TbDirCount; i++) {
    if (!TableFilePath(path, i, name, suffix)) continue;
    const uint8_t* view;
    uint64_t size;
    int error;
    switch (MapReadOnlyFile(path, &view, &size, &error)) {
      case MAP_NO_FILE: continue;
      case MAP_NO_SIZE:
        PrintMessage("CreateFileMapping() failed.");
        *mapping = TB_MAP_FAILED;
        return nullptr;
      case MAP_NO_VIEW:
        PrintMessage("MapViewOfFile() failed, name = %s%s, error = %lu.", name, suffix, (unsigned long)error);
        *mapping = TB_MAP_FAILED;
        return nullptr;
    }
    if (size == 0) return EmptyView;
    *mapping = size;
    return view;
  }
  return nullptr;
}

void UnmapTableFile(const uint8_t* view, uint64_t mapping) {
  if (view != EmptyView) UnmapFile(view, mapping);
}

static void FreeDecoderPtr(TbDecoder*& d) {
  free(d);
  d = nullptr;
}

void FreeDtzTable(TbTableHead* table) {
  if (!table) return;
  UnmapTableFile(table->View, table->Mapping);
  table->View = nullptr;
  if (table->HasPawns) {
    auto* t = static_cast<DtzPawnTable*>(table);
    for (auto& g : t->Files) FreeDecoderPtr(g.Decoder);
    free(t);
  } else {
    auto* t = static_cast<DtzPawnlessTable*>(table);
    FreeDecoderPtr(t->Decoder);
    free(t);
  }
}

// Enters a record under a signature in the first free slot of its bucket.
static void IndexTable(uint64_t signature, TbTableHead* table) {
  TbKeySlot* bucket = TbKeyIndex[signature >> (64 - TB_KEY_BITS)];
  for (int i = 0; i < HSHMAX; i++)
    if (!bucket[i].Table) {
      bucket[i].Signature = signature;
      bucket[i].Table = table;
      return;
    }
  PrintMessage("HSHMAX too low!");
  exit(1);
}

void RegisterTable(const char* name) {
  // 1. The WDL file must exist.
  if (!TableFileExists(name, ".rtbw")) return;
  // 2. Men of the name by side and kind.
  int counts[16] = {0};
  int side = 0;
  for (const char* c = name; *c; c++) {
    int kind = 0;
    switch (*c) {
      case 'K': kind = 6; break;
      case 'Q': kind = 5; break;
      case 'R': kind = 4; break;
      case 'B': kind = 3; break;
      case 'N': kind = 2; break;
      case 'P': kind = 1; break;
      case 'v': side = 1; break;
    }
    if (kind) counts[side * 8 + kind]++;
  }
  // 3. Signatures.
  uint64_t sig = SignatureOfCounts(counts, 0);
  uint64_t mirrored = SignatureOfCounts(counts, 1);
  // 4-6. The record.
  TbTableHead* head;
  int men = 0;
  for (int i = 0; i < 16; i++) men += counts[i];
  if (counts[1] + counts[9] == 0) {
    if (TbPawnlessCount >= TBMAX_PIECE) {
      PrintMessage("TBMAX_PIECE limit too low!");
      exit(1);
    }
    WdlPawnlessTable* t = &TbPawnlessRegistry[TbPawnlessCount++];
    *t = WdlPawnlessTable{};
    int singles = 0, smallest = 0;
    for (int i = 0; i < 16; i++) {
      if (counts[i] == 1) singles++;
      if (counts[i] > 1 && (smallest == 0 || counts[i] < smallest)) smallest = counts[i];
    }
    t->EncodingType = uint8_t(singles >= 3 ? 0 : singles == 2 ? 2 : 1 + smallest);
    head = t;
  } else {
    if (TbPawnCount >= TBMAX_PAWN) {
      PrintMessage("TBMAX_PAWN limit too low!");
      exit(1);
    }
    WdlPawnTable* t = &TbPawnRegistry[TbPawnCount++];
    *t = WdlPawnTable{};
    int white = counts[1], black = counts[9];
    bool blackLeads = black > 0 && (white == 0 || black < white);
    t->Pawns[0] = uint8_t(blackLeads ? black : white);
    t->Pawns[1] = uint8_t(blackLeads ? white : black);
    head = t;
  }
  head->Ready = 0;
  head->MenCount = uint8_t(men);
  head->Signature = sig;
  head->Symmetric = sig == mirrored;
  head->HasPawns = counts[1] + counts[9] > 0;
  if (men > TbMaxMen) TbMaxMen = men;
  // 7. The index.
  IndexTable(sig, head);
  if (mirrored != sig) IndexTable(mirrored, head);
}

// Every table name of up to six men, in eight families.
static void RegisterAllNames() {
  static const char L[] = "QRBNP";
  char name[16];
  for (int x = 0; x < 5; x++) {
    snprintf(name, sizeof name, "K%cvK", L[x]);
    RegisterTable(name);
  }
  for (int x = 0; x < 5; x++)
    for (int y = x; y < 5; y++) {
      snprintf(name, sizeof name, "K%cvK%c", L[x], L[y]);
      RegisterTable(name);
    }
  for (int x = 0; x < 5; x++)
    for (int y = x; y < 5; y++) {
      snprintf(name, sizeof name, "K%c%cvK", L[x], L[y]);
      RegisterTable(name);
    }
  for (int x = 0; x < 5; x++)
    for (int y = x; y < 5; y++)
      for (int z = 0; z < 5; z++) {
        snprintf(name, sizeof name, "K%c%cvK%c", L[x], L[y], L[z]);
        RegisterTable(name);
      }
  for (int x = 0; x < 5; x++)
    for (int y = x; y < 5; y++)
      for (int z = y; z < 5; z++) {
        snprintf(name, sizeof name, "K%c%c%cvK", L[x], L[y], L[z]);
        RegisterTable(name);
      }
  for (int x = 0; x < 5; x++)
    for (int y = x; y < 5; y++)
      for (int z = x; z < 5; z++)
        for (int w = z; w < 5; w++) {
          if (z == x && w < y) continue;
          snprintf(name, sizeof name, "K%c%cvK%c%c", L[x], L[y], L[z], L[w]);
          RegisterTable(name);
        }
  for (int x = 0; x < 5; x++)
    for (int y = x; y < 5; y++)
      for (int z = y; z < 5; z++)
        for (int w = 0; w < 5; w++) {
          snprintf(name, sizeof name, "K%c%c%cvK%c", L[x], L[y], L[z], L[w]);
          RegisterTable(name);
        }
  for (int x = 0; x < 5; x++)
    for (int y = x; y < 5; y++)
      for (int z = y; z < 5; z++)
        for (int w = z; w < 5; w++) {
          snprintf(name, sizeof name, "K%c%c%c%cvK", L[x], L[y], L[z], L[w]);
          RegisterTable(name);
        }
}

// Empties the signature index and the DTZ cache.
static void ClearIndexes() {
  TbKeySlot* slots = &TbKeyIndex[0][0];
  constexpr int total = (1 << TB_KEY_BITS) * HSHMAX;
  for (int i = 0; i < total; i++) {
    slots[i].Signature = 0;
    slots[i].Table = nullptr;
  }
  // The cached signatures are forgotten as well: a material whose DTZ file
  // was missing under the old path may exist under the new one.
  for (auto& slot : DtzCache) slot = DtzCacheSlot{0, 0, nullptr};
}

void init_tablebases(const char* path) {
  // 1. Release the previous set, or build the index tables once.
  if (TbIndexTablesBuilt) {
    FreeTablebases();
  } else {
    InitTableIndexing();
    TbIndexTablesBuilt = 1;
  }
  TbPawnlessCount = TbPawnCount = TbMaxMen = 0;
  // 2. No path: no tables.
  if (!path || path[0] == 0 || strcmp(path, "<empty>") == 0) {
    ClearIndexes();
    return;
  }
  // 3. The directory list.
  size_t len = strlen(path);
  TbDirText = static_cast<char*>(malloc(len + 1));
  TbDirs = static_cast<char**>(malloc(sizeof(char*) * (len / 2 + 2)));
  if (!TbDirText || !TbDirs) {
    PrintMessage("An error occured while memory allocation!");
    exit(1);
  }
  memcpy(TbDirText, path, len + 1);
  TbDirCount = 0;
  for (size_t i = 0; i <= len; i++) {
    if (TbDirText[i] == ';') TbDirText[i] = 0;
  }
  for (size_t i = 0; i < len; i++) {
    if (TbDirText[i] != 0 && (i == 0 || TbDirText[i - 1] == 0)) TbDirs[TbDirCount++] = TbDirText + i;
  }
  // 4-6. Lock, counters and indexes.
  TbLoadMutex = new std::mutex();
  ClearIndexes();
  // 7. Every name.
  RegisterAllNames();
  // 8. Report.
  PrintMessage("Found %d tablebases.", TbPawnlessCount + TbPawnCount);
}

static void ReleaseWdl(WdlPawnlessTable& t) {
  UnmapTableFile(t.View, t.Mapping);
  t.View = nullptr;
  t.Mapping = 0;
  t.Ready = 0;
  FreeDecoderPtr(t.Decoders[0]);
  FreeDecoderPtr(t.Decoders[1]);
}

static void ReleaseWdl(WdlPawnTable& t) {
  UnmapTableFile(t.View, t.Mapping);
  t.View = nullptr;
  t.Mapping = 0;
  t.Ready = 0;
  for (auto& g : t.Files) {
    FreeDecoderPtr(g.Decoders[0]);
    FreeDecoderPtr(g.Decoders[1]);
  }
}

void FreeTablebases() {
  if (!TbIndexTablesBuilt) return;
  free(TbDirText);
  free(TbDirs);
  TbDirText = nullptr;
  TbDirs = nullptr;
  TbDirCount = 0;
  for (int i = 0; i < TbPawnlessCount; i++) ReleaseWdl(TbPawnlessRegistry[i]);
  for (int i = 0; i < TbPawnCount; i++) ReleaseWdl(TbPawnRegistry[i]);
  for (auto& slot : DtzCache) {
    FreeDtzTable(slot.Table);
    slot.Table = nullptr;
  }
  delete TbLoadMutex;
  TbLoadMutex = nullptr;
}
