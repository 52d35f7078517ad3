// EPD evaluation tool and PGN reader.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "board/position.h"
#include "eval/evaluate.h"
#include "shell/tools.h"
#include "tests/unit/book_test_support.h"

namespace {

constexpr char PGN[] = "test_games.pgn";

void WriteText(const char* path, const std::string& text) {
  FILE* f = fopen(path, "wb");
  ASSERT_TRUE(f);
  fwrite(text.data(), 1, text.size(), f);
  fclose(f);
}

std::string ReadText(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the PGN reader on a text; returns what it printed, and the training
// lines in csv.
std::string RunPgn(const std::string& pgn, std::string& csv) {
  remove(PGN_TRAINING_FILE);
  WriteText(PGN, pgn);
  testing::internal::CaptureStdout();
  ProcessPgnFile(PGN);
  std::string out = testing::internal::GetCapturedStdout();
  csv = ReadText(PGN_TRAINING_FILE);
  remove(PGN_TRAINING_FILE);
  remove(PGN);
  return out;
}

// Each test works in its own directory: the tools write fixed file names.
class PgnReader : public testing::Test {
  ScratchDir scratch_;
};
class PgnReaderDeathTest : public testing::Test {
  ScratchDir scratch_;
};
class EpdTool : public testing::Test {
  ScratchDir scratch_;
};

TEST_F(PgnReader, TrainingLinesOfDecidedGames) {
  std::string csv;
  std::string out = RunPgn(
      "[Event \"one\"]\n[Result \"1-0\"]\n[PlyCount \"5\"]\n\n"
      "{opening comment} 1. e4 e5 2. Nf3 {a comment} Nc6 (2... d6 3. d4 {nested (paren}) $1 3. Bb5! 1-0\n\n"
      "[Event \"unfinished\"]\n[Result \"*\"]\n\n1. d4 d5 *\n\n"
      "[Event \"no ply count\"]\n[result \"0-1\"]\n\n1. c4 e5 2. Nc3 *\n\n"
      "[Event \"draw\"]\n[Result \"1/2-1/2\"]\n[PlyCount \"2\"]\n\n1. g3 g6 1/2-1/2\n",
      csv);
  EXPECT_EQ(out, "");
  EXPECT_EQ(csv,
            "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - ;e7e5;4;5;2\n"
            "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - ;g1f3;3;5;1\n"
            "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - ;b8c6;2;5;2\n"
            "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - ;f1b5;1;5;1\n"
            "rnbqkbnr/pppppppp/8/8/2P5/8/PP1PPPPP/RNBQKBNR b KQkq - ;e7e5;-1;0;1\n"
            "rnbqkbnr/pppp1ppp/8/4p3/2P5/8/PP1PPPPP/RNBQKBNR w KQkq - ;b1c3;-2;0;2\n"
            "rnbqkbnr/pppppppp/8/8/8/6P1/PPPPPP1P/RNBQKBNR b KQkq - ;g7g6;1;2;0\n");
  // The last game's final position stays on the board.
  EXPECT_EQ(GamePly, 2);
  EXPECT_EQ(thread_board.Board[22], PAWN);
}

TEST_F(PgnReader, MoveForms) {
  struct Square {
    int square, piece;
  };
  struct Case {
    const char* name;
    const char* fen;
    const char* moves;
    std::vector<Square> after;
  } cases[] = {
      {"castling with zeros", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "1. 0-0 0-0-0",
       {{6, KING}, {5, ROOK}, {58, KING}, {59, ROOK}}},
      {"castling with letters", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "1. O-O-O O-O",
       {{2, KING}, {3, ROOK}, {62, KING}, {61, ROOK}}},
      {"from-file and from-rank", "4k3/8/8/R7/8/8/8/RN2KN2 w - - 0 1", "1. Nbd2 Kd7 2. R1a3",
       {{11, KNIGHT}, {5, KNIGHT}, {16, ROOK}, {32, ROOK}, {0, NO_PIECE}}},
      {"en passant with x", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "1. exd6", {{43, PAWN}, {35, NO_PIECE}}},
      {"capture with a colon", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "1. e5:d6", {{43, PAWN}, {35, NO_PIECE}}},
      {"promotion with =", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "1. a8=N", {{56, KNIGHT}}},
      {"promotion without =", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "1. a8R+", {{56, ROOK}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string csv;
    std::string out =
        RunPgn(std::string("[Result \"*\"]\n[FEN \"") + c.fen + "\"]\n\n" + c.moves + " *\n", csv);
    EXPECT_EQ(out, "");
    for (auto sq : c.after) EXPECT_EQ(thread_board.Board[sq.square], sq.piece) << sq.square;
  }
}

TEST_F(PgnReader, BrokenGamesAreSkippedToTheNextGame) {
  struct Case {
    const char* name;
    const char* moves;
    const char* message;
    int pliesPlayed;
  } cases[] = {
      {"unknown move", "1. e4 e4 2. Nf3 *", "Can't recognize: e4...\n", 1},
      {"no square", "1. e4 Nb 2. Nf3 *", "Can't recognize: Nb...\n", 1},
      {"piece letter alone", "1. e4 N 2. Nf3 *", "Can't recognize: N...\n", 1},
      {"promotion to a king", "1. e4 e5 2. e8=K *", "Can't recognize: e8=K...\n", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string csv;
    std::string out = RunPgn(std::string("[Result \"1-0\"]\n\n") + c.moves + "\n\n[Result \"1-0\"]\n\n1. d4 *\n", csv);
    EXPECT_EQ(out, c.message);
    // The next game is read normally: its one move is on the board.
    EXPECT_EQ(GamePly, 1);
    EXPECT_EQ(thread_board.Board[27], PAWN);
    EXPECT_EQ(csv.find("e2e4"), std::string::npos);
  }
}

TEST_F(PgnReader, AmbiguousMovePlaysTheLaterMatch) {
  std::string csv;
  std::string out = RunPgn("[Result \"1-0\"]\n[FEN \"4k3/8/8/8/8/8/3N4/4K1N1 w - - 0 1\"]\n\n1. Nf3 Ke7 2. Ke2 *\n", csv);
  // Both knights reach f3; the message names them in move-list order, the
  // later one is played and the rest of the game is skipped.
  std::string a = "Nd2f3", b = "Ng1f3";
  size_t at = out.find("[");
  ASSERT_NE(at, std::string::npos) << out;
  bool d2First = out.compare(at + 1, 5, a) == 0;
  std::string first = d2First ? a : b, second = d2First ? b : a;
  EXPECT_EQ(out, "Ambiguous move: Nf3... [" + first + ", " + second + "]\n");
  EXPECT_EQ(GamePly, 1);
  EXPECT_EQ(thread_board.Board[21], KNIGHT);
  EXPECT_EQ(thread_board.Board[second == a ? 11 : 6], NO_PIECE);
  EXPECT_EQ(thread_board.Board[60], KING);  // Ke7 was not played
}

TEST_F(PgnReader, RejectedFenBreaksOnlyItsGame) {
  // A FEN tag that is no position: the game is skipped after one message
  // (without the tag's closing quote), and the games around it give exactly
  // what they give alone.
  const std::string before =
      "[Result \"1-0\"]\n[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\"]\n[PlyCount \"3\"]\n\n1. e3 Kd7 2. Kd2 1-0\n\n";
  const std::string after = "[Result \"0-1\"]\n[PlyCount \"4\"]\n\n1. d4 d5 2. c4 e6 0-1\n";
  std::string alone, csv;
  EXPECT_EQ(RunPgn(before + after, alone), "");
  ASSERT_NE(alone, "");
  struct Case {
    const char* name;
    const char* tag;
    const char* message;
  } cases[] = {
      {"no kings", "[FEN \"8/8/8/8/8/8/8/8 w - - 0 1\"]", "Illegal FEN: 8/8/8/8/8/8/8/8 w - - 0 1\n"},
      {"side not to move in check", "[FEN \"4k3/8/8/8/8/8/8/4RK2 w - -\"]", "Illegal FEN: 4k3/8/8/8/8/8/8/4RK2 w - -\n"},
      {"empty value", "[FEN \"\"]", "Illegal FEN: \n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The moves of the bad game would be legal from the initial position.
    std::string bad = std::string("[Result \"1-0\"]\n") + c.tag + "\n[PlyCount \"4\"]\n\n1. e4 e5 2. Nf3 Nc6 1-0\n\n";
    EXPECT_EQ(RunPgn(before + bad + after, csv), c.message);
    EXPECT_EQ(csv, alone);
    // The last game's final position stays on the board.
    EXPECT_EQ(GamePly, 4);
    EXPECT_EQ(thread_board.Board[26], PAWN);
  }
}

TEST_F(PgnReader, TagPairEdgeCases) {
  // Over-long names and values, tags without values, and a missing file.
  std::string longName(40, 'X'), longValue(600, 'v');
  std::string csv;
  std::string out = RunPgn("[" + longName + " \"x\"]\n[Empty]\n[Site \"" + longValue +
                               "\"]\n[PlyCount 7]\n[Result \"0-1\"]\n\n1. e4 e5 0-1\n",
                           csv);
  EXPECT_EQ(out, "");
  EXPECT_EQ(csv, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - ;e7e5;6;7;1\n");
  testing::internal::CaptureStdout();
  ProcessPgnFile("no_such_file.pgn");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error opening file no_such_file.pgn...\n");
}

TEST_F(PgnReader, ProgressEveryHundredGames) {
  std::string pgn;
  for (int i = 0; i < 101; i++) pgn += "[Result \"*\"]\n\n1. e4 *\n\n";
  std::string csv;
  std::string out = RunPgn(pgn, csv);
  EXPECT_EQ(out, "Processed 100 games, hit/game = 0.000...              \r");
}

TEST_F(PgnReader, RandomTextIsSurvived) {
  // Mutated games and random text from the characters the reader cares
  // about must end without a hang or a read outside a buffer; runs of move
  // characters stay below the length that ends the program.
  const std::string alphabet = "[]{}()\"\n .-0123456789abcdefghxKQRBNO=+#!?$*/:;%\\";
  const std::string game =
      "[Event \"x\"]\n[Result \"1-0\"]\n[PlyCount \"9\"]\n\n1. e4 e5 2. Nf3 {c} Nc6 (2... d6) 3. Bb5 a6 1-0\n\n";
  uint32_t x = 2024;
  auto next = [&](uint32_t n) { return x = x * 1103515245u + 12345u, (x >> 8) % n; };
  for (int round = 0; round < 200; round++) {
    std::string text;
    if (round % 2) {
      for (int i = 0; i < 400; i++) text += alphabet[next(uint32_t(alphabet.size()))];
    } else {
      text = game + game;
      for (int i = 0; i < 6; i++) text[next(uint32_t(text.size()))] = alphabet[next(uint32_t(alphabet.size()))];
    }
    int run = 0;
    for (char& c : text) {
      run = (c >= 'a' && c <= 'h') || (c >= '0' && c <= '8') || (c && std::strchr("-:=BKNOQRx", c)) ? run + 1 : 0;
      if (run == 12) c = ' ', run = 0;
    }
    std::string csv;
    RunPgn(text, csv);
  }
}

TEST_F(PgnReaderDeathTest, OverlongMoveTokenEndsTheProgram) {
  WriteText(PGN, "[Result \"*\"]\n\n1. e4 e5 2. Nf3xxxxxxxxxxxxxxxx *\n");
  EXPECT_EXIT(ProcessPgnFile(PGN), testing::ExitedWithCode(2), "");
  remove(PGN);
}

TEST_F(EpdTool, WritesEachLineWithItsScore) {
  const std::string fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - bm e4;",
      "4k3/8/8/8/8/8/4P3/4K3 b - - id \"pawn\";",
      // A line of any length is one record.
      "4k3/8/8/8/8/8/3QP3/4K3 w - - c0 \"" + std::string(600, 'x') + "\";",
      "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -",
  };
  std::string epd;
  for (const std::string& f : fens) epd += f + "\n";
  WriteText("test.epd", epd);
  remove("out.epd");
  EpdEvaluate("test.epd");
  std::string expected;
  for (const std::string& f : fens) {
    SetPosition(f.c_str());
    int score = -32700;
    EvaluatePosition(&score);
    expected += f + "\n;" + std::to_string(score) + "\n";
  }
  EXPECT_EQ(ReadText("out.epd"), expected);
  // The last position stays on the board, with the engine's side set to it.
  EXPECT_EQ(thread_board.Board[0], ROOK);
  remove("test.epd");
  remove("out.epd");
  // A missing input writes nothing.
  EpdEvaluate("no_such.epd");
  EXPECT_EQ(ReadText("out.epd"), "");
}

TEST_F(EpdTool, RejectedLinesGetNoScore) {
  // Good lines keep their records exactly; a line that is no position, and
  // an empty line, are written with an empty score and reported once each.
  const std::vector<std::string> good = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - bm e4;",
      "4k3/8/8/8/8/8/4P3/4K3 b - - id \"pawn\";",
  };
  std::string goodOnly = good[0] + "\n" + good[1] + "\n";
  WriteText("test.epd", goodOnly);
  EpdEvaluate("test.epd");
  std::string alone = ReadText("out.epd");
  size_t split = alone.find('\n', good[0].size() + 1) + 1;  // end of the first record

  const std::string bad = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKKNR w KQkq -";
  WriteText("test.epd", good[0] + "\n" + bad + "\n\n" + good[1] + "\n");
  testing::internal::CaptureStdout();
  EpdEvaluate("test.epd");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Illegal FEN: " + bad + "\nIllegal FEN: \n");
  EXPECT_EQ(ReadText("out.epd"), alone.substr(0, split) + bad + "\n;\n" + "\n;\n" + alone.substr(split));
  // The last good line's position is on the board.
  EXPECT_EQ(thread_board.Board[12], PAWN);
  EXPECT_EQ(thread_board.SideToMove, BLACK);
}

}  // namespace
