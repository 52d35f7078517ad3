// GoogleTest entry point: builds the engine's start-up tables once.
#include <gtest/gtest.h>
#include "board/attacks.h"
#include "board/zobrist.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  InitHashKeys();
  InitializeBitBoards();
  InitMagics();
  return RUN_ALL_TESTS();
}
