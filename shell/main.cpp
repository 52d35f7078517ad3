// Program entry point.
#include <cstdio>
#include <cstring>

int main() {
  std::printf("Velmordex v1.97 [r2492/22.12.2016]\n");
  std::fflush(stdout);
  char line[4608];
  while (std::fgets(line, sizeof line, stdin)) {
    if (line[0] == 'q' || line[0] == 'Q') break;
  }
  return 0;
}
