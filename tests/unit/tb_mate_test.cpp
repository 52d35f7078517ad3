// The mate test of the tablebase root filter against the legal-move list.
#include <gtest/gtest.h>

#include "board/notation.h"
#include "board/position.h"
#include "tablebases/tb_state.h"
#include "tb_support.h"

TEST(TbMate, AgreesWithTheLegalMoveList) {
  // Checks met by king steps, captures of the checker, blocks by pieces and
  // by pawn single and double steps, en passant, pinned defenders, double
  // checks, and mates; the positions without a check are skipped.
  const char* fens[] = {
      "7k/8/6K1/8/8/8/8/R7 b - -",
      "R6k/8/6K1/8/8/8/8/8 b - -",
      "R6k/8/7K/8/8/8/8/8 b - -",
      "R6k/6p1/8/8/8/8/8/K7 b - -",
      "R5k1/5ppp/8/8/8/8/8/K7 b - -",
      "R5k1/5ppp/8/8/8/4r3/8/K7 b - -",
      "R5k1/5p1p/6p1/8/8/8/8/K7 b - -",
      "3R2k1/5ppp/8/8/8/8/4n3/K7 b - -",
      "3R2k1/5ppp/8/8/8/8/4r3/K7 b - -",
      "3R2k1/4bppp/8/8/8/8/8/K7 b - -",
      "3R2k1/4rppp/8/8/8/7b/8/K7 b - -",
      "k7/8/1K6/8/8/8/8/7Q b - -",
      "k7/1Q6/1K6/8/8/8/8/8 b - -",
      "k7/1Q6/2K5/8/8/8/8/8 b - -",
      "8/8/8/2k5/3Pp3/8/8/4K3 b - d3",
      "8/8/8/8/1k1Pp3/8/8/4K3 b - d3",
      "7k/8/8/8/8/8/6PP/q5K1 w - -",
      "7k/8/8/8/8/8/5PPP/q4RK1 w - -",
      "4k3/8/8/8/8/8/3q4/4K3 w - -",
      "4k3/8/8/8/8/2n5/3q4/4K3 w - -",
      "4k3/8/8/8/8/8/8/r3K2R w - -",
      "3rk3/8/8/8/8/8/3P4/3RK2r w - -",
      "k7/8/8/8/8/8/1r6/K1r5 w - -",
      "k7/8/7B/8/8/8/1r6/K1r5 w - -",
      "k7/8/8/8/8/8/Pr6/K1r5 w - -",
      "6k1/8/8/8/8/8/3q4/3QK3 w - -",
      "r5k1/8/8/8/8/8/8/RQ2K3 w - -",
      "4k3/4r3/8/8/8/8/4B3/4K3 w - -",
      "4k3/8/8/b7/8/8/3P4/4K3 w - -",
      "4k3/8/8/b7/8/8/8/4K3 w - -",
      "4k3/8/8/b7/8/8/8/3RK3 w - -",
      "4k3/8/8/b7/8/8/8/2N1K3 w - -",
      "4k3/8/8/b7/8/8/PP6/K7 w - -",
  };
  int checks = 0, mates = 0;
  for (const char* fen : fens) {
    ASSERT_TRUE(SetUpProbe(fen)) << fen;
    int stm = thread_board.SideToMove;
    if (!IsSquareAttacked(1 - stm, thread_board.KingSquare[stm])) continue;
    checks++;
    MoveCount = 0;
    GenerateLegalMoves(0);
    int legal = MoveCount;
    MoveCount = 0;
    EXPECT_EQ(IsCheckmate(), legal == 0 ? 1 : 0) << fen;
    mates += legal == 0;
  }
  EXPECT_GE(checks, 20);
  EXPECT_GE(mates, 5);
}
