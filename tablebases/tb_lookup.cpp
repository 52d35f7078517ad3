// Board lookups in the WDL and DTZ tables and the DTZ table cache.
#include "tablebases/tb_lookup.h"

#include "board/position.h"
#include "board/types.h"
#include "board/zobrist.h"
#include "tablebases/tb_registry.h"

#include <cstdlib>

const int TbPieceOrder[6] = {KING, QUEEN, ROOK, BISHOP, KNIGHT, PAWN};
const int DtzMapSlotOfWdl[5] = {1, 3, 0, 2, 0};
const int DtzPlyFlagOfWdl[5] = {8, 0, 0, 0, 4};
uint64_t DtzTableLoads = 0;

uint64_t MaterialSignature(int mirror) {
  static constexpr int codes[5] = {KNIGHT, PAWN, ROOK, BISHOP, QUEEN};
  uint64_t sig = 0;
  for (int colour = 0; colour < 2; colour++) {
    int src = mirror ? 1 - colour : colour;
    for (int code : codes) sig ^= ZobristKeys[colour][code][thread_board.PieceCount[code * 2 + src]];
  }
  return sig;
}

void TableNameFromBoard(char* buffer, int mirror) {
  char* p = buffer;
  for (int side = 0; side < 2; side++) {
    int colour = side ^ (mirror ? 1 : 0);
    if (side == 1) *p++ = 'v';
    *p++ = 'K';
    for (int i = 1; i < 6; i++) {
      int code = TbPieceOrder[i];
      for (int k = 0; k < thread_board.PieceCount[code * 2 + colour]; k++) *p++ = PIECE_LETTERS[code];
    }
  }
  *p = 0;
}

namespace {

// How the board is read for a table: colours swapped, squares flipped
// (rank mirror, pawn tables only) and which stream (side to move).
struct Orientation {
  int swap;
  int flip;
  int stream;
};

Orientation OrientationFor(const TbTableHead* t, uint64_t key) {
  int black = thread_board.SideToMove == BLACK;
  int flip = t->HasPawns ? 0x38 : 0;
  if (t->Symmetric) return {black, black ? flip : 0, 0};
  if (key == t->Signature) return {0, 0, black};
  return {1, flip, black ? 0 : 1};
}

// Appends the squares of the men named by order[from .. n-1] (each kind
// once: its men are contiguous in the order), lowest square first. Returns
// the new count, or -1 when the men would not fit the table.
int CollectSquares(const uint8_t* order, int from, int n, Orientation o, int* squares, int count) {
  for (int i = from; i < n; i++) {
    if (i > from && order[i] == order[i - 1]) continue;
    int colour = ((order[i] >> 3) & 1) ^ o.swap;
    int code = TbPieceOrder[6 - (order[i] & 7)];
    uint64_t bb = thread_board.PieceBB[code][colour];
    while (bb) {
      if (count >= n) return -1;
      squares[count++] = __builtin_ctzll(bb) ^ o.flip;
      bb &= bb - 1;
    }
  }
  return count;
}

// The record of a signature in the index, with the index slot itself.
TbKeySlot* FindSlot(uint64_t key) {
  TbKeySlot* bucket = TbKeyIndex[key >> (64 - TB_KEY_BITS)];
  for (int i = 0; i < HSHMAX; i++)
    if (bucket[i].Table && bucket[i].Signature == key) return &bucket[i];
  return nullptr;
}

// Loads a WDL table on first use; 0 when it cannot be loaded (the index
// slot is then disabled).
int EnsureWdlLoaded(TbKeySlot* slot, uint64_t key) {
  TbTableHead* t = slot->Table;
  if (t->Ready) return 1;
  std::mutex* lock = TbLoadMutex;
  if (lock) lock->lock();
  int ok = 1;
  if (!t->Ready) {
    char name[32];
    TableNameFromBoard(name, key != t->Signature);
    ok = t->HasPawns ? LoadWdlTable(static_cast<WdlPawnTable*>(t), name)
                     : LoadWdlTable(static_cast<WdlPawnlessTable*>(t), name);
    if (ok) t->Ready = 1;
    else slot->Signature = 0;
  }
  if (lock) lock->unlock();
  return ok;
}

}  // namespace

int LookupWdlTable(int* success) {
  // 1. King against king.
  if (thread_board.PieceTotal < 3) return 0;
  // 2. The table of the material.
  uint64_t key = MaterialSignature(0);
  TbKeySlot* slot = FindSlot(key);
  if (!slot) {
    *success = 0;
    return 0;
  }
  // 3. Loaded on first use.
  TbTableHead* t = slot->Table;
  if (!EnsureWdlLoaded(slot, key)) {
    *success = 0;
    return 0;
  }
  // 4. Orientation, squares, index and value.
  Orientation o = OrientationFor(t, key);
  int n = t->MenCount;
  int squares[TB_MAX_MEN];
  int v = -1;
  if (t->HasPawns) {
    auto* p = static_cast<WdlPawnTable*>(t);
    int lead = p->Pawns[0];
    if (CollectSquares(p->Files[0].PieceOrder[0], 0, lead, o, squares, 0) == lead) {
      int f = LeadPawnFile(squares, lead);
      const WdlPawnFileGroup& g = p->Files[f];
      if (g.Decoders[o.stream] && CollectSquares(g.PieceOrder[o.stream], lead, n, o, squares, lead) == n)
        v = DecodeTableValue(g.Decoders[o.stream],
                             PawnTableIndex(n, p->Pawns, g.GroupSizes[o.stream], squares, g.Factors[o.stream]));
    }
  } else {
    auto* p = static_cast<WdlPawnlessTable*>(t);
    if (p->Decoders[o.stream] && CollectSquares(p->PieceOrder[o.stream], 0, n, o, squares, 0) == n)
      v = DecodeTableValue(p->Decoders[o.stream], PieceTableIndex(n, p->EncodingType, p->GroupSizes[o.stream],
                                                                  squares, p->Factors[o.stream]));
  }
  // 5. Stored 0..4 is -2..2; anything else is a damaged table.
  if (v < 0 || v > 4) {
    *success = 0;
    return 0;
  }
  return v - 2;
}

// Creates the DTZ record of a WDL record and maps and parses its file; null
// when the file is missing or damaged.
static TbTableHead* LoadDtz(const TbTableHead* w, const char* name) {
  TbTableHead* t;
  if (w->HasPawns) {
    auto* d = static_cast<DtzPawnTable*>(calloc(1, sizeof(DtzPawnTable)));
    if (!d) return nullptr;
    const auto* src = static_cast<const WdlPawnTable*>(w);
    d->Pawns[0] = src->Pawns[0];
    d->Pawns[1] = src->Pawns[1];
    t = d;
  } else {
    auto* d = static_cast<DtzPawnlessTable*>(calloc(1, sizeof(DtzPawnlessTable)));
    if (!d) return nullptr;
    d->EncodingType = static_cast<const WdlPawnlessTable*>(w)->EncodingType;
    t = d;
  }
  t->Signature = w->Signature;
  t->MenCount = w->MenCount;
  t->Symmetric = w->Symmetric;
  t->HasPawns = w->HasPawns;
  t->View = MapTableFile(name, ".rtbz", &t->Mapping);
  int ok = t->HasPawns ? ParseDtzTable(static_cast<DtzPawnTable*>(t)) : ParseDtzTable(static_cast<DtzPawnlessTable*>(t));
  if (!ok) {
    FreeDtzTable(t);
    return nullptr;
  }
  return t;
}

// Applies a value map: entry v of map `slot`; -1 when v lies beyond the map.
static int MapValue(const uint8_t* maps, uint16_t offset, int v) {
  int len = maps[offset - 1];
  return v < len ? maps[offset + v] : -1;
}

int LookupDtzTable(int wdl, int* success) {
  // 1-2. The cached table of the material, loaded when not cached.
  // Every slot answers to both keys, so a table probed from either colour
  // side is loaded once and the 64 slots hold 64 different tables.
  uint64_t key = MaterialSignature(0);
  if (DtzCache[0].Key1 != key && DtzCache[0].Key2 != key) {
    int i = 1;
    while (i < DTZ_CACHE_SLOTS && DtzCache[i].Key1 != key && DtzCache[i].Key2 != key) i++;
    if (i < DTZ_CACHE_SLOTS) {
      DtzCacheSlot found = DtzCache[i];
      for (int j = i; j > 0; j--) DtzCache[j] = DtzCache[j - 1];
      DtzCache[0] = found;
    } else {
      TbTableHead* w = FindTable(key);
      if (!w) {
        *success = 0;
        return 0;
      }
      int mirror = w->Signature != key;
      char name[32];
      TableNameFromBoard(name, mirror);
      FreeDtzTable(DtzCache[DTZ_CACHE_SLOTS - 1].Table);
      for (int j = DTZ_CACHE_SLOTS - 1; j > 0; j--) DtzCache[j] = DtzCache[j - 1];
      DtzCache[0] = DtzCacheSlot{MaterialSignature(mirror), MaterialSignature(!mirror), nullptr};
      w = FindTable(DtzCache[0].Key1);
      if (!w) {
        *success = 0;
        return 0;
      }
      DtzCache[0].Table = LoadDtz(w, name);
      DtzTableLoads++;
    }
  }
  // 3. A failed load stays marked.
  TbTableHead* t = DtzCache[0].Table;
  if (!t) {
    *success = 0;
    return 0;
  }
  // 4-5. Orientation, stored side, squares, index and value.
  Orientation o = OrientationFor(t, key);
  int n = t->MenCount;
  int squares[TB_MAX_MEN];
  int v = -1, flags = 0;
  uint16_t offset = 0;
  const uint8_t* maps = nullptr;
  int mapSlot = DtzMapSlotOfWdl[wdl + 2];
  if (t->HasPawns) {
    auto* p = static_cast<DtzPawnTable*>(t);
    int lead = p->Pawns[0];
    if (CollectSquares(p->Files[0].PieceOrder, 0, lead, o, squares, 0) != lead) {
      *success = 0;
      return 0;
    }
    int f = LeadPawnFile(squares, lead);
    flags = p->StreamFlags[f];
    if ((flags & DTZ_FLAG_BLACK_TO_MOVE) != o.stream) {
      *success = -1;
      return 0;
    }
    const DtzPawnFileGroup& g = p->Files[f];
    if (g.Decoder && CollectSquares(g.PieceOrder, lead, n, o, squares, lead) == n)
      v = DecodeTableValue(g.Decoder, PawnTableIndex(n, p->Pawns, g.GroupSizes, squares, g.Factors));
    maps = p->ValueMaps;
    offset = p->MapOffsets[f][mapSlot];
  } else {
    auto* p = static_cast<DtzPawnlessTable*>(t);
    flags = p->StreamFlags;
    if ((flags & DTZ_FLAG_BLACK_TO_MOVE) != o.stream && !p->Symmetric) {
      *success = -1;
      return 0;
    }
    if (CollectSquares(p->PieceOrder, 0, n, o, squares, 0) == n)
      v = DecodeTableValue(p->Decoder, PieceTableIndex(n, p->EncodingType, p->GroupSizes, squares, p->Factors));
    maps = p->ValueMaps;
    offset = p->MapOffsets[mapSlot];
  }
  // 6. Value map.
  if (v >= 0 && (flags & DTZ_FLAG_VALUE_MAPS)) v = MapValue(maps, offset, v);
  if (v < 0) {
    *success = 0;
    return 0;
  }
  // 7. Values stored in moves count two plies each.
  if ((flags & DtzPlyFlagOfWdl[wdl + 2]) == 0 || (wdl & 1)) v *= 2;
  return v;
}
