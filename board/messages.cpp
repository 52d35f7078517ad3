// One-line messages, plain or as UCI "info string" lines.
#include "board/messages.h"

#include <cstdarg>
#include <cstdio>

int32_t InfoStringMessages = 0;

void PrintMessage(const char* format, ...) {
  // One write for the whole line: a search thread may print beside it.
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  std::printf("%s%s\n", InfoStringMessages ? "info string " : "", text);
  std::fflush(stdout);
}
