// Tablebase probes: WDL with capture and en-passant resolution, and DTZ.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>

#include "board/position.h"
#include "board/search_stack.h"
#include "tablebases/tb_lookup.h"
#include "tablebases/tb_probe.h"
#include "tablebases/tb_registry.h"
#include "tb_support.h"

namespace {

class TbProbe : public SyzygyTablesTest {
 protected:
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
  // Probes both values of fen and compares them with fathom's; false when
  // the position was rejected or fathom did not answer.
  bool ComparedWithFathom(const std::string& fen) {
    if (fen.empty() || !SetUpProbe(fen)) return false;
    int ok = 0, fw = 0, fd = 0;
    int wdl = Probe(false, &ok);
    EXPECT_NE(ok, 0) << fen;
    int dtz = Probe(true, &ok);
    EXPECT_NE(ok, 0) << fen;
    if (!FathomProbe(dir_, fen, &fw, &fd)) return false;
    EXPECT_EQ(wdl, fw) << fen;
    EXPECT_EQ(dtz < 0 ? -dtz : dtz, fd) << fen;
    return true;
  }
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
  REQUIRE_FATHOM();
  const char* all[] = {"KBBvK", "KBNvK", "KBPvK", "KBvK",  "KBvKB", "KBvKN", "KBvKP", "KNNvK", "KNPvK",
                       "KNvK",  "KNvKN", "KNvKP", "KPPvK", "KPvK",  "KPvKP", "KQBvK", "KQNvK", "KQPvK",
                       "KQQvK", "KQRvK", "KQvK",  "KQvKB", "KQvKN", "KQvKP", "KQvKQ", "KQvKR", "KRBvK",
                       "KRNvK", "KRPvK", "KRRvK", "KRvK",  "KRvKB", "KRvKN", "KRvKP", "KRvKR"};
  Lcg rng{12345};
  int compared = 0, epCompared = 0;
  for (int round = 0; round < 4; round++) {
    for (const char* name : all) compared += ComparedWithFathom(RandomFen(rng, name, false));
  }
  // KPvKP is the en-passant material of the test tables.
  for (int round = 0; round < 80; round++) epCompared += ComparedWithFathom(RandomFen(rng, "KPvKP", true));
  EXPECT_GT(compared, 100);
  EXPECT_GT(epCompared, 25);
}

// Damaged DTZ files (truncated, or header bytes changed) next to a sound WDL
// file: the DTZ probe fails or answers, but never reads outside the file
// (the sanitizer build checks the reads) and always restores the board.
TEST_F(TbProbe, DamagedDtzTables) {
  char templ[] = "/tmp/vmx_tbz_XXXXXX";
  const char* tmpDir = mkdtemp(templ);
  ASSERT_NE(tmpDir, nullptr);
  std::string tmp = tmpDir;
  struct Table {
    const char* name;
    std::vector<const char*> fens;
  } tables[] = {{"KRvK", {"8/8/8/3k4/8/8/8/KR6 w", "8/8/8/3k4/8/8/8/KR6 b", "8/8/8/8/8/8/8/R3K1k1 b"}},
                {"KPvK", {"8/8/8/3k4/8/8/1P6/K7 w", "8/8/8/3k4/8/8/6P1/K7 b", "8/8/8/8/8/8/1P6/K5k1 w"}}};
  for (const auto& t : tables) {
    std::string base = dir_ + "/" + t.name;
    std::string wdl, dtz;
    {
      std::ifstream a(base + ".rtbw", std::ios::binary), b(base + ".rtbz", std::ios::binary);
      wdl.assign(std::istreambuf_iterator<char>(a), {});
      dtz.assign(std::istreambuf_iterator<char>(b), {});
    }
    ASSERT_GT(dtz.size(), 64u);
    std::ofstream(tmp + "/" + t.name + ".rtbw", std::ios::binary) << wdl;
    std::vector<std::string> variants;
    for (size_t len : {size_t(0), size_t(4), size_t(7), size_t(12), size_t(30), size_t(64), dtz.size() / 2,
                       dtz.size() - 1})
      variants.push_back(dtz.substr(0, len));
    for (size_t at = 4; at < 64; at++)
      for (int x : {0x01, 0x80, 0xff}) {
        std::string v = dtz;
        v[at] = char(uint8_t(v[at]) ^ x);
        variants.push_back(v);
      }
    for (const auto& bytes : variants) {
      std::ofstream(tmp + "/" + t.name + ".rtbz", std::ios::binary | std::ios::trunc) << bytes;
      LoadTablesQuietly(tmp);
      std::string said;
      for (const char* fen : t.fens) {
        ASSERT_TRUE(SetUpProbe(fen)) << fen;
        int ok = 1;
        testing::internal::CaptureStdout();
        Probe(true, &ok);
        said += testing::internal::GetCapturedStdout();
      }
      // A file too short for its magic is named as corrupted.
      if (bytes.size() < 5) {
        EXPECT_NE(said.find("Corrupted table."), std::string::npos) << bytes.size();
      }
    }
    // Bytes changed anywhere in the body, each copy probed at many positions
    // so that the damaged parts are read.
    Lcg rng{11};
    std::vector<std::string> many;
    while (many.size() < 30) {
      std::string fen = RandomFen(rng, t.name, false);
      if (!fen.empty()) many.push_back(fen);
    }
    for (size_t at = 64; at < dtz.size(); at += dtz.size() / 61 + 1) {
      std::string v = dtz;
      v[at] = char(~uint8_t(v[at]));
      std::ofstream(tmp + "/" + t.name + ".rtbz", std::ios::binary | std::ios::trunc) << v;
      LoadTablesQuietly(tmp);
      for (const std::string& fen : many) {
        if (!SetUpProbe(fen)) continue;
        int ok = 1;
        testing::internal::CaptureStdout();
        Probe(true, &ok);
        testing::internal::GetCapturedStdout();
      }
    }
    unlink((tmp + "/" + t.name + ".rtbw").c_str());
    unlink((tmp + "/" + t.name + ".rtbz").c_str());
  }
  rmdir(tmp.c_str());
}

namespace {

// A scratch directory holding copies of some of the test files.
struct PartialDir {
  std::string path;
  std::vector<std::string> files;
  PartialDir(const std::string& from, std::initializer_list<const char*> names) {
    char templ[] = "/tmp/vmx_tbp_XXXXXX";
    const char* d = mkdtemp(templ);
    path = d ? d : "";
    for (const char* n : names) {
      std::ifstream in(from + "/" + n, std::ios::binary);
      std::ofstream(path + "/" + n, std::ios::binary) << in.rdbuf();
      files.push_back(path + "/" + n);
    }
  }
  ~PartialDir() {
    for (auto& f : files) unlink(f.c_str());
    rmdir(path.c_str());
  }
};

void InitTablesQuietly(const std::string& path) {
  testing::internal::CaptureStdout();
  init_tablebases(path.c_str());
  testing::internal::GetCapturedStdout();
}

}  // namespace

// Missing tables: a capture that reaches the upper bound answers without
// the position's own table (success 2); otherwise the probe fails.
TEST_F(TbProbe, MissingTables) {
  PartialDir only(dir_, {"KRvK.rtbw", "KRvK.rtbz"});
  InitTablesQuietly(only.path);
  struct Case {
    const char* fen;
    int value, success;
  } cases[] = {
      {"8/8/8/3k4/8/8/8/KR4n1 w", 2, 2},  // Rxg1 wins at once: KRvKN is never read
      {"7n/8/8/3k4/8/8/8/KR6 w", 0, 0},    // no capture: KRvKN is needed
      {"8/8/8/3k4/8/8/8/K6R w", 2, 1},    // KRvK itself
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(SetUpProbe(c.fen)) << c.fen;
    int ok = 7;
    EXPECT_EQ(Probe(false, &ok), c.value) << c.fen;
    EXPECT_EQ(ok, c.success) << c.fen;
  }
}

// The DTZ cache: the most recently used table comes first, a missing DTZ
// file is remembered as missing, and a new path forgets that.
TEST_F(TbProbe, DtzCacheOrderAndMissingFiles) {
  PartialDir wdlOnly(dir_, {"KQvK.rtbw", "KRvK.rtbw", "KRvK.rtbz"});
  InitTablesQuietly(wdlOnly.path);
  auto dtzOf = [](const char* fen, int* ok) {
    EXPECT_TRUE(SetUpProbe(fen)) << fen;
    *ok = 1;
    return ProbePositionDtz(ok);
  };
  int ok;
  EXPECT_GT(dtzOf("8/8/8/3k4/8/8/8/K6R w", &ok), 0);
  EXPECT_NE(ok, 0);
  uint64_t krvk = DtzCache[0].Key1;
  // KQvK has no DTZ file here: the probe fails and the slot stays marked.
  dtzOf("8/8/8/3k4/8/8/8/K5Q1 w", &ok);
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(DtzCache[0].Table, nullptr);
  EXPECT_EQ(DtzCache[1].Key1, krvk);
  // KRvK again (from Black's side: the mirrored key) moves back to the front.
  EXPECT_GT(dtzOf("8/8/8/3K4/8/8/8/k6r b", &ok), 0);
  EXPECT_NE(ok, 0);
  EXPECT_TRUE(DtzCache[0].Key1 == krvk || DtzCache[0].Key2 == krvk);
  // Under the full path the KQvK DTZ file exists and is found.
  InitTablesQuietly(dir_);
  EXPECT_GT(dtzOf("8/8/8/3k4/8/8/8/K5Q1 w", &ok), 0);
  EXPECT_NE(ok, 0);
}

// Every slot of the DTZ cache answers to both colour sides of its table:
// probing the tables from both sides, over and over, loads each DTZ file
// once.
TEST_F(TbProbe, DtzCacheHoldsBothSidesOfEveryTable) {
  const char* all[] = {"KBBvK", "KBNvK", "KBPvK", "KBvK",  "KBvKB", "KBvKN", "KBvKP", "KNNvK", "KNPvK",
                       "KNvK",  "KNvKN", "KNvKP", "KPPvK", "KPvK",  "KPvKP", "KQBvK", "KQNvK", "KQPvK",
                       "KQQvK", "KQRvK", "KQvK",  "KQvKB", "KQvKN", "KQvKP", "KQvKQ", "KQvKR", "KRBvK",
                       "KRNvK", "KRPvK", "KRRvK", "KRvK",  "KRvKB", "KRvKN", "KRvKP", "KRvKR"};
  // For each table and each colour side, a position whose DTZ probe reads
  // the DTZ file (drawn positions and zeroing wins do not); the sides of a
  // table lie far apart in the list.
  Lcg rng{99};
  std::vector<std::string> fens;
  for (int side = 0; side < 2; side++)
    for (const char* name : all) {
      LoadTablesQuietly(dir_);  // an empty cache
      for (int tries = 0; tries < 300; tries++) {
        std::string fen = RandomFen(rng, name, false);
        if (fen.empty() || !SetUpProbe(fen)) continue;
        uint64_t key = MaterialSignature(0);
        const TbTableHead* t = FindTable(key);
        ASSERT_NE(t, nullptr) << fen;
        if (!t->Symmetric && (t->Signature == key) != (side == 0)) continue;
        if (t->Symmetric && side == 1) break;
        int ok = 1;
        ProbePositionDtz(&ok);
        if (ok && DtzCache[0].Table && (DtzCache[0].Key1 == key || DtzCache[0].Key2 == key)) {
          fens.push_back(fen);
          break;
        }
      }
    }
  ASSERT_GT(fens.size(), 40u);
  LoadTablesQuietly(dir_);
  uint64_t before = DtzTableLoads;
  for (int round = 0; round < 3; round++)
    for (const std::string& fen : fens) {
      ASSERT_TRUE(SetUpProbe(fen));
      int ok = 1;
      Probe(true, &ok);
      EXPECT_NE(ok, 0) << fen;
    }
  std::set<uint64_t> tables;
  for (const DtzCacheSlot& slot : DtzCache)
    if (slot.Table) tables.insert(slot.Table->Signature);
  EXPECT_EQ(DtzTableLoads - before, tables.size());
}

// A symmetric pawn DTZ file whose stream says Black is to move is refused
// at load: read as if it held White to move it gave wrong distances.
TEST_F(TbProbe, SymmetricPawnDtzWithWrongSideIsRefused) {
  const char* fen = "8/p7/4K2P/8/8/8/8/2k5 b - - 0 1";
  ASSERT_TRUE(SetUpProbe(fen));
  int ok = 1;
  EXPECT_EQ(Probe(true, &ok), -1);
  EXPECT_NE(ok, 0);

  PartialDir copy(dir_, {"KPvKP.rtbw", "KPvKP.rtbz", "KQvKP.rtbw", "KQvKP.rtbz"});
  std::string path = copy.path + "/KPvKP.rtbz";
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(bytes.size(), 31u);
  ASSERT_EQ(uint8_t(bytes[30]) & 1, 0);  // group 0's stream flags
  bytes[30] = char(uint8_t(bytes[30]) | 1);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  InitTablesQuietly(copy.path);
  ASSERT_TRUE(SetUpProbe(fen));
  testing::internal::CaptureStdout();
  ok = 1;
  Probe(true, &ok);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Corrupted table.\n");
  EXPECT_EQ(ok, 0);
}
