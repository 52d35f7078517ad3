// Tablebase probes: WDL with capture and en-passant resolution, and DTZ.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "board/position.h"
#include "search/stack.h"
#include "tablebases/tb_lookup.h"
#include "tablebases/tb_probe.h"
#include "tablebases/tb_registry.h"
#include "tb_support.h"

namespace {

class TbProbe : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = SyzygyTestDir();
    if (dir_.empty()) GTEST_SKIP() << "no Syzygy test tables at <repo>/../shared/testdata/syzygy";
    testing::internal::CaptureStdout();
    init_tablebases(dir_.c_str());
    testing::internal::GetCapturedStdout();
  }
  void TearDown() override {
    testing::internal::CaptureStdout();
    init_tablebases("");
    testing::internal::GetCapturedStdout();
  }
  // Probes and checks that the board, the move stack and Ply are restored.
  int Probe(bool dtz, int* success) {
    uint64_t key = thread_board.Key;
    int ply = GamePly, count = MoveCount, level = Ply;
    int v = dtz ? ProbePositionDtz(success) : ProbePositionWdl(success);
    EXPECT_EQ(thread_board.Key, key);
    EXPECT_EQ(GamePly, ply);
    EXPECT_EQ(MoveCount, count);
    EXPECT_EQ(Ply, level);
    return v;
  }
  std::string dir_;
};

}  // namespace

// The WDL and DTZ of every position of the test file.
TEST_F(TbProbe, EveryTestPosition) {
  auto cases = LoadTbCases(dir_);
  ASSERT_GE(cases.size(), 100u);
  for (const auto& c : cases) {
    ASSERT_TRUE(SetUpProbe(c.fen)) << c.fen;
    int ok = 0;
    EXPECT_EQ(Probe(false, &ok), c.wdl) << c.fen;
    EXPECT_NE(ok, 0) << c.fen;
    ok = 0;
    EXPECT_EQ(Probe(true, &ok), c.dtz) << c.fen;
    EXPECT_NE(ok, 0) << c.fen;
  }
}

namespace {

// Deterministic generator of test positions.
struct Lcg {
  uint64_t s;
  int Next(int n) {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return int((s >> 33) % uint64_t(n));
  }
};

// A random position of the material of a table name ("KRPvKB"), the first
// side white or black, with the side to move; "" when the placement was
// rejected (pawns on the back ranks, the side not to move in check).
// With ep set, a pawn of the side not to move has just made a double step
// beside a pawn of the side to move (the FEN names the square).
std::string RandomFen(Lcg& rng, const std::string& name, bool ep) {
  char board[64];
  for (char& c : board) c = 0;
  bool swap = rng.Next(2);
  int stm = rng.Next(2);
  std::string epField = "-";
  int side = 0;
  auto place = [&](char piece, int colour) {
    char c = colour == 0 ? piece : char(piece | 0x20);
    for (int tries = 0; tries < 100; tries++) {
      int sq = rng.Next(64);
      if (board[sq]) continue;
      if (piece == 'P' && (sq < 8 || sq >= 56)) continue;
      board[sq] = c;
      return true;
    }
    return false;
  };
  if (ep) {
    // Mover (side not to move) pawn on its fourth rank, a capturing pawn beside.
    int mover = 1 - stm;
    int rank = mover == 0 ? 3 : 4;
    int file = rng.Next(8);
    int besideFile = file == 0 ? 1 : file == 7 ? 6 : file + (rng.Next(2) ? 1 : -1);
    int to = rank * 8 + file;
    int passed = mover == 0 ? to - 8 : to + 8, from = mover == 0 ? to - 16 : to + 16;
    board[to] = mover == 0 ? 'P' : 'p';
    board[rank * 8 + besideFile] = stm == 0 ? 'P' : 'p';
    board[passed] = board[from] = '#';  // kept empty
    epField = std::string(1, char('a' + file)) + char('1' + (passed >> 3));
  }
  int pawnsLeft[2] = {ep ? 1 : 0, ep ? 1 : 0};  // pawns already placed by colour (after swap)
  for (char c : name) {
    if (c == 'v') {
      side = 1;
      continue;
    }
    int colour = side ^ (swap ? 1 : 0);
    if (c == 'P' && pawnsLeft[colour] > 0) {
      pawnsLeft[colour]--;
      continue;
    }
    if (!place(c, colour)) return "";
  }
  if (ep && (pawnsLeft[0] || pawnsLeft[1])) return "";  // the name lacks a pawn of each side
  std::string fen;
  for (int r = 7; r >= 0; r--) {
    int empty = 0;
    for (int f = 0; f < 8; f++) {
      char c = board[r * 8 + f];
      if (c == 0 || c == '#') {
        empty++;
        continue;
      }
      if (empty) fen += char('0' + empty);
      empty = 0;
      fen += c;
    }
    if (empty) fen += char('0' + empty);
    if (r) fen += '/';
  }
  return fen + (stm ? " b - " : " w - ") + epField;
}

// WDL and |DTZ| that fathom reports for a FEN; false when it did not answer.
bool FathomProbe(const std::string& dir, const std::string& fen, int* wdl, int* dtz) {
  std::string cmd = "/usr/games/fathom --path=" + dir + " \"" + fen + " 0 1\" 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return false;
  char line[512];
  bool haveWdl = false, haveDtz = false;
  while (fgets(line, sizeof line, p)) {
    char word[64];
    if (sscanf(line, "[WDL \"%63[^\"]\"]", word) == 1) {
      std::string w = word;
      haveWdl = true;
      if (w == "Win") *wdl = 2;
      else if (w == "Loss") *wdl = -2;
      else if (w == "Draw") *wdl = 0;
      else if (w.find("Cursed") != std::string::npos) *wdl = 1;
      else if (w.find("Blessed") != std::string::npos) *wdl = -1;
      else haveWdl = false;
    }
    if (sscanf(line, "[DTZ \"%d\"]", dtz) == 1) haveDtz = true;
  }
  pclose(p);
  return haveWdl && haveDtz;
}

}  // namespace

// Random positions of every test table, a third of them right after a
// double pawn step next to an enemy pawn, against Debian's fathom.
TEST_F(TbProbe, AgreesWithFathom) {
  if (access("/usr/games/fathom", X_OK) != 0) GTEST_SKIP() << "fathom is not installed";
  const char* all[] = {"KBBvK", "KBNvK", "KBPvK", "KBvK",  "KBvKB", "KBvKN", "KBvKP", "KNNvK", "KNPvK",
                       "KNvK",  "KNvKN", "KNvKP", "KPPvK", "KPvK",  "KPvKP", "KQBvK", "KQNvK", "KQPvK",
                       "KQQvK", "KQRvK", "KQvK",  "KQvKB", "KQvKN", "KQvKP", "KQvKQ", "KQvKR", "KRBvK",
                       "KRNvK", "KRPvK", "KRRvK", "KRvK",  "KRvKB", "KRvKN", "KRvKP", "KRvKR"};
  Lcg rng{12345};
  int compared = 0, epCompared = 0;
  for (int round = 0; round < 4; round++) {
    for (const char* name : all) {
      std::string fen = RandomFen(rng, name, false);
      if (fen.empty() || !SetUpProbe(fen)) continue;
      int ok = 0, fw = 0, fd = 0;
      int wdl = Probe(false, &ok);
      ASSERT_NE(ok, 0) << fen;
      int dtz = Probe(true, &ok);
      ASSERT_NE(ok, 0) << fen;
      if (!FathomProbe(dir_, fen, &fw, &fd)) continue;
      EXPECT_EQ(wdl, fw) << fen;
      EXPECT_EQ(dtz < 0 ? -dtz : dtz, fd) << fen;
      compared++;
    }
  }
  // KPvKP is the en-passant material of the test tables.
  for (int round = 0; round < 80; round++) {
    std::string fen = RandomFen(rng, "KPvKP", true);
    if (fen.empty() || !SetUpProbe(fen)) continue;
    int ok = 0, fw = 0, fd = 0;
    int wdl = Probe(false, &ok);
    ASSERT_NE(ok, 0) << fen;
    int dtz = Probe(true, &ok);
    ASSERT_NE(ok, 0) << fen;
    if (!FathomProbe(dir_, fen, &fw, &fd)) continue;
    EXPECT_EQ(wdl, fw) << fen;
    EXPECT_EQ(dtz < 0 ? -dtz : dtz, fd) << fen;
    epCompared++;
  }
  EXPECT_GT(compared, 100);
  EXPECT_GT(epCompared, 25);
}
