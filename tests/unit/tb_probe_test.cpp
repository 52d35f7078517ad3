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
