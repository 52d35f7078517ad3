// Opening book: lookup of book moves for the current position, the "bkm"
// listing, and book learning, which rewrites the win/loss counters of the
// played book moves in place.
//
// Book file layout (all integers little-endian):
//   offset  0  24 bytes  magic "~Velmordex openings book" (no terminating zero)
//   offset 24  u32       version: 0 = three-byte entries, 1 = four-byte entries
//   offset 28  u32       reserved
//   offset 32  u32       NodeCount, the number of index records
//   offset 36  12 bytes  per index record, sorted by (Key1, Key2) as signed i32:
//                          +0 Key1 u32, +4 Key2 u32, +8 Offset u32 of the move list
//   move list: one count byte, then that many entries
//     version 1 entry (4 bytes): From, To, Wins, Losses
//     version 0 entry (3 bytes): From, To, Weight
#pragma once
#include "board/types.h"

#include <cstdint>
#include <cstdio>

constexpr char BOOK_MAGIC[] = "~Velmordex openings book";
constexpr int BOOK_MAGIC_LENGTH = 24;
constexpr int BOOK_HEADER_SIZE = 36;
constexpr int BOOK_INDEX_RECORD_SIZE = 12;
constexpr uint32_t BOOK_SIDE_KEY = 0x07D3ADEB;
constexpr int BOOK_MAX_ENTRIES = 255;
constexpr uint16_t BOOK_STAT_KILLED = 0xFFFF;  // Wins 255, Losses 255
constexpr int BOOK_WEIGHT_KILLED = 255;        // version-0 entries

// Key tables of the book format: rows W1, B1, W2, B2 (white and black men
// for Key1, then for Key2), each indexed by piece code * 64 + square.
struct BookKeyTables {
  uint32_t Rows[4][512];
};
extern const BookKeyTables BookKeyTable;

extern FILE* BookFile;             // the open book, nullptr when none
extern int32_t BookLoaded;         // a valid book is open
extern int32_t BookOldFormat;      // the open book is version 0
extern int64_t BookRecordEnd;      // NodeCount + 3: end of the index in 12-byte units
extern int32_t BookLearnedThisGame;
extern int32_t BookReadOnly;       // the open book cannot be written: no book learning

// Entries of the list last read by PickBookMove / PrintBookMoves.
extern uint8_t BookMoveFrom[BOOK_MAX_ENTRIES];
extern uint8_t BookMoveTo[BOOK_MAX_ENTRIES];
extern uint16_t BookMoveStats[BOOK_MAX_ENTRIES];  // Wins | Losses << 8, or the weight
extern int32_t BookMoveCount;

void LoadBook(const char* path);
void CloseBook();
void ComputeBookKey(uint32_t& key1, uint32_t& key2);
int CompareBookKey(uint32_t recKey1, uint32_t recKey2, uint32_t key1, uint32_t key2);
int FindBookPosition();
Move PickBookMoveV0();
void PrintBookMoves();
void PrintBookMovesV0();
void UpdateBookEntry(int result, Move move);
