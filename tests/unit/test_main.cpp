// GoogleTest entry point: builds the engine's start-up tables once, in the
// order the engine itself builds them.
#include <gtest/gtest.h>
#include "shell/startup.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  BuildStartupTables();
  return RUN_ALL_TESTS();
}
