// Full evaluations per second: EvaluatePosition over the evaluation corpus,
// repeated. Usage: eval_bench CORPUS [SECONDS [PASSES]]; with PASSES the
// corpus is evaluated exactly that many times (for instruction counts).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>
#include "board/fen.h"
#include "board/position.h"
#include "eval/evaluate.h"
#include "eval/pawn_entry.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: eval_bench CORPUS [SECONDS [PASSES]]\n");
    return 2;
  }
  double seconds = argc > 2 ? std::atof(argv[2]) : 2.0;
  const long passes = argc > 3 ? std::atol(argv[3]) : 0;
  std::freopen("/dev/null", "w", stdout);  // start-up and FEN messages
  BuildStartupTables();
  std::vector<PawnHashEntry> pawnTable(PAWN_HASH_DEFAULT_ENTRIES);
  for (PawnHashEntry& e : pawnTable) e.Key = 0;
  pawnTable[0].Key = ~uint64_t(0);
  PawnHashTable = pawnTable.data();
  PawnHashEntries = PAWN_HASH_DEFAULT_ENTRIES;
  InvalidatePawnEntry();

  // Positions are set up once and replayed from copies of the board.
  std::vector<ThreadBoard> boards;
  std::ifstream in(argv[1]);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && LoadFEN(line.c_str())) boards.push_back(thread_board);
  if (boards.empty()) return 1;

  using Clock = std::chrono::steady_clock;
  long long evaluations = 0, checksum = 0;
  auto start = Clock::now();
  double elapsed = 0;
  for (long pass = 0; passes > 0 ? pass < passes : elapsed < seconds; pass++) {
    for (const ThreadBoard& b : boards) {
      thread_board = b;
      InvalidatePawnEntry();
      int score = -32700;
      EvaluatePosition(&score);
      checksum += score;
    }
    evaluations += (long long)boards.size();
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  }
  std::fprintf(stderr, "%zu positions, %lld evaluations in %.2f s: %.0f evaluations/s (checksum %lld)\n",
               boards.size(), evaluations, elapsed, evaluations / elapsed, checksum);
  return 0;
}
