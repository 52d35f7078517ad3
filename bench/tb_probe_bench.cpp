// Tablebase probe speed: WDL and DTZ probes over the positions of the test
// file, first with the tables still unmapped (cold), then repeated (warm);
// then DTZ probes over random positions of every table from both colour
// sides, grouped by table and shuffled, with the DTZ files loaded on the
// way. Prints the figures; asserts nothing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "board/attack_tests.h"
#include "board/attacks.h"
#include "board/fen.h"
#include "board/position.h"
#include "board/search_stack.h"
#include "board/zobrist.h"
#include "tablebases/tb_lookup.h"
#include "tablebases/tb_probe.h"
#include "tablebases/tb_registry.h"
#include "tests/unit/fen_placement.h"
#include "tests/unit/probe_position.h"

static const char* const AllTables[] = {
    "KQvK",  "KRvK",  "KBvK",  "KNvK",  "KPvK",  "KQvKQ", "KQvKR", "KQvKB", "KQvKN", "KQvKP", "KRvKR", "KRvKB",
    "KRvKN", "KRvKP", "KBvKB", "KBvKN", "KBvKP", "KNvKN", "KNvKP", "KPvKP", "KQQvK", "KQRvK", "KQBvK", "KQNvK",
    "KQPvK", "KRRvK", "KRBvK", "KRNvK", "KRPvK", "KBBvK", "KBNvK", "KBPvK", "KNNvK", "KNPvK", "KPPvK"};

// One man of a generated position.
struct PlacedMan {
  int square, colour, code;
};

// A deterministic generator.
static uint64_t RandomState = 0x9E3779B97F4A7C15ULL;
static int RandomBelow(int n) {
  RandomState = RandomState * 6364136223846793005ULL + 1442695040888963407ULL;
  return int((RandomState >> 33) % uint64_t(n));
}

// Sets up a placement for a probe; false when the side not to move is in
// check.
static bool SetUpPlacement(const std::vector<PlacedMan>& men, int side) {
  GamePly = 0;
  ClearBoard();
  for (const PlacedMan& m : men) PutPiece(m.square, m.colour, m.code);
  return FinishProbePosition(side);
}

// A random legal position of a table name; the first side is White in
// `white` of the cases, else Black.
static std::pair<std::vector<PlacedMan>, int> RandomPosition(const char* name, bool white) {
  for (;;) {
    std::vector<PlacedMan> men;
    uint64_t used = 0;
    int colour = white ? WHITE : BLACK;
    for (const char* c = name; *c; c++) {
      if (*c == 'v') {
        colour = 1 - colour;
        continue;
      }
      int code = PieceOfLetter(*c);
      int sq;
      do sq = RandomBelow(64);
      while ((used >> sq & 1) || (code == PAWN && (sq < 8 || sq >= 56)));
      used |= uint64_t(1) << sq;
      men.push_back({sq, colour, code});
    }
    int side = RandomBelow(2);
    if (SetUpPlacement(men, side)) return {men, side};
  }
}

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

  // DTZ probes over every table from both colour sides: grouped by table,
  // then the same positions shuffled. Each run starts with no DTZ file
  // loaded; a cache that keeps every table loads each file once.
  std::vector<std::pair<std::vector<PlacedMan>, int>> positions;
  for (const char* name : AllTables)
    for (int i = 0; i < 200; i++) positions.push_back(RandomPosition(name, i % 2 == 0));
  auto dtzRun = [&](const char* label) {
    init_tablebases(argv[1]);
    uint64_t loads = DtzTableLoads;
    long probes = 0;
    int rounds = repeats / 50 + 1;
    double t0 = Seconds();
    for (int r = 0; r < rounds; r++)
      for (const auto& p : positions) {
        SetUpPlacement(p.first, p.second);
        int ok = 1;
        ProbePositionDtz(&ok);
        probes++;
      }
    double t = Seconds() - t0;
    printf("tablebases: DTZ %-8s %ld probes, %.0f probes/s, %llu DTZ loads for %zu tables\n", label, probes,
           probes / t, (unsigned long long)(DtzTableLoads - loads), std::size(AllTables));
    return probes / t;
  };
  double grouped = dtzRun("grouped");
  for (size_t i = positions.size() - 1; i > 0; i--) std::swap(positions[i], positions[size_t(RandomBelow(int(i + 1)))]);
  double shuffled = dtzRun("shuffled");
  printf("tablebases: DTZ shuffled/grouped %.0f%%\n", 100.0 * shuffled / grouped);
  FreeTablebases();
  return 0;
}
