// One-line messages, plain or as UCI "info string" lines.
#include "os/messages.h"

#include <cstdarg>
#include <cstdio>
#include <string>

int32_t UciMode = 0;

void PrintMessage(const char* format, ...) {
  // The line is built whole, its length first, so that a long message (a
  // path, a refused FEN) is never cut, and goes out in one write.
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
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}
