// The command interpreter shared by the console, xboard and UCI.
#pragma once

// Executes CommandLine: its first word is compared with the keyword table in
// its fixed order (an exact match of the first word wins, "q", "qu" and
// "qui" counting as "quit"; otherwise the first keyword that MatchKeyword
// finds for the whole line, of which a line of one word is a short form, as
// "un" of "undo"); a line that begins like a coordinate move is played as
// the opponent's move. A line of one letter other than "q" starts nothing
// (IsStrayLetter). Outside UCI mode a line that matches nothing is
// answered "Error (unknown command): ...", and a move in algebraic notation
// or any other line that begins with a square "Illegal move: ..." (the few
// xboard commands without an action, such as "result" or "otim", and empty
// lines get no answer); in UCI mode such lines are ignored without a word.
void ExecuteCommand();

// 1 when ExecuteCommand would act on line (a keyword or a coordinate move
// matches it), 0 for a line it would only answer or ignore.
int IsCommand(const char* line);

// 1 when the first word of line is "quit" or a short form of it ("q" ...).
int IsQuitLine(const char* line);

// 1 for a line of one letter (blanks around it aside) that names no command
// as a whole word ("q" does): a stray key. It starts nothing, least of all
// a command that then reads further input ("e" for edit, "h" for help), and
// during a search it ends nothing either.
int IsStrayLetter(const char* line);

// The xboard edit mode: reads characters until '.'.
void EditBoard();

// Clears every search table ("clean").
void ClearAllTables();

// "reload": reads the parameter file again and rebuilds the tables derived
// from it, then forgets every result the old parameters produced (the pawn
// hash with the board's copy of the last pawn entry, and the evaluation
// cache), so that the next evaluation of any position is the one a program
// started with the new file would give.
void ReloadValuesFrom(const char* path);

// The developer's self-test ("selftest").
void SelfTest(const char* path);

// Sets tb_path from text as SetTablebasePathFrom does (its results).
int SetTablebasePath(const char* text);
