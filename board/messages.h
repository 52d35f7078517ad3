// The one-line messages of every layer (files refused, tablebase files,
// the book): plain lines for the console and xboard, "info string" lines
// once a UCI client reads the output, the only lines a GUI shows.
#pragma once
#include <cstdint>

// 1 after "uci" (until "xboard" or a protocol reset): messages then go out
// as "info string" lines.
extern int32_t InfoStringMessages;

// Prints one message line (a printf format without the line end) in one
// write, as an "info string" while InfoStringMessages is set, and flushes
// it.
void PrintMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
