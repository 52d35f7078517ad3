// Console input: the one input buffer that every reader of lines shares, the
// tokenizer and the keyword comparison used by every command parser (both
// read words as board/words.h does: a tab is a blank).
#pragma once
#include "board/words.h"

#include <cstdint>

// A line holds a "position fen ... moves ..." of more than 6,000 plies.
constexpr int INPUT_BUFFER_SIZE = 32768;
// The longest line that is executed (the buffer holds it with its newline
// and the terminating zero); longer lines are refused.
constexpr int MAX_LINE_LENGTH = INPUT_BUFFER_SIZE - 2;
constexpr int READ_BLOCK_SIZE = 4096;
constexpr int TOKEN_COUNT = 8192;
constexpr int LONG_TOKENS = 64;        // tokens 0..63 ...
constexpr int LONG_TOKEN_SIZE = 512;   // ... hold 511 characters,
constexpr int SHORT_TOKEN_SIZE = 16;   // the others 15
// Room for the lines held during a search (see HoldLine).
constexpr int HELD_LINES_SIZE = 4 * INPUT_BUFFER_SIZE;
// The byte that marks a refused line: it stands for a NUL byte in the input
// and begins the stand-in of an over-long line.
constexpr char REFUSED_MARK = '\x01';

// Bytes read from standard input and not yet taken as lines; NUL-terminated.
extern char InputBuffer[INPUT_BUFFER_SIZE];
// The line being executed by ExecuteCommand.
extern char CommandLine[INPUT_BUFFER_SIZE];
// Tokens of the last Tokenize call and the offsets at which they start.
extern char* Tokens[TOKEN_COUNT];
extern int32_t TokenOffsets[TOKEN_COUNT];
// 1 once standard input has ended (no later read brings anything).
extern int32_t InputEnded;
// 1 after a "position" line was refused (too long, a NUL byte, no position
// named, an illegal FEN), until the next command that sets up a position:
// the board does not hold the position the GUI sent, so no search may
// answer for it.
extern int32_t PositionRefused;
// Appends what standard input has (at most the room left in InputBuffer);
// 1 when the read succeeded, 0 at end of input. A line that does not fit into
// the buffer is dropped up to its newline, with a message that says so, and replaced by a stand-in line that RefusedLine recognises. A NUL
// byte becomes REFUSED_MARK.
int ReadInput();

// Nonzero when a whole line is buffered or input (or its end) is waiting;
// after the end of input always nonzero.
int InputAvailable();

// Takes the next line into buffer (at least INPUT_BUFFER_SIZE bytes): a held
// line first (HoldLine), else one from the input (GetNewLine).
int GetLine(int blocking, char* buffer);

// Takes the next line of the input, passing over the held lines: the
// reader of a running search. buffer is set to the empty text first.
// Returns 1 when a line was taken, 0 when none is ready (non-blocking), -1
// at end of input. After the end of input a last line without newline is
// still returned once.
int GetNewLine(int blocking, char* buffer);

// Keeps a line that a running search read but does not act on: GetLine and
// GetInputChar hand it out, in order, before newer input, so the command
// loop carries it out once the search has answered. A line that finds no
// room is dropped with a message.
void HoldLine(const char* line);

// 1 while held lines wait for the command loop.
int HeldLinesWaiting();

// 1 when line was refused on reading (a NUL byte in it, or the stand-in of
// an over-long line): it is not executed. A NUL line is reported here; a
// refused "position" line sets PositionRefused.
int RefusedLine(const char* line);

// Cuts text at blanks and at the separator characters into Tokens; returns
// the count (1 for an empty text; a trailing separator adds no empty token).
// Tokens are truncated to their buffers and the count is capped at
// TOKEN_COUNT.
int Tokenize(const char* text, const char* separators);

// 1 when, after leading blanks and without regard to case, the first word
// of the text (as WordEnd ends it) is the keyword ("go infinite",
// "Hash=64"), or is a short form of it (a beginning, as "un" of "undo")
// with nothing but blanks after it; 0 when either is empty. A word longer
// than the keyword ("quitter" for "quit", "stopper" for "stop") is not that
// keyword.
int MatchKeyword(const char* keyword, const char* text);

void AllocTokenBuffers();
void FreeTokenBuffers();

// Takes the next character of input (held lines first, then what
// InputBuffer holds); -1 at end of input. Used by readers that work
// character by character.
int GetInputChar();
