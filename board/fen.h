// Position set-up: the initial position, FEN text in and out.
#pragma once
#include "board/types.h"

#include <cstdint>

constexpr int FEN_TEXT_SIZE = 512;

// The text built by BuildFEN and its length.
extern char FenText[FEN_TEXT_SIZE];
extern int32_t FenTextLength;

// GamePly right after the last set-up (1 when a FEN en-passant field added a
// history record): take-backs never go below it.
extern int32_t SetupPly;

// Sets up the initial position (White to move, all castling rights, an
// empty game history). The position only: the shell's NewGame resets the
// game state around it.
void SetInitialPosition();

// A halfmove clock above this is read as this: every rule that reads the
// fifty-move counter has its final answer long before (the draw at 100, the
// evaluation's scaling at 0 from 136), and the counter keeps room to count
// any number of further moves without overflowing.
constexpr int32_t MAX_FEN_CLOCK = 1000;

// Sets up the position of a FEN text (missing side, castling and en-passant
// fields read as "w - -"). The halfmove clock becomes the fifty-move counter:
// the fifth field, or the "hmvc" operation when EPD operations (a field
// that begins with a letter, with or without a closing ';') follow the
// en-passant field; 0 when the text ends before it. The move number and the
// other EPD operations are ignored.
// A text that is no FEN or does not describe a position is rejected and the
// position stays: a placement that is not eight ranks of eight squares
// ('/' between ranks, digits 1-8 never two in a row, the twelve piece
// letters, no other byte), a side other than "w" or "b", a colour without
// exactly one king, more than 8 pawns or 16 men of a colour, a pawn on
// rank 1 or 8, a halfmove clock that is not a number of digits alone, the
// side not to move in check. Castling letters other than
// KQkq are ignored, as is an en-passant field that is no square. Returns 1
// when the position was set up. The position only: the shell's
// SetUpPosition reports a rejected text and resets the game state around a
// new position.
int LoadFEN(const char* text);

// Appends a text to FenText (as far as it fits).
void AppendFenText(const char* text);

// Writes the current position into FenText, followed by the four squares of
// move when move is not MOVE_NONE.
void BuildFEN(Move move);
