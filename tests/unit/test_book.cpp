// Opening book: loading, lookup, move choice, the "bkm" listing and book
// learning, on small books written by the test's own book writer.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "board/position.h"
#include "search/shell_link.h"
#include "shell/book.h"
#include "tests/unit/book_test_support.h"

namespace {

struct Entry {
  const char* move;  // "e2e4"
  int wins, losses;  // version 1; for version 0 wins is the weight
};

struct BookPosition {
  const char* fen;
  std::vector<Entry> entries;
};

using Bytes = std::vector<uint8_t>;

void PutU32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; i++) b.push_back(uint8_t(v >> (8 * i)));
}

int Square(const char* s) { return (s[1] - '1') * 8 + (s[0] - 'a'); }

// Book key of a FEN position with the side term, as the book builder stores it.
std::pair<uint32_t, uint32_t> KeyOf(const char* fen) {
  SetPosition(fen);
  uint32_t k1, k2;
  ComputeBookKey(k1, k2);
  if (thread_board.SideToMove == BLACK) k1 ^= BOOK_SIDE_KEY;
  return {k1, k2};
}

// Test-only book writer: header, index sorted by signed keys, move lists.
Bytes MakeBook(uint32_t version, const std::vector<BookPosition>& positions) {
  struct Rec {
    uint32_t k1, k2;
    const BookPosition* p;
  };
  std::vector<Rec> recs;
  for (const auto& p : positions) {
    auto k = KeyOf(p.fen);
    recs.push_back({k.first, k.second, &p});
  }
  std::sort(recs.begin(), recs.end(), [](const Rec& a, const Rec& b) {
    return CompareBookKey(a.k1, a.k2, b.k1, b.k2) < 0;
  });
  Bytes b(BOOK_MAGIC, BOOK_MAGIC + BOOK_MAGIC_LENGTH);
  PutU32(b, version);
  PutU32(b, 0);
  PutU32(b, uint32_t(recs.size()));
  uint32_t listAt = BOOK_HEADER_SIZE + BOOK_INDEX_RECORD_SIZE * uint32_t(recs.size());
  Bytes lists;
  for (const auto& r : recs) {
    PutU32(b, r.k1);
    PutU32(b, r.k2);
    PutU32(b, listAt + uint32_t(lists.size()));
    lists.push_back(uint8_t(r.p->entries.size()));
    for (const auto& e : r.p->entries) {
      lists.push_back(uint8_t(Square(e.move)));
      lists.push_back(uint8_t(Square(e.move + 2)));
      lists.push_back(uint8_t(e.wins));
      if (version != 0) lists.push_back(uint8_t(e.losses));
    }
  }
  b.insert(b.end(), lists.begin(), lists.end());
  return b;
}

void WriteFile(const char* path, const Bytes& b) {
  FILE* f = fopen(path, "wb");
  ASSERT_TRUE(f);
  if (!b.empty()) fwrite(b.data(), 1, b.size(), f);
  fclose(f);
}

Bytes ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Loads a book file and returns what LoadBook printed.
std::string Load(const char* path) {
  testing::internal::CaptureStdout();
  LoadBook(path);
  return testing::internal::GetCapturedStdout();
}

constexpr char START[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr char AFTER_E4[] = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
constexpr char BOOK[] = "test_book.vxb";

class BookTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = {UseBookLearning, UseBookWeights, BookLearningMode, VarietyOfPlay};
    UseBookLearning = 1;
    UseBookWeights = 1;
    BookLearningMode = BOOK_LEARNING_KILL;
    VarietyOfPlay = 10;
  }
  void TearDown() override {
    CloseBook();
    UseBookLearning = saved_[0];
    UseBookWeights = saved_[1];
    BookLearningMode = saved_[2];
    VarietyOfPlay = saved_[3];
  }
  void Use(uint32_t version, const std::vector<BookPosition>& positions) {
    WriteFile(BOOK, MakeBook(version, positions));
    Load(BOOK);
    ASSERT_EQ(BookLoaded, 1);
  }
  // The moves PickBookMove returns over many calls, as text.
  std::map<std::string, int> Picks(const char* fen, int calls) {
    std::map<std::string, int> seen;
    for (int i = 0; i < calls; i++) {
      SetPosition(fen);
      Move m = PickBookMove();
      seen[m ? MoveText(m) : "none"]++;
    }
    return seen;
  }
  std::vector<int> saved_;
  ScratchDir scratch_;
};

TEST_F(BookTest, RejectedFilesLeaveNoBookOpen) {
  Bytes good = MakeBook(1, {{START, {{"e2e4", 0, 0}}}});
  auto withU32 = [&](size_t at, uint32_t v) {
    Bytes b = good;
    for (int i = 0; i < 4; i++) b[at + i] = uint8_t(v >> (8 * i));
    return b;
  };
  Bytes two = MakeBook(1, {{START, {{"e2e4", 0, 0}}}, {AFTER_E4, {{"c7c5", 0, 0}}}});
  auto withU32Of = [](Bytes b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) b[at + i] = uint8_t(v >> (8 * i));
    return b;
  };
  Bytes badMagic = good;
  badMagic[0] = '!';
  struct Case {
    const char* name;
    Bytes bytes;
    const char* message;
  } cases[] = {
      {"signature", badMagic, "Invalid book format\n"},
      {"short header", Bytes(good.begin(), good.begin() + 30), "Invalid book format\n"},
      {"empty file", Bytes(), "Invalid book format\n"},
      {"version 2", withU32(24, 2), "Book version 2 not supported\n"},
      {"version with top bit", withU32(24, 0x80000001u), "Book version 2147483649 not supported\n"},
      {"index past the end", withU32(32, 2), "Invalid book format\n"},
      {"huge node count", withU32(32, 0xFFFFFFFFu), "Invalid book format\n"},
      // List offsets of the second of two positions, found at load although
      // no game reaches that position.
      {"list offset at the end", withU32Of(two, 56, uint32_t(two.size())), "Invalid book format\n"},
      {"list offset past the end", withU32Of(two, 56, 0x7FFFFFF0u), "Invalid book format\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Use(1, {{START, {{"e2e4", 0, 0}}}});  // an open book is closed by the next load
    WriteFile(BOOK, c.bytes);
    EXPECT_EQ(Load(BOOK), c.message);
    EXPECT_EQ(BookLoaded, 0);
    EXPECT_EQ(BookFile, nullptr);
    SetPosition(START);
    EXPECT_EQ(FindBookPosition(), 0);
  }
  EXPECT_EQ(Load("no_such_book.vxb"), "Error opening \"no_such_book.vxb\"!\n");
  EXPECT_EQ(BookLoaded, 0);
}

TEST_F(BookTest, LoadsAndFindsPositionsBySideToMove) {
  // The same men with the other side to move is another book position.
  const char* blackToMove = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1";
  WriteFile(BOOK, MakeBook(1, {{START, {{"e2e4", 0, 0}}}, {AFTER_E4, {{"c7c5", 0, 0}}}}));
  EXPECT_EQ(Load(BOOK), "2 nodes in openings book\n");
  EXPECT_EQ(BookLoaded, 1);
  EXPECT_EQ(BookOldFormat, 0);
  EXPECT_EQ(BookRecordEnd, 5);
  for (auto [fen, inBook] : std::vector<std::pair<const char*, int>>{
           {START, 1}, {AFTER_E4, 1}, {blackToMove, 0}, {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0}}) {
    SCOPED_TRACE(fen);
    SetPosition(fen);
    EXPECT_EQ(FindBookPosition(), inBook);
  }
  // Castling rights are not part of the key.
  SetPosition("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1");
  EXPECT_EQ(FindBookPosition(), 1);
}

TEST_F(BookTest, KeysMatchTheDocumentedCheckValues) {
  // doc/formats.md and tools/make_book.py give these values so that a book
  // writer can check its tables and keys.
  EXPECT_EQ(BookKeyTable.Rows[0][0], 0xADD61830u);
  EXPECT_EQ(BookKeyTable.Rows[0][1], 0xDF280AEBu);
  EXPECT_EQ(BookKeyTable.Rows[0][2], 0xA4E522E3u);
  EXPECT_EQ(BookKeyTable.Rows[3][511], 0x5AA4BFE3u);
  EXPECT_EQ(KeyOf(START), std::make_pair(0x0F140656u, 0xE592FC50u));
  EXPECT_EQ(KeyOf(AFTER_E4), std::make_pair(0x5D70DBB2u, 0xCA0816F2u));
}

TEST_F(BookTest, CompareBookKeyIsSigned) {
  EXPECT_EQ(CompareBookKey(1, 0, 2, 0), -1);
  EXPECT_EQ(CompareBookKey(0x80000000u, 5, 1, 0), -1);  // negative Key1 sorts first
  EXPECT_EQ(CompareBookKey(7, 0xFFFFFFFFu, 7, 0), -1);
  EXPECT_EQ(CompareBookKey(7, 3, 7, 3), 0);
  EXPECT_EQ(CompareBookKey(7, 4, 7, 3), 1);
}

TEST_F(BookTest, ManyPositionsAreAllFound) {
  // Enough positions for the binary search to take several steps, with keys
  // of both signs: the white king on every square away from the black king.
  std::vector<std::string> fens;
  for (int sq = 0; sq < 54; sq++) {
    if (sq == 46 || sq == 47) continue;
    std::string placement;
    for (int rank = 7; rank >= 0; rank--) {
      int empty = 0;
      for (int file = 0; file < 8; file++) {
        int s = rank * 8 + file;
        char man = s == 63 ? 'k' : s == sq ? 'K' : 0;
        if (!man) {
          empty++;
          continue;
        }
        if (empty) placement += char('0' + empty), empty = 0;
        placement += man;
      }
      if (empty) placement += char('0' + empty);
      if (rank) placement += '/';
    }
    fens.push_back(placement + (sq % 2 ? " w - - 0 1" : " b - - 0 1"));
  }
  std::vector<BookPosition> positions;
  for (const auto& fen : fens) positions.push_back({fen.c_str(), {}});
  Use(1, positions);
  int negative = 0;
  for (const auto& fen : fens) {
    SetPosition(fen.c_str());
    EXPECT_EQ(FindBookPosition(), 1) << fen;
    negative += int32_t(KeyOf(fen.c_str()).first) < 0;
  }
  EXPECT_GT(negative, 0);
  EXPECT_LT(negative, int(fens.size()));
}

TEST_F(BookTest, ChoiceFollowsModeAndScores) {
  // Scores: e2e4 1000 (4 games), d2d4 500 (no games), c2c4 666 (3 games),
  // g1f3 killed, b1c3 950 (20 games).
  Use(1, {{START, {{"e2e4", 4, 0}, {"d2d4", 0, 0}, {"c2c4", 2, 1}, {"g1f3", 255, 255}, {"b1c3", 19, 1}}}});
  struct Case {
    const char* name;
    int mode, weights, variety;
    std::vector<std::string> allowed;
  } cases[] = {
      {"discover: no games first", BOOK_LEARNING_DISCOVER, 1, 10, {"d2d4"}},
      {"variety 0: best score only", BOOK_LEARNING_KILL, 1, 0, {"e2e4"}},
      {"variety 10: within 10 percent", BOOK_LEARNING_KILL, 1, 10, {"e2e4", "b1c3"}},
      {"variety 100: every live entry", BOOK_LEARNING_KILL, 1, 100, {"e2e4", "d2d4", "c2c4", "b1c3"}},
      {"no weights: every live entry", BOOK_LEARNING_KILL, 0, 0, {"e2e4", "d2d4", "c2c4", "b1c3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BookLearningMode = c.mode;
    UseBookWeights = c.weights;
    VarietyOfPlay = c.variety;
    auto seen = Picks(START, 400);
    std::vector<std::string> got;
    for (const auto& [move, n] : seen) got.push_back(move);
    auto want = c.allowed;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
  }
}

TEST_F(BookTest, DiscoverBreaksTiesByScoreThenListOrder) {
  Use(1, {{START, {{"e2e4", 1, 1}, {"d2d4", 2, 0}, {"c2c4", 0, 2}, {"g1f3", 2, 0}}}});
  BookLearningMode = BOOK_LEARNING_DISCOVER;
  SetPosition(START);
  EXPECT_EQ(MoveText(PickBookMove()), "d2d4");
}

TEST_F(BookTest, NoMoveFromDeadOrUnplayableLists) {
  const char* rookEnding = "4k3/8/8/8/8/8/8/R3K3 w Q - 0 1";
  struct Case {
    const char* name;
    const char* fen;
    std::vector<Entry> entries;
  } cases[] = {
      {"all killed", START, {{"e2e4", 255, 255}, {"d2d4", 255, 255}}},
      {"empty list", START, {}},
      {"illegal moves only", START, {{"e2e5", 3, 0}, {"e1e2", 0, 0}, {"a3a4", 0, 0}}},
      {"castling without the right", "4k3/8/8/8/8/8/8/4K2R w - - 0 1", {{"e1g1", 0, 0}}},
      {"not in book", rookEnding, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.fen == rookEnding)
      Use(1, {{START, {{"e2e4", 0, 0}}}});
    else
      Use(1, {{c.fen, c.entries}});
    for (int weights = 0; weights < 2; weights++) {
      UseBookWeights = weights;
      SetPosition(c.fen);
      EXPECT_EQ(PickBookMove(), MOVE_NONE);
    }
  }
}

TEST_F(BookTest, BookMoveWordsCarryBoardPieces) {
  // Castling is the two-file king move; a capture carries the captured man;
  // a pawn reaching the last rank comes without promotion bits.
  struct Case {
    const char* fen;
    const char* move;
    Move expected;
  } cases[] = {
      {"r3k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", MOVE_MAKE(4, 6, KING)},
      {"4k3/8/8/3p4/4N3/8/8/4K3 w - - 0 1", "e4d6", MOVE_MAKE(28, 43, KNIGHT)},
      {"4k3/8/8/3p4/4N3/8/8/4K3 w - - 0 1", "e4f6", MOVE_MAKE(28, 45, KNIGHT)},
      {"4k3/8/8/3p4/8/4N3/8/4K3 w - - 0 1", "e3d5", MOVE_MAKE(20, 35, KNIGHT, PAWN)},
      {"7k/P7/8/8/8/8/8/4K3 w - - 0 1", "a7a8", MOVE_MAKE(48, 56, PAWN)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.move);
    Use(1, {{c.fen, {{c.move, 1, 0}}}});
    SetPosition(c.fen);
    EXPECT_EQ(PickBookMove(), c.expected);
  }
}

TEST_F(BookTest, VersionZeroBooks) {
  Use(0, {{START, {{"e2e4", 10, 0}, {"d2d4", 255, 0}, {"c2c4", 0, 0}}}});
  EXPECT_EQ(BookOldFormat, 1);
  EXPECT_EQ(UseBookLearning, 0);
  EXPECT_EQ(UseBookWeights, 0);
  auto seen = Picks(START, 200);
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen.count("d2d4"), 0u);
  testing::internal::CaptureStdout();
  SetPosition(START);
  PrintBookMoves();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "3 moves from current pos in book:\ne2e4 10\nd2d4 255\nc2c4 0\n");
  // Learning leaves a version-0 book alone.
  Bytes before = ReadFile(BOOK);
  SetPosition(START);
  UpdateBookEntry(1, MOVE_MAKE(12, 28, PAWN));
  EXPECT_EQ(ReadFile(BOOK), before);
}

TEST_F(BookTest, PrintBookMovesListing) {
  Use(1, {{START, {{"e2e4", 6, 2}, {"d2d4", 0, 0}, {"g1f3", 255, 255}, {"c2c4", 1, 0}}}});
  testing::internal::CaptureStdout();
  SetPosition(START);
  PrintBookMoves();
  SetPosition(AFTER_E4);
  PrintBookMoves();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "4 moves from current pos in book:\n"
            "e2e4 75% (not less than 4 game(s))\n"
            "d2d4 ?\n"
            "g1f3 -\n"
            "c2c4 100% (not less than 0 game(s))\n"
            "No moves from current pos in book\n");
}

// Counters of the entries of the start position's list in the book file.
std::vector<std::pair<int, int>> Counters(const Bytes& book, size_t entries) {
  uint32_t offset = book[44] | book[45] << 8 | book[46] << 16 | uint32_t(book[47]) << 24;
  std::vector<std::pair<int, int>> c;
  for (size_t i = 0; i < entries; i++) c.push_back({book[offset + 1 + 4 * i + 2], book[offset + 1 + 4 * i + 3]});
  return c;
}

TEST_F(BookTest, UpdateBookEntryCountsResults) {
  struct Case {
    const char* name;
    int result;
    std::vector<Entry> before;
    std::vector<std::pair<int, int>> after;
  } cases[] = {
      {"win", 1, {{"d2d4", 1, 1}, {"e2e4", 3, 4}}, {{1, 1}, {5, 4}}},
      {"draw", 2, {{"e2e4", 3, 4}}, {{4, 5}}},
      {"loss", 0, {{"e2e4", 3, 4}}, {{3, 6}}},
      {"other result is a loss", 7, {{"e2e4", 0, 0}}, {{0, 2}}},
      {"first match only", 1, {{"e2e4", 0, 0}, {"e2e4", 0, 0}}, {{2, 0}, {0, 0}}},
      {"killed entry skipped", 1, {{"e2e4", 255, 255}, {"e2e4", 0, 0}}, {{255, 255}, {2, 0}}},
      {"rescale", 1,
       {{"e2e4", 254, 10}, {"d2d4", 30, 31}, {"c2c4", 0, 0}, {"g1f3", 255, 255}, {"b1c3", 1, 2}},
       {{170, 6}, {20, 20}, {0, 0}, {255, 255}, {0, 1}}},
      {"rescale on losses", 0, {{"e2e4", 9, 253}}, {{6, 170}}},
      {"no match", 1, {{"d2d4", 5, 5}}, {{5, 5}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Use(1, {{START, c.before}});
    size_t size = ReadFile(BOOK).size();
    SetPosition(START);
    UpdateBookEntry(c.result, MOVE_MAKE(12, 28, PAWN));
    Bytes after = ReadFile(BOOK);
    EXPECT_EQ(after.size(), size);
    EXPECT_EQ(Counters(after, c.before.size()), c.after);
  }
}

// What the engine says and does with a book it cannot write: the load
// message, the learning state of the summary, the move played, and the
// book after a learned game.
std::string ReadOnlyReport() {
  std::string text = Load(BOOK);
  testing::internal::CaptureStdout();
  PrintSettingsSummary();
  std::string summary = testing::internal::GetCapturedStdout();
  size_t at = summary.find("UseBookLearning = ");
  text += at == std::string::npos ? "no learning line\n" : summary.substr(at, summary.find('\n', at) + 1 - at);
  SetPosition(START);
  Move m = PickBookMove();
  text += "picked " + (m ? MoveText(m) : std::string("none")) + "\n";
  Bytes before = ReadFile(BOOK);
  SetPosition(START);
  for (const char* move : {"e2e4", "e7e5", "g1f3"}) PlayMove(move);
  BookLearnedThisGame = 0;
  LearnBookGame(1);
  UpdateBookEntry(1, MOVE_MAKE(12, 28, PAWN));
  text += ReadFile(BOOK) == before ? "book unchanged\n" : "book changed\n";
  text += BookLearnedThisGame ? "learned this game\n" : "not marked as learned\n";
  return text;
}

TEST_F(BookTest, ReadOnlyBookIsPlayedWithoutLearning) {
  WriteFile(BOOK, MakeBook(1, {{START, {{"e2e4", 3, 1}}}, {AFTER_E4, {{"e7e5", 0, 0}}}}));
  ASSERT_EQ(chmod(BOOK, 0444), 0);
  ASSERT_EQ(chmod(".", 0755), 0);  // the unprivileged child works here too
  EXPECT_EQ(ReportWithoutWriteAccess(ReadOnlyReport),
            "2 nodes in openings book\n"
            "test_book.vxb is read-only: no book learning\n"
            "UseBookLearning = off\n"
            "picked e2e4\n"
            "book unchanged\n"
            "learned this game\n");
  // A book that can be written shows the setting as it is, without a word.
  ASSERT_EQ(chmod(BOOK, 0644), 0);
  EXPECT_EQ(Load(BOOK), "2 nodes in openings book\n");
  testing::internal::CaptureStdout();
  PrintSettingsSummary();
  EXPECT_NE(testing::internal::GetCapturedStdout().find("UseBookLearning = on\n"), std::string::npos);
}

TEST_F(BookTest, LearnBookGameLearnsTheMovesOfTheSideToMove) {
  // 1. e4 e5 2. Nf3 Nc6 3. Bb5: White is to move at ply 5... here Black is
  // to move, so Black's moves from the positions 2 and 4 plies back are
  // learned (ply 0 never is).
  const char* afterE4E5 = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2";
  const char* afterNf3 = "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2";
  Use(1, {{START, {{"e2e4", 0, 0}}},
          {AFTER_E4, {{"e7e5", 0, 0}}},
          {afterE4E5, {{"g1f3", 0, 0}}},
          {afterNf3, {{"b8c6", 0, 0}}}});
  SetPosition(START);
  for (const char* m : {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5"}) PlayMove(m);
  ThreadBoard board = thread_board;
  BookLearnedThisGame = 0;
  LearnBookGame(1);
  EXPECT_EQ(GamePly, 5);
  EXPECT_EQ(memcmp(&board, &thread_board, sizeof board), 0);
  EXPECT_EQ(BookLearnedThisGame, 1);
  // Plies 3 (b8c6) and 1 (e7e5) are learned.
  std::map<std::string, std::string> expected = {
      {START, "e2e4 ?\n"}, {AFTER_E4, "e7e5 100%"}, {afterE4E5, "g1f3 ?\n"}, {afterNf3, "b8c6 100%"}};
  for (const auto& [fen, line] : expected) {
    SetPosition(fen.c_str());
    testing::internal::CaptureStdout();
    PrintBookMoves();
    EXPECT_NE(testing::internal::GetCapturedStdout().find(line), std::string::npos) << fen;
  }
}

TEST_F(BookTest, DamagedListsStayInsideTheFile) {
  // The count and the squares come from the file; neither may lead outside
  // it or to a move off the board (an offset outside it is refused at load).
  Bytes good = MakeBook(1, {{START, {{"e2e4", 3, 0}, {"d2d4", 2, 0}}}});
  size_t list = good.size() - 9;
  auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
    Bytes b = good;
    for (size_t i = 0; i < bytes.size(); i++) b[at + i] = bytes[i];
    return b;
  };
  struct Case {
    const char* name;
    Bytes bytes;
    const char* listing;
    int playable;
  } cases[] = {
      {"offset at the last byte", patched(44, {uint8_t(good.size() - 1), 0, 0, 0}),
       "0 moves from current pos in book:\n", 0},
      {"count beyond the file", patched(list, {255}),
       "2 moves from current pos in book:\ne2e4 100% (not less than 1 game(s))\nd2d4 100% (not less than 1 game(s))\n",
       1},
      {"cut inside an entry", Bytes(good.begin(), good.end() - 2),
       "1 moves from current pos in book:\ne2e4 100% (not less than 1 game(s))\n", 1},
      {"squares off the board", patched(list + 1, {200, 255, 3, 0, 64, 12, 2, 0}), nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(BOOK, c.bytes);
    Load(BOOK);
    ASSERT_EQ(BookLoaded, 1);
    SetPosition(START);
    testing::internal::CaptureStdout();
    PrintBookMoves();
    std::string out = testing::internal::GetCapturedStdout();
    if (c.listing) {
      EXPECT_EQ(out, c.listing);
    }
    SetPosition(START);
    EXPECT_EQ(PickBookMove() != MOVE_NONE, c.playable != 0);
    // Learning a win many times rescales and rewrites, but never grows the file.
    for (int i = 0; i < 200; i++) {
      SetPosition(START);
      UpdateBookEntry(1, MOVE_MAKE(12, 28, PAWN));
    }
    EXPECT_EQ(ReadFile(BOOK).size(), c.bytes.size());
  }
}

TEST_F(BookTest, RandomBytesAfterAValidHeader) {
  // Garbage index and lists must be survived without reading or writing
  // outside the file (the sanitizer build checks the buffers).
  uint32_t x = 12345;
  auto next = [&] { return x = x * 1103515245u + 12345u, uint8_t(x >> 16); };
  for (int round = 0; round < 30; round++) {
    Bytes b(BOOK_MAGIC, BOOK_MAGIC + BOOK_MAGIC_LENGTH);
    PutU32(b, round % 2);
    PutU32(b, 0);
    uint32_t nodes = 1 + round * 3;
    PutU32(b, nodes);
    size_t size = BOOK_HEADER_SIZE + 12 * nodes + next() % 300;
    while (b.size() < size) b.push_back(next());
    // Point some records at the real key so that their lists are read, and
    // every list somewhere inside the file (other books are refused at load).
    auto k = KeyOf(START);
    for (uint32_t r = 0; r < nodes; r++) {
      size_t at = BOOK_HEADER_SIZE + 12 * r;
      uint32_t list = uint32_t((next() << 8 | next()) % b.size());
      for (int i = 0; i < 4; i++) b[at + 8 + i] = uint8_t(list >> (8 * i));
      if (r % 2) continue;
      for (int i = 0; i < 4; i++) b[at + i] = uint8_t(k.first >> (8 * i)), b[at + 4 + i] = uint8_t(k.second >> (8 * i));
    }
    WriteFile(BOOK, b);
    Load(BOOK);
    ASSERT_EQ(BookLoaded, 1);
    testing::internal::CaptureStdout();
    for (const char* fen : {START, AFTER_E4}) {
      SetPosition(fen);
      Move m = PickBookMove();
      if (m) {
        EXPECT_TRUE(IsLegal(m));
      }
      PrintBookMoves();
      UpdateBookEntry(round % 3, MOVE_MAKE(12, 28, PAWN));
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ReadFile(BOOK).size(), b.size());
    CloseBook();
  }
}

}  // namespace
