// Tablebase probe speed: WDL and DTZ probes over the positions of the test
// file, first with the tables still unmapped (cold), then repeated (warm).
// Prints the figures; asserts nothing.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "board/attack_tests.h"
#include "board/attacks.h"
#include "board/fen.h"
#include "board/position.h"
#include "board/zobrist.h"
#include "search/stack.h"
#include "tablebases/tb_probe.h"
#include "tablebases/tb_registry.h"

static double Seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s <syzygy dir> [repeats]\n", argv[0]);
    return 2;
  }
  int repeats = argc > 2 ? atoi(argv[2]) : 200;
  InitHashKeys();
  InitializeBitBoards();
  InitMagics();
  std::vector<std::string> fens;
  std::ifstream in(std::string(argv[1]) + "/endgame-wdl-dtz.epd");
  for (std::string line; std::getline(in, line);) {
    size_t a = line.find(" wdl_table");
    if (a != std::string::npos) fens.push_back(line.substr(0, a));
  }
  if (fens.empty()) {
    fprintf(stderr, "no positions in %s\n", argv[1]);
    return 2;
  }
  init_tablebases(argv[1]);
  auto run = [&](bool dtz, int rounds) {
    long probes = 0;
    double t0 = Seconds();
    for (int r = 0; r < rounds; r++)
      for (const auto& fen : fens) {
        LoadFEN(fen.c_str());
        Ply = 0;
        MoveCount = 0;
        int stm = thread_board.SideToMove;
        SearchStack[0].InCheck = IsSquareAttacked(1 - stm, thread_board.KingSquare[stm]);
        int ok = 1;
        if (dtz) ProbePositionDtz(&ok);
        else ProbePositionWdl(&ok);
        probes++;
      }
    double t = Seconds() - t0;
    return std::pair<long, double>(probes, t);
  };
  auto cold = run(false, 1);
  printf("tablebases: WDL cold  %ld probes in %.3f s (tables mapped on first use)\n", cold.first, cold.second);
  auto wdl = run(false, repeats);
  printf("tablebases: WDL warm  %ld probes, %.0f probes/s\n", wdl.first, wdl.first / wdl.second);
  auto dtz = run(true, repeats / 4 + 1);
  printf("tablebases: DTZ       %ld probes, %.0f probes/s\n", dtz.first, dtz.first / dtz.second);
  FreeTablebases();
  return 0;
}
