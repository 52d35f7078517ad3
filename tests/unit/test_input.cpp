// Tokenizer and keyword comparison.
#include <gtest/gtest.h>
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
  };
  for (const auto& c : cases) EXPECT_EQ(Tokens_(c.text, c.seps), c.tokens) << '"' << c.text << '"';
  Tokenize("  go  infinite", " ");
  EXPECT_EQ(TokenOffsets[0], 2);
  EXPECT_EQ(TokenOffsets[1], 6);
}

TEST(Tokenize, LongTokensAreTruncatedAndTheCountCapped) {
  std::string text = std::string(600, 'x');
  for (int i = 0; i < 70; i++) text += " " + std::string(40, 'a' + i % 26);
  for (int i = 0; i < 3000; i++) text += " t";
  const int n = Tokenize(text.c_str(), " ");
  EXPECT_EQ(n, TOKEN_COUNT);
  EXPECT_EQ(std::string(Tokens[0]), std::string(LONG_TOKEN_SIZE - 1, 'x'));
  EXPECT_EQ(std::string(Tokens[64]).size(), size_t(SHORT_TOKEN_SIZE - 1));
  EXPECT_EQ(std::string(Tokens[TOKEN_COUNT - 1]), "t");
}

TEST(MatchKeyword, Cases) {
  struct {
    const char* keyword;
    const char* text;
    int result;
  } cases[] = {
      {"go", "go infinite", 1}, {"go", "g", 1},      {"go", "Go", 1},         {"q", "  QUIT", 1},
      {"otime", "otim 100", 0}, {"q", "", 0},        {"q", "   ", 0},         {"", "q", 0},
      {"uci", "ucinewgame", 1}, {"stop", "st 5", 0}, {"  level", "LEVEL", 1}, {"new", "nopost", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchKeyword(c.keyword, c.text), c.result) << c.keyword << " / " << c.text;
}

TEST(LowerCaseMap, FoldsOnlyCapitalLetters) {
  for (int c = 0; c < 256; c++) EXPECT_EQ(LowerCaseMap[c], (c >= 'A' && c <= 'Z') ? c + 32 : c) << c;
}

}  // namespace
