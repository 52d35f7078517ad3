// Learning file: creation, lookup, appends and rewrites, damaged files, the
// per-move learning step and "learn.log".
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "board/position.h"
#include "os/files.h"
#include "search/drivers.h"
#include "search/hash.h"
#include "search/repetition.h"
#include "search/root.h"
#include "search/shell_link.h"
#include "shell/game_state.h"
#include "shell/learning.h"
#include "shell/think.h"
#include "tests/unit/book_test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr char LEARN[] = "test_learn.vx1";

Bytes ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const char* path, const Bytes& b) {
  FILE* f = fopen(path, "wb");
  ASSERT_TRUE(f);
  if (!b.empty()) fwrite(b.data(), 1, b.size(), f);
  fclose(f);
}

uint32_t U32At(const Bytes& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

void SetU32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; i++) b[at + i] = uint8_t(v >> (8 * i));
}

struct Found {
  int64_t offset;
  int32_t depth, eval;
};

Found Find(uint32_t key1, uint32_t key2) {
  Found f{0, -1, -1};
  uint32_t offset = 1;
  FindLearnRecord(key1, key2, &f.depth, &f.eval, &offset);
  f.offset = offset;
  return f;
}

class LearnTest : public testing::Test {
 protected:
  void SetUp() override {
    PendingLearnCount = 0;
    LearnLogCounter = 0;
    savedUciMode_ = UciMode;
    UciMode = 0;  // notices as plain lines
  }
  void TearDown() override {
    CloseLearnFile();
    PendingLearnCount = 0;
    UciMode = savedUciMode_;
  }
  int32_t savedUciMode_ = 0;
  ScratchDir scratch_;
  // Opens the file and returns what OpenLearnFile printed.
  std::string Open() {
    testing::internal::CaptureStdout();
    OpenLearnFile(LEARN);
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(LearnTest, FreshFileLayout) {
  EXPECT_EQ(Open(), "");
  ASSERT_NE(LearnFile, nullptr);
  Bytes b = ReadFile(LEARN);
  ASSERT_EQ(b.size(), 262167u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 23), "Velmordex learning file");
  for (size_t i = 23; i < b.size(); i++) ASSERT_EQ(b[i], 0) << i;
  EXPECT_EQ(Find(5, 6).offset, 0);
  // Reopening keeps it as it is.
  CloseLearnFile();
  Open();
  EXPECT_EQ(ReadFile(LEARN), b);
}

TEST_F(LearnTest, AppendFindRewriteAndBucketChains) {
  Open();
  // Key1 values 0x10005 and 0x20005 share bucket 5; 0x7 is alone in bucket 7.
  AppendLearnRecord(0x10005, 0xAAAA, 30, -120, 0x1234);
  AppendLearnRecord(0x20005, 0xBBBB, 34, 75, 0x5678);
  AppendLearnRecord(0x7, 0xCCCC, 38, 1, 0x9);
  Bytes b = ReadFile(LEARN);
  ASSERT_EQ(b.size(), 262167u + 3 * 24);
  EXPECT_EQ(U32At(b, 23 + 4 * 5), 262167u);
  EXPECT_EQ(U32At(b, 23 + 4 * 7), 262167u + 48);
  // First record of bucket 5: Depth, Eval, Move, Key1, Key2, Next.
  EXPECT_EQ(U32At(b, 262167), 30u);
  EXPECT_EQ(int32_t(U32At(b, 262167 + 4)), -120);
  EXPECT_EQ(U32At(b, 262167 + 8), 0x1234u);
  EXPECT_EQ(U32At(b, 262167 + 12), 0x10005u);
  EXPECT_EQ(U32At(b, 262167 + 16), 0xAAAAu);
  EXPECT_EQ(U32At(b, 262167 + 20), 262167u + 24);  // linked to the second
  EXPECT_EQ(U32At(b, 262167 + 24 + 20), 0u);

  struct Case {
    uint32_t key1, key2;
    int64_t offset;
    int32_t depth, eval;
  } cases[] = {
      {0x10005, 0xAAAA, 262167, 30, -120},
      {0x20005, 0xBBBB, 262167 + 24, 34, 75},
      {0x7, 0xCCCC, 262167 + 48, 38, 1},
      {0x20005, 0xAAAA, 0, -1, -1},  // Key2 differs
      {0x30005, 0xBBBB, 0, -1, -1},  // same bucket, other Key1
      {0x8, 0xCCCC, 0, -1, -1},      // empty bucket
  };
  for (const auto& c : cases) {
    Found f = Find(c.key1, c.key2);
    EXPECT_EQ(f.offset, c.offset) << c.key1;
    EXPECT_EQ(f.depth, c.depth);
    EXPECT_EQ(f.eval, c.eval);
  }

  // A rewrite changes the five words and keeps the link.
  RewriteLearnRecord(0x10005, 0xAAAA, 42, -300, 0x4321, 262167);
  Bytes r = ReadFile(LEARN);
  EXPECT_EQ(r.size(), b.size());
  EXPECT_EQ(U32At(r, 262167), 42u);
  EXPECT_EQ(int32_t(U32At(r, 262167 + 4)), -300);
  EXPECT_EQ(U32At(r, 262167 + 8), 0x4321u);
  EXPECT_EQ(U32At(r, 262167 + 20), 262167u + 24);
  EXPECT_EQ(Find(0x20005, 0xBBBB).offset, 262167 + 24);
}

TEST_F(LearnTest, DamagedFilesAreNeverLeft) {
  // Build a file with two records in bucket 5, then damage it.
  Open();
  AppendLearnRecord(0x10005, 1, 30, 10, 1);
  AppendLearnRecord(0x20005, 2, 30, 20, 2);
  CloseLearnFile();
  Bytes good = ReadFile(LEARN);
  const size_t first = 262167, second = 262167 + 24;
  struct Case {
    const char* name;
    size_t at;
    uint32_t link;
  } cases[] = {
      {"loop to itself", second + 20, second},
      {"loop to the head", second + 20, first},
      {"link past the end", first + 20, 0x7FFFFFF0},
      {"link to the last bytes", first + 20, uint32_t(good.size() - 10)},
      {"link into the bucket heads", first + 20, 100},
      {"link off a record boundary", first + 20, uint32_t(second + 4)},
      {"head past the end", 23 + 4 * 5, 0xFFFFFFFF},
      {"head off a record boundary", 23 + 4 * 5, uint32_t(first + 12)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bad = good;
    SetU32(bad, c.at, c.link);
    WriteFile(LEARN, bad);
    Open();
    ASSERT_NE(LearnFile, nullptr);
    // The lookup ends and reports the missing record as absent; appends to
    // the damaged bucket are skipped, other buckets still work.
    EXPECT_EQ(Find(0x30005, 3).offset, 0);
    AppendLearnRecord(0x30005, 3, 30, 30, 3);
    EXPECT_EQ(ReadFile(LEARN), bad);
    AppendLearnRecord(0x9, 4, 30, 40, 4);
    EXPECT_EQ(Find(0x9, 4).offset, int64_t(bad.size()));
    RewriteLearnRecord(0x9, 4, 1, 1, 1, 0x7FFFFFF0);  // outside the file: ignored
    EXPECT_EQ(ReadFile(LEARN).size(), bad.size() + 24);
    CloseLearnFile();
  }
}

TEST_F(LearnTest, ChainsAreFollowedOnlyForward) {
  // Four records of bucket 5 whose last one links back to the second: the
  // records up to the backward link are found, the walk then ends, and an
  // append to the bucket is refused.
  Open();
  for (uint32_t i = 0; i < 4; i++) AppendLearnRecord(0x10005 + (i << 16), i, 30, int32_t(i), i);
  CloseLearnFile();
  Bytes b = ReadFile(LEARN);
  SetU32(b, 262167 + 3 * 24 + 20, 262167 + 24);
  WriteFile(LEARN, b);
  Open();
  for (uint32_t i = 0; i < 4; i++) EXPECT_EQ(Find(0x10005 + (i << 16), i).offset, 262167 + 24 * i) << i;
  EXPECT_EQ(Find(0x50005, 9).offset, 0);
  EXPECT_EQ(AppendLearnRecord(0x50005, 9, 30, 0, 0), 0);
  EXPECT_EQ(ReadFile(LEARN), b);
}

// A creation that was cut short left only the temporary file; the next
// start creates the learning file afresh and removes nothing else.
TEST_F(LearnTest, CreationWritesUnderATemporaryName) {
  std::string temporary = std::string(LEARN) + ".tmp";
  WriteFile(temporary.c_str(), Bytes(4096, 0));
  EXPECT_EQ(Open(), "");
  ASSERT_NE(LearnFile, nullptr);
  EXPECT_EQ(ReadFile(LEARN).size(), 262167u);
  EXPECT_EQ(ReadFile(temporary.c_str()).size(), 0u);  // renamed away
}

// Engines that start together in a folder without a learning file create
// it once between them: every one of them then writes into the same file.
// Here the engines are processes forked from this one, released at the same
// instant (the end of a pipe they all wait on), each adding one record;
// over some rounds, so that their creations meet.
TEST_F(LearnTest, EnginesStartingTogetherShareOneNewFile) {
  constexpr int kEngines = 6, kRounds = 10;
  for (int round = 0; round < kRounds; round++) {
    SCOPED_TRACE(round);
    remove(LEARN);
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    fflush(stdout);
    std::vector<pid_t> children;
    for (int i = 0; i < kEngines; i++) {
      pid_t child = fork();
      if (child == 0) {
        close(gate[1]);
        char byte;
        while (read(gate[0], &byte, 1) < 0 && errno == EINTR) {
        }
        OpenLearnFile(LEARN);
        const int appended = AppendLearnRecord(0x10000u * uint32_t(i + 1) + 5, uint32_t(i), 30, i, 1);
        CloseLearnFile();
        _exit(appended ? 0 : 1);
      }
      children.push_back(child);
    }
    close(gate[0]);
    close(gate[1]);  // lets them all go
    for (pid_t child : children) {
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "an engine wrote no record";
    }
    EXPECT_EQ(ReadFile(LEARN).size(), 262167u + 24u * kEngines);
    Open();
    for (int i = 0; i < kEngines; i++) EXPECT_NE(Find(0x10000u * uint32_t(i + 1) + 5, uint32_t(i)).offset, 0) << i;
    CloseLearnFile();
    if (HasFailure()) break;
  }
}

// Waits until the engine process child either is listed by the system as
// waiting for a lock (1) or has ended (0; status receives how). Neither
// depends on the machine's speed: an engine that honours the lock the test
// holds can only wait, and one that ignores it can only end. Where the
// system lists no locks, a short fixed while stands in for the listing.
int WaitsForLock(pid_t child, int* status) {
  for (;;) {
    if (waitpid(child, status, WNOHANG) == child) return 0;
    std::ifstream locks("/proc/locks");
    if (!locks) {
      usleep(500000);
      return waitpid(child, status, WNOHANG) == child ? 0 : 1;
    }
    // A waiting request: "1: -> POSIX  ADVISORY  WRITE 14546 fe:00:10952770 0 EOF".
    for (std::string line; std::getline(locks, line);) {
      std::istringstream words(line);
      std::string number, arrow, kind, mode, type;
      long pid = 0;
      if (words >> number >> arrow >> kind >> mode >> type >> pid && arrow == "->" && pid == long(child)) return 1;
    }
    usleep(1000);
  }
}

// Ends a forked engine's test run: its exit code tells whether its record
// was written.
[[noreturn]] void ExitEngineProcess(int appended) {
  CloseLearnFile();
  _exit(appended ? 0 : 1);
}

// A learning file with the given records, each a {key1, key2} whose bucket
// chain is made in the order given.
Bytes LearningFileWith(const std::vector<std::pair<uint32_t, uint32_t>>& records) {
  Bytes b(262167, 0);
  const std::string text = "Velmordex learning file";
  std::copy(text.begin(), text.end(), b.begin());
  for (auto [key1, key2] : records) {
    size_t linkAt = 23 + 4 * (key1 & 0xFFFF);
    while (U32At(b, linkAt) != 0) linkAt = U32At(b, linkAt) + 20;
    SetU32(b, linkAt, uint32_t(b.size()));
    const size_t at = b.size();
    b.resize(at + 24, 0);
    SetU32(b, at, 30);
    SetU32(b, at + 12, key1);
    SetU32(b, at + 16, key2);
  }
  return b;
}

// Another engine is creating the learning file and holds the lock on its
// temporary file (the test process plays that engine). An engine started
// then waits until the other one has put the file in place, and adds its
// record to that file instead of making one of its own.
TEST_F(LearnTest, CreationWaitsForTheEngineCreatingTheFile) {
  const std::string temporary = std::string(LEARN) + ".tmp";
  FILE* other = OpenRegularFile(temporary.c_str(), "ab");
  ASSERT_TRUE(other);
  ASSERT_EQ(LockFile(other, 1), 1);
  fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    OpenLearnFile(LEARN);
    ExitEngineProcess(AppendLearnRecord(0x20005, 2, 30, 0, 0));
  }
  int status = 0;
  // Waiting, and not with a file of its own made meanwhile.
  const int waits = WaitsForLock(child, &status) && !PathExists(LEARN);
  if (waits) {
    // The other engine's file, with its record, under the real name.
    const Bytes made = LearningFileWith({{0x10005, 1}});
    EXPECT_EQ(fwrite(made.data(), 1, made.size(), other), made.size());
    EXPECT_EQ(fflush(other), 0);
    EXPECT_EQ(rename(temporary.c_str(), LEARN), 0);
  }
  fclose(other);  // lets the engine go
  if (waitpid(child, &status, 0) != child) status = -1;
  ASSERT_TRUE(waits) << "the engine went on while another one was creating the learning file";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the engine wrote no record";
  EXPECT_EQ(ReadFile(LEARN), LearningFileWith({{0x10005, 1}, {0x20005, 2}}));
  EXPECT_FALSE(PathExists(temporary.c_str()));
}

// Another engine holds the lock of the learning file while it appends (the
// test process plays that engine). An engine's append waits until the lock
// is released, and then goes after the other one's record, on the same
// chain.
TEST_F(LearnTest, AppendWaitsForTheEngineWritingTheFile) {
  WriteFile(LEARN, LearningFileWith({{0x10005, 1}}));
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    OpenLearnFile(LEARN);
    char byte = 1;
    const int told = write(ready[1], &byte, 1) == 1 && read(go[0], &byte, 1) == 1;
    ExitEngineProcess(told && AppendLearnRecord(0x20005, 2, 30, 0, 0));
  }
  close(ready[1]);
  close(go[0]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the engine did not open the learning file";
  close(ready[0]);
  // The engine has the file open; the other engine now takes its lock.
  FILE* other = OpenRegularFile(LEARN, "r+b");
  ASSERT_TRUE(other);
  ASSERT_EQ(LockFile(other, 1), 1);
  EXPECT_EQ(write(go[1], &byte, 1), 1);
  close(go[1]);
  int status = 0;
  const int waits = WaitsForLock(child, &status);
  if (waits) {
    const Bytes appended = LearningFileWith({{0x10005, 1}, {0x30005, 3}});
    EXPECT_EQ(WriteFileAt(other, 0, appended.data(), int64_t(appended.size())), 0);
  }
  fclose(other);  // lets the engine go
  if (waits && waitpid(child, &status, 0) != child) status = -1;
  ASSERT_TRUE(waits) << "the engine appended while another one held the learning file's lock";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the engine wrote no record";
  EXPECT_EQ(ReadFile(LEARN), LearningFileWith({{0x10005, 1}, {0x30005, 3}, {0x20005, 2}}));
}

// Lowers the process's file-size limit for one scope, with the engine's
// SIGXFSZ handling, so that a write past it fails as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    IgnoreFileSizeSignal();
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }

 private:
  rlimit saved_;
};

// A write that fails part-way (here after 9 of the record's 24 bytes) leaves
// the file at its last whole record and is reported once; the rest of the
// run writes nothing more, and the next start appends at the right place.
TEST_F(LearnTest, FailedAppendKeepsWholeRecordsAndIsReportedOnce) {
  Open();
  ASSERT_EQ(AppendLearnRecord(0x10005, 1, 30, 10, 1), 1);
  const Bytes whole = ReadFile(LEARN);
  std::string out;
  {
    FileSizeLimit limit(whole.size() + 9);
    testing::internal::CaptureStdout();
    EXPECT_EQ(AppendLearnRecord(0x20005, 2, 30, 20, 2), 0);
    EXPECT_EQ(AppendLearnRecord(0x7, 3, 30, 30, 3), 0);
    EXPECT_EQ(RewriteLearnRecord(0x10005, 1, 34, 11, 1, 262167), 0);
    out = testing::internal::GetCapturedStdout();
  }
  EXPECT_EQ(out, "Learning file \"test_learn.vx1\" could not be written; no more learning records in this run "
                 "(File too large)\n");
  EXPECT_EQ(ReadFile(LEARN), whole);
  EXPECT_EQ(Find(0x10005, 1).offset, 262167);
  EXPECT_EQ(Find(0x20005, 2).offset, 0);
  EXPECT_EQ(AppendLearnRecord(0x7, 3, 30, 30, 3), 0) << "writing stays off for the run";
  CloseLearnFile();
  EXPECT_EQ(Open(), "");
  ASSERT_EQ(AppendLearnRecord(0x20005, 2, 30, 20, 2), 1);
  EXPECT_EQ(Find(0x20005, 2).offset, 262167 + 24);
  EXPECT_EQ(Find(0x10005, 1).offset, 262167);
}

// A run killed in the middle of an append leaves part of a record at the
// end (never linked). The next start cuts it off with a notice, and new
// records are appended on record boundaries again.
TEST_F(LearnTest, TornLastRecordIsCutOffAtStart) {
  Open();
  ASSERT_EQ(AppendLearnRecord(0x10005, 1, 30, 10, 1), 1);
  CloseLearnFile();
  const Bytes whole = ReadFile(LEARN);
  for (int torn : {1, 9, 23}) {
    SCOPED_TRACE(torn);
    Bytes damaged = whole;
    damaged.insert(damaged.end(), size_t(torn), uint8_t(0xAB));
    WriteFile(LEARN, damaged);
    EXPECT_EQ(Open(), "Learning file \"test_learn.vx1\" ended with an incomplete record; it was removed (" +
                          std::to_string(torn) + " bytes)\n");
    EXPECT_EQ(ReadFile(LEARN), whole);
    ASSERT_EQ(AppendLearnRecord(0x20005, 2, 30, 20, 2), 1);
    EXPECT_EQ(Find(0x20005, 2).offset, 262167 + 24);
    EXPECT_EQ(Find(0x10005, 1).offset, 262167);
    CloseLearnFile();
  }
}

// A learning file that cannot be created (here: the file-size limit stops
// it) is reported once; nothing is left behind and learning is off.
TEST_F(LearnTest, FailedCreationIsReported) {
  std::string out;
  {
    FileSizeLimit limit(4096);
    out = Open();
  }
  EXPECT_EQ(out, "Learning file \"test_learn.vx1\" could not be created; playing without learning (File too large)\n");
  EXPECT_EQ(LearnFile, nullptr);
  EXPECT_EQ(ReadFile(LEARN).size(), 0u);
  EXPECT_EQ(ReadFile((std::string(LEARN) + ".tmp").c_str()).size(), 0u);
  EXPECT_EQ(AppendLearnRecord(1, 2, 3, 4, 5), 0);
}

// A learning file the engine may read but not write (a read-only mount, or
// here a file of another user): its records are still found for the search,
// nothing is written, and with learning on one line says so.
TEST_F(LearnTest, ReadOnlyFileIsStillRead) {
  Open();
  ASSERT_EQ(AppendLearnRecord(0x10005, 0xAAAA, 30, -120, 0x1234), 1);
  CloseLearnFile();
  const Bytes before = ReadFile(LEARN);
  ASSERT_EQ(chmod(LEARN, 0444), 0);
  ASSERT_EQ(chmod(".", 0755), 0);  // the unprivileged child works here too
  struct Case {
    int learning;
    const char* expected;
  } cases[] = {
      {1, "test_learn.vx1 is read-only: no position learning\nfound at 262167, depth 30, eval -120\nnothing written\n"},
      {0, "found at 262167, depth 30, eval -120\nnothing written\n"},  // only its data used
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.learning);
    EXPECT_EQ(ReportWithoutWriteAccess([&] {
                UseLearning = c.learning;
                std::string text = Open();
                const Found f = Find(0x10005, 0xAAAA);
                text += "found at " + std::to_string(f.offset) + ", depth " + std::to_string(f.depth) + ", eval " +
                        std::to_string(f.eval) + "\n";
                testing::internal::CaptureStdout();
                const int written =
                    AppendLearnRecord(0x7, 1, 30, 5, 1) + RewriteLearnRecord(0x10005, 0xAAAA, 34, 9, 1, 262167);
                text += testing::internal::GetCapturedStdout();
                text += written ? "written\n" : "nothing written\n";
                return text;
              }),
              c.expected);
    EXPECT_EQ(ReadFile(LEARN), before);
  }
}

TEST_F(LearnTest, FilesThatAreNotLearningFilesAreNotUsed) {
  Bytes good(262167, 0);
  std::string text = "Velmordex learning file";
  std::copy(text.begin(), text.end(), good.begin());
  Bytes wrongText = good;
  wrongText[0] = 'v';
  struct Case {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"empty", Bytes()},
      {"cut in the bucket heads", Bytes(good.begin(), good.begin() + 1000)},
      {"wrong text", wrongText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(LEARN, c.bytes);
    EXPECT_EQ(Open(), "Invalid learning file \"test_learn.vx1\"\n");
    EXPECT_EQ(LearnFile, nullptr);
    EXPECT_EQ(Find(1, 2).offset, 0);
    AppendLearnRecord(1, 2, 3, 4, 5);
    EXPECT_EQ(ReadFile(LEARN), c.bytes);
  }
}

// The game of the learning step: the engine plays White; its scores fell from
// b to c between its last two moves.
struct LearnGame {
  int32_t b, c;
  int iteration;
};

class LearnStepTest : public LearnTest {
 protected:
  void SetUp() override {
    LearnTest::SetUp();
    saved_ = {UseLearning, LogLearningIntoFile, Iteration, BookMovePlayed, RootScores[0]};
    Open();
  }
  void TearDown() override {
    UseLearning = saved_[0];
    LogLearningIntoFile = saved_[1];
    Iteration = saved_[2];
    BookMovePlayed = saved_[3];
    RootScores[0] = saved_[4];
    LearnTest::TearDown();
  }
  // Plays 1. d4 d5 2. c4 e6 3. Nc3 as engine moves d4, c4, Nc3 and records
  // them in the engine-move memory; the last search scored c.
  void Play(const LearnGame& g) {
    SetPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    const char* moves[] = {"d2d4", "d7d5", "c2c4", "e7e6", "b1c3"};
    for (int i = 0; i < 10; i++) RecentKeys[i] = 0, RecentScores[i] = 100, RecentBookFlags[i] = 0;
    for (int i = 0; i < 5; i++) {
      PlayMove(moves[i]);
      if (i % 2 == 0) {
        for (int k = 0; k < 9; k++)
          RecentKeys[k] = RecentKeys[k + 1], RecentScores[k] = RecentScores[k + 1],
          RecentBookFlags[k] = RecentBookFlags[k + 1];
        RecentKeys[9] = thread_board.Key;
        RecentScores[9] = i == 4 ? g.c : i == 2 ? g.b : 20;
        RecentBookFlags[9] = 0;
      }
    }
    Iteration = g.iteration;
    RootScores[0] = g.c;
    BookMovePlayed = 0;
  }
  // A fresh learning file and one record in the queue: the score drop of
  // Play({30, -20, 7}) after 1. d4 d5 2. c4 e6 3. Nc3.
  void QueueOneRecordInFreshFile() {
    CloseLearnFile();
    remove(LEARN);
    Open();
    PendingLearnCount = 0;
    Play({30, -20, 7});
    LearnFromLastMoves();
    ASSERT_EQ(PendingLearnCount, 1);
  }
  // Key of the position after 1. d4 d5 (where the engine chose c2c4).
  static std::pair<uint32_t, uint32_t> QueuedKeys() {
    SetPosition("rnbqkbnr/ppp1pppp/8/3p4/3P4/8/PPP1PPPP/RNBQKBNR w KQkq - 0 2");
    return {uint32_t(thread_board.Key), uint32_t(thread_board.Key >> 16)};
  }
  std::vector<int> saved_;
};

TEST_F(LearnStepTest, ScoreDropQueuesThePositionThreePliesBack) {
  struct Case {
    const char* name;
    LearnGame game;
    int queued;
  } cases[] = {
      {"drop of 50 at iteration 7", {30, -20, 7}, 1},
      {"drop of 40 is not enough", {30, -10, 7}, 0},
      {"iteration 6 is too shallow", {30, -20, 6}, 0},
      {"previous score below -179", {-180, -300, 9}, 0},
      {"previous score -179", {-179, -300, 9}, 1},
      {"last score 520 or more", {600, 520, 9}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PendingLearnCount = 0;
    Play(c.game);
    Bytes boardBefore(reinterpret_cast<uint8_t*>(&thread_board), reinterpret_cast<uint8_t*>(&thread_board + 1));
    int ply = GamePly;
    LearnFromLastMoves();
    EXPECT_EQ(GamePly, ply);
    EXPECT_EQ(Bytes(reinterpret_cast<uint8_t*>(&thread_board), reinterpret_cast<uint8_t*>(&thread_board + 1)),
              boardBefore);
    ASSERT_EQ(PendingLearnCount, c.queued);
    if (c.queued) {
      const PendingLearnRecord& p = PendingLearnRecords[0];
      EXPECT_EQ(p.Depth, c.game.iteration * 4 + 2);
      EXPECT_EQ(p.OldScore, c.game.b);
      EXPECT_EQ(p.NewScore, c.game.c);
      EXPECT_EQ(MoveText(p.MoveWord), "c2c4");
      EXPECT_STREQ(p.Text, "rnbqkbnr/ppp1pppp/8/3p4/3P4/8/PPP1PPPP/RNBQKBNR w KQkq - c2c4");
      auto keys = QueuedKeys();
      EXPECT_EQ(p.Key1, keys.first);
      EXPECT_EQ(p.Key2, keys.second);
    }
  }
}

TEST_F(LearnStepTest, OtherGamesAndBookMovesAreNotLearned) {
  struct Case {
    const char* name;
    void (*spoil)();
  } cases[] = {
      {"last move from the book", [] { RecentBookFlags[9] = 1; }},
      {"previous move from the book", [] { RecentBookFlags[8] = 1; }},
      {"other current position", [] { RecentKeys[9] ^= 1; }},
      {"other previous position", [] { RecentKeys[8] ^= 1; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PendingLearnCount = 0;
    Play({30, -20, 7});
    c.spoil();
    LearnFromLastMoves();
    EXPECT_EQ(PendingLearnCount, 0);
  }
}

TEST_F(LearnStepTest, KnownDepthDecidesWhetherToQueue) {
  auto keys = QueuedKeys();
  AppendLearnRecord(keys.first, keys.second, 30, 5, 0);
  for (auto [iteration, queued] : std::vector<std::pair<int, int>>{{7, 0}, {8, 1}}) {
    PendingLearnCount = 0;
    Play({30, -20, iteration});
    LearnFromLastMoves();
    EXPECT_EQ(PendingLearnCount, queued) << iteration;
  }
}

TEST_F(LearnStepTest, QueueIsWrittenOnlyWhenConfirmed) {
  LogLearningIntoFile = 1;
  auto keys = QueuedKeys();
  struct Case {
    const char* name;
    int32_t root;
    int32_t recent[3];
    int book;
    int written, kept;
  } cases[] = {
      {"confirmed below -400", -401, {-30, -200, -401}, 0, 1, 0},
      {"-400 is not enough, bad scores keep it", -400, {-30, -200, -400}, 0, 0, 1},
      {"three harmless scores drop it", 0, {-9, 0, 50}, 0, 0, 0},
      {"a book move drops it", -100, {-100, -100, -100}, 1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(QueueOneRecordInFreshFile());
    // A later engine move in the same game, with no new drop to learn.
    PlayMove("g8f6");
    PlayMove("c1g5");
    for (int i = 0; i < 3; i++) RecentScores[7 + i] = c.recent[i];
    RecentKeys[9] = thread_board.Key;
    RootScores[0] = c.root;
    BookMovePlayed = c.book;
    RecentBookFlags[9] = c.book;
    LearnFromLastMoves();
    EXPECT_EQ(PendingLearnCount, c.kept);
    Found f = Find(keys.first, keys.second);
    EXPECT_EQ(f.offset != 0, c.written != 0);
    if (c.written) {
      EXPECT_EQ(f.depth, 30);
      EXPECT_EQ(f.eval, -20);
    }
  }
}

TEST_F(LearnStepTest, StoreRefreshesAndLogs) {
  LogLearningIntoFile = 1;
  PendingLearnCount = 0;
  Play({30, -20, 7});
  LearnFromLastMoves();
  ASSERT_EQ(PendingLearnCount, 1);
  PendingLearnRecord p = PendingLearnRecords[0];
  FlushLearnRecords();
  EXPECT_EQ(PendingLearnCount, 0);
  size_t size = ReadFile(LEARN).size();
  // The same position again, deeper: the record is rewritten in place.
  PendingLearnRecords[0] = p;
  PendingLearnRecords[0].Depth = 50;
  PendingLearnRecords[0].NewScore = -60;
  PendingLearnCount = 1;
  FlushLearnRecords();
  EXPECT_EQ(ReadFile(LEARN).size(), size);
  Found f = Find(p.Key1, p.Key2);
  EXPECT_EQ(f.depth, 50);
  EXPECT_EQ(f.eval, -60);

  std::ifstream log("learn.log");
  std::string all((std::istreambuf_iterator<char>(log)), {});
  EXPECT_EQ(all,
            "0\tAdd: Depth = 30\tOldEvaluation = 30\tEvaluaton = -20\t"
            "FEN = rnbqkbnr/ppp1pppp/8/3p4/3P4/8/PPP1PPPP/RNBQKBNR w KQkq - c2c4\n"
            "1\tRefresh: Depth = 50\tOldEvaluation = 30\tEvaluaton = -60\t"
            "FEN = rnbqkbnr/ppp1pppp/8/3p4/3P4/8/PPP1PPPP/RNBQKBNR w KQkq - c2c4\n");
}

TEST_F(LearnStepTest, LogTellsOnlyWhatWasWritten) {
  // The queued position's bucket holds a chain that turns back on itself:
  // the append is refused, so there is nothing to log. A sound file logs it.
  LogLearningIntoFile = 1;
  auto keys = QueuedKeys();
  for (int damagedChain : {1, 0}) {
    SCOPED_TRACE(damagedChain);
    remove("learn.log");
    ASSERT_NO_FATAL_FAILURE(QueueOneRecordInFreshFile());
    if (damagedChain) {
      AppendLearnRecord(keys.first ^ 0x10000, 7, 30, 1, 1);  // same bucket, other position
      CloseLearnFile();
      Bytes b = ReadFile(LEARN);
      SetU32(b, 262167 + 20, 262167);  // its Next points at itself
      WriteFile(LEARN, b);
      Open();
    }
    Bytes before = ReadFile(LEARN);
    FlushLearnRecords();
    EXPECT_EQ(PendingLearnCount, 0);
    std::ifstream log("learn.log");
    std::string all((std::istreambuf_iterator<char>(log)), {});
    if (damagedChain) {
      EXPECT_EQ(ReadFile(LEARN), before);
      EXPECT_EQ(all, "");
    } else {
      EXPECT_EQ(ReadFile(LEARN).size(), before.size() + 24);
      EXPECT_EQ(all.find("\tAdd: Depth = 30\t"), all.find('\t'));
    }
  }
}

// The engine's own move is where queued records get confirmed: a search that
// scores below -400 writes them when learning is on, and leaves the queue
// alone when it is off.
TEST_F(LearnStepTest, EngineMoveWritesConfirmedRecordsOnlyWhenLearning) {
  if (!TransTable) AllocTransTable();
  if (!RepetitionTable) {
    AllocRepetitionTable();
    BuildRepetitionTable();
  }
  const std::vector<int32_t> saved = {UciMode, OwnBook, MultiPV, RemainingTime, MaxDepth, MoveTime, NodeLimit};
  UciMode = 1;
  OwnBook = 0;
  MultiPV = 1;
  RemainingTime = NO_CLOCK;
  MaxDepth = 4;
  MoveTime = 0;
  NodeLimit = 0;
  MateInMoves = 0;
  GoPonder = PonderSearch = 0;
  SearchMoveCount = 0;
  auto keys = QueuedKeys();
  for (int learning : {1, 0}) {
    SCOPED_TRACE(learning);
    ASSERT_NO_FATAL_FAILURE(QueueOneRecordInFreshFile());
    // White is a queen and a rook down: the search scores far below -400.
    SetPosition("r3k3/8/8/3q4/8/8/8/4K3 w - - 0 1");
    UseLearning = learning;
    testing::internal::CaptureStdout();
    ThinkAndMove();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("bestmove "), std::string::npos) << out;
    EXPECT_LT(RootScores[0], -400);
    EXPECT_EQ(PendingLearnCount, learning ? 0 : 1);
    EXPECT_EQ(Find(keys.first, keys.second).offset != 0, learning != 0);
  }
  UciMode = saved[0];
  OwnBook = saved[1];
  MultiPV = saved[2];
  RemainingTime = saved[3];
  MaxDepth = saved[4];
  MoveTime = saved[5];
  NodeLimit = saved[6];
}

}  // namespace
