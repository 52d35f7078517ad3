// Process-wide settings: their defaults, the settings file "Velmordex.ini",
// the start-up summary and the UCI options ("uci" and "setoption").
#pragma once
#include "search/search_inputs.h"

#include <cstddef>
#include <cstdint>

// Size of tb_path including its terminating zero.
constexpr int TB_PATH_SIZE = 1024;

constexpr int32_t DEFAULT_TT_ENTRIES = 0x80000;
constexpr int32_t DEFAULT_PAWN_HASH_ENTRIES = 0x40000;
constexpr int32_t DEFAULT_EVAL_CACHE_ENTRIES = 0x80000;

constexpr int32_t BOOK_LEARNING_KILL = 0;
constexpr int32_t BOOK_LEARNING_DISCOVER = 1;


// Every setting is a 0/1 flag or a signed 32-bit number, except tb_path.
// The table sizes TransTableEntries, PawnHashEntries and EvalCacheEntries
// belong to the tables' owners; the defaults and the settings file set them.
// OwnBook, MultiPV and UseLearningData are the search's (search_inputs.h).
extern int32_t UseLearning;
extern int32_t LogLearningIntoFile;
extern int32_t Pondering;
extern int32_t UseEGTB;
extern int32_t Aggressivity;
extern int32_t Cowardice;
extern int32_t ResignValue;
extern int32_t ResignTimes;
extern int32_t BookLearningMode;
extern int32_t UseBookLearning;
extern int32_t UseBookWeights;
extern int32_t BookLearningBound;
extern int32_t VarietyOfPlay;
extern char tb_path[TB_PATH_SIZE];

// Defaults set before the start-up tables are built: the first group of
// settings plus the protocol and time-control start values.
void SetEarlyDefaults();
// Defaults set after the start-up tables: table sizes and play settings.
void SetTableDefaults();

// Reads "Velmordex.ini" from the working directory, if there is one.
void ReadSettingsFile();

// The settings summary printed at start-up.
void PrintSettingsSummary();

// The answer to "uci": identification, options, "uciok".
void PrintUciIdentification();

// The leading decimal integer of a text (0 when there is none), saturated
// to the 32-bit range.
int32_t ReadDecimal(const char* text);

// Copies text without trailing blanks and line ends into out; 0 when it does
// not fit (out is then unchanged).
int CopyTrimmed(char* out, size_t size, const char* text);

// Sets tb_path from the rest of a command or settings line, a path list in
// Windows form read as this system's (NativePathList): 1 when set, with the
// entries that name a Windows drive or share left out and named in refused
// (';'-joined, empty when none); 0 when no other entry is left, -1 when too
// long (tb_path unchanged then).
int SetTablebasePathFrom(const char* text, char* refused, size_t refusedSize);

// Prints one message per entry of a ';'-joined list of refused path entries,
// each after prefix ("SyzygyPath ").
void ReportRefusedEntries(const char* prefix, const char* refused);

// The book file named by the rest of a command or settings line, read as
// SetTablebasePathFrom reads one entry; the same results.
int BookPathFrom(char* out, size_t size, const char* text);

// "setoption name N [value V]" on CommandLine (already tokenized).
void SetUciOption(int tokenCount);
