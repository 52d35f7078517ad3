// Command lines through ExecuteCommand: what "clean" empties, what a new
// game or a new position forgets, and the answers to lines that are no
// command; and how paths typed in Windows form are read.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "board/position.h"
#include "eval/evaluate.h"
#include "eval/pawn_entry.h"
#include "eval_tables_guard.h"
#include "os/paths.h"
#include "search/drivers.h"
#include "shell/commands.h"
#include "shell/game_state.h"
#include "shell/input.h"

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

// Lines that start no command, in xboard or console mode and in UCI mode:
// a stray letter ("e" would enter edit mode, "h" print help and wait for a
// line), a move in algebraic notation ("Qh5" must not quit), a line that
// begins with a square but is no move, and unknown commands. The xboard
// commands the engine has nothing to do for stay silent, also outside UCI.
TEST(UnknownLines, AreAnsweredOutsideUciAndStartNothing) {
  CommandStateGuard guard;
  struct Case {
    const char* line;
    const char* answer;  // outside UCI mode; UCI mode prints nothing
  };
  const Case cases[] = {
      {"e", "Error (unknown command): e\n"},
      {"h", "Error (unknown command): h\n"},
      {" g ", "Error (unknown command):  g \n"},
      {"Nf3", "Illegal move: Nf3\n"},
      {"Qh5+", "Illegal move: Qh5+\n"},
      {"exd5", "Illegal move: exd5\n"},
      {"e8=Q", "Illegal move: e8=Q\n"},
      {"O-O-O", "Illegal move: O-O-O\n"},
      {"e2", "Illegal move: e2\n"},
      {"e2-e4", "Illegal move: e2-e4\n"},
      {"setboard 4k3/8/8/8/8/8/8/4K3 w - - 0 1", "Error (unknown command): setboard 4k3/8/8/8/8/8/8/4K3 w - - 0 1\n"},
      {"Nf3 e5", "Error (unknown command): Nf3 e5\n"},
      {"result 1-0 {White mates}", ""},
      {"accepted done", ""},
      {"otim 100", ""},
      {"?", ""},
      {"", ""},
      {"   ", ""},
      // A tab is a blank.
      {"\t", ""},
      {"\te", "Error (unknown command): \te\n"},
      {"Nf3\t", "Illegal move: Nf3\t\n"},
  };
  RunLine("new");
  const uint64_t key = thread_board.Key;
  for (int uci : {0, 1}) {
    UciMode = uci;
    for (const Case& c : cases) {
      testing::internal::CaptureStdout();
      RunLine(c.line);
      EXPECT_EQ(testing::internal::GetCapturedStdout(), uci ? "" : c.answer) << "'" << c.line << "' uci " << uci;
      EXPECT_EQ(thread_board.Key, key) << c.line;
      EXPECT_EQ(IsCommand(c.line), 0) << c.line;
    }
  }
  // "q", the short form of "quit", still acts (the transcripts quit with it);
  // two letters are a short form like any other.
  EXPECT_EQ(IsCommand("q"), 1);
  EXPECT_EQ(IsCommand("un"), 1);
}

// "quit" and its short forms end the program from the command loop and
// during a search (both ask IsQuitLine); a tab around the word is a blank,
// and a word ends where a letter, digit or '_' no longer follows.
TEST(QuitLines, AreTheFirstWordQuitOrAShortForm) {
  const struct {
    const char* line;
    int quits;
  } cases[] = {
      {"q", 1},    {"QUIT", 1},  {"qui 5", 1}, {"q\t", 1}, {"qui\t", 1},  {"quit\t", 1},
      {"\tquit", 1}, {" \tqu\tnow", 1}, {"quit;", 1}, {"quitter", 0}, {"quux", 0}, {"", 0}, {"\t", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(IsQuitLine(c.line), c.quits) << "'" << c.line << "'";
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
  char small[4] = "abc";
  EXPECT_EQ(NativePath(small, sizeof small, "abcd"), -1);
  EXPECT_STREQ(small, "abc");
  // A refused entry of a list is left out and named; the list is refused
  // only when no other entry is left.
  struct ListCase {
    const char* list;
    int result;
    const char* native;
    const char* refused;
  };
  const ListCase lists[] = {
      {".\\wdl;;/tb/dtz;", 1, "./wdl;;/tb/dtz;", ""},
      {"/tb;c:\\tb", 1, "/tb", "c:\\tb"},
      {"c:\\tb;.\\wdl;\\\\srv\\tb;/x", 1, "./wdl;/x", "c:\\tb;\\\\srv\\tb"},
      {"c:\\tb;d:", 0, "", "c:\\tb;d:"},
      {"c:\\tb;", 0, "", "c:\\tb"},
      {"", 1, "", ""},
  };
  for (const ListCase& c : lists) {
    char out[64] = "unchanged", refused[64] = "x";
    EXPECT_EQ(NativePathList(out, sizeof out, c.list, refused, sizeof refused), c.result) << c.list;
    EXPECT_STREQ(out, c.result ? c.native : "unchanged") << c.list;
    EXPECT_STREQ(refused, c.refused) << c.list;
  }
  EXPECT_EQ(NativePathList(small, sizeof small, "a;bc", nullptr, 0), -1);
  EXPECT_STREQ(small, "abc");
  std::remove(literal.c_str());
}

}  // namespace
