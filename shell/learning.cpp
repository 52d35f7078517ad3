// Position learning file and "learn.log".
//
// Records are only ever appended at the end of the file, so a sound chain
// runs through strictly increasing offsets. Every link read from the file is
// checked before it is followed: it must lie beyond the record it was read
// from (the first record area for a bucket head), on a record boundary, and
// name a whole record inside the file. Anything else ends the walk (the
// lookup reports the position as absent, an append is refused), so a damaged
// file costs at most one pass over its records and never a read outside it.
// A file that is too short for its header or does not begin with the
// signature is not used.
//
// The file is read and written by offset on its descriptor, never through
// the stream's buffer, so what is on disk is what was written. A write that
// fails (a full disk, a file-size limit) is reported once and ends the
// writing for the run; an append that got only part of its record onto the
// disk is cut off again, and a start-up cuts off a torn last record left by
// a run that was killed in the middle of an append.
//
// Several engines may learn in one folder at the same time (a self-play
// match starts two from the same place). Each lookup holds a shared lock on
// the file and each write an exclusive one, and both take the file's real
// size under the lock: a size remembered from earlier would miss what the
// others appended, and an append there would overwrite their records. A
// stored record looks its position up and writes under one lock, so two
// engines never both add the same position.
#include "shell/learning.h"

#include "board/fen.h"
#include "board/position.h"
#include "os/files.h"
#include "os/messages.h"
#include "search/drivers.h"
#include "search/root.h"
#include "search/shell_link.h"
#include "shell/game_state.h"
#include "shell/settings.h"

#include <cerrno>
#include <cstring>

FILE* LearnFile = nullptr;
PendingLearnRecord PendingLearnRecords[MAX_PENDING_LEARN];
int32_t PendingLearnCount = 0;
int32_t LearnLogCounter = 0;

// The file's size as last taken under its lock.
static int64_t LearnFileSize = 0;
static char LearnPath[1024];
// Set by the first failed write, or for a file opened for reading only; no
// write is tried after it in this run, and no exclusive lock taken (one on a
// stream opened for reading is refused).
static int LearnWritesStopped = 0;

// ---------------------------------------------------------------------------
// File access by explicit offset, little-endian words.

static void PutU32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

static uint32_t GetU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Prints a one-line notice about the learning file.
static void LearnNotice(const char* text, const char* reason) {
  PrintMessage("Learning file \"%s\" %s (%s)", LearnPath, text, reason);
}

// Holds the learning file's lock for one lookup (shared) or one
// read-modify-write (exclusive) and takes the file's size under it. The
// size counts whole records only: a torn last record of another engine that
// was killed while appending is not read, and the next append writes over it.
class LearnFileLock {
 public:
  explicit LearnFileLock(int exclusive) : locked_(LearnFile && LockFile(LearnFile, exclusive)) {
    if (!LearnFile) return;
    const int64_t size = OpenFileSize(LearnFile);
    LearnFileSize = size < LEARN_RECORDS_START ? (size < 0 ? 0 : size)
                                               : size - (size - LEARN_RECORDS_START) % LEARN_RECORD_SIZE;
  }
  ~LearnFileLock() {
    if (locked_) UnlockFile(LearnFile);
  }
  LearnFileLock(const LearnFileLock&) = delete;
  LearnFileLock& operator=(const LearnFileLock&) = delete;

 private:
  bool locked_;
};

// 1 when n bytes at pos lie inside the file and were read.
static int ReadLearnBytes(int64_t pos, uint8_t* buffer, int64_t n) {
  if (!LearnFile || pos < 0 || pos + n > LearnFileSize) return 0;
  return ReadFileAt(LearnFile, pos, buffer, n);
}

// Writes n bytes at pos, which may extend the file only when pos is its end.
// A failed write is reported once and stops all later writes; when it was
// an append, the file is cut back to its size before it, so that it still
// ends with a whole record. Returns 1 when all n bytes were written.
static int WriteLearnBytes(int64_t pos, const uint8_t* buffer, int64_t n) {
  if (!LearnFile || LearnWritesStopped || pos < 0 || pos > LearnFileSize) return 0;
  if (int error = WriteFileAt(LearnFile, pos, buffer, n)) {
    if (pos + n > LearnFileSize && !ResizeFile(LearnFile, LearnFileSize)) {
      // The torn tail stays; the next start or append goes over it.
    }
    LearnWritesStopped = 1;
    LearnNotice("could not be written; no more learning records in this run", strerror(error));
    return 0;
  }
  if (pos + n > LearnFileSize) LearnFileSize = pos + n;
  return 1;
}

// 1 when a link names a whole record inside the file, on a record boundary.
static int ValidLearnLink(uint32_t link) {
  return link >= LEARN_RECORDS_START && (int64_t(link) - LEARN_RECORDS_START) % LEARN_RECORD_SIZE == 0 &&
         int64_t(link) + LEARN_RECORD_SIZE <= LearnFileSize;
}

// 1 when a link read at file offset `from` (a bucket head or a record's Next)
// may be followed: a valid record beyond the place it was read from.
static int FollowableLearnLink(uint32_t link, int64_t from) { return ValidLearnLink(link) && int64_t(link) > from; }

static int64_t BucketHeadOffset(uint32_t key1) { return LEARN_FILE_TEXT_LENGTH + 4 * int64_t(key1 & 0xFFFF); }

// ---------------------------------------------------------------------------

// Writes an empty learning file (signature and 65536 zero bucket heads)
// under a temporary name beside path and renames it to path once it is
// complete, so that an interrupted creation never leaves a short file under
// the real name. Engines starting together in one folder create it once:
// the temporary file is written only under its lock and only while path is
// still missing, so no engine replaces a file another one already uses.
// Once the rename has succeeded the file is there, whole, and is used: a
// folder sync that fails after it only leaves in doubt whether the name
// survives a power loss, which is said in a notice. Returns 0 when path then
// exists, else the errno value of the step that failed (nothing was renamed).
static int CreateLearnFile(const char* path) {
  char temporary[4096];
  if (snprintf(temporary, sizeof temporary, "%s.tmp", path) >= int(sizeof temporary)) return ENAMETOOLONG;
  for (;;) {
    // Opened without cutting it: another engine may be writing it.
    FILE* f = OpenRegularFile(temporary, "ab");
    if (!f) return errno;
    LockFile(f, 1);
    if (PathExists(path)) {
      // Made by another engine while this one waited; an empty temporary
      // file this one opened after the rename goes again.
      remove(temporary);
      fclose(f);
      return 0;
    }
    if (!IsFileNamed(f, temporary)) {
      // An engine whose creation failed removed the name meanwhile.
      fclose(f);
      continue;
    }
    // The empty bucket table is written in pieces: a zero block of its full
    // size would add 256 KB to the program's read-only data.
    static const uint8_t zeros[4096] = {};
    static_assert(4 * LEARN_BUCKETS % sizeof zeros == 0);
    auto failure = [] { return errno ? errno : EIO; };
    int error = 0;
    errno = 0;
    if (!ResizeFile(f, 0)) error = failure();  // what a killed creation left
    if (!error && fwrite(LEARN_FILE_TEXT, 1, LEARN_FILE_TEXT_LENGTH, f) != size_t(LEARN_FILE_TEXT_LENGTH))
      error = failure();
    for (int i = 0; i < 4 * LEARN_BUCKETS / int(sizeof zeros) && !error; i++)
      if (fwrite(zeros, 1, sizeof zeros, f) != sizeof zeros) error = failure();
    if (!error && fflush(f) != 0) error = failure();
    // On the disk before it takes the real name, and the name on the disk
    // after: a power cut then leaves either no file or the whole one.
    if (!error) error = SyncFile(f);
    // Renamed while the lock still keeps other creators waiting.
    if (!error && rename(temporary, path) != 0) error = failure();
    if (error) {
      remove(temporary);
      fclose(f);
      return error;
    }
    if (int synced = SyncFolderOf(path))
      LearnNotice("was created but may not survive a power loss", strerror(synced));
    // Everything was written and synced: a failing close loses nothing.
    fclose(f);
    return 0;
  }
}

// A learning file that is there but cannot be read is played without; a
// name that is no regular file was reported when it was refused.
static void UnreadableLearnFile(int error) {
  if (error != EINVAL) LearnNotice("could not be read; playing without learning", strerror(error));
}

// Opens the learning file, creating an empty one when there is none, and
// cuts off a torn last record.
void OpenLearnFile(const char* path) {
  CloseLearnFile();
  snprintf(LearnPath, sizeof LearnPath, "%s", path);
  LearnWritesStopped = 0;
  // 1. Create the file when it does not exist.
  FILE* f = OpenRegularFile(path, "rb");
  if (!f) {
    if (errno != ENOENT) return UnreadableLearnFile(errno);
    if (int error = CreateLearnFile(path)) {
      LearnNotice("could not be created; playing without learning", strerror(error));
      return;
    }
  } else {
    fclose(f);
  }

  // 2. Open it for reading and writing; refuse a file that is not ours. A
  // file that may not be written (a read-only mount) is still read for its
  // records, and nothing is written to it.
  f = OpenRegularFile(path, "r+b");
  const int readOnly = !f;
  const int writeError = errno;
  if (readOnly) f = OpenRegularFile(path, "rb");
  if (!f) return UnreadableLearnFile(errno);
  LearnFile = f;
  LearnWritesStopped = readOnly;
  int64_t torn = 0;
  {
    LearnFileLock lock(!readOnly);
    uint8_t text[LEARN_FILE_TEXT_LENGTH];
    const int64_t size = OpenFileSize(f);
    if (size < LEARN_RECORDS_START || !ReadLearnBytes(0, text, sizeof text) ||
        memcmp(text, LEARN_FILE_TEXT, sizeof text) != 0) {
      LearnFileSize = -1;
    } else {
      // 3. A run killed during an append may have left part of a record at
      // the end; no link points to it (a record is linked only once it is
      // whole). When the cut fails, the next append writes over it.
      torn = size - LearnFileSize;
      if (torn != 0 && !ResizeFile(f, LearnFileSize)) torn = 0;
    }
  }
  if (LearnFileSize < 0) {
    CloseLearnFile();
    PrintMessage("Invalid learning file \"%s\"", path);
    return;
  }
  // New records would be written to the file: say that none will be.
  if (readOnly && UseLearning) LearnNotice("is read-only; no position learning", strerror(writeError));
  if (torn != 0) {
    char reason[64];
    snprintf(reason, sizeof reason, "%d bytes", int(torn));
    LearnNotice("ended with an incomplete record; it was removed", reason);
  }
}

void CloseLearnFile() {
  if (LearnFile) fclose(LearnFile);
  LearnFile = nullptr;
  LearnFileSize = 0;
}

// Walks the bucket chain of key1 for the record with both keys; offset
// receives its place, or 0. The caller holds the file's lock.
static void FindLocked(uint32_t key1, uint32_t key2, int32_t* depth, int32_t* eval, uint32_t* offset) {
  *offset = 0;
  uint8_t word[4];
  if (!ReadLearnBytes(BucketHeadOffset(key1), word, 4)) return;
  uint32_t link = GetU32(word);
  int64_t from = BucketHeadOffset(key1);
  while (link != 0) {
    uint8_t rec[LEARN_RECORD_SIZE];
    if (!FollowableLearnLink(link, from) || !ReadLearnBytes(link, rec, LEARN_RECORD_SIZE)) return;
    if (GetU32(rec + 12) == key1 && GetU32(rec + 16) == key2) {
      *depth = int32_t(GetU32(rec));
      *eval = int32_t(GetU32(rec + 4));
      *offset = link;
      return;
    }
    from = link;
    link = GetU32(rec + 20);
  }
}

void FindLearnRecord(uint32_t key1, uint32_t key2, int32_t* depth, int32_t* eval, uint32_t* offset) {
  *offset = 0;
  if (!LearnFile) return;
  LearnFileLock lock(0);
  FindLocked(key1, key2, depth, eval, offset);
}

static void EncodeLearnRecord(uint8_t* rec, uint32_t key1, uint32_t key2, int32_t depth, int32_t eval, Move move) {
  PutU32(rec, uint32_t(depth));
  PutU32(rec + 4, uint32_t(eval));
  PutU32(rec + 8, move);
  PutU32(rec + 12, key1);
  PutU32(rec + 16, key2);
}

// Appends a record at the end of the file and links it at the end of its
// bucket's chain. Returns 1 when both were written; a damaged chain leaves
// the file unchanged and gives 0. The caller holds the exclusive lock.
static int AppendLocked(uint32_t key1, uint32_t key2, int32_t depth, int32_t eval, Move move) {
  if (LearnFileSize < LEARN_RECORDS_START) return 0;
  // Find the word that holds the chain's 0: the head or the last Next.
  int64_t linkAt = BucketHeadOffset(key1);
  uint8_t word[4];
  if (!ReadLearnBytes(linkAt, word, 4)) return 0;
  uint32_t link = GetU32(word);
  while (link != 0) {
    if (!FollowableLearnLink(link, linkAt)) return 0;
    linkAt = int64_t(link) + 20;
    if (!ReadLearnBytes(linkAt, word, 4)) return 0;
    link = GetU32(word);
  }
  // The record first, then the link to it, so that an interrupted write
  // never leaves a link to a missing record.
  int64_t offset = LearnFileSize;
  if (offset > int64_t(UINT32_MAX) - LEARN_RECORD_SIZE) return 0;  // links are 32 bits
  uint8_t rec[LEARN_RECORD_SIZE];
  EncodeLearnRecord(rec, key1, key2, depth, eval, move);
  PutU32(rec + 20, 0);
  if (!WriteLearnBytes(offset, rec, LEARN_RECORD_SIZE)) return 0;
  PutU32(word, uint32_t(offset));
  return WriteLearnBytes(linkAt, word, 4);
}

// Overwrites the first five words of the record at offset; its Next stays.
// Returns 1 when they were written. The caller holds the exclusive lock.
static int RewriteLocked(uint32_t key1, uint32_t key2, int32_t depth, int32_t eval, Move move, uint32_t offset) {
  if (!ValidLearnLink(offset)) return 0;
  uint8_t rec[LEARN_RECORD_SIZE];
  EncodeLearnRecord(rec, key1, key2, depth, eval, move);
  return WriteLearnBytes(offset, rec, 20);
}

int AppendLearnRecord(uint32_t key1, uint32_t key2, int32_t depth, int32_t eval, Move move) {
  if (!LearnFile || LearnWritesStopped) return 0;
  LearnFileLock lock(1);
  return AppendLocked(key1, key2, depth, eval, move);
}

int RewriteLearnRecord(uint32_t key1, uint32_t key2, int32_t depth, int32_t eval, Move move, uint32_t offset) {
  if (!LearnFile || LearnWritesStopped) return 0;
  LearnFileLock lock(1);
  return RewriteLocked(key1, key2, depth, eval, move, offset);
}

// Appends one line to "learn.log"; the line is skipped when the log cannot
// be opened. A "learn.log" that is no regular file is reported once, not
// with every record (again only after it has been a file in between).
void LogLearning(const char* label, int32_t depth, int32_t oldScore, int32_t newScore, const char* text) {
  static bool refused = false;
  FILE* log = OpenRegularFile("learn.log", "a", refused);
  if (!log) {
    if (errno == EINVAL) refused = true;
    return;
  }
  refused = false;
  fprintf(log, "%d%c%s Depth = %d%cOldEvaluation = %d%cEvaluaton = %d%cFEN = %s\n", LearnLogCounter, '\t', label,
          depth, '\t', oldScore, '\t', newScore, '\t', text);
  fclose(log);
  LearnLogCounter++;
}

// Queues a record until the following moves confirm the score drop.
void QueueLearnRecord(uint32_t key1, uint32_t key2, Move move, int32_t oldScore, int32_t newScore, int32_t depth) {
  if (PendingLearnCount >= MAX_PENDING_LEARN) return;
  PendingLearnRecord& p = PendingLearnRecords[PendingLearnCount++];
  p.Key1 = key1;
  p.Key2 = key2;
  p.MoveWord = move;
  p.OldScore = oldScore;
  p.NewScore = newScore;
  p.Depth = depth;
  BuildFEN(move);
  size_t length = strnlen(FenText, LEARN_TEXT_SIZE - 1);  // the text keeps 128 characters
  memcpy(p.Text, FenText, length);
  p.Text[length] = 0;
}

// Writes pending record i: rewrites the file's record of the position, or
// appends a new one. The lookup and the write are one step under the lock,
// so that a record another engine added meanwhile is rewritten, not added
// twice. "learn.log" describes only what was written: a record the file
// refused (a damaged chain) is not logged.
void StoreLearnRecord(int i) {
  if (!LearnFile || LearnWritesStopped || i < 0 || i >= PendingLearnCount) return;
  const PendingLearnRecord& p = PendingLearnRecords[i];
  int32_t depth = 0, eval = 0;
  uint32_t offset;
  int written;
  {
    LearnFileLock lock(1);
    FindLocked(p.Key1, p.Key2, &depth, &eval, &offset);
    written = offset != 0 ? RewriteLocked(p.Key1, p.Key2, p.Depth, p.NewScore, p.MoveWord, offset)
                          : AppendLocked(p.Key1, p.Key2, p.Depth, p.NewScore, p.MoveWord);
  }
  if (written && LogLearningIntoFile)
    LogLearning(offset != 0 ? "Refresh:" : "Add:", p.Depth, p.OldScore, p.NewScore, p.Text);
}

void FlushLearnRecords() {
  for (int i = 0; i < PendingLearnCount; i++) StoreLearnRecord(i);
  PendingLearnCount = 0;
}

// The learning step after each engine move: confirms or drops the queued
// records, and queues the position of the engine's previous move when the
// score has just fallen.
void LearnFromLastMoves() {
  // 1. A score below -400 confirms the queue; three harmless scores in a row
  // or a book move drop it.
  if (PendingLearnCount > 0 && RootScores[0] < -400)
    FlushLearnRecords();
  else if ((RecentScores[7] >= -9 && RecentScores[8] >= -9 && RecentScores[9] >= -9) || BookMovePlayed)
    PendingLearnCount = 0;

  // 2. Only a sharp fall after a deep enough search, in the game the engine
  // has been playing.
  int32_t b = RecentScores[8], c = RecentScores[9];
  if (GamePly < 3 || GamePly - 3 < SetupPly || RecentBookFlags[8] || RecentBookFlags[9] || b < -179 || c >= 520 || c - b >= -40 ||
      Iteration < 7 || thread_board.Key != RecentKeys[9] || GameHistory[GamePly - 2].Key != RecentKeys[8])
    return;

  // 3. Back to the position in which the engine chose its previous move.
  Move moves[3];
  for (int i = 2; i >= 0; i--) {
    unmake_move();
    moves[i] = GameHistory[GamePly].Move;
  }

  // 4. Queue it when it is a middlegame position not yet known this deep.
  int32_t depth = Iteration * 4 + 2;
  if (thread_board.PieceMaterial[WHITE] > 13 && thread_board.PieceMaterial[BLACK] > 13 &&
      thread_board.Rule50 < 70 && GamePly < 100 && PendingLearnCount < MAX_PENDING_LEARN) {
    uint32_t key1 = uint32_t(thread_board.Key), key2 = uint32_t(thread_board.Key >> 16);
    int32_t knownDepth = 0, knownEval = 0;
    uint32_t offset;
    FindLearnRecord(key1, key2, &knownDepth, &knownEval, &offset);
    if (offset == 0 || knownDepth < depth) QueueLearnRecord(key1, key2, moves[0], b, c, depth);
  }

  // 5. Replay the three moves, oldest first.
  for (int i = 0; i < 3; i++) make_move(moves[i], 1);
}
