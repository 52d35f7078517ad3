// Transposition table: key, buckets, probe cut order, store and replacement,
// mate-score adjustment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "board_fixture.h"
#include "board/search_stack.h"
#include "board/zobrist.h"
#include "search/hash.h"

namespace {

// A small table of its own for every test; the engine's sizes come back after.
class HashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedTable = TransTable;
    savedEntries = TransTableEntries;
    TransTableEntries = 1000;
    TransTable = nullptr;
    AllocTransTable();
    ClearTransTable();
    SearchAge = 1;
    HashFullCount = 0;
    Ply = 0;
    fixture::SetFen("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
  }
  void TearDown() override {
    std::free(TransTable);
    TransTable = savedTable;
    TransTableEntries = savedEntries;
    Ply = 0;
  }
  // Probe results in one record.
  struct Probe {
    int result, alpha, move, mateThreat, nullAllowed, cut;
  };
  Probe Get(int depth, int alpha, int beta, int exactOnly = 0) {
    Probe p{0, alpha, 0, 0, 1, -1};
    p.result = ProbeHash(depth, p.alpha, beta, p.mateThreat, p.move, p.nullAllowed, p.cut, exactOnly);
    return p;
  }
  HashEntry* Entry() {
    HashEntry* e = HashBucket(HashPositionKey());
    for (int i = 0; i < 4; i++)
      if (e[i].Key == HashPositionKey() && e[i].Data) return &e[i];
    return nullptr;
  }
  HashEntry* savedTable = nullptr;
  int32_t savedEntries = 0;
};

const Move kMove = MOVE_MAKE(12, 28, PAWN);

TEST_F(HashTest, BoundsAreClampedOnTheirWeakSideAndExactMatesShiftByPly) {
  StoreHash(20, 0, -32000, HASH_UPPER, 0, 0, 0);
  StoreHash(20, 0, 32000, HASH_LOWER, 0, 0, 0);
  ASSERT_NE(Entry(), nullptr);
  EXPECT_EQ(Entry()->Upper, -31000);
  EXPECT_EQ(Entry()->Lower, 31000);
  Ply = 5;
  StoreHash(20, int(kMove), 32690, HASH_EXACT, 0, 0, 0);
  EXPECT_EQ(Entry()->Exact, 32695);
  Ply = 3;
  Probe p = Get(20, -100, 100);
  EXPECT_EQ(p.result, 3);
  EXPECT_EQ(p.alpha, 32692);
  EXPECT_EQ(p.move, int(kMove));
  Ply = 4;
  StoreHash(24, 0, -32690, HASH_EXACT, 0, 0, 0);
  EXPECT_EQ(Entry()->Exact, -32694);
  Ply = 2;
  EXPECT_EQ(Get(24, -100, 100).alpha, -32692);
}

// A mate score stored at one ply and read at another keeps its distance from
// the node, whatever the kind: the score comes back shifted by the probing
// ply, a window just past it is not cut, and the hints carry the same score.
// The weak side of a bound is clamped and never shifted. A tablebase result
// keeps its distance the same way. A mate or tablebase result farther from
// the node than the fifty-move counter (clock) leaves plies for is read as
// the largest ordinary score of its sign; a value between the bands is no
// mate and is not shifted.
TEST_F(HashTest, MateBoundsKeepTheirDistanceFromTheNode) {
  struct Case {
    const char* name;
    int kind, score, storePly, probePly, expected, clock;
  } cases[] = {
      {"winning upper bound read nearer the root", HASH_UPPER, 32690, 5, 3, 32692, 0},
      {"winning upper bound read farther from it", HASH_UPPER, 32690, 5, 7, 32688, 0},
      {"losing lower bound read nearer the root", HASH_LOWER, -32690, 5, 3, -32692, 0},
      {"losing lower bound read farther from it", HASH_LOWER, -32690, 5, 7, -32688, 0},
      {"winning exact score", HASH_EXACT, 32690, 5, 3, 32692, 0},
      {"losing exact score", HASH_EXACT, -32690, 5, 7, -32688, 0},
      {"losing upper bound is clamped", HASH_UPPER, -32690, 5, 3, -31000, 0},
      {"winning lower bound is clamped", HASH_LOWER, 32690, 5, 7, 31000, 0},
      {"winning exact mate just at the fifty-move point", HASH_EXACT, 32690, 5, 3, 32692, 95},
      {"winning exact mate beyond the fifty-move point", HASH_EXACT, 32690, 5, 3, 31000, 96},
      {"losing lower bound beyond the fifty-move point", HASH_LOWER, -32690, 5, 7, -31000, 96},
      {"winning upper bound beyond the fifty-move point", HASH_UPPER, 32690, 5, 7, 31000, 96},
      {"tablebase win", HASH_EXACT, 31690, 5, 3, 31692, 0},
      {"tablebase loss beyond the fifty-move point", HASH_EXACT, -31690, 5, 3, -31000, 96},
      {"value between the bands", HASH_EXACT, 31200, 5, 3, 31200, 0},
  };
  for (const Case& c : cases) {
    ClearTransTable();
    SearchAge = 1;
    Ply = c.storePly;
    StoreHash(20, 0, c.score, c.kind, 0, 0, 0);
    Ply = c.probePly;
    thread_board.Rule50 = c.clock;
    const int x = c.expected;
    // A window that the bound decides, and one just past it.
    int alpha = c.kind == HASH_LOWER ? x - 10 : x, beta = c.kind == HASH_LOWER ? x : x + 10;
    Probe p = Get(20, alpha, beta);
    EXPECT_EQ(p.cut, 1) << c.name;
    EXPECT_EQ(p.alpha, x) << c.name;
    if (c.kind == HASH_LOWER) {
      EXPECT_EQ(HashBoundScore, x) << c.name;
    } else if (c.kind == HASH_UPPER) {
      EXPECT_EQ(HashScoreHint, x) << c.name;
    }
    int a = alpha, move = 0, cut = 0;
    ProbeHashQuiesce(20, a, beta, move, cut, 0);
    EXPECT_EQ(cut, 1) << c.name;
    EXPECT_EQ(a, x) << c.name;
    if (c.kind == HASH_EXACT) continue;
    if (c.kind == HASH_LOWER) {
      alpha = x - 9;
      beta = x + 1;
    } else {
      alpha = x - 1;
      beta = x + 9;
    }
    p = Get(20, alpha, beta);
    EXPECT_EQ(p.cut, 0) << c.name << ": cut past the proven bound";
    a = alpha;
    ProbeHashQuiesce(20, a, beta, move, cut, 0);
    EXPECT_EQ(cut, 0) << c.name << ": quiescence cut past the proven bound";
  }
  thread_board.Rule50 = 0;
}

TEST_F(HashTest, SameDepthStoresReplaceOnlyBetterBounds) {
  struct Case {
    int kind, first, second, expected;
  } cases[] = {
      {HASH_UPPER, 50, 60, 50},   // a higher upper bound is worse
      {HASH_UPPER, 50, 40, 40},   // a lower one replaces
      {HASH_LOWER, 50, 40, 50},   // a lower lower bound is worse
      {HASH_LOWER, 50, 60, 60},
      {HASH_EXACT, 50, 40, 40},   // exact always at the same depth
      {HASH_EXACT, 50, 60, 60},
  };
  for (const Case& c : cases) {
    ClearTransTable();
    SearchAge = 1;
    StoreHash(16, 0, c.first, c.kind, 0, 0, 0);
    StoreHash(16, 0, c.second, c.kind, 0, 0, 0);
    HashEntry* e = Entry();
    ASSERT_NE(e, nullptr);
    int v = c.kind == HASH_UPPER ? e->Upper : c.kind == HASH_LOWER ? e->Lower : e->Exact;
    EXPECT_EQ(v, c.expected) << "kind " << c.kind << " second " << c.second;
    // A shallower store of any kind never replaces the bound.
    StoreHash(12, 0, c.kind == HASH_LOWER ? 1000 : -1000, c.kind, 0, 0, 0);
    v = c.kind == HASH_UPPER ? e->Upper : c.kind == HASH_LOWER ? e->Lower : e->Exact;
    EXPECT_EQ(v, c.expected);
  }
}

TEST_F(HashTest, ThreeBoundsLiveSideBySideAndKeepTheMoveWhenTheNewOneIsZero) {
  StoreHash(16, int(kMove), 10, HASH_LOWER, 1, 0x10, 7);
  StoreHash(20, 0, 90, HASH_UPPER, 0, 0x01, 0);
  HashEntry* e = Entry();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->Flags & 0xe0, HASH_FLAG_LOWER | HASH_FLAG_UPPER);
  EXPECT_EQ(e->Flags & 0x1f, 0x11);
  EXPECT_EQ(e->Data & HASH_MOVE_MASK, kMove);
  EXPECT_EQ((e->Data >> 21) & 3, uint32_t(HASH_UPPER));
  EXPECT_EQ(e->MovesSearched, 7);  // 0 keeps the stored count
  EXPECT_EQ(e->LowerDepth, 28);
  EXPECT_EQ(e->UpperDepth, 32);
}

TEST_F(HashTest, CutOrderExactOnlyAndHints) {
  StoreHash(40, int(kMove), 200, HASH_LOWER, 0, 0, 0);
  // A deep lower bound at or above beta cuts, except at PV nodes.
  Probe p = Get(32, 0, 150);
  EXPECT_EQ(p.result, 2);
  EXPECT_EQ(p.cut, 1);
  EXPECT_EQ(p.alpha, 200);
  p = Get(32, 0, 150, 1);
  EXPECT_EQ(p.result, 1);
  EXPECT_EQ(p.cut, 0);
  EXPECT_EQ(p.alpha, 0);
  EXPECT_EQ(p.move, int(kMove));
  // Too shallow for a cut, but within 8 quarter plies: the singular hint.
  p = Get(44, 0, 150);
  EXPECT_EQ(p.cut, 0);
  EXPECT_EQ(HashBoundFound, 1);
  EXPECT_EQ(HashBoundDepth, 40);
  EXPECT_EQ(HashBoundScore, 200);
  p = Get(49, 0, 150);
  EXPECT_EQ(HashBoundFound, 0);
  // An upper bound below beta forbids the null move; it cuts at or below alpha.
  StoreHash(40, 0, 100, HASH_UPPER, 1, 0, 0);
  p = Get(40, 100, 300);
  EXPECT_EQ(p.nullAllowed, 0);
  EXPECT_EQ(p.mateThreat, 1);
  EXPECT_EQ(p.result, 1);
  EXPECT_EQ(p.cut, 1);
  EXPECT_EQ(p.alpha, 100);
  EXPECT_EQ(HashScoreHint, 100);
}

// Several bounds of one entry may cut; the bound written last is tested
// before the exact score, then exact, lower and upper.
TEST_F(HashTest, TheBoundWrittenLastIsTestedFirst) {
  struct Store {
    int kind, score, depth;
  };
  struct Case {
    const char* name;
    std::vector<Store> stores;
    int beta, exactOnly, result, alpha;
  };
  const Case cases[] = {
      {"lower written last cuts before exact", {{HASH_EXACT, 50, 40}, {HASH_LOWER, 300, 40}}, 200, 0, 2, 300},
      {"upper written last cuts before exact", {{HASH_EXACT, 50, 40}, {HASH_UPPER, -100, 40}}, 200, 0, 1, -100},
      {"a last bound that cannot cut leaves exact first", {{HASH_EXACT, 50, 40}, {HASH_LOWER, 100, 40}}, 200, 0, 3, 50},
      {"exact only passes over the lower bound written last", {{HASH_EXACT, 50, 40}, {HASH_LOWER, 300, 40}}, 200, 1, 3,
       50},
      {"exact written last cuts before lower", {{HASH_LOWER, 300, 40}, {HASH_EXACT, 50, 40}}, 200, 0, 3, 50},
      {"lower before upper when the exact score written last is too shallow",
       {{HASH_UPPER, -100, 40}, {HASH_LOWER, 300, 40}, {HASH_EXACT, 50, 20}}, 200, 0, 2, 300},
  };
  for (const Case& c : cases) {
    ClearTransTable();
    SearchAge = 1;
    for (const Store& st : c.stores) StoreHash(st.depth, 0, st.score, st.kind, 0, 0, 0);
    const Probe p = Get(40, 0, c.beta, c.exactOnly);
    EXPECT_EQ(p.result, c.result) << c.name;
    EXPECT_EQ(p.cut, 1) << c.name;
    EXPECT_EQ(p.alpha, c.alpha) << c.name;
    // The quiescence probe makes the same tests.
    int a = 0, move = 0, cut = 0;
    EXPECT_EQ(ProbeHashQuiesce(40, a, c.beta, move, cut, c.exactOnly), c.result) << c.name;
    EXPECT_EQ(a, c.alpha) << c.name;
  }
}

TEST_F(HashTest, MissWritesTheHintsAndOffTableWritesNothing) {
  Probe p = Get(20, -5, 5);
  EXPECT_EQ(p.result, 0);
  EXPECT_EQ(HashScoreHint, -32700);
  EXPECT_EQ(HashGenFlags, 0);
  // Hash 0: nothing stored, every probe a miss.
  std::free(TransTable);
  TransTable = nullptr;
  TransTableEntries = 0;
  AllocTransTable();
  StoreHash(20, int(kMove), 50, HASH_EXACT, 0, 0, 0);
  EXPECT_EQ(Get(20, -5, 5).result, 0);
  int a = 0, move = 0, cut = 0;
  EXPECT_EQ(ProbeHashQuiesce(0, a, 5, move, cut, 0), 0);
  EXPECT_EQ(HashFullPermill(), 0);
}

TEST_F(HashTest, SideToMoveSelectsABucketFourEntriesAway) {
  const uint64_t key = HashPositionKey();
  HashEntry* white = HashBucket(key);
  thread_board.SideToMove = BLACK;
  HashEntry* black = HashBucket(key);
  EXPECT_EQ(std::abs(int(black - white)), 4);
  StoreHash(20, 0, 77, HASH_EXACT, 0, 0, 0);
  thread_board.SideToMove = WHITE;
  EXPECT_EQ(Get(20, -100, 100).result, 0);
  thread_board.SideToMove = BLACK;
  EXPECT_EQ(Get(20, -100, 100).alpha, 77);
}

// Another position whose key shares the bucket's bits and the side to move
// with a stored entry: both probes miss it, so nothing is cut and no move or
// mate threat is taken from the other position.
TEST_F(HashTest, AnotherKeyInTheSameBucketIsAMiss) {
  StoreHash(40, int(kMove), 50, HASH_EXACT, 1, 0x03, 0);
  const uint64_t stored = HashPositionKey();
  thread_board.Key ^= uint64_t(1) << 40;  // above the bits that choose the bucket
  ASSERT_EQ(HashBucket(HashPositionKey()), HashBucket(stored));
  EXPECT_EQ(FindHashEntry(), nullptr);
  const Probe p = Get(20, -100, 100);
  EXPECT_EQ(p.result, 0);
  EXPECT_EQ(p.alpha, -100);
  EXPECT_EQ(p.move, 0);
  EXPECT_EQ(p.mateThreat, 0);
  EXPECT_EQ(p.cut, -1);
  int a = -100, move = 0, cut = -1;
  EXPECT_EQ(ProbeHashQuiesce(0, a, 100, move, cut, 0), 0);
  EXPECT_EQ(a, -100);
  EXPECT_EQ(move, 0);
  EXPECT_EQ(cut, -1);
}

TEST_F(HashTest, EnPassantKeyOnlyWithAnAdjacentPawn) {
  // e2-e4 with no black pawn beside e4: the same key as without the double step.
  fixture::SetFen("4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1");
  GameHistory[0].Move = MOVE_MAKE(12, 28, PAWN);
  GamePly = 1;
  const uint64_t plain = thread_board.Key ^ CastleKeys[0];
  EXPECT_EQ(HashPositionKey(), plain);
  fixture::SetFen("4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1");
  GameHistory[0].Move = MOVE_MAKE(12, 28, PAWN);
  GamePly = 1;
  EXPECT_EQ(HashPositionKey(), thread_board.Key ^ CastleKeys[0] ^ EpKeys[4]);
  // A pawn on h4 is not beside a5 (no wrap across the board's edge).
  fixture::SetFen("4k3/8/8/p7/7P/8/8/4K3 w - - 0 1");
  GameHistory[0].Move = MOVE_MAKE(48, 32, PAWN);
  GamePly = 1;
  EXPECT_EQ(HashPositionKey(), thread_board.Key ^ CastleKeys[0]);
}

TEST_F(HashTest, ReplacementPrefersOldThenLowPriorityAndSparesDeeperCurrentEntries) {
  const uint64_t key = HashPositionKey();
  HashEntry* bucket = HashBucket(key);
  auto fill = [&](int i, int age, int depthByte, int moves) {
    HashEntry& e = bucket[i];
    e = HashEntry{};
    e.Key = key ^ (0x1000u + i);
    e.Data = 1u << 21 | 5;
    e.Age = int16_t(age);
    e.LowerDepth = uint8_t(depthByte);
    e.Flags = HASH_FLAG_LOWER;
    e.MovesSearched = uint8_t(moves);
  };
  // All current and deeper than the new store: nothing stored, count unchanged.
  for (int i = 0; i < 4; i++) fill(i, 1, 40, i);
  StoreHash(8, 0, 5, HASH_EXACT, 0, 0, 0);
  EXPECT_EQ(Entry(), nullptr);
  EXPECT_EQ(HashFullCount, 0);
  // An old entry is taken before the current ones, and counts as newly claimed.
  fill(2, 0, 40, 0);
  StoreHash(8, 0, 5, HASH_EXACT, 0, 0, 0);
  EXPECT_EQ(Entry(), &bucket[2]);
  EXPECT_EQ(HashFullCount, 1);
  // Among current entries the lowest priority (moves searched) goes, ties keep the first.
  for (int i = 0; i < 4; i++) fill(i, 1, 20, 9 - (i == 1 ? 5 : 0) - (i == 3 ? 5 : 0));
  StoreHash(16, 0, 5, HASH_EXACT, 0, 0, 0);
  EXPECT_EQ(Entry(), &bucket[1]);
  EXPECT_EQ(HashFullCount, 1);
}

TEST_F(HashTest, QuiescenceProbeHints) {
  StoreHash(-4, int(kMove), 120, HASH_LOWER, 0, 0x02, 0);
  int a = -50, move = 0, cut = 0;
  // Deep enough lower bound below beta: no cut, the bound is the hint.
  EXPECT_EQ(ProbeHashQuiesce(-8, a, 500, move, cut, 0), 1);
  EXPECT_EQ(cut, 0);
  EXPECT_EQ(HashScoreHint, 120);
  EXPECT_EQ(HashGenFlags, 0x02);
  EXPECT_EQ(move, int(kMove));
  // With the exact-only flag it is no hint.
  a = -50;
  ProbeHashQuiesce(-8, a, 500, move, cut, 1);
  EXPECT_EQ(HashScoreHint, -32700);
  // An exact cut gives the adjusted score as hint.
  Ply = 2;
  StoreHash(0, 0, 31650, HASH_EXACT, 0, 0, 0);
  Ply = 1;
  a = -50;
  EXPECT_EQ(ProbeHashQuiesce(0, a, 500, move, cut, 0), 3);
  EXPECT_EQ(a, 31651);
  EXPECT_EQ(HashScoreHint, 31651);
}

TEST_F(HashTest, MegabyteConversionClampsAndFitsTheEntrySize) {
  SetHashSizeMb(1);
  EXPECT_EQ(TransTableEntries, (1 << 20) / int(sizeof(HashEntry)));
  SetHashSizeMb(-5);
  EXPECT_EQ(TransTableEntries, 0);
  SetHashSizeMb(0);
  EXPECT_EQ(TransTableEntries, 0);
  EXPECT_EQ(HashFullPermill(), 0);
}

}  // namespace
