// Command lines through ExecuteCommand: what "clean" empties and what a new
// game or a new position forgets; and how paths typed in Windows form are
// read.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "board/position.h"
#include "eval/evaluate.h"
#include "eval/pawn_entry.h"
#include "search/drivers.h"
#include "shell/commands.h"
#include "shell/game_state.h"
#include "shell/input.h"
#include "shell/platform.h"
#include "eval_tables_guard.h"

namespace {

void RunLine(const char* line) {
  std::snprintf(CommandLine, sizeof CommandLine, "%s", line);
  ExecuteCommand();
}

// Puts back the tables and game globals a test replaces.
struct CommandStateGuard : EvalTablesGuard {
  int32_t uci = UciMode, fritz = FritzMode;
  ~CommandStateGuard() {
    UciMode = uci;
    FritzMode = fritz;
  }
};

// Entries from a stale evaluation (after "reload", say) must not survive
// "clean": every byte past the table's first word is cleared.
TEST(CleanCommand, EmptiesThePawnHashAndTheEvaluationCache) {
  CommandStateGuard guard;
  std::vector<PawnHashEntry> pawns(16 + 2);
  std::vector<EvalCacheEntry> cache(16 + 2);
  std::memset(static_cast<void*>(pawns.data()), 0xa5, pawns.size() * sizeof(PawnHashEntry));
  std::memset(static_cast<void*>(cache.data()), 0xa5, cache.size() * sizeof(EvalCacheEntry));
  PawnHashTable = pawns.data();
  PawnHashEntries = 16;
  EvalCache = cache.data();
  EvalCacheEntries = 16;
  RunLine("clean");
  const auto* p = reinterpret_cast<const unsigned char*>(pawns.data());
  const auto* c = reinterpret_cast<const unsigned char*>(cache.data());
  for (size_t i = 8; i < pawns.size() * sizeof(PawnHashEntry); i++) ASSERT_EQ(p[i], 0) << "pawn hash byte " << i;
  for (size_t i = 8; i < cache.size() * sizeof(EvalCacheEntry); i++) ASSERT_EQ(c[i], 0) << "cache byte " << i;
}

// The time rules count the searches since the last book move of this game,
// and "stop"/"ponderhit" release a held move of this position only.
TEST(GameStartCommands, ForgetThePreviousGame) {
  CommandStateGuard guard;
  UciMode = 0;
  FritzMode = 0;
  for (const char* line : {"new", "reset", "ucinewgame"}) {
    SearchesSinceBook = 7;
    RunLine(line);
    EXPECT_EQ(SearchesSinceBook, 0) << line;
  }
  for (const char* line : {"position startpos", "position fen 4k3/8/8/8/8/8/8/4K3 w - -"}) {
    LastBestMove = 12;
    RunLine(line);
    EXPECT_EQ(LastBestMove, 0) << line;
  }
}

// Windows-form paths: backslashes become '/' unless the name exists as
// typed; drives and network shares are refused; lists go entry by entry.
TEST(NativePaths, ReadWindowsFormAsMeantOrRefuseIt) {
  const std::string literal = "vmx path\\with backslash";
  std::FILE* f = std::fopen(literal.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  struct Case {
    const char* path;
    int result;
    const char* native;
  };
  const Case single[] = {
      {".\\book.vxb", 1, "./book.vxb"},
      {"books\\main.vxb", 1, "books/main.vxb"},
      {"/home/me/Book.vxb", 1, "/home/me/Book.vxb"},
      {"vmx path\\with backslash", 1, "vmx path\\with backslash"},
      {"c:\\tablebases\\", 0, ""},
      {"C:/tb", 0, ""},
      {"d:", 0, ""},
      {"\\\\server\\tb", 0, ""},
      {"", 1, ""},
  };
  for (const Case& c : single) {
    char out[64] = "unchanged";
    EXPECT_EQ(NativePath(out, sizeof out, c.path), c.result) << c.path;
    EXPECT_STREQ(out, c.result ? c.native : "unchanged") << c.path;
  }
  const Case lists[] = {
      {".\\wdl;;/tb/dtz;", 1, "./wdl;;/tb/dtz;"},
      {"/tb;c:\\tb", 0, ""},
      {"", 1, ""},
  };
  for (const Case& c : lists) {
    char out[64] = "unchanged";
    EXPECT_EQ(NativePathList(out, sizeof out, c.path), c.result) << c.path;
    EXPECT_STREQ(out, c.result ? c.native : "unchanged") << c.path;
  }
  char small[4] = "abc";
  EXPECT_EQ(NativePath(small, sizeof small, "abcd"), -1);
  EXPECT_EQ(NativePathList(small, sizeof small, "a;bc"), -1);
  EXPECT_STREQ(small, "abc");
  std::remove(literal.c_str());
}

}  // namespace
