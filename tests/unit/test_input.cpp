// Tokenizer and keyword comparison.
#include <gtest/gtest.h>
#include <unistd.h>
#include <string>
#include <vector>
#include "shell/input.h"

namespace {

std::vector<std::string> Tokens_(const std::string& text, const char* seps) {
  const int n = Tokenize(text.c_str(), seps);
  std::vector<std::string> v;
  for (int i = 0; i < n; i++) v.push_back(Tokens[i]);
  return v;
}

TEST(Tokenize, Cases) {
  using V = std::vector<std::string>;
  struct {
    const char* text;
    const char* seps;
    V tokens;
  } cases[] = {
      {"", " ", {""}},
      {"   ", " ", {""}},
      {"a b", " ", {"a", "b"}},
      {"a b ", " ", {"a", "b"}},
      {"  go   wtime 100  ", " ", {"go", "wtime", "100"}},
      {"level 40 5:00 0", " :", {"level", "40", "5", "00", "0"}},
      {"position startpos moves e2e4 ", " ", {"position", "startpos", "moves", "e2e4"}},
      // A tab is a blank, whatever the separators.
      {"\tgo\twtime \t100\t", " ", {"go", "wtime", "100"}},
      {"Hash\t=\t64", "=", {"Hash", "64"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Tokens_(c.text, c.seps), c.tokens) << '"' << c.text << '"';
  Tokenize("  go  infinite", " ");
  EXPECT_EQ(TokenOffsets[0], 2);
  EXPECT_EQ(TokenOffsets[1], 6);
}

TEST(Tokenize, LongTokensAreTruncatedAndTheCountCapped) {
  std::string text = std::string(600, 'x');
  for (int i = 0; i < 70; i++) text += " " + std::string(40, 'a' + i % 26);
  for (int i = 0; i < TOKEN_COUNT + 1000; i++) text += " t";
  const int n = Tokenize(text.c_str(), " ");
  EXPECT_EQ(n, TOKEN_COUNT);
  EXPECT_EQ(std::string(Tokens[0]), std::string(LONG_TOKEN_SIZE - 1, 'x'));
  EXPECT_EQ(std::string(Tokens[64]).size(), size_t(SHORT_TOKEN_SIZE - 1));
  EXPECT_EQ(std::string(Tokens[TOKEN_COUNT - 1]), "t");
}

// A typed word may be a short form of a keyword, or the keyword followed by
// its arguments; a longer word is another word (the command words in every
// mode are in the transcript keyword_prefix.t). The settings file puts '='
// or ',' after a key. Blanks after a short form change nothing (a CRLF
// client's line ends in one).
TEST(MatchKeyword, Cases) {
  struct {
    const char* keyword;
    const char* text;
    int result;
  } cases[] = {
      {"go", "go infinite", 1},
      {"go", "g", 1},
      {"go", "Go", 1},
      {"quit", "  QUIT", 1},
      {"quit", "\t \tquit", 1},
      {"stop", "\tst", 1},
      {"quit", "q", 1},
      {"otime", "otim 100", 0},
      {"quit", "", 0},
      {"quit", "   ", 0},
      {"", "q", 0},
      {"stop", "st 5", 0},
      {"undo", "un ", 1},
      {"undo", "un\t", 1},
      {"remove", "rem \t ", 1},
      {"  level", "LEVEL", 1},
      {"new", "nopost", 0},
      {"quit", "quitter", 0},
      {"go", "go5", 0},
      {"go", "go_on", 0},
      {"go", "go\xc3\xa9", 0},
      {"uci", "ucinewgame", 0},
      {"uci", "uci", 1},
      {"debug", "debug on", 1},
      {"level", "level:40", 1},
      {"position", "position\x01startpos", 1},
      {"TranspositionSize", "TranspositionSize=20", 1},
      {"TranspositionSizeMb", "TranspositionSize = 20", 0},
      {"Learning", "Learning,on", 1},
      {"Learning", "Learningx = on", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchKeyword(c.keyword, c.text), c.result) << c.keyword << " / " << c.text;
}

TEST(LowerCaseMap, FoldsOnlyCapitalLetters) {
  for (int c = 0; c < 256; c++) EXPECT_EQ(LowerCaseMap[c], (c >= 'A' && c <= 'Z') ? c + 32 : c) << c;
}

}  // namespace

// Reading through a pipe that stands in for standard input.
namespace {

class PipeInput : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(fds_), 0);
    savedStdin_ = dup(0);
    dup2(fds_[0], 0);
    close(fds_[0]);
    InputBuffer[0] = '\0';
    InputEnded = 0;
  }
  void TearDown() override {
    if (fds_[1] >= 0) close(fds_[1]);
    dup2(savedStdin_, 0);
    close(savedStdin_);
    InputBuffer[0] = '\0';
    InputEnded = 0;
  }
  void Write(const std::string& s) { ASSERT_EQ(write(fds_[1], s.data(), s.size()), ssize_t(s.size())); }
  void CloseWriter() {
    close(fds_[1]);
    fds_[1] = -1;
  }
  int fds_[2] = {-1, -1};
  int savedStdin_ = -1;
};

TEST_F(PipeInput, LinesPartialLinesAndTheEnd) {
  static char line[INPUT_BUFFER_SIZE];
  EXPECT_EQ(InputAvailable(), 0);
  EXPECT_EQ(GetLine(0, line), 0);
  Write("isready\nuci\r\npart");
  EXPECT_NE(InputAvailable(), 0);
  EXPECT_EQ(GetLine(0, line), 1);
  EXPECT_STREQ(line, "isready");
  EXPECT_EQ(GetLine(0, line), 1);
  EXPECT_STREQ(line, "uci ");
  // A partial line waits for its newline.
  EXPECT_EQ(GetLine(0, line), 0);
  EXPECT_STREQ(line, "");
  Write("ial\n");
  EXPECT_EQ(GetLine(1, line), 1);
  EXPECT_STREQ(line, "partial");
  // A closed writer counts as input waiting; the reader then meets the end,
  // after the last line without newline.
  Write("last");
  CloseWriter();
  EXPECT_NE(InputAvailable(), 0);
  EXPECT_EQ(GetLine(1, line), 1);
  EXPECT_STREQ(line, "last");
  EXPECT_EQ(GetLine(1, line), -1);
  EXPECT_EQ(GetLine(0, line), -1);
  // The end stays reported, so that a search polling later meets it too.
  EXPECT_NE(InputAvailable(), 0);
}

// A dropped line keeps its place as a stand-in that is refused, so that a
// refused "position" line takes effect after the lines read before it; a NUL
// byte refuses its line the same way.
TEST_F(PipeInput, RefusedLinesKeepTheirPlace) {
  static char line[INPUT_BUFFER_SIZE];
  Write("position startpos\nposition " + std::string(INPUT_BUFFER_SIZE + 20000, 'x') + "\nnext\n");
  const char nulLine[] = "position fen 8/8\0/8 w\ngo\n";
  Write(std::string(nulLine, sizeof nulLine - 1));
  CloseWriter();
  PositionRefused = 0;
  struct {
    const char* line;
    int refused;
    int positionRefused;
  } expected[] = {{"position startpos", 0, 0}, {"\x01position", 1, 1}, {"next", 0, 1},
                  {"position fen 8/8\x01/8 w", 1, 1}, {"go", 0, 1}};
  for (const auto& e : expected) {
    PositionRefused = 0;
    EXPECT_EQ(GetLine(1, line), 1);
    EXPECT_STREQ(line, e.line);
    EXPECT_EQ(RefusedLine(line), e.refused) << e.line;
    EXPECT_EQ(PositionRefused, e.refused && e.positionRefused) << e.line;
  }
  EXPECT_EQ(GetLine(1, line), -1);
  PositionRefused = 0;
}

// Lines held during a search come before newer input for the command loop's
// readers (lines and characters), in the order they were held, while the
// search's own reader passes over them.
TEST_F(PipeInput, HeldLinesComeFirst) {
  static char line[INPUT_BUFFER_SIZE];
  Write("position startpos\ngo depth 2\nstop\n");
  ASSERT_EQ(GetNewLine(0, line), 1);
  HoldLine(line);
  ASSERT_EQ(GetNewLine(0, line), 1);
  HoldLine(line);
  EXPECT_NE(HeldLinesWaiting(), 0);
  EXPECT_EQ(GetNewLine(0, line), 1);
  EXPECT_STREQ(line, "stop");
  Write("Ke1\n");
  HoldLine("edit");
  EXPECT_EQ(GetLine(0, line), 1);
  EXPECT_STREQ(line, "position startpos");
  EXPECT_EQ(GetLine(1, line), 1);
  EXPECT_STREQ(line, "go depth 2");
  std::string chars;
  for (int c; (c = GetInputChar()) != '1';) chars += char(c);
  EXPECT_EQ(chars, "edit\nKe");
  EXPECT_EQ(HeldLinesWaiting(), 0);
}

TEST_F(PipeInput, CharactersComeFromTheBufferFirst) {
  static char line[INPUT_BUFFER_SIZE];
  Write("edit\nKe1.\nmvd\n");
  EXPECT_EQ(GetLine(1, line), 1);
  std::string chars;
  for (int c; (c = GetInputChar()) != '.';) chars += char(c);
  EXPECT_EQ(chars, "Ke1");
  EXPECT_EQ(GetLine(1, line), 1);
  EXPECT_STREQ(line, "");
  EXPECT_EQ(GetLine(1, line), 1);
  EXPECT_STREQ(line, "mvd");
}

}  // namespace
