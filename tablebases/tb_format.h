// Syzygy table files: the records a parsed win/draw/loss (.rtbw) or
// distance-to-zero (.rtbz) file fills, the header walk, and the decoding of
// one stored value from a compressed value stream.
#pragma once
#include "tablebases/tb_index.h"

#include <cstddef>
#include <cstdint>

// Decoder of one value stream. One malloc block: the fixed fields, then the
// code bases (one per code length), then one length byte per symbol.
//
//   IndexTable     6-byte entries {u32 block, u16 offset}, one per 2^IndexBits positions
//   SizeTable      u16 entries: values in the block minus one (real and extra blocks)
//   Data           first data block; block i starts at Data + (i << BlockSizeBits)
//   CodeOffsets    the header's u16 offsets, entry 0 for code length MinCodeLength
//   SymbolLengths  values a symbol expands to, minus one
//   SymbolTriples  3 bytes per symbol: low 12 bits s1, high 12 bits s2 (0xFFF: leaf)
//   BlockSizeBits  b: a block holds 2^b bytes
//   IndexBits      k; 0 marks a single-value stream
//   MinCodeLength  m; the value itself for a single-value stream
//   MaxCodeLength, SymbolCount, BlockCount (real blocks), SizeCount (size-table
//   entries), Positions (index range) and ViewEnd bound every read of a
//   damaged file to the mapped view.
//   CodeBases      lowest left-aligned 64-bit code of each length m .. max
struct TbDecoder {
  const uint8_t* IndexTable;
  const uint8_t* SizeTable;
  const uint8_t* Data;
  const uint8_t* CodeOffsets;
  uint8_t* SymbolLengths;
  const uint8_t* SymbolTriples;
  int32_t BlockSizeBits;
  int32_t IndexBits;
  int32_t MinCodeLength;
  int32_t MaxCodeLength;
  uint32_t SymbolCount;
  uint32_t BlockCount;
  uint32_t SizeCount;
  uint64_t Positions;
  const uint8_t* ViewEnd;
  uint64_t* CodeBases;
};

// Fields shared by the four table records. Mapping is the length of the
// mapped view (what munmap needs); 0 with a null view.
struct TbTableHead {
  const uint8_t* View;
  uint64_t Signature;
  uint64_t Mapping;
  uint8_t Ready;
  uint8_t MenCount;
  uint8_t Symmetric;
  uint8_t HasPawns;
};

struct WdlPawnlessTable : TbTableHead {
  uint8_t EncodingType;
  TbDecoder* Decoders[2];
  int32_t Factors[2][TB_MAX_MEN];
  uint8_t PieceOrder[2][TB_MAX_MEN];
  uint8_t GroupSizes[2][TB_MAX_MEN];
};

struct WdlPawnFileGroup {
  TbDecoder* Decoders[2];
  int32_t Factors[2][TB_MAX_MEN];
  uint8_t PieceOrder[2][TB_MAX_MEN];
  uint8_t GroupSizes[2][TB_MAX_MEN];
};

struct WdlPawnTable : TbTableHead {
  uint8_t Pawns[2];  // leading colour's pawns, other colour's pawns
  WdlPawnFileGroup Files[4];
};

struct DtzPawnlessTable : TbTableHead {
  uint8_t EncodingType;
  TbDecoder* Decoder;
  int32_t Factors[TB_MAX_MEN];
  uint8_t PieceOrder[TB_MAX_MEN];
  uint8_t GroupSizes[TB_MAX_MEN];
  uint8_t StreamFlags;
  uint16_t MapOffsets[4];
  const uint8_t* ValueMaps;
};

struct DtzPawnFileGroup {
  TbDecoder* Decoder;
  int32_t Factors[TB_MAX_MEN];
  uint8_t PieceOrder[TB_MAX_MEN];
  uint8_t GroupSizes[TB_MAX_MEN];
};

struct DtzPawnTable : TbTableHead {
  uint8_t Pawns[2];
  DtzPawnFileGroup Files[4];
  uint8_t StreamFlags[4];
  uint16_t MapOffsets[4][4];
  const uint8_t* ValueMaps;
};

// Stream flag bits of a DTZ stream.
constexpr int DTZ_FLAG_BLACK_TO_MOVE = 1;
constexpr int DTZ_FLAG_VALUE_MAPS = 2;
constexpr int DTZ_FLAG_WIN_PLIES = 4;
constexpr int DTZ_FLAG_LOSS_PLIES = 8;
constexpr int STREAM_FLAG_SINGLE_VALUE = 0x80;

// Maps "<name>.rtbw" and parses it into the record; 1 on success, 0 when the
// file is missing (message printed) or damaged ("Corrupted table.").
int LoadWdlTable(WdlPawnlessTable* table, const char* name);
int LoadWdlTable(WdlPawnTable* table, const char* name);

// Parses the already mapped DTZ file of the record; 0 when there is no view
// or the file is damaged.
int ParseDtzTable(DtzPawnlessTable* table);
int ParseDtzTable(DtzPawnTable* table);

// Builds the decoder of the stream header at `header` (null when the header
// does not fit in the view or is inconsistent). Hands back the three section
// sizes (index table, size table, data), the position after the header and
// the flags byte.
TbDecoder* BuildDecoder(const uint8_t* header, const uint8_t* viewEnd, uint64_t positions, uint64_t sizes[3],
                        const uint8_t** next, uint8_t* flags, int wdl);

// Fills SymbolLengths for a symbol and, first, the symbols it stands for.
// done[] holds 0 (not yet), 1 (in progress) or 2 (done); 0 when the symbol
// tree of a damaged file is not a tree.
int SymbolLength(TbDecoder* decoder, int symbol, uint8_t* done);

// Stored value (0..255) at a position index; -1 when a damaged file would
// lead the walk outside its stream.
int DecodeTableValue(const TbDecoder* decoder, uint64_t index);

// Assigns the sections of the streams in file order: all index tables, all
// size tables, then the data parts each aligned to 64. 0 when they do not fit.
int PlaceSections(const uint8_t* view, const uint8_t* viewEnd, const uint8_t** cursor, TbDecoder* const* decoders,
                  const uint64_t (*sizes)[3], int count);
