// Retrograde sweep of every table of a directory: every legal position
// (both sides to move) must probe the best value over its moves, and the
// same on its symmetric images and its colour mirror. One process per
// table, a few at a time; prints the counts per table and the running time.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/zobrist.h"
#include "tablebases/tb_registry.h"
#include "tests/unit/tb_sweep.h"

static double Seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

static const char* const AllTables[] = {
    "KQvK",  "KRvK",  "KBvK",  "KNvK",  "KPvK",  "KQvKQ", "KQvKR", "KQvKB", "KQvKN", "KQvKP", "KRvKR", "KRvKB",
    "KRvKN", "KRvKP", "KBvKB", "KBvKN", "KBvKP", "KNvKN", "KNvKP", "KPvKP", "KQQvK", "KQRvK", "KQBvK", "KQNvK",
    "KQPvK", "KRRvK", "KRBvK", "KRNvK", "KRPvK", "KBBvK", "KBNvK", "KBPvK", "KNNvK", "KNPvK", "KPPvK"};

// Sweeps one table in this process and writes one line to fd.
static int SweepOne(const char* dir, const char* name, int stride, int fd) {
  FILE* quiet = freopen("/dev/null", "w", stdout);
  (void)quiet;
  init_tablebases(dir);
  double t0 = Seconds();
  TbSweepResult r = SweepTable(name, stride);
  double t = Seconds() - t0;
  char line[1024];
  int len = snprintf(line, sizeof line, "tb_sweep: %-6s %10llu positions %5.1f s  failed %llu  retrograde %llu  images %llu\n",
                     name, (unsigned long long)r.positions, t, (unsigned long long)r.failures,
                     (unsigned long long)r.retrograde, (unsigned long long)r.images);
  for (const std::string& e : r.examples) {
    if (len >= int(sizeof line) - 1) break;
    len += snprintf(line + len, sizeof line - len, "tb_sweep:   %s\n", e.c_str());
  }
  if (write(fd, line, size_t(std::min(len, int(sizeof line) - 1))) < 0) return 2;
  return r.failures + r.retrograde + r.images ? 1 : 0;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s <syzygy dir> [jobs] [stride] [table ...]\n", argv[0]);
    return 2;
  }
  const char* dir = argv[1];
  int jobs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
  int stride = argc > 3 ? std::max(1, atoi(argv[3])) : 1;
  std::vector<const char*> tables;
  for (int i = 4; i < argc; i++) tables.push_back(argv[i]);
  if (tables.empty()) tables.assign(std::begin(AllTables), std::end(AllTables));
  InitHashKeys();
  InitializeBitBoards();
  InitMagics();

  double t0 = Seconds();
  int running = 0, bad = 0;
  size_t next = 0;
  int pipes[64][2];
  pid_t pids[64];
  // Output of a finished worker, printed in the order they finish.
  auto reap = [&]() {
    int status = 0;
    pid_t pid = wait(&status);
    for (int s = 0; s < jobs; s++) {
      if (pids[s] != pid) continue;
      char buf[1024];
      ssize_t got;
      while ((got = read(pipes[s][0], buf, sizeof buf)) > 0) fwrite(buf, 1, size_t(got), stdout);
      fflush(stdout);
      close(pipes[s][0]);
      pids[s] = 0;
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) bad++;
    }
    running--;
  };
  jobs = std::min(jobs, 64);
  for (int s = 0; s < jobs; s++) pids[s] = 0;
  while (next < tables.size() || running > 0) {
    if (next < tables.size() && running < jobs) {
      int s = 0;
      while (pids[s] != 0) s++;
      if (pipe(pipes[s]) != 0) return 2;
      pid_t pid = fork();
      if (pid == 0) {
        close(pipes[s][0]);
        _exit(SweepOne(dir, tables[next], stride, pipes[s][1]));
      }
      close(pipes[s][1]);
      pids[s] = pid;
      running++;
      next++;
      continue;
    }
    reap();
  }
  printf("tb_sweep: %zu tables, stride %d, %d with faults, %.1f s in all (%d processes)\n", tables.size(), stride, bad,
         Seconds() - t0, jobs);
  return bad ? 1 : 0;
}
