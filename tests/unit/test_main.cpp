// GoogleTest entry point: builds the engine's start-up tables once.
#include <gtest/gtest.h>
#include "board/attacks.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  InitializeBitBoards();
  InitMagics();
  return RUN_ALL_TESTS();
}
