// Program entry point: start-up, then the command loop (the process ends
// through ExitEngine). The command line and the environment are not read.
#include "shell/startup.h"

int main() {
  StartEngine();
  CommandLoop();
}
