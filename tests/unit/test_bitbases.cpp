// The embedded bitbases against a second, separately written king-and-pawn
// solver (retrograde from the promotions, layer by layer) and a few positions
// whose result is known from endgame theory.
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "eval/bitbases.h"

namespace {

int Sq(const char* n) { return (n[1] - '1') * 8 + (n[0] - 'a'); }
int Chebyshev(int a, int b) { return std::max(std::abs((a & 7) - (b & 7)), std::abs((a >> 3) - (b >> 3))); }
bool PawnHits(int pawn, int s) {  // a white pawn on `pawn` attacks s
  return (s == pawn + 7 && (pawn & 7) > 0) || (s == pawn + 9 && (pawn & 7) < 7);
}

// Distances in the pawn side's moves to a safe promotion; 0 = not won.
struct RetroKpk {
  std::vector<int8_t> distW, distB, counter;
  static int Id(int wk, int bk, int p) { return (wk * 64 + bk) * 64 + p; }

  static bool Legal(int stm, int wk, int bk, int p) {
    if (p < 8 || p > 55 || wk == bk || wk == p || bk == p || Chebyshev(wk, bk) < 2) return false;
    return stm == 1 || !PawnHits(p, bk);
  }
  template <class F> static void KingSteps(int s, F f) {
    for (int df = -1; df <= 1; df++)
      for (int dr = -1; dr <= 1; dr++) {
        int fl = (s & 7) + df, rk = (s >> 3) + dr;
        if ((df || dr) && fl >= 0 && fl < 8 && rk >= 0 && rk < 8) f(rk * 8 + fl);
      }
  }

  RetroKpk() : distW(64 * 64 * 64, 0), distB(64 * 64 * 64, 0), counter(64 * 64 * 64, 0) {
    // Defender's legal replies; a reply that takes a loose pawn, or none at
    // all, makes the position a draw for good (counter -1).
    for (int wk = 0; wk < 64; wk++)
      for (int bk = 0; bk < 64; bk++)
        for (int p = 8; p < 56; p++) {
          if (!Legal(1, wk, bk, p)) continue;
          int n = 0;
          bool drawn = false;
          KingSteps(bk, [&](int s) {
            if (Chebyshev(s, wk) < 2 || PawnHits(p, s)) return;
            if (s == p) drawn = true; else n++;
          });
          counter[Id(wk, bk, p)] = int8_t(drawn || n == 0 ? -1 : n);
        }
    std::vector<int> layer;
    for (int wk = 0; wk < 64; wk++)
      for (int bk = 0; bk < 64; bk++)
        for (int p = 48; p < 56; p++) {
          int q = p + 8;
          if (Legal(0, wk, bk, p) && q != wk && q != bk && (Chebyshev(q, bk) > 1 || Chebyshev(q, wk) == 1)) {
            distW[Id(wk, bk, p)] = 1;
            layer.push_back(Id(wk, bk, p));
          }
        }
    for (int k = 1; !layer.empty(); k++) {
      std::vector<int> lostB;  // defender positions whose last reply got resolved now
      for (int id : layer) {
        int wk = id / 4096, bk = (id / 64) % 64, p = id % 64;
        KingSteps(bk, [&](int from) {
          if (!Legal(1, wk, from, p)) return;
          int8_t& c = counter[Id(wk, from, p)];
          if (c > 0 && --c == 0) {
            distB[Id(wk, from, p)] = int8_t(k);
            lostB.push_back(Id(wk, from, p));
          }
        });
      }
      std::vector<int> next;
      auto reach = [&](int wk, int bk, int p) {
        if (Legal(0, wk, bk, p) && distW[Id(wk, bk, p)] == 0) {
          distW[Id(wk, bk, p)] = int8_t(k + 1);
          next.push_back(Id(wk, bk, p));
        }
      };
      for (int id : lostB) {
        int wk = id / 4096, bk = (id / 64) % 64, p = id % 64;
        KingSteps(wk, [&](int from) { if (from != p && Chebyshev(from, bk) > 1) reach(from, bk, p); });
        int back = p - 8;
        if (back >= 8 && back != wk && back != bk) reach(wk, bk, back);
        if ((p >> 3) == 3 && back != wk && back != bk && back - 8 != wk && back - 8 != bk) reach(wk, bk, back - 8);
      }
      layer.swap(next);
    }
  }
};

const RetroKpk& Solver() {
  static RetroKpk solver;
  return solver;
}

int PawnMoves(int p) { return (p >> 3) == 1 ? 5 : 7 - (p >> 3); }

struct Extra { int stm; const char *king, *pawn, *defender; };
const Extra kExtraWins[] = {
    {0, "c3", "b3", "a3"}, {0, "c4", "b3", "a3"}, {0, "c4", "b4", "a4"}, {0, "c5", "b3", "a3"},
    {0, "c5", "b4", "a4"}, {0, "c5", "b5", "a5"}, {0, "c6", "b4", "a4"}, {0, "c6", "b5", "a5"},
    {0, "c6", "b6", "a6"}, {0, "c7", "b4", "a7"}, {0, "c7", "b2", "a8"}, {0, "c7", "b3", "a8"},
    {0, "c7", "b5", "a8"}, {1, "c3", "b3", "a2"}, {1, "c4", "b3", "a2"}, {1, "c4", "b3", "b2"},
    {1, "c4", "b4", "a3"}, {1, "c5", "b4", "a3"}, {1, "c5", "b4", "b3"}, {1, "c5", "b5", "a4"},
    {1, "c6", "b5", "a4"}, {1, "c6", "b5", "b4"}, {1, "c6", "b6", "a5"}, {1, "c7", "b5", "a7"},
    {1, "c7", "b4", "a8"}};

bool IsExtra(int stm, int wk, int p, int bk) {
  for (const Extra& e : kExtraWins)
    for (int m = 0; m < 2; m++) {
      int x = m ? 7 : 0;
      if (e.stm == stm && (Sq(e.king) ^ x) == wk && (Sq(e.pawn) ^ x) == p && (Sq(e.defender) ^ x) == bk) return true;
    }
  return false;
}

TEST(Bitbases, KpkAgreesWithRetrogradeSolverOnEveryLegalPosition) {
  const RetroKpk& s = Solver();
  int wins = 0;
  for (int stm = 0; stm < 2; stm++)
    for (int wk = 0; wk < 64; wk++)
      for (int bk = 0; bk < 64; bk++)
        for (int p = 8; p < 56; p++) {
          if (!RetroKpk::Legal(stm, wk, bk, p)) continue;
          int d = (stm ? s.distB : s.distW)[RetroKpk::Id(wk, bk, p)];
          int i = KpkIndex(stm, p, wk, bk);
          ASSERT_EQ(KpkBit(KpkScoreBitbase, i), d != 0) << stm << " " << wk << " " << bk << " " << p;
          bool runs = d != 0 && d == PawnMoves(p);
          ASSERT_EQ(KpkBit(KpkBitbase, i), runs || IsExtra(stm, wk, p, bk)) << stm << " " << wk << " " << bk << " " << p;
          wins += d != 0;
        }
  EXPECT_GT(wins, 100000);
}

TEST(Bitbases, ListedExtraWinsAreSetAndAreWins) {
  for (const Extra& e : kExtraWins)
    for (int m = 0; m < 2; m++) {
      int x = m ? 7 : 0, wk = Sq(e.king) ^ x, p = Sq(e.pawn) ^ x, bk = Sq(e.defender) ^ x;
      int i = KpkIndex(e.stm, p, wk, bk);
      EXPECT_TRUE(KpkBit(KpkBitbase, i)) << e.king << e.pawn << e.defender << " mirrored " << m;
      EXPECT_TRUE(KpkBit(KpkScoreBitbase, i)) << e.king << e.pawn << e.defender << " mirrored " << m;
    }
}

TEST(Bitbases, KnownKpkResults) {
  struct Case { const char *wk, *p, *bk; int stm; bool won; };
  const Case cases[] = {
      {"e6", "e5", "e8", 0, true},   // king on the sixth in front of its pawn
      {"e6", "e5", "e8", 1, true},
      {"e5", "e4", "e7", 0, false},  // the defender holds the opposition
      {"e5", "e4", "e7", 1, true},
      {"b6", "a6", "a8", 0, false},  // rook's pawn, defender in the corner
      {"a1", "e2", "e4", 1, false},  // the defender walks over to the pawn
      {"h1", "a5", "e7", 0, true},   // the defender is outside the square
      {"h1", "a5", "e7", 1, false},  // ... or steps into it
  };
  for (const Case& c : cases)
    EXPECT_EQ(KpkBit(KpkScoreBitbase, KpkIndex(c.stm, Sq(c.p), Sq(c.wk), Sq(c.bk))), c.won)
        << c.wk << " " << c.p << " " << c.bk << " stm " << c.stm;
}

// Rook's side to move; the bit is set when it does not win.
bool RookSideHolds(const char* rook, const char* rookKing, const char* pawn, const char* pawnKing) {
  int r = Sq(rook), k = Sq(rookKing), p = Sq(pawn), pk = Sq(pawnKing);
  int slot = 4 * ((p >> 3) - 3) + (p & 7) - 4;
  return (RookPawnBitbase[r * 1024 + k * 16 + slot] >> pk) & 1;
}

TEST(Bitbases, KnownRookAgainstPawnResults) {
  // The rook simply takes the loose pawn: a win.
  EXPECT_FALSE(RookSideHolds("e1", "a8", "e5", "a3"));
  // The defending king shields a pawn on the seventh far from the rook's king:
  // the pawn queens or costs the rook.
  EXPECT_TRUE(RookSideHolds("a1", "a8", "g7", "h7"));
  // The rook's king stands in front of the pawn, its own king far away.
  EXPECT_FALSE(RookSideHolds("a1", "e6", "e4", "h2"));
  // A win that runs through positions after a promotion, which count by
  // their own result against the promoted piece (Kf4 Pe4 against Ka1 Rc3).
  EXPECT_FALSE(RookSideHolds("c3", "a1", "e4", "f4"));
}

}  // namespace
