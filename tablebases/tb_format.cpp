// Syzygy table files: header walk, decoder construction and value decoding.
//
// All numbers in a file are little-endian except the compressed data, which
// is read as big-endian words. Header values are not trusted: every offset
// and size is checked against the mapped view, so that a damaged file is
// refused like one with a wrong magic instead of leading a probe outside
// its mapping.
#include "tablebases/tb_format.h"

#include "os/messages.h"
#include "tablebases/tb_registry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint8_t WDL_MAGIC[4] = {0x71, 0xE8, 0x23, 0x5D};
constexpr uint8_t DTZ_MAGIC[4] = {0xD7, 0x66, 0x0C, 0xA5};

uint32_t Read16(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8); }
uint32_t Read24(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16); }
uint32_t Read32(const uint8_t* p) { return Read16(p) | (Read16(p + 2) << 16); }

// Big-endian read of `count` bytes at p (1..8), zero bytes beyond the view.
uint64_t ReadBigEndian(const uint8_t* p, int count, const uint8_t* end) {
  uint64_t v = 0;
  for (int i = 0; i < count; i++) v = (v << 8) | (p + i < end ? p[i] : 0);
  return v;
}

// Offset of p from the view, rounded up to `align`.
const uint8_t* AlignUp(const uint8_t* view, const uint8_t* p, size_t align) {
  size_t off = size_t(p - view);
  off = (off + align - 1) & ~(align - 1);
  return view + off;
}

bool Fits(const uint8_t* p, const uint8_t* end, uint64_t bytes) {
  return p <= end && bytes <= uint64_t(end - p);
}

// The table's men from a stream's piece order must be those of its name:
// kinds 1..6, one king a side, and the same material signature. This keeps
// every later index computation inside its tables.
bool PieceOrderMatches(const TbTableHead* table, const uint8_t order[TB_MAX_MEN]) {
  int counts[16] = {0};
  for (int i = 0; i < table->MenCount; i++) {
    int kind = order[i] & 7;
    if (kind < 1 || kind > 6) return false;
    counts[order[i] & 15]++;
  }
  if (counts[6] != 1 || counts[14] != 1) return false;
  return SignatureOfCounts(counts, 0) == table->Signature;
}

// With pawns the leading pawns come first, then the other colour's pawns.
bool PawnOrderMatches(const TbTableHead* table, const uint8_t pawns[2], const uint8_t order[TB_MAX_MEN]) {
  if (!PieceOrderMatches(table, order)) return false;
  int lead = order[0];
  if ((lead & 7) != 1) return false;
  for (int i = 0; i < pawns[0]; i++)
    if (order[i] != lead) return false;
  for (int i = pawns[0]; i < pawns[0] + pawns[1]; i++)
    if (order[i] != (lead ^ 8)) return false;
  return true;
}

void FreeDecoder(TbDecoder*& d) {
  free(d);
  d = nullptr;
}

}  // namespace

int SymbolLength(TbDecoder* d, int s, uint8_t* done) {
  if (done[s] == 1) return 0;  // a cycle: not a tree
  done[s] = 1;
  uint32_t t = Read24(d->SymbolTriples + 3 * s);
  int s1 = int(t & 0xFFF), s2 = int(t >> 12);
  if (s2 == 0xFFF) {
    d->SymbolLengths[s] = 0;
  } else {
    if (uint32_t(s1) >= d->SymbolCount || uint32_t(s2) >= d->SymbolCount) return 0;
    if (done[s1] != 2 && !SymbolLength(d, s1, done)) return 0;
    if (done[s2] != 2 && !SymbolLength(d, s2, done)) return 0;
    d->SymbolLengths[s] = uint8_t(d->SymbolLengths[s1] + d->SymbolLengths[s2] + 1);
  }
  done[s] = 2;
  return 1;
}

// Decoder of one stream header (see the layout comment of TbDecoder).
TbDecoder* BuildDecoder(const uint8_t* header, const uint8_t* viewEnd, uint64_t positions, uint64_t sizes[3],
                        const uint8_t** next, uint8_t* flags, int wdl) {
  sizes[0] = sizes[1] = sizes[2] = 0;
  if (!Fits(header, viewEnd, 2)) return nullptr;
  *flags = header[0];
  // 1. A single-value stream.
  if (header[0] & STREAM_FLAG_SINGLE_VALUE) {
    TbDecoder* d = static_cast<TbDecoder*>(calloc(1, sizeof(TbDecoder)));
    if (!d) return nullptr;
    d->IndexBits = 0;
    d->MinCodeLength = wdl ? header[1] : 0;
    d->ViewEnd = viewEnd;
    *next = header + 2;
    return d;
  }
  // 2. The fixed fields, code offsets and symbol triples.
  if (!Fits(header, viewEnd, 12)) return nullptr;
  int b = header[1], k = header[2], extra = header[3];
  uint32_t blocks = Read32(header + 4);
  int maxLen = header[8], minLen = header[9];
  if (k < 1 || k > 30 || b > 30 || minLen < 1 || maxLen < minLen || maxLen > 32) return nullptr;
  int h = maxLen - minLen + 1;
  if (!Fits(header, viewEnd, 12 + 2 * uint64_t(h))) return nullptr;
  uint32_t symbols = Read16(header + 10 + 2 * h);
  if (symbols == 0 || symbols > 4096) return nullptr;
  uint64_t headerBytes = 12 + 2 * uint64_t(h) + 3 * uint64_t(symbols) + (symbols & 1);
  if (!Fits(header, viewEnd, headerBytes)) return nullptr;

  size_t fixed = (sizeof(TbDecoder) + 7) & ~size_t(7);
  TbDecoder* d = static_cast<TbDecoder*>(calloc(1, fixed + 8 * size_t(h) + symbols));
  if (!d) return nullptr;
  d->CodeBases = reinterpret_cast<uint64_t*>(reinterpret_cast<uint8_t*>(d) + fixed);
  d->SymbolLengths = reinterpret_cast<uint8_t*>(d->CodeBases + h);
  d->CodeOffsets = header + 10;
  d->SymbolTriples = header + 12 + 2 * h;
  d->BlockSizeBits = b;
  d->IndexBits = k;
  d->MinCodeLength = minLen;
  d->MaxCodeLength = maxLen;
  d->SymbolCount = symbols;
  d->BlockCount = blocks;
  d->SizeCount = uint32_t(blocks + uint32_t(extra));
  d->Positions = positions;
  d->ViewEnd = viewEnd;
  *next = header + headerBytes;
  if (d->SizeCount < blocks) {  // the count wrapped
    free(d);
    return nullptr;
  }

  // 3. Section sizes.
  uint32_t entries = uint32_t((positions + (uint64_t(1) << k) - 1) >> k);
  sizes[0] = 6 * uint64_t(entries);
  sizes[1] = 2 * uint64_t(d->SizeCount);
  sizes[2] = uint64_t(blocks) << b;

  // 4. Symbol lengths.
  uint8_t* done = static_cast<uint8_t*>(calloc(symbols, 1));
  bool ok = done != nullptr;
  for (uint32_t s = 0; ok && s < symbols; s++)
    if (done[s] == 0 && !SymbolLength(d, int(s), done)) ok = false;
  free(done);
  if (!ok) {
    free(d);
    return nullptr;
  }

  // 5. Code bases, left-aligned in 64 bits.
  d->CodeBases[h - 1] = 0;
  for (int i = h - 2; i >= 0; i--)
    d->CodeBases[i] = (d->CodeBases[i + 1] + Read16(d->CodeOffsets + 2 * i) - Read16(d->CodeOffsets + 2 * (i + 1))) / 2;
  for (int i = 0; i < h; i++) d->CodeBases[i] <<= 64 - (minLen + i);
  // 6. CodeOffsets stays at the header; readers index it by length - m.
  return d;
}

int DecodeTableValue(const TbDecoder* d, uint64_t index) {
  // 1. Single value.
  if (d->IndexBits == 0) return d->MinCodeLength;
  if (index >= d->Positions) return -1;
  // 2. The index entry of the position's 2^k range.
  int k = d->IndexBits;
  uint64_t mainIdx = index >> k;
  int64_t lit = int64_t(index & ((uint64_t(1) << k) - 1)) - (int64_t(1) << (k - 1));
  const uint8_t* entry = d->IndexTable + 6 * mainIdx;
  uint32_t block = Read32(entry);
  lit += Read16(entry + 4);
  // 3. Walk to the block that holds the value.
  if (block >= d->SizeCount) return -1;
  if (lit < 0) {
    while (lit < 0) {
      if (block == 0) return -1;
      block--;
      lit += int64_t(Read16(d->SizeTable + 2 * block)) + 1;
    }
  } else {
    while (lit > int64_t(Read16(d->SizeTable + 2 * block))) {
      lit -= int64_t(Read16(d->SizeTable + 2 * block)) + 1;
      block++;
      if (block >= d->SizeCount) return -1;
    }
  }
  if (block >= d->BlockCount) return -1;
  // 4. Bit reader over the block.
  const uint8_t* end = d->ViewEnd;
  const uint8_t* ptr = d->Data + (uint64_t(block) << d->BlockSizeBits);
  uint64_t code = ReadBigEndian(ptr, 8, end);
  ptr += 8;
  int filled = 0;
  int m = d->MinCodeLength;
  const uint64_t* base = d->CodeBases;
  const uint8_t* lengths = d->SymbolLengths;
  uint32_t sym;
  // 5. Skip whole symbols until the one that covers the value.
  for (;;) {
    int l = m;
    while (code < base[l - m]) l++;
    sym = Read16(d->CodeOffsets + 2 * (l - m)) + uint32_t((code - base[l - m]) >> (64 - l));
    if (sym >= d->SymbolCount) return -1;
    if (lit <= lengths[sym]) break;
    lit -= int64_t(lengths[sym]) + 1;
    code <<= l;
    filled += l;
    if (filled >= 32) {
      filled -= 32;
      code |= ReadBigEndian(ptr, 4, end) << filled;
      ptr += 4;
      if (ptr > end + 8) return -1;  // ran far past the file: damaged
    }
  }
  // 6. Descend the symbol tree to the leaf.
  while (lengths[sym] != 0) {
    uint32_t t = Read24(d->SymbolTriples + 3 * sym);
    uint32_t s1 = t & 0xFFF, s2 = t >> 12;
    if (lit <= lengths[s1]) {
      sym = s1;
    } else {
      lit -= int64_t(lengths[s1]) + 1;
      sym = s2;
    }
  }
  // 7. The leaf's value.
  return d->SymbolTriples[3 * sym];
}

int PlaceSections(const uint8_t* view, const uint8_t* viewEnd, const uint8_t** cursor, TbDecoder* const* decoders,
                  const uint64_t (*sizes)[3], int count) {
  const uint8_t* p = *cursor;
  for (int i = 0; i < count; i++) {
    if (!decoders[i]) continue;
    if (!Fits(p, viewEnd, sizes[i][0])) return 0;
    decoders[i]->IndexTable = p;
    p += sizes[i][0];
  }
  for (int i = 0; i < count; i++) {
    if (!decoders[i]) continue;
    if (!Fits(p, viewEnd, sizes[i][1])) return 0;
    decoders[i]->SizeTable = p;
    p += sizes[i][1];
  }
  for (int i = 0; i < count; i++) {
    if (!decoders[i]) continue;
    size_t offset = (size_t(p - view) + 63) & ~size_t(63);
    if (offset > size_t(viewEnd - view)) return 0;
    p = view + offset;
    if (!Fits(p, viewEnd, sizes[i][2])) return 0;
    decoders[i]->Data = p;
    p += sizes[i][2];
  }
  *cursor = p;
  return 1;
}

// ---------------------------------------------------------------------------
// WDL files.

// Parses a mapped WDL file of a pawnless table; 0 when it is damaged. The
// decoders built so far stay in the record for the caller to free.
static int ParseWdlPawnless(WdlPawnlessTable* t, const uint8_t* view, const uint8_t* end) {
  int n = t->MenCount;
  if (n < 3 || n > TB_MAX_MEN) return 0;
  bool split = view[4] & 1;
  if ((view[4] & 2) != 0 || !Fits(view, end, 6 + uint64_t(n))) return 0;
  uint64_t positions[2] = {0, 0};
  for (int s = 0; s < (split ? 2 : 1); s++) {
    for (int i = 0; i < n; i++) t->PieceOrder[s][i] = uint8_t((view[6 + i] >> (4 * s)) & 15);
    if (!PieceOrderMatches(t, t->PieceOrder[s])) return 0;
    PieceGroupSizes(n, t->EncodingType, t->GroupSizes[s], t->PieceOrder[s]);
    positions[s] = PieceIndexFactors(t->Factors[s], n, (view[5] >> (4 * s)) & 15, t->GroupSizes[s], t->EncodingType);
    if (positions[s] == 0) return 0;
  }
  const uint8_t* p = AlignUp(view, view + 6 + n, 2);
  uint64_t sizes[2][3] = {};
  uint8_t flags;
  for (int s = 0; s < (split ? 2 : 1); s++) {
    t->Decoders[s] = BuildDecoder(p, end, positions[s], sizes[s], &p, &flags, 1);
    if (!t->Decoders[s]) return 0;
  }
  return PlaceSections(view, end, &p, t->Decoders, sizes, 2);
}

static int ParseWdlPawn(WdlPawnTable* t, const uint8_t* view, const uint8_t* end) {
  int n = t->MenCount;
  if (n < 3 || n > TB_MAX_MEN) return 0;
  bool split = view[4] & 1;
  int groups = (view[4] & 2) ? 4 : 1;
  bool second = t->Pawns[1] > 0;
  uint64_t positions[4][2] = {};
  const uint8_t* p = view + 5;
  for (int f = 0; f < 4; f++) {
    if (!Fits(p, end, 1 + uint64_t(second) + n)) return 0;
    int o = p[0], o2 = second ? p[1] : 0xFF;
    const uint8_t* pieces = p + 1 + (second ? 1 : 0);
    WdlPawnFileGroup& g = t->Files[f];
    for (int s = 0; f < groups && s < (split ? 2 : 1); s++) {
      for (int i = 0; i < n; i++) g.PieceOrder[s][i] = uint8_t((pieces[i] >> (4 * s)) & 15);
      if (!PawnOrderMatches(t, t->Pawns, g.PieceOrder[s])) return 0;
      if (second && ((o2 >> (4 * s)) & 15) == 15) return 0;
      PawnGroupSizes(n, t->Pawns, g.GroupSizes[s], g.PieceOrder[s]);
      positions[f][s] = PawnIndexFactors(g.Factors[s], n, (o >> (4 * s)) & 15, (o2 >> (4 * s)) & 15, g.GroupSizes[s], f);
      if (positions[f][s] == 0) return 0;
    }
    p += 1 + (second ? 1 : 0) + n;
  }
  p = AlignUp(view, p, 2);
  uint64_t sizes[8][3] = {};
  TbDecoder* all[8] = {};
  uint8_t flags;
  for (int f = 0; f < groups; f++)
    for (int s = 0; s < (split ? 2 : 1); s++) {
      t->Files[f].Decoders[s] = BuildDecoder(p, end, positions[f][s], sizes[2 * f + s], &p, &flags, 1);
      if (!t->Files[f].Decoders[s]) return 0;
      all[2 * f + s] = t->Files[f].Decoders[s];
    }
  return PlaceSections(view, end, &p, all, sizes, 8);
}

static void FreeWdlDecoders(WdlPawnlessTable* t) {
  FreeDecoder(t->Decoders[0]);
  FreeDecoder(t->Decoders[1]);
}

static void FreeWdlDecoders(WdlPawnTable* t) {
  for (auto& g : t->Files) {
    FreeDecoder(g.Decoders[0]);
    FreeDecoder(g.Decoders[1]);
  }
}

template <typename Table, typename Parse>
static int LoadWdl(Table* t, const char* name, Parse parse) {
  // 1. Map the file.
  uint64_t mapping = 0;
  const uint8_t* view = MapTableFile(name, ".rtbw", &mapping);
  if (!view) {
    // A file that exists but cannot be mapped has had its message.
    if (mapping != TB_MAP_FAILED) PrintMessage("Could not find %s.rtbw", name);
    return 0;
  }
  // 2-5. Magic, headers and sections.
  const uint8_t* end = view + mapping;
  if (mapping < 5 || memcmp(view, WDL_MAGIC, 4) != 0 || !parse(t, view, end)) {
    PrintMessage("Corrupted table.");
    FreeWdlDecoders(t);
    UnmapTableFile(view, mapping);
    t->View = nullptr;
    t->Mapping = 0;
    return 0;
  }
  t->View = view;
  t->Mapping = mapping;
  return 1;
}

int LoadWdlTable(WdlPawnlessTable* t, const char* name) { return LoadWdl(t, name, ParseWdlPawnless); }
int LoadWdlTable(WdlPawnTable* t, const char* name) { return LoadWdl(t, name, ParseWdlPawn); }

// ---------------------------------------------------------------------------
// DTZ files.

// Reads the four value maps of a stream at p; stores each map's first value
// byte as an offset from the start of all maps.
static bool ReadValueMaps(const uint8_t* mapsStart, const uint8_t** p, const uint8_t* end, uint16_t offsets[4]) {
  for (int j = 0; j < 4; j++) {
    if (!Fits(*p, end, 1)) return false;
    int len = (*p)[0];
    if (!Fits(*p, end, 1 + uint64_t(len))) return false;
    size_t off = size_t(*p + 1 - mapsStart);
    if (off > 0xFFFF) return false;
    offsets[j] = uint16_t(off);
    *p += 1 + len;
  }
  return true;
}

static int ParseDtzPawnless(DtzPawnlessTable* t, const uint8_t* view, const uint8_t* end) {
  int n = t->MenCount;
  if (n < 3 || n > TB_MAX_MEN) return 0;
  if ((view[4] & 2) != 0 || !Fits(view, end, 6 + uint64_t(n))) return 0;
  for (int i = 0; i < TB_MAX_MEN; i++) t->PieceOrder[i] = i < n ? uint8_t(view[6 + i] & 15) : 0;
  if (!PieceOrderMatches(t, t->PieceOrder)) return 0;
  PieceGroupSizes(n, t->EncodingType, t->GroupSizes, t->PieceOrder);
  uint64_t positions = PieceIndexFactors(t->Factors, n, view[5] & 15, t->GroupSizes, t->EncodingType);
  if (positions == 0) return 0;
  const uint8_t* p = AlignUp(view, view + 6 + n, 2);
  uint64_t sizes[1][3] = {};
  t->Decoder = BuildDecoder(p, end, positions, sizes[0], &p, &t->StreamFlags, 0);
  if (!t->Decoder) return 0;
  t->ValueMaps = p;
  if (t->StreamFlags & DTZ_FLAG_VALUE_MAPS) {
    if (!ReadValueMaps(t->ValueMaps, &p, end, t->MapOffsets)) return 0;
    p = AlignUp(view, p, 2);
  }
  return PlaceSections(view, end, &p, &t->Decoder, sizes, 1);
}

static int ParseDtzPawn(DtzPawnTable* t, const uint8_t* view, const uint8_t* end) {
  int n = t->MenCount;
  if (n < 3 || n > TB_MAX_MEN) return 0;
  int groups = (view[4] & 2) ? 4 : 1;
  bool second = t->Pawns[1] > 0;
  uint64_t positions[4] = {};
  const uint8_t* p = view + 5;
  for (int f = 0; f < 4; f++) {
    if (!Fits(p, end, 1 + uint64_t(second) + n)) return 0;
    int o = p[0] & 15, o2 = second ? (p[1] & 15) : 15;
    const uint8_t* pieces = p + 1 + (second ? 1 : 0);
    DtzPawnFileGroup& g = t->Files[f];
    if (f < groups) {
      for (int i = 0; i < TB_MAX_MEN; i++) g.PieceOrder[i] = i < n ? uint8_t(pieces[i] & 15) : 0;
      if (!PawnOrderMatches(t, t->Pawns, g.PieceOrder)) return 0;
      if (second && o2 == 15) return 0;
      PawnGroupSizes(n, t->Pawns, g.GroupSizes, g.PieceOrder);
      positions[f] = PawnIndexFactors(g.Factors, n, o, o2, g.GroupSizes, f);
      if (positions[f] == 0) return 0;
    }
    p += 1 + (second ? 1 : 0) + n;
  }
  p = AlignUp(view, p, 2);
  uint64_t sizes[4][3] = {};
  TbDecoder* all[4] = {};
  for (int f = 0; f < groups; f++) {
    t->Files[f].Decoder = BuildDecoder(p, end, positions[f], sizes[f], &p, &t->StreamFlags[f], 0);
    if (!t->Files[f].Decoder) return 0;
    // A symmetric table stores White to move; the lookup reads it with the
    // colours swapped for Black and would take a Black-to-move flag for the
    // other side's stream, giving wrong distances.
    if (t->Symmetric && (t->StreamFlags[f] & DTZ_FLAG_BLACK_TO_MOVE)) return 0;
    all[f] = t->Files[f].Decoder;
  }
  t->ValueMaps = p;
  for (int f = 0; f < groups; f++)
    if ((t->StreamFlags[f] & DTZ_FLAG_VALUE_MAPS) && !ReadValueMaps(t->ValueMaps, &p, end, t->MapOffsets[f]))
      return 0;
  p = AlignUp(view, p, 2);
  return PlaceSections(view, end, &p, all, sizes, 4);
}

static void FreeDtzDecoders(DtzPawnlessTable* t) { FreeDecoder(t->Decoder); }
static void FreeDtzDecoders(DtzPawnTable* t) {
  for (auto& g : t->Files) FreeDecoder(g.Decoder);
}

// A damaged DTZ file is released at once (its view and decoders); the
// caller discards the record.
template <typename Table, typename Parse>
static int ParseDtz(Table* t, Parse parse) {
  if (!t->View) return 0;
  const uint8_t* end = t->View + t->Mapping;
  if (t->Mapping < 5 || memcmp(t->View, DTZ_MAGIC, 4) != 0 || !parse(t, t->View, end)) {
    PrintMessage("Corrupted table.");
    FreeDtzDecoders(t);
    UnmapTableFile(t->View, t->Mapping);
    t->View = nullptr;
    t->Mapping = 0;
    return 0;
  }
  return 1;
}

int ParseDtzTable(DtzPawnlessTable* t) { return ParseDtz(t, ParseDtzPawnless); }
int ParseDtzTable(DtzPawnTable* t) { return ParseDtz(t, ParseDtzPawn); }
