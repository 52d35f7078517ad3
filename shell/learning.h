// Position learning: positions in which the engine's own score fell sharply
// soon afterwards are remembered with a corrected score in the learning file,
// and the search looks them up. Written records can be logged to "learn.log".
//
// Learning file layout (all words u32 little-endian):
//   offset      0  23 bytes  "Velmordex learning file" (no terminating zero)
//   offset     23  65536 words  bucket heads: file offset of the bucket's first
//                               record, 0 = empty; bucket = Key1 & 0xFFFF
//   offset 262167  24 bytes per LearnRecord, appended in writing order:
//     +0 Depth (quarter plies)  +4 Eval (signed, side to move)  +8 Move
//     +12 Key1  +16 Key2  +20 Next (offset of the bucket's next record, 0 = end)
#pragma once
#include "board/types.h"

#include <cstdint>
#include <cstdio>

constexpr char LEARN_FILE_TEXT[] = "Velmordex learning file";
constexpr int LEARN_FILE_TEXT_LENGTH = 23;
constexpr int LEARN_BUCKETS = 65536;
constexpr int64_t LEARN_RECORDS_START = LEARN_FILE_TEXT_LENGTH + 4 * LEARN_BUCKETS;  // 262167
constexpr int LEARN_RECORD_SIZE = 24;
constexpr int MAX_PENDING_LEARN = 3;
constexpr int LEARN_TEXT_SIZE = 129;  // up to 128 characters and the zero

// A record waiting for the following moves to confirm the score drop.
struct PendingLearnRecord {
  uint32_t Key1, Key2;
  int32_t Depth;
  int32_t OldScore, NewScore;
  Move MoveWord;
  char Text[LEARN_TEXT_SIZE];  // FEN of the position and the move
};

extern FILE* LearnFile;  // nullptr when the file could not be opened
extern PendingLearnRecord PendingLearnRecords[MAX_PENDING_LEARN];
extern int32_t PendingLearnCount;
extern int32_t LearnLogCounter;

void OpenLearnFile(const char* path);
void CloseLearnFile();
// Both return 1 when the record was written, 0 when the file refused it.
int AppendLearnRecord(uint32_t key1, uint32_t key2, int32_t depth, int32_t eval, Move move);
int RewriteLearnRecord(uint32_t key1, uint32_t key2, int32_t depth, int32_t eval, Move move, uint32_t offset);
void QueueLearnRecord(uint32_t key1, uint32_t key2, Move move, int32_t oldScore, int32_t newScore, int32_t depth);
void StoreLearnRecord(int i);
void FlushLearnRecords();
void LearnFromLastMoves();
void LogLearning(const char* label, int32_t depth, int32_t oldScore, int32_t newScore, const char* text);
