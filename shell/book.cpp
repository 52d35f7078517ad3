// Opening book lookup and book learning.
//
// The book is read and written through explicit offsets, field by field.
// Every offset taken from the file is checked against the file's size, so a
// truncated or hostile book can make the engine miss book moves but never
// read or write outside the file: the index must lie inside the file, a move
// list is cut to the entries that lie inside it, and entries whose squares
// are off the board or whose move is not legal here are never played.
#include "shell/book.h"

#include "board/fen.h"
#include "board/notation.h"
#include "board/position.h"
#include "os/files.h"
#include "os/messages.h"
#include "search/shell_link.h"
#include "shell/random.h"
#include "shell/settings.h"

#include <cstring>

FILE* BookFile = nullptr;
int32_t BookLoaded = 0;
int32_t BookOldFormat = 0;
int64_t BookRecordEnd = 0;
int32_t BookLearnedThisGame = 0;

uint8_t BookMoveFrom[BOOK_MAX_ENTRIES];
uint8_t BookMoveTo[BOOK_MAX_ENTRIES];
uint16_t BookMoveStats[BOOK_MAX_ENTRIES];
int32_t BookMoveCount = 0;

int32_t BookReadOnly = 0;

static int64_t BookFileSize = 0;

// The key tables are fixed constants of the format, drawn once from a
// SplitMix64 sequence with a fixed seed (the upper 32 bits of each output),
// rows W1, B1, W2, B2 in that order. Book builders must use the same tables.
static constexpr BookKeyTables MakeBookKeyTables() {
  BookKeyTables t{};
  uint64_t state = 0x566D78426F6F6B31ull;  // "VmxBook1"
  for (int row = 0; row < 4; row++) {
    for (int i = 0; i < 512; i++) {
      state += 0x9E3779B97F4A7C15ull;
      uint64_t z = state;
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
      z ^= z >> 31;
      t.Rows[row][i] = uint32_t(z >> 32);
    }
  }
  return t;
}

constexpr BookKeyTables BookKeyTable = MakeBookKeyTables();

// ---------------------------------------------------------------------------
// File access. All reads and writes name their offset and stay inside the
// file's size as measured at load time (learning never changes the size).

static uint32_t GetU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Reads n bytes at pos; 1 when all of them lie inside the file and were read.
// Reads and writes go by offset to the descriptor, past the stream's buffer,
// so that a read always sees the last write.
static int ReadBookBytes(int64_t pos, uint8_t* buffer, int64_t n) {
  if (!BookFile || pos < 0 || n < 0 || pos + n > BookFileSize) return 0;
  return ReadFileAt(BookFile, pos, buffer, n);
}

// Writes n bytes at pos; 1 on success. Never writes outside the file.
static int WriteBookBytes(int64_t pos, const uint8_t* buffer, int64_t n) {
  if (!BookFile || BookReadOnly || pos < 0 || n < 0 || pos + n > BookFileSize) return 0;
  return WriteFileAt(BookFile, pos, buffer, n) == 0;
}

// 1 when the Offset of every index record names a count byte inside the
// file, so that a damaged index is refused at load rather than met in a game.
static int BookListOffsetsInFile(uint32_t nodeCount) {
  constexpr uint32_t CHUNK = 4096;  // index records read at a time
  static uint8_t records[CHUNK * BOOK_INDEX_RECORD_SIZE];
  for (uint32_t first = 0; first < nodeCount; first += CHUNK) {
    uint32_t n = nodeCount - first < CHUNK ? nodeCount - first : CHUNK;
    if (!ReadBookBytes(BOOK_HEADER_SIZE + int64_t(first) * BOOK_INDEX_RECORD_SIZE, records,
                       int64_t(n) * BOOK_INDEX_RECORD_SIZE))
      return 0;
    for (uint32_t i = 0; i < n; i++)
      if (int64_t(GetU32(records + i * BOOK_INDEX_RECORD_SIZE + 8)) >= BookFileSize) return 0;
  }
  return 1;
}

// ---------------------------------------------------------------------------

void CloseBook() {
  if (BookFile) fclose(BookFile);
  BookFile = nullptr;
  BookLoaded = 0;
  BookRecordEnd = 0;
  BookFileSize = 0;
  BookReadOnly = 0;
}

// Opens a book for reading and in-place counter updates. On any failure a
// message is printed and no book stays open.
void LoadBook(const char* path) {
  // 1. Close the open book.
  CloseBook();

  // 2. The file must exist; it is then reopened for reading and writing. A
  // book that may not be written is still played from, without learning.
  FILE* probe = OpenRegularFile(path, "rb");
  if (!probe) {
    PrintMessage("Error opening \"%s\"!", path);
    return;
  }
  fclose(probe);
  FILE* f = OpenRegularFile(path, "r+b");
  int readOnly = 0;
  if (!f) {
    f = OpenRegularFile(path, "rb");
    readOnly = 1;
  }
  const int64_t size = f ? OpenFileSize(f) : -1;
  if (size < 0) {
    if (f) fclose(f);
    PrintMessage("Error opening \"%s\"!", path);
    return;
  }
  BookFile = f;
  BookFileSize = size;
  BookReadOnly = readOnly;

  // 3. Signature. A file too short for the whole header is no book either.
  uint8_t header[BOOK_HEADER_SIZE];
  if (!ReadBookBytes(0, header, BOOK_HEADER_SIZE) ||
      memcmp(header, BOOK_MAGIC, BOOK_MAGIC_LENGTH) != 0) {
    PrintMessage("Invalid book format");
    CloseBook();
    return;
  }

  // 4. Version: 0 and 1 are read; everything else (also values with the top
  // bit set) is refused.
  uint32_t version = GetU32(header + 24);
  if (version == 0) {
    PrintMessage("NG: Book learning not supported for book version 0");
    BookOldFormat = 1;
    UseBookLearning = 0;
    UseBookWeights = 0;
  } else if (version == 1) {
    BookOldFormat = 0;
  } else {
    PrintMessage("Book version %u not supported", version);
    CloseBook();
    return;
  }

  // 5. Node count. An index that does not fit in the file, or one whose list
  // offsets lead outside it, is refused.
  uint32_t nodeCount = GetU32(header + 32);
  if (BOOK_HEADER_SIZE + int64_t(nodeCount) * BOOK_INDEX_RECORD_SIZE > BookFileSize ||
      !BookListOffsetsInFile(nodeCount)) {
    PrintMessage("Invalid book format");
    CloseBook();
    return;
  }
  PrintMessage("%u nodes in openings book", nodeCount);
  // Learning rewrites counters in the file: say so when that cannot happen.
  if (readOnly && !BookOldFormat) PrintMessage("%s is read-only: no book learning", path);
  BookRecordEnd = int64_t(nodeCount) + 3;
  BookLoaded = 1;
}

// Book key of the current position without the side-to-move term.
void ComputeBookKey(uint32_t& key1, uint32_t& key2) {
  key1 = 0;
  key2 = 0;
  for (int sq = 0; sq < 64; sq++) {
    int code = thread_board.Board[sq];
    if (code == NO_PIECE) continue;
    int index = (code & 7) * 64 + sq;
    if (thread_board.Pieces[WHITE] >> sq & 1) {
      key1 ^= BookKeyTable.Rows[0][index];
      key2 ^= BookKeyTable.Rows[2][index];
    } else {
      key1 ^= BookKeyTable.Rows[1][index];
      key2 ^= BookKeyTable.Rows[3][index];
    }
  }
}

// Three-way compare of an index record's key with a position key, both
// halves as signed 32-bit numbers: 1 when the record is greater.
int CompareBookKey(uint32_t recKey1, uint32_t recKey2, uint32_t key1, uint32_t key2) {
  int32_t r1 = int32_t(recKey1), r2 = int32_t(recKey2);
  int32_t k1 = int32_t(key1), k2 = int32_t(key2);
  if (r1 != k1) return r1 > k1 ? 1 : -1;
  if (r2 != k2) return r2 > k2 ? 1 : -1;
  return 0;
}

// Binary search of the index for the current position; 1 with the record's
// file offset of the move list in listOffset when found.
static int FindBookRecord(int64_t& record, uint32_t& listOffset) {
  if (!BookLoaded || BookRecordEnd <= 3) return 0;
  uint32_t key1, key2;
  ComputeBookKey(key1, key2);
  if (thread_board.SideToMove == BLACK) key1 ^= BOOK_SIDE_KEY;
  int64_t lo = 3, hi = BookRecordEnd;
  while (lo < hi) {
    int64_t mid = (lo + hi) / 2;
    uint8_t rec[BOOK_INDEX_RECORD_SIZE];
    if (!ReadBookBytes(mid * BOOK_INDEX_RECORD_SIZE, rec, BOOK_INDEX_RECORD_SIZE)) return 0;
    int c = CompareBookKey(GetU32(rec), GetU32(rec + 4), key1, key2);
    if (c == 0) {
      record = mid;
      listOffset = GetU32(rec + 8);
      return 1;
    }
    if (c < 0)
      lo = mid + 1;
    else
      hi = mid;
  }
  return 0;
}

// 1 when the current position is in the book; the file then stands at the
// found record's Offset field.
int FindBookPosition() {
  int64_t record;
  uint32_t listOffset;
  if (!FindBookRecord(record, listOffset)) return 0;
  SeekFile(BookFile, record * BOOK_INDEX_RECORD_SIZE + 8);
  return 1;
}

// Reads the move list of the current position into the move buffers. Returns
// the number of entries read (entries past the end of the file are dropped),
// or -1 when the position is not in the book or its list lies outside the
// file. listStart receives the offset of the list's count byte.
static int ReadBookList(int64_t& listStart) {
  int64_t record;
  uint32_t offset;
  BookMoveCount = 0;
  if (!FindBookRecord(record, offset)) return -1;
  uint8_t count;
  if (!ReadBookBytes(offset, &count, 1)) return -1;
  int entrySize = BookOldFormat ? 3 : 4;
  int64_t room = (BookFileSize - (int64_t(offset) + 1)) / entrySize;
  int n = count < room ? count : int(room);
  uint8_t bytes[BOOK_MAX_ENTRIES * 4];
  if (n > 0 && !ReadBookBytes(int64_t(offset) + 1, bytes, int64_t(n) * entrySize)) return -1;
  for (int i = 0; i < n; i++) {
    const uint8_t* e = bytes + i * entrySize;
    BookMoveFrom[i] = e[0];
    BookMoveTo[i] = e[1];
    BookMoveStats[i] = BookOldFormat ? e[2] : uint16_t(e[2] | e[3] << 8);
  }
  BookMoveCount = n;
  listStart = offset;
  return n;
}

// Move word of a book entry on the current board (no promotion bits).
static Move BookMoveWord(int from, int to) {
  return MOVE_MAKE(from, to, thread_board.Board[from], thread_board.Board[to]);
}

// 1 when book entry i may be played here: not killed, both squares on the
// board, and the move (as the search will play it, a pawn reaching the last
// rank promoting to a queen) is legal. The legal moves of the position must
// be listed at LEGALITY_LIST_START .. legalEnd - 1.
static int BookEntryPlayable(int i, int legalEnd) {
  int killed = BookOldFormat ? BookMoveStats[i] == BOOK_WEIGHT_KILLED : BookMoveStats[i] == BOOK_STAT_KILLED;
  if (killed || BookMoveFrom[i] >= 64 || BookMoveTo[i] >= 64) return 0;
  Move move = BookMoveWord(BookMoveFrom[i], BookMoveTo[i]);
  int to = BookMoveTo[i];
  if (MOVE_PIECE(move) == PAWN && (to >= 56 || to < 8)) move |= Move(QUEEN) << 18;
  for (int k = LEGALITY_LIST_START; k < legalEnd; k++)
    if (MoveStack[k].Move == move) return 1;
  return 0;
}

// Lists the legal moves at LEGALITY_LIST_START and returns the end of the
// list; MoveCount is left as it was.
static int ListLegalMoves() {
  int saved = MoveCount;
  GenerateLegalMoves(LEGALITY_LIST_START);
  int end = MoveCount;
  MoveCount = saved;
  return end;
}

// Version-1 book move for the current position, or 0.
int BookIsLoaded() { return BookLoaded; }

int BookLearningPending() { return UseBookLearning && BookFile && !BookLearnedThisGame; }

Move PickBookMove() {
  if (BookOldFormat) return PickBookMoveV0();
  // 1. Read the list; only playable entries take part.
  int64_t listStart;
  int n = ReadBookList(listStart);
  if (n <= 0) return 0;
  int legalEnd = ListLegalMoves();
  int live[BOOK_MAX_ENTRIES], liveCount = 0;
  int score[BOOK_MAX_ENTRIES], games[BOOK_MAX_ENTRIES];
  for (int i = 0; i < n; i++) {
    if (!BookEntryPlayable(i, legalEnd)) continue;
    int wins = BookMoveStats[i] & 0xFF, losses = BookMoveStats[i] >> 8;
    // 2. Score in thousandths of the games won; 500 without games.
    score[i] = wins + losses ? wins * 1000 / (wins + losses) : 500;
    games[i] = wins + losses;
    live[liveCount++] = i;
  }
  if (liveCount == 0) return 0;

  int chosen;
  if (BookLearningMode == BOOK_LEARNING_DISCOVER) {
    // 3. Fewest games first, then the higher score, then list order.
    chosen = live[0];
    for (int k = 1; k < liveCount; k++) {
      int i = live[k];
      if (games[i] < games[chosen] || (games[i] == games[chosen] && score[i] > score[chosen])) chosen = i;
    }
  } else if (UseBookWeights) {
    // 4. Every entry within VarietyOfPlay percent of the best score.
    int best = 0;
    for (int k = 0; k < liveCount; k++)
      if (score[live[k]] > best) best = score[live[k]];
    int threshold = (100 - VarietyOfPlay) * best / 100;
    int kept[BOOK_MAX_ENTRIES], keptCount = 0;
    for (int k = 0; k < liveCount; k++)
      if (score[live[k]] >= threshold) kept[keptCount++] = live[k];
    chosen = kept[EngineRand() % keptCount];
  } else {
    // 5. Uniform choice among the live entries.
    chosen = live[EngineRand() % liveCount];
  }
  return BookMoveWord(BookMoveFrom[chosen], BookMoveTo[chosen]);
}

// Version-0 book move: uniform among the entries that are not killed.
Move PickBookMoveV0() {
  int64_t listStart;
  int n = ReadBookList(listStart);
  if (n <= 0) return 0;
  int legalEnd = ListLegalMoves();
  int live[BOOK_MAX_ENTRIES], liveCount = 0;
  for (int i = 0; i < n; i++)
    if (BookEntryPlayable(i, legalEnd)) live[liveCount++] = i;
  if (liveCount == 0) return 0;
  int chosen = live[EngineRand() % liveCount];
  return BookMoveWord(BookMoveFrom[chosen], BookMoveTo[chosen]);
}

static void PrintBookSquares(int from, int to) {
  printf("%c%c%c%c ", 'a' + (from & 7), '1' + (from >> 3), 'a' + (to & 7), '1' + (to >> 3));
}

// Reads the book list of the current position for "bkm" and prints its
// heading; returns the number of entries, 0 when the position is not in the
// book (its line is then printed).
static int ReadListWithHeading() {
  int64_t listStart;
  const int n = ReadBookList(listStart);
  if (n < 0) {
    printf("No moves from current pos in book\n");
    fflush(stdout);
    return 0;
  }
  printf("%d moves from current pos in book:\n", n);
  return n;
}

// The "bkm" listing of a version-1 book.
void PrintBookMoves() {
  if (BookOldFormat) {
    PrintBookMovesV0();
    return;
  }
  const int n = ReadListWithHeading();
  for (int i = 0; i < n; i++) {
    fflush(stdout);
    PrintBookSquares(BookMoveFrom[i], BookMoveTo[i]);
    int wins = BookMoveStats[i] & 0xFF, losses = BookMoveStats[i] >> 8;
    if (BookMoveStats[i] == 0)
      printf("?\n");
    else if (BookMoveStats[i] == BOOK_STAT_KILLED)
      printf("-\n");
    else
      printf("%d%% (not less than %d game(s))\n", wins * 100 / (wins + losses), (wins + losses) / 2);
  }
  fflush(stdout);
}

// The "bkm" listing of a version-0 book.
void PrintBookMovesV0() {
  const int n = ReadListWithHeading();
  fflush(stdout);
  for (int i = 0; i < n; i++) {
    PrintBookSquares(BookMoveFrom[i], BookMoveTo[i]);
    printf("%d\n", BookMoveStats[i]);
  }
  fflush(stdout);
}

// Adds one game result to the first live entry of the current position's list
// that has the move's squares: result 1 is a win (+2 wins), 2 a draw (+1
// each), anything else a loss (+2 losses). Counters above 254 rescale the
// whole list to two thirds. The changed entries go to the file in one write
// of the list (or of the one entry), so that a process killed while learning
// leaves either the old or the new list, never a list half rescaled.
void UpdateBookEntry(int result, Move move) {
  if (BookOldFormat) return;
  // 1.-2. Find the list and its first matching live entry.
  int64_t listStart;
  int n = ReadBookList(listStart);
  int match = -1;
  for (int i = 0; i < n && match < 0; i++)
    if (BookMoveStats[i] != BOOK_STAT_KILLED && BookMoveFrom[i] == MOVE_FROM(move) && BookMoveTo[i] == MOVE_TO(move))
      match = i;
  if (match < 0) return;

  // 3. New counters.
  int wins = BookMoveStats[match] & 0xFF, losses = BookMoveStats[match] >> 8;
  if (result == 1)
    wins += 2;
  else if (result == 2)
    wins++, losses++;
  else
    losses += 2;

  // 4. Rescale every entry with games to two thirds.
  uint16_t stats[BOOK_MAX_ENTRIES];
  memcpy(stats, BookMoveStats, sizeof(uint16_t) * size_t(n));
  int first = match, last = match;  // the entries whose bytes are written
  if (wins > 254 || losses > 254) {
    for (int i = 0; i < n; i++) {
      uint16_t stat = stats[i];
      if (stat == 0 || stat == BOOK_STAT_KILLED) continue;
      stats[i] = uint16_t((stat & 0xFF) * 2 / 3 | ((stat >> 8) * 2 / 3) << 8);
    }
    wins = wins * 2 / 3;
    losses = losses * 2 / 3;
    first = 0;
    last = n - 1;
  }

  // 5. The matched entry's counters; then the entries first..last, squares
  // and counters, in one write.
  stats[match] = uint16_t(wins | losses << 8);
  uint8_t bytes[BOOK_MAX_ENTRIES * 4];
  for (int i = first; i <= last; i++) {
    uint8_t* e = bytes + 4 * (i - first);
    e[0] = BookMoveFrom[i];
    e[1] = BookMoveTo[i];
    e[2] = uint8_t(stats[i] & 0xFF);
    e[3] = uint8_t(stats[i] >> 8);
  }
  WriteBookBytes(listStart + 1 + 4 * int64_t(first), bytes, 4 * int64_t(last - first + 1));
  memcpy(BookMoveStats, stats, sizeof(uint16_t) * size_t(n));
}

// Learns the game so far: the moves played by the side to move, from the
// positions two, four, ... plies back (never the first move of the game).
void LearnBookGame(int result) {
  BookLearnedThisGame = 1;
  if (BookReadOnly) return;  // nothing could be written
  int g = GamePly;
  int lowest = SetupPly > 1 ? SetupPly : 1;  // never below the set-up position
  while (GamePly - 2 >= lowest) {
    unmake_move();
    unmake_move();
    UpdateBookEntry(result, GameHistory[GamePly].Move);
  }
  while (GamePly < g) make_move(GameHistory[GamePly].Move, 1);
}
