// The one-line messages of every layer (files refused, tablebase files,
// the book, the parameter file, refused input): plain lines for the console
// and xboard, "info string" lines once a UCI client reads the output, the
// only lines a GUI shows. Every message goes through PrintMessage, which
// takes the mode from UciMode, so no caller chooses the form itself.
#pragma once
#include <cstdint>

// The protocol spoken: 1 after "uci", 0 again after "xboard" or a reset of
// the protocol state. The command interpreter sets it; messages and the
// thinking output read it.
extern int32_t UciMode;

// Prints one message line (a printf format without the line end) as an
// "info string" while UciMode is set: what standard output holds is flushed
// first, then the line goes out in one write, whatever its length (more
// only when the system takes part of it).
void PrintMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));
