// Process number and ignored signals.
#include "os/process.h"

#include <csignal>
#include <unistd.h>

int64_t ProcessId() { return int64_t(getpid()); }

void IgnoreInterruptSignal() { std::signal(SIGINT, SIG_IGN); }
