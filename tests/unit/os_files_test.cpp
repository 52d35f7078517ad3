// Opening the engine's files by name: only regular files, never a wait.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "os/files.h"
#include "shell/learning.h"
#include "values_writer.h"

namespace {

// A scratch folder that is the working folder while the object lives (the
// shards of the unit tests share theirs).
class ScratchFolder {
 public:
  ScratchFolder() {
    char name[] = "/tmp/vmx_files_XXXXXX";
    path_ = mkdtemp(name);
    old_ = getcwd(nullptr, 0);
    EXPECT_EQ(chdir(path_.c_str()), 0);
  }
  ~ScratchFolder() {
    EXPECT_EQ(chdir(old_), 0);
    std::free(old_);
    std::filesystem::remove_all(path_);
  }

 private:
  std::string path_;
  char* old_;
};

enum Kind { MISSING, REGULAR, FIFO, DIRECTORY };

void Make(Kind kind, const char* name) {
  if (kind == REGULAR) {
    std::FILE* f = std::fopen(name, "w");
    std::fputs("text\n", f);
    std::fclose(f);
  }
  if (kind == FIFO) {
    ASSERT_EQ(mkfifo(name, 0600), 0);
  }
  if (kind == DIRECTORY) {
    ASSERT_EQ(mkdir(name, 0700), 0);
  }
}

}  // namespace

// Every mode the engine uses, on every kind of name: a FIFO or a directory is
// refused at once with the message (none when quiet) and errno EINVAL, a
// missing file is ENOENT for reading and created for writing.
TEST(RegularFile, OpensOnlyRegularFiles) {
  struct Case {
    Kind kind;
    const char* mode;
    bool opened;
    int error;  // errno when not opened
  };
  const Case cases[] = {
      {MISSING, "r", false, ENOENT},   {MISSING, "r+b", false, ENOENT}, {MISSING, "w", true, 0},
      {MISSING, "a", true, 0},         {REGULAR, "r", true, 0},         {REGULAR, "rb", true, 0},
      {REGULAR, "r+b", true, 0},       {REGULAR, "wb", true, 0},        {REGULAR, "a", true, 0},
      {FIFO, "r", false, EINVAL},      {FIFO, "r+b", false, EINVAL},    {FIFO, "w", false, EINVAL},
      {FIFO, "a", false, EINVAL},      {DIRECTORY, "rb", false, EINVAL}, {DIRECTORY, "r+b", false, EINVAL},
      {DIRECTORY, "wb", false, EINVAL}, {DIRECTORY, "a", false, EINVAL},
  };
  for (const Case& c : cases) {
    for (bool quiet : {false, true}) {
      SCOPED_TRACE(std::to_string(c.kind) + " " + c.mode + (quiet ? " quiet" : ""));
      ScratchFolder folder;
      Make(c.kind, "name.txt");
      std::FILE* f = nullptr;
      int error = 0;
      const std::string out = CaptureOutput([&] {
        f = OpenRegularFile("name.txt", c.mode, quiet);
        error = errno;
      });
      EXPECT_EQ(f != nullptr, c.opened);
      if (f) std::fclose(f);
      if (!c.opened) {
        EXPECT_EQ(error, c.error);
      }
      const bool refused = c.error == EINVAL;
      EXPECT_EQ(out, refused && !quiet ? "\"name.txt\" is not a regular file; ignored\n" : "");
    }
  }
}

// A regular file opened for reading reads as with fopen (the open did not
// leave it non-blocking), and "a" appends.
TEST(RegularFile, ReadsAndAppends) {
  ScratchFolder folder;
  Make(REGULAR, "name.txt");
  std::FILE* f = OpenRegularFile("name.txt", "a");
  ASSERT_NE(f, nullptr);
  std::fputs("more\n", f);
  std::fclose(f);
  f = OpenRegularFile("name.txt", "r");
  ASSERT_NE(f, nullptr);
  char text[32] = {};
  EXPECT_EQ(std::fread(text, 1, sizeof text - 1, f), 10u);
  EXPECT_EQ(std::string(text), "text\nmore\n");
  std::fclose(f);
}

// A "learn.log" that is a FIFO is reported once, however many records are
// logged, and nothing waits for a reader.
TEST(RegularFile, LearningLogThatIsNoFileIsReportedOnce) {
  ScratchFolder folder;
  Make(FIFO, "learn.log");
  const std::string out = CaptureOutput([] {
    for (int i = 0; i < 3; i++) LogLearning("Add:", 30, 10, -20, "8/8/8/8/8/8/8/K6k w - -");
  });
  EXPECT_EQ(out, "\"learn.log\" is not a regular file; ignored\n");
}

// The refusal names the path whole, however long it is.
TEST(RegularFile, RefusalNamesALongPathWhole) {
  ScratchFolder folder;
  std::string path = ".";
  for (char c = 'a'; c < 'f'; c++) {
    path += "/" + std::string(250, c);
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
  }
  const std::string out = CaptureOutput([&] { EXPECT_EQ(OpenRegularFile(path.c_str(), "r"), nullptr); });
  EXPECT_EQ(out, "\"" + path + "\" is not a regular file; ignored\n");
}
