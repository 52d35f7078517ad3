// One-line messages, plain or as UCI "info string" lines.
#include "os/messages.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <unistd.h>

int32_t UciMode = 0;

// Writes the whole text to the descriptor, taking up a short write where it
// stopped; a failed write leaves the rest unwritten.
static void WriteAll(int fd, const char* text, size_t n) {
  while (n > 0) {
    const ssize_t w = write(fd, text, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    text += w;
    n -= size_t(w);
  }
}

void PrintMessage(const char* format, ...) {
  // The line is built whole, its length first, so that a long message (a
  // path, a refused FEN) is never cut.
  va_list args, again;
  va_start(args, format);
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string line = UciMode ? "info string " : "";
  const size_t start = line.size();
  if (length > 0) {
    line.resize(start + size_t(length) + 1);
    std::vsnprintf(line.data() + start, size_t(length) + 1, format, again);
    line.back() = '\n';
  } else {
    line += '\n';
  }
  va_end(again);
  // The stream's buffer would split a line longer than itself into several
  // writes, and a reader may take the first part for the whole line: what
  // the stream holds goes first, then the line in one write of its own.
  std::fflush(stdout);
  WriteAll(fileno(stdout), line.data(), line.size());
}
