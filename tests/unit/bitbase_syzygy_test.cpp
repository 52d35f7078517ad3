// The embedded bitbases against the Syzygy tables of the test data, on every
// legal position they cover: the rook-against-pawn bitbase (through its probe,
// which folds pawns on files a..d) against KRvKP, the king-and-pawn bitbase
// against KPvK. A win in either table counts as won, also one that the
// fifty-move rule would turn into a draw.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "board/attack_tests.h"
#include "board/position.h"
#include "board/search_stack.h"
#include "board/types.h"
#include "eval/bitbases.h"
#include "eval/endgame.h"
#include "tablebases/tb_probe.h"
#include "tablebases/tb_registry.h"

namespace {

int Chebyshev(int a, int b) { return std::max(std::abs((a & 7) - (b & 7)), std::abs((a >> 3) - (b >> 3))); }

// tests/data/syzygy of this repository, as the build passes it in.
std::string RepoSyzygyDir() { return std::string(VMX_TEST_DATA_DIR) + "/syzygy"; }

class BitbaseVsSyzygy : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = thread_board;
    std::string dir = RepoSyzygyDir();
    ASSERT_TRUE(std::ifstream(dir + "/KRvKP.rtbw").good()) << dir;
    testing::internal::CaptureStdout();
    init_tablebases(dir.c_str());
    testing::internal::GetCapturedStdout();
  }
  void TearDown() override {
    testing::internal::CaptureStdout();
    init_tablebases("");
    testing::internal::GetCapturedStdout();
    thread_board = saved_;
  }

  // Sets up the men {square, colour, code} with stm to move and returns the
  // WDL value for the side to move.
  struct Man { int square, colour, code; };
  int Wdl(std::initializer_list<Man> men, int stm) {
    ClearBoard();
    GamePly = 0;
    thread_board.CastlingRights = 0;
    for (const Man& m : men) PutPiece(m.square, m.colour, m.code);
    thread_board.SideToMove = stm;
    Ply = 0;
    MoveCount = 0;
    SearchStack[0].InCheck = IsSquareAttacked(1 - stm, thread_board.KingSquare[stm]);
    int ok = 0;
    int v = ProbePositionWdl(&ok);
    EXPECT_NE(ok, 0);
    return v;
  }

 private:
  ThreadBoard saved_;
};

// Rook attacks from r along ranks and files, stopped by the men of occ.
bool RookReaches(int r, int target, uint64_t occ) {
  static const int df[4] = {1, -1, 0, 0}, dr[4] = {0, 0, 1, -1};
  for (int d = 0; d < 4; d++)
    for (int f = (r & 7) + df[d], k = (r >> 3) + dr[d]; f >= 0 && f < 8 && k >= 0 && k < 8; f += df[d], k += dr[d]) {
      int s = k * 8 + f;
      if (s == target) return true;
      if ((occ >> s) & 1) break;
    }
  return false;
}

}  // namespace

// White king and pawn (ranks 4..7, every file) against Black king and rook,
// Black to move: the bit is set exactly when Black does not win.
TEST_F(BitbaseVsSyzygy, RookPawnBitbaseAgreesWithKRvKP) {
  long positions = 0, wins = 0, wrong = 0;
  for (int p = 24; p < 56; p++)
    for (int r = 0; r < 64; r++)
      for (int bk = 0; bk < 64; bk++)
        for (int wk = 0; wk < 64; wk++) {
          if (r == p || bk == p || bk == r || wk == p || wk == r || wk == bk || Chebyshev(wk, bk) < 2) continue;
          uint64_t occ = (uint64_t(1) << p) | (uint64_t(1) << bk);
          if (RookReaches(r, wk, occ)) continue;  // White, not to move, in check
          int wdl = Wdl({{wk, WHITE, KING}, {p, WHITE, PAWN}, {bk, BLACK, KING}, {r, BLACK, ROOK}}, BLACK);
          bool blackWins = wdl > 0;
          bool holds = ProbeRookPawnBitbase(r, bk, p, wk) == 1;
          positions++;
          wins += blackWins;
          if (holds == blackWins && ++wrong <= 10)
            ADD_FAILURE() << "pawn " << p << " rook " << r << " black king " << bk << " white king " << wk
                          << ": wdl " << wdl << ", bitbase says " << (holds ? "holds" : "rook wins");
        }
  std::printf("%ld positions, %ld won by the rook's side\n", positions, wins);
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(positions, 2000000);
  EXPECT_GT(wins, positions / 2);
}

// White king and pawn against the Black king, either side to move: the
// score bitbase is set exactly when White wins.
TEST_F(BitbaseVsSyzygy, KpkScoreBitbaseAgreesWithKPvK) {
  long positions = 0, wrong = 0;
  for (int stm = 0; stm < 2; stm++)
    for (int p = 8; p < 56; p++)
      for (int wk = 0; wk < 64; wk++)
        for (int bk = 0; bk < 64; bk++) {
          if (wk == p || bk == p || wk == bk || Chebyshev(wk, bk) < 2) continue;
          bool pawnChecks = ((p & 7) > 0 && bk == p + 7) || ((p & 7) < 7 && bk == p + 9);
          if (stm == 0 && pawnChecks) continue;  // Black, not to move, in check
          int wdl = Wdl({{wk, WHITE, KING}, {p, WHITE, PAWN}, {bk, BLACK, KING}}, stm == 0 ? WHITE : BLACK);
          bool whiteWins = stm == 0 ? wdl > 0 : wdl < 0;
          positions++;
          if (KpkBit(KpkScoreBitbase, KpkIndex(stm, p, wk, bk)) != whiteWins && ++wrong <= 10)
            ADD_FAILURE() << "stm " << stm << " pawn " << p << " white king " << wk << " black king " << bk
                          << ": wdl " << wdl;
        }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(positions, 331352);
}
