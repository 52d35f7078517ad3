// Console input by descriptor 0: blocks of bytes and the waiting test.
#include "os/console.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

int64_t ReadConsole(char* buffer, int64_t size) {
  ssize_t n;
  do {
    n = read(0, buffer, size_t(size));
  } while (n < 0 && errno == EINTR);
  return int64_t(n);
}

int ConsoleWaiting(int milliseconds) {
  pollfd p{0, POLLIN, 0};
  int r;
  do {
    r = poll(&p, 1, milliseconds);
  } while (r < 0 && errno == EINTR);
  if (r < 0) return 1;  // the read will meet the error
  // Hang-up and errors count as input waiting, so the reader meets the end.
  return r > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) ? 1 : 0;
}
