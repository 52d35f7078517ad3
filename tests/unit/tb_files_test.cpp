// Syzygy tables: index encoding, table files, registry and board lookups.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "tablebases/tb_format.h"
#include "tablebases/tb_index.h"
#include "tablebases/tb_lookup.h"
#include "tablebases/tb_probe.h"
#include "tablebases/tb_registry.h"
#include "tb_support.h"

namespace {

std::string MakeTempDir() {
  char templ[] = "/tmp/vmx_tb_XXXXXX";
  const char* dir = mkdtemp(templ);
  return dir ? dir : "";
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

}  // namespace

TEST(TbIndex, LeadingGroupRanges) {
  InitTableIndexing();
  // Three single men (type 0) lead with 31332 placements.
  int32_t factors[TB_MAX_MEN] = {};
  uint8_t sizes[TB_MAX_MEN];
  uint8_t order[TB_MAX_MEN] = {6, 14, 4};
  PieceGroupSizes(3, 0, sizes, order);
  EXPECT_EQ(PieceIndexFactors(factors, 3, 0, sizes, 0), 31332u);
  // Two kings and a pair (type 2): 462 king pairs times the pair's 62*61/2.
  uint8_t pair[TB_MAX_MEN] = {6, 14, 5, 5};
  PieceGroupSizes(4, 2, sizes, pair);
  EXPECT_EQ(sizes[2], 2);
  EXPECT_EQ(PieceIndexFactors(factors, 4, 0, sizes, 2), 462u * 1891u);
  // An order nibble beyond the groups is a damaged header.
  PieceGroupSizes(3, 0, sizes, order);
  EXPECT_EQ(PieceIndexFactors(factors, 3, 5, sizes, 0), 0u);

  // Every king pair number occurs once.
  std::set<int> seen;
  for (auto& row : KingPairIndex)
    for (int v : row)
      if (v >= 0) {
        EXPECT_TRUE(seen.insert(v).second);
      }
  EXPECT_EQ(seen.size(), 462u);
}

TEST(TbIndex, PieceIndexEdgeCases) {
  InitTableIndexing();
  const int32_t ones[TB_MAX_MEN] = {1, 1, 1, 1, 1, 1};
  const uint8_t sizes3[TB_MAX_MEN] = {3};
  const uint8_t sizes2[TB_MAX_MEN] = {2};
  struct Case {
    int type;
    std::vector<int> squares;
    uint64_t index;
  } cases[] = {
      // All three leading men on a1-h8: the last range, from 31164.
      {0, {0, 9, 18}, 31164},
      {0, {27, 9, 0}, 31164 + 3 * 42 + 1 * 6 + 0},
      // The same position seen from h8 (rank and file flipped).
      {0, {63, 54, 45}, 31164},
      // First man off the diagonal: b1, then two men.
      {0, {1, 0, 2}, 0 * 3906 + 0 * 62 + (2 - 2)},
      // Type 2: a king pair; the second king above the diagonal is mirrored
      // first (a1 + c2 becomes a1 + b3 -> mirrored to a1 + c2... both give
      // the same index).
      {2, {0, 17}, uint64_t(KingPairIndex[6][10])},
      {2, {0, 10}, uint64_t(KingPairIndex[6][10])},
      // Kings both on the diagonal: the second pass numbers.
      {2, {0, 63}, 446},
  };
  for (const auto& c : cases) {
    int sq[TB_MAX_MEN] = {};
    for (size_t i = 0; i < c.squares.size(); i++) sq[i] = c.squares[i];
    uint64_t idx = PieceTableIndex(int(c.squares.size()), c.type, c.type == 0 ? sizes3 : sizes2, sq, ones);
    EXPECT_EQ(idx, c.index) << "type " << c.type << " first square " << c.squares[0];
  }
}

TEST(TbIndex, LeadPawnFileGroup) {
  InitTableIndexing();
  // A leading pawn on the e-h side is folded: g2 and b5 -> b5 has the
  // smaller order (file b = group 1) than g2 (folded file b, rank 2 -> 6).
  int sq[TB_MAX_MEN] = {14, 33};
  EXPECT_EQ(LeadPawnFile(sq, 2), 1);
  EXPECT_EQ(sq[0], 14);  // g2 folds to b2 (order 6) which beats b5 (order 9)
  int sq2[TB_MAX_MEN] = {12};  // e2 folds onto d2
  EXPECT_EQ(LeadPawnFile(sq2, 1), 3);
}

class TbFiles : public testing::Test {
 protected:
  void TearDown() override { LoadTablesQuietly(""); }
};

TEST_F(TbFiles, RegistryOfTheTestTables) {
  REQUIRE_SYZYGY_DIR(dir);
  std::string out = LoadTablesQuietly(dir);
  EXPECT_EQ(out, "Found 35 tablebases.\n");
  EXPECT_EQ(TbMaxMen, 4);
  EXPECT_EQ(TbPawnlessCount + TbPawnCount, 35);
  // Index slots: two per table, one per symmetric table (KRvKR, KQvKQ, ...).
  int used = 0, symmetric = 0;
  for (auto& bucket : TbKeyIndex)
    for (auto& slot : bucket) used += slot.Table != nullptr;
  for (int i = 0; i < TbPawnlessCount; i++) symmetric += TbPawnlessRegistry[i].Symmetric;
  for (int i = 0; i < TbPawnCount; i++) symmetric += TbPawnRegistry[i].Symmetric;
  EXPECT_EQ(symmetric, 5);  // KBvKB KNvKN KPvKP KQvKQ KRvKR
  EXPECT_EQ(used, 2 * 35 - symmetric);
  // Nothing is mapped before a probe; a second call registers the same set.
  for (int i = 0; i < TbPawnlessCount; i++) EXPECT_EQ(TbPawnlessRegistry[i].View, nullptr);
  uint64_t firstSig = TbPawnlessRegistry[0].Signature;
  EXPECT_EQ(LoadTablesQuietly(dir), out);
  EXPECT_EQ(TbPawnlessRegistry[0].Signature, firstSig);
}

TEST_F(TbFiles, PathList) {
  REQUIRE_SYZYGY_DIR(dir);
  struct Case {
    std::string path;
    std::string output;
    std::vector<std::string> dirs;
  } cases[] = {
      {"", "", {}},
      {"<empty>", "", {}},
      {"/nonexistent;;" + dir + ";", "Found 35 tablebases.\n", {"/nonexistent", dir}},
      {";" + dir, "Found 35 tablebases.\n", {dir}},
      {"/nonexistent", "Found 0 tablebases.\n", {"/nonexistent"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LoadTablesQuietly(c.path), c.output) << c.path;
    ASSERT_EQ(TbDirCount, int(c.dirs.size())) << c.path;
    for (int i = 0; i < TbDirCount; i++) EXPECT_EQ(TbDirs[i], c.dirs[i]);
    if (c.dirs.empty()) {
      EXPECT_EQ(TbMaxMen, 0);
    }
  }
}

TEST_F(TbFiles, FirstDirectoryWins) {
  REQUIRE_SYZYGY_DIR(dir);
  // A directory whose KRvK table is a damaged copy, listed first.
  std::string tmp = MakeTempDir();
  ASSERT_FALSE(tmp.empty());
  WriteFile(tmp + "/KRvK.rtbw", std::string(4, 'x'));
  LoadTablesQuietly(tmp + ";" + dir);
  EXPECT_EQ(TbPawnlessCount + TbPawnCount, 35);
  SetUpBoard("8/8/8/8/8/8/8/KR5k w");
  testing::internal::CaptureStdout();
  int ok = 1;
  LookupWdlTable(&ok);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Corrupted table.\n");
  EXPECT_EQ(ok, 0);
  // The slot is disabled: no second attempt and no second message.
  testing::internal::CaptureStdout();
  ok = 1;
  LookupWdlTable(&ok);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(ok, 0);
  unlink((tmp + "/KRvK.rtbw").c_str());
  rmdir(tmp.c_str());
}

// The stored WDL value of every position of the test file, and the mirrored
// board (colours swapped, ranks flipped) gives the same value.
TEST_F(TbFiles, StoredWdlOfTestPositions) {
  REQUIRE_SYZYGY_DIR(dir);
  LoadTablesQuietly(dir);
  auto cases = LoadTbCases(dir);
  ASSERT_GE(cases.size(), 100u);
  for (const auto& c : cases) {
    SetUpBoard(c.fen);
    int ok = 1;
    int v = LookupWdlTable(&ok);
    EXPECT_EQ(ok, 1) << c.fen;
    EXPECT_EQ(v, c.wdlTable) << c.fen;

    // Colour mirror of the position.
    std::string placement = c.fen.substr(0, c.fen.find(' '));
    std::vector<std::string> ranks;
    std::stringstream ss(placement);
    for (std::string r; std::getline(ss, r, '/');) ranks.insert(ranks.begin(), r);
    std::string mirrored;
    for (auto& r : ranks) {
      for (char& ch : r)
        if (isalpha(static_cast<unsigned char>(ch))) ch ^= 0x20;
      mirrored += (mirrored.empty() ? "" : "/") + r;
    }
    mirrored += c.fen.find(" w") != std::string::npos ? " b" : " w";
    SetUpBoard(mirrored);
    ok = 1;
    EXPECT_EQ(LookupWdlTable(&ok), c.wdlTable) << mirrored;
    EXPECT_EQ(ok, 1) << mirrored;
  }
}

TEST_F(TbFiles, LookupWithoutTable) {
  REQUIRE_SYZYGY_DIR(dir);
  LoadTablesQuietly(dir);
  struct Case {
    const char* fen;
    int success;
  } cases[] = {
      {"8/8/8/8/8/8/8/K6k w", 7},              // two kings: a draw, success untouched
      {"8/8/8/8/8/8/8/KQRBNk1 w", 0},          // no such table
  };
  for (const auto& c : cases) {
    SetUpBoard(c.fen);
    int ok = 7;
    EXPECT_EQ(LookupWdlTable(&ok), 0) << c.fen;
    EXPECT_EQ(ok, c.success) << c.fen;
  }
}

TEST_F(TbFiles, NameAndSignatureOfBoard) {
  REQUIRE_SYZYGY_DIR(dir);
  LoadTablesQuietly(dir);
  SetUpBoard("8/8/8/8/8/8/1p6/KRN4k w");
  char name[32];
  TableNameFromBoard(name, 0);
  EXPECT_STREQ(name, "KRNvKP");
  TableNameFromBoard(name, 1);
  EXPECT_STREQ(name, "KPvKRN");
  int counts[16] = {};
  counts[6] = counts[14] = 1;
  counts[4] = counts[2] = 1;  // white rook, knight
  counts[9] = 1;              // black pawn
  EXPECT_EQ(MaterialSignature(0), SignatureOfCounts(counts, 0));
  EXPECT_EQ(MaterialSignature(1), SignatureOfCounts(counts, 1));
}

// Damaged copies of a table must never make a lookup read outside the file:
// truncated at many lengths, and with single header bytes changed. The
// sanitizer build turns any stray read into a failure.
TEST_F(TbFiles, DamagedTablesStayInsideTheirFile) {
  REQUIRE_SYZYGY_DIR(dir);
  std::string tmp = MakeTempDir();
  ASSERT_FALSE(tmp.empty());
  const char* tables[] = {"KRvK", "KPvK"};
  const char* positions[][3] = {{"8/8/8/3k4/8/8/8/KR6 w", "8/8/8/3k4/8/8/8/KR6 b", "R7/8/8/8/8/8/8/K6k b"},
                                {"8/8/8/3k4/8/8/1P6/K7 w", "8/8/8/3k4/8/8/6P1/K7 b", "8/1P6/8/8/8/8/8/K6k b"}};
  for (int t = 0; t < 2; t++) {
    std::string original = ReadFile(dir + "/" + tables[t] + ".rtbw");
    ASSERT_GT(original.size(), 100u);
    std::vector<std::string> variants;
    for (size_t len : {size_t(0), size_t(3), size_t(5), size_t(9), size_t(16), size_t(40), size_t(64),
                       original.size() / 2, original.size() - 1})
      variants.push_back(original.substr(0, len));
    for (size_t at = 4; at < 64 && at < original.size(); at++)
      for (int x : {0x01, 0x80, 0xff}) {
        std::string v = original;
        v[at] = char(uint8_t(v[at]) ^ x);
        variants.push_back(v);
      }
    for (const auto& bytes : variants) {
      WriteFile(tmp + "/" + tables[t] + ".rtbw", bytes);
      LoadTablesQuietly(tmp);
      testing::internal::CaptureStdout();
      for (const char* fen : positions[t]) {
        SetUpBoard(fen);
        int ok = 1;
        int v = LookupWdlTable(&ok);
        EXPECT_TRUE(v >= -2 && v <= 2);
        EXPECT_TRUE(ok == 0 || ok == 1);
      }
      // A file too short for its magic is named as corrupted.
      std::string said = testing::internal::GetCapturedStdout();
      if (bytes.size() < 5) {
        EXPECT_NE(said.find("Corrupted table."), std::string::npos) << bytes.size();
      }
    }
    // Bytes changed anywhere in the body (sizes, index, symbols, data), each
    // copy probed at many positions so that the damaged parts are read.
    Lcg rng{uint64_t(7 + t)};
    std::vector<std::string> many;
    while (many.size() < 40) {
      std::string fen = RandomFen(rng, tables[t], false);
      if (!fen.empty()) many.push_back(fen);
    }
    for (size_t at = 64; at < original.size(); at += original.size() / 97 + 1) {
      std::string v = original;
      v[at] = char(~uint8_t(v[at]));
      WriteFile(tmp + "/" + tables[t] + ".rtbw", v);
      LoadTablesQuietly(tmp);
      testing::internal::CaptureStdout();
      for (const std::string& fen : many) {
        SetUpBoard(fen);
        int ok = 1;
        int value = LookupWdlTable(&ok);
        EXPECT_TRUE(value >= -2 && value <= 2) << at << " " << fen;
      }
      testing::internal::GetCapturedStdout();
    }
    unlink((tmp + "/" + tables[t] + ".rtbw").c_str());
  }
  rmdir(tmp.c_str());
}

namespace {

// A scratch directory with links to every file of the test tables; the
// caller puts something else in place of one of them.
struct LinkedTables {
  std::string path;
  explicit LinkedTables(const std::string& from) {
    path = MakeTempDir();
    for (const char* name : {"KQvK", "KRvK", "KBvK", "KNvK", "KPvK", "KQvKQ", "KQvKR", "KQvKB", "KQvKN", "KQvKP",
                             "KRvKR", "KRvKB", "KRvKN", "KRvKP", "KBvKB", "KBvKN", "KBvKP", "KNvKN", "KNvKP", "KPvKP",
                             "KQQvK", "KQRvK", "KQBvK", "KQNvK", "KQPvK", "KRRvK", "KRBvK", "KRNvK", "KRPvK", "KBBvK",
                             "KBNvK", "KBPvK", "KNNvK", "KNPvK", "KPPvK"})
      for (const char* suffix : {".rtbw", ".rtbz"})
        EXPECT_EQ(symlink((from + "/" + name + suffix).c_str(), (path + "/" + name + suffix).c_str()), 0);
  }
  // Removes the entry `file` (a link, a FIFO or an empty directory).
  void Remove(const std::string& file) {
    std::string p = path + "/" + file;
    if (unlink(p.c_str()) != 0) rmdir(p.c_str());
  }
  ~LinkedTables() {
    std::string cmd = "rm -rf '" + path + "'";
    EXPECT_EQ(system(cmd.c_str()), 0);
  }
};

// A regular file that exists and reads but cannot be mapped (a sysfs
// attribute); empty when the system has none.
std::string UnmappableFile() {
  for (const char* f : {"/sys/devices/system/cpu/online", "/sys/kernel/mm/transparent_hugepage/enabled"}) {
    struct stat st;
    if (stat(f, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) continue;
    int fd = open(f, O_RDONLY);
    if (fd < 0) continue;
    void* view = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
    close(fd);
    if (view == MAP_FAILED) return f;
    munmap(view, size_t(st.st_size));
  }
  return "";
}

}  // namespace

// Only regular files are tables: a FIFO or a directory in place of a WDL
// file is not registered (a FIFO used to block the open for good, a
// directory to end the engine when mapped); a FIFO in place of a DTZ file
// is a missing DTZ file.
TEST_F(TbFiles, OnlyRegularFilesAreTables) {
  REQUIRE_SYZYGY_DIR(dir);
  struct Case {
    const char* file;
    bool fifo;
    const char* found;
  } cases[] = {
      {"KQvK.rtbw", true, "Found 34 tablebases.\n"},
      {"KQvK.rtbw", false, "Found 34 tablebases.\n"},
      {"KQvK.rtbz", true, "Found 35 tablebases.\n"},
      {"KQvK.rtbz", false, "Found 35 tablebases.\n"},
  };
  for (const auto& c : cases) {
    LinkedTables tables(dir);
    tables.Remove(c.file);
    std::string p = tables.path + "/" + c.file;
    ASSERT_EQ(c.fifo ? mkfifo(p.c_str(), 0600) : mkdir(p.c_str(), 0700), 0) << p;
    EXPECT_EQ(LoadTablesQuietly(tables.path), c.found) << c.file;
    // KQvK: no WDL table at all, or a WDL table without its DTZ file.
    bool wdlThere = std::string(c.file).find(".rtbz") != std::string::npos;
    ASSERT_TRUE(SetUpProbe("8/8/8/3k4/8/8/8/KQ6 w - - 0 1"));
    testing::internal::CaptureStdout();
    int ok = 1;
    int wdl = ProbePositionWdl(&ok);
    EXPECT_EQ(ok, wdlThere ? 1 : 0) << c.file;
    EXPECT_EQ(wdl, wdlThere ? 2 : 0) << c.file;
    ok = 1;
    ProbePositionDtz(&ok);
    EXPECT_EQ(ok, 0) << c.file;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.file;
    // The other tables answer.
    ASSERT_TRUE(SetUpProbe("8/8/8/3k4/8/8/8/KR6 w - - 0 1"));
    ok = 1;
    EXPECT_GT(ProbePositionDtz(&ok), 0);
    EXPECT_EQ(ok, 1);
    LoadTablesQuietly("");
  }
}

// A table file that cannot be mapped disables its table with a message;
// the engine goes on.
TEST_F(TbFiles, UnmappableFileDisablesTheTable) {
  REQUIRE_SYZYGY_DIR(dir);
  std::string target = UnmappableFile();
  if (target.empty()) GTEST_SKIP() << "no unmappable regular file on this system";
  for (const char* file : {"KQvK.rtbw", "KQvK.rtbz"}) {
    LinkedTables tables(dir);
    tables.Remove(file);
    ASSERT_EQ(symlink(target.c_str(), (tables.path + "/" + file).c_str()), 0);
    EXPECT_EQ(LoadTablesQuietly(tables.path), "Found 35 tablebases.\n");
    bool wdlFile = std::string(file).find(".rtbw") != std::string::npos;
    ASSERT_TRUE(SetUpProbe("8/8/8/3k4/8/8/8/KQ6 w - - 0 1"));
    testing::internal::CaptureStdout();
    int ok = 1;
    if (wdlFile) ProbePositionWdl(&ok);
    else ProbePositionDtz(&ok);
    std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(ok, 0) << file;
    EXPECT_EQ(said.rfind(std::string("MapViewOfFile() failed, name = ") + file + ", error = ", 0), 0u) << said;
    EXPECT_EQ(said.find("Could not find"), std::string::npos) << said;
    // Refused once: a second probe says nothing.
    testing::internal::CaptureStdout();
    ok = 1;
    if (wdlFile) ProbePositionWdl(&ok);
    else ProbePositionDtz(&ok);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << file;
    EXPECT_EQ(ok, 0) << file;
    LoadTablesQuietly("");
  }
}
