// Developer tools: static evaluation of every position of an EPD file
// ("epdevl") and a PGN reader that plays through games and writes one
// training line per quiet position ("pgneval", "selftest").
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

constexpr int SAN_TOKEN_SIZE = 16;  // at most 15 characters and the zero
constexpr char EPD_OUTPUT_FILE[] = "out.epd";
// The games "pgneval" (without a file name) and "selftest" read, and the
// file they append training lines to, in the working folder.
constexpr char PGN_INPUT_FILE[] = "source.pgn";
constexpr char PGN_TRAINING_FILE[] = "my_eval.csv";

// PgnResult values.
constexpr int PGN_RESULT_NONE = 0;
constexpr int PGN_RESULT_WHITE_WINS = 1;
constexpr int PGN_RESULT_BLACK_WINS = 2;
constexpr int PGN_RESULT_DRAW = 3;

extern char SanToken[SAN_TOKEN_SIZE];
extern int32_t PgnPlyCount;
extern int32_t PgnResult;

void EpdEvaluate(const char* path);

// Reads the next line of in, whatever its length, with its line end (the
// last line may have none); false at the end of the file.
bool ReadWholeLine(std::FILE* in, std::string& line);
void ProcessPgnFile(const char* path);
