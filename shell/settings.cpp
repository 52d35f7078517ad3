// Settings: defaults, the settings file, the start-up summary and the UCI
// option list.
#include "shell/settings.h"

#include "eval/eval_inputs.h"
#include "eval/evaluate.h"
#include "eval/pawn_entry.h"
#include "os/files.h"
#include "os/messages.h"
#include "os/paths.h"
#include "search/hash.h"
#include "shell/book.h"
#include "shell/game_state.h"
#include "shell/input.h"
#include "shell/values_search.h"

#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int32_t UseLearning;
int32_t LogLearningIntoFile;
int32_t Pondering;
int32_t UseEGTB;
int32_t Aggressivity;
int32_t Cowardice;
int32_t ResignValue;
int32_t ResignTimes;
int32_t BookLearningMode;
int32_t UseBookLearning;
int32_t UseBookWeights;
int32_t BookLearningBound;
int32_t VarietyOfPlay;
char tb_path[TB_PATH_SIZE];

// No tablebases until a path is given: there is no folder every Linux
// system keeps them in (UCI shows the empty default as "<empty>").
static constexpr char DEFAULT_TB_PATH[] = "";
static constexpr int32_t DEFAULT_AGGRESSIVITY = 100;
static constexpr int32_t DEFAULT_COWARDICE = 100;
static constexpr int32_t DEFAULT_RESIGN_VALUE = 800;
static constexpr int32_t DEFAULT_RESIGN_TIMES = 3;
static constexpr int32_t DEFAULT_BOOK_LEARNING_BOUND = 400;
static constexpr int32_t DEFAULT_VARIETY_OF_PLAY = 10;

void SetEarlyDefaults() {
  OwnBook = 1;
  MultiPV = 1;
  UseLearning = 0;
  UseLearningData = 0;
  LogLearningIntoFile = 0;
  Pondering = 1;
  UseEGTB = 1;
  std::snprintf(tb_path, sizeof tb_path, "%s", DEFAULT_TB_PATH);
  SetProtocolDefaults();
}

void SetTableDefaults() {
  EvalCacheEntries = DEFAULT_EVAL_CACHE_ENTRIES;
  TransTableEntries = DEFAULT_TT_ENTRIES;
  PawnHashEntries = DEFAULT_PAWN_HASH_ENTRIES;
  Aggressivity = DEFAULT_AGGRESSIVITY;
  Cowardice = DEFAULT_COWARDICE;
  ResignValue = DEFAULT_RESIGN_VALUE;
  ResignTimes = DEFAULT_RESIGN_TIMES;
  AggressivityHalf = Aggressivity / 2;
  CowardiceHalf = Cowardice / 2;
  BookLearningMode = BOOK_LEARNING_KILL;
  UseBookLearning = 1;
  UseBookWeights = 1;
  BookLearningBound = DEFAULT_BOOK_LEARNING_BOUND;
  VarietyOfPlay = DEFAULT_VARIETY_OF_PLAY;
}

// The leading decimal integer of a text, 0 when there is none; values beyond
// the 32-bit range saturate instead of overflowing.
int32_t ReadDecimal(const char* text) {
  errno = 0;
  long long v = std::strtoll(text, nullptr, 10);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return int32_t(v);
}

// The same read as an unsigned 32-bit number: "-1" is 4294967295.
static uint32_t ReadUnsigned(const char* text) { return uint32_t(ReadDecimal(text)); }

// 1 when the value, from the start of its token to the end of the line, is
// one whole decimal number: an optional sign and digits, then nothing but
// blanks, a closing quote or a ";" comment. "0x10", "1e3", "12abc" and
// "3 4" are no numbers: read as their leading digits they would set a value
// the user never wrote.
static int IsWholeNumber(const char* text) {
  if (*text == '+' || *text == '-') text++;
  if (*text < '0' || *text > '9') return 0;
  while (*text >= '0' && *text <= '9') text++;
  while (*text == ' ' || *text == '"') text++;
  return *text == 0 || *text == ';';
}

int CopyTrimmed(char* out, size_t size, const char* text) {
  size_t n = std::strlen(text);
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == '\t')) n--;
  if (n >= size) return 0;
  std::memcpy(out, text, n);
  out[n] = 0;
  return 1;
}

int SetTablebasePathFrom(const char* text, char* refused, size_t refusedSize) {
  if (refusedSize > 0) refused[0] = 0;
  char trimmed[TB_PATH_SIZE];
  if (!CopyTrimmed(trimmed, sizeof trimmed, text)) return -1;
  // A GUI's word for the empty text.
  if (std::strcmp(trimmed, "<empty>") == 0) trimmed[0] = 0;
  return NativePathList(tb_path, sizeof tb_path, trimmed, refused, refusedSize);
}

void ReportRefusedEntries(const char* prefix, const char* refused) {
  const char* entry = refused;
  while (*entry) {
    const size_t n = std::strcspn(entry, ";");
    PrintMessage("%sentry \"%.*s\" names a Windows drive or share; ignored, the other entries are used", prefix,
                 int(n), entry);
    entry += entry[n] ? n + 1 : n;
  }
}

int BookPathFrom(char* out, size_t size, const char* text) {
  char trimmed[TB_PATH_SIZE];
  if (!CopyTrimmed(trimmed, sizeof trimmed, text)) return -1;
  return NativePath(out, size, trimmed);
}

static void Warn(int line, const char* text) { PrintMessage("Velmordex.ini(%d) WARNING: %s", line, text); }

// A path that names a Windows drive or network share is left out.
static void WarnWindowsRoot(int line, const char* key, const char* path) {
  PrintMessage("Velmordex.ini(%d) WARNING: %s \"%s\" names a Windows drive or share; ignored", line, key, path);
}

// A value that is none of the words its key takes.
static void WarnUnknownToken(int line, const char* value) {
  PrintMessage("Velmordex.ini(%d) WARNING: Token unknown \"%s\"", line, value);
}

// A flag word: 1 for "on"/"true", 0 for "off"/"false", -1 (with the warning)
// for anything else.
static int ReadFlag(int line, const char* value) {
  if (MatchKeyword("on", value) || MatchKeyword("true", value)) return 1;
  if (MatchKeyword("off", value) || MatchKeyword("false", value)) return 0;
  WarnUnknownToken(line, value);
  return -1;
}

static void SetFlag(int32_t* setting, int line, const char* value) {
  int f = ReadFlag(line, value);
  if (f >= 0) *setting = f;
}

// The largest centipawn value a settings-file score bound may take.
constexpr int32_t MAX_SCORE_SETTING = 32767;

// Clamps a setting to low..high with the warning that names it; a value
// that is no whole number gives the same warning and the setting's default.
static int32_t ReadClamped(int line, const char* value, int32_t low, int32_t high, int32_t fallback,
                           const char* name) {
  const bool number = IsWholeNumber(value);
  int32_t n = number ? ReadDecimal(value) : fallback;
  if (!number || n < low || n > high) {
    if (number) n = n < low ? low : high;
    char text[96];
    std::snprintf(text, sizeof text, "Incorrect %s setting; set to %d", name, n);
    Warn(line, text);
  }
  return n;
}

// Handles one line of the settings file held in CommandLine.
static void HandleSettingsLine(int line) {
  const char* text = CommandLine;
  // A byte-order mark, as some editors write it, opens the first line.
  if (line == 1 && std::memcmp(CommandLine, "\xEF\xBB\xBF", 3) == 0)
    std::memmove(CommandLine, CommandLine + 3, std::strlen(CommandLine + 3) + 1);
  if (text[0] == 0 || text[0] == ';') return;
  // A tab is a blank. Everything from the first other control or non-ASCII
  // byte on is dropped (a byte of 128 or more is negative as a signed
  // character), and so are the blanks before it.
  for (char* p = CommandLine; *p; p++) {
    if (*p == '\t') *p = ' ';
    if (static_cast<signed char>(*p) < 32) {
      *p = 0;
      break;
    }
  }
  for (size_t n = std::strlen(CommandLine); n > 0 && CommandLine[n - 1] == ' ';) CommandLine[--n] = 0;
  if (Tokenize(text, " =\r\n,\"") < 2) return;
  // Numbers are read from the raw text, which the token buffer may cut short.
  const char* rest = text + TokenOffsets[1];
  const char* value = Tokens[1];

  if (MatchKeyword("TranspositionSizeMb", text)) {
    uint32_t n = ReadUnsigned(rest);
    if (IsWholeNumber(rest) && n <= 1024) {
      TransTableEntries = int32_t((uint64_t(n) << 20) / HASH_ENTRY_SIZE);
    } else {
      Warn(line, "Incorrect hash size setting in Velmordex.ini; set to default");
      TransTableEntries = DEFAULT_TT_ENTRIES;
    }
  } else if (MatchKeyword("TranspositionSize", text)) {
    uint32_t n = ReadUnsigned(rest);
    if (IsWholeNumber(rest) && n <= 25) {
      TransTableEntries = int32_t(1) << n;
    } else {
      Warn(line, "Incorrect hash size setting in Velmordex.ini; set to default");
      TransTableEntries = DEFAULT_TT_ENTRIES;
    }
  } else if (MatchKeyword("ResignValue", text)) {
    // Scores never fall below -32701, so the top of the range turns
    // resignation off.
    ResignValue = ReadClamped(line, rest, 0, MAX_SCORE_SETTING, DEFAULT_RESIGN_VALUE, "ResignValue");
  } else if (MatchKeyword("ResignTimes", text)) {
    // The engine remembers its last ten moves: more could never be counted.
    ResignTimes = ReadClamped(line, rest, 1, 10, DEFAULT_RESIGN_TIMES, "ResignTimes");
  } else if (MatchKeyword("PawnHashSizeMb", text)) {
    uint32_t n = ReadUnsigned(rest);
    if (IsWholeNumber(rest) && n <= 1024) {
      PawnHashEntries = int32_t((uint64_t(n) << 20) / sizeof(PawnHashEntry));
    } else {
      Warn(line, "Incorrect pawn hash size setting in Velmordex.ini; set to default");
      PawnHashEntries = DEFAULT_PAWN_HASH_ENTRIES;
    }
  } else if (MatchKeyword("PawnHashSize", text)) {
    int32_t n = ReadDecimal(rest);
    if (IsWholeNumber(rest) && n >= 12 && n <= 23) {
      PawnHashEntries = int32_t(1) << n;
    } else {
      Warn(line, "Incorrect pawn hash size setting in Velmordex.ini; set to default");
      PawnHashEntries = DEFAULT_PAWN_HASH_ENTRIES;
    }
  } else if (MatchKeyword("Aggressivity", text)) {
    Aggressivity = ReadClamped(line, rest, 0, 300, DEFAULT_AGGRESSIVITY, "AGGRESSIVITY");
    AggressivityHalf = Aggressivity / 2;
  } else if (MatchKeyword("Cowardice", text)) {
    Cowardice = ReadClamped(line, rest, 0, 300, DEFAULT_COWARDICE, "COWARDICE");
    CowardiceHalf = Cowardice / 2;
  } else if (MatchKeyword("VarietyOfPlay", text)) {
    VarietyOfPlay = ReadClamped(line, rest, 0, 100, DEFAULT_VARIETY_OF_PLAY, "VarietyOfPlay");
  } else if (MatchKeyword("BookLearningBound", text)) {
    BookLearningBound = ReadClamped(line, rest, 0, MAX_SCORE_SETTING, DEFAULT_BOOK_LEARNING_BOUND, "BookLearningBound");
  } else if (MatchKeyword("Learning", text)) {
    SetFlag(&UseLearning, line, value);
  } else if (MatchKeyword("UseBookLearning", text)) {
    SetFlag(&UseBookLearning, line, value);
  } else if (MatchKeyword("Pondering", text)) {
    SetFlag(&Pondering, line, value);
    if (Pondering == 0) PonderActive = 0;
  } else if (MatchKeyword("UseEGTB", text)) {
    SetFlag(&UseEGTB, line, value);
  } else if (MatchKeyword("EGTBPath", text)) {
    char refused[TB_PATH_SIZE];
    const int set = SetTablebasePathFrom(rest, refused, sizeof refused);
    if (set == 0) WarnWindowsRoot(line, "EGTBPath", rest);
    if (set > 0 && refused[0]) {
      char prefix[64];
      std::snprintf(prefix, sizeof prefix, "Velmordex.ini(%d) WARNING: EGTBPath ", line);
      ReportRefusedEntries(prefix, refused);
    }
  } else if (MatchKeyword("OpeningsBook", text)) {
    char path[TB_PATH_SIZE];
    const int r = BookPathFrom(path, sizeof path, rest);
    if (r > 0) LoadBook(path);
    else if (r == 0) WarnWindowsRoot(line, "OpeningsBook", rest);
  } else if (MatchKeyword("BookLearningMode", text)) {
    if (MatchKeyword("discover", value)) {
      BookLearningMode = BOOK_LEARNING_DISCOVER;
    } else if (MatchKeyword("kill", value)) {
      BookLearningMode = BOOK_LEARNING_KILL;
    } else {
      WarnUnknownToken(line, value);
    }
  } else if (MatchKeyword("UseLearningData", text)) {
    SetFlag(&UseLearningData, line, value);
  } else if (MatchKeyword("UseBookWeights", text)) {
    SetFlag(&UseBookWeights, line, value);
  } else if (MatchKeyword("LogLearningIntoFile", text)) {
    SetFlag(&LogLearningIntoFile, line, value);
  } else {
    // Most often a misspelt key: the setting it meant keeps its value.
    PrintMessage("Velmordex.ini(%d) WARNING: Unknown key \"%s\"; line ignored", line, Tokens[0]);
  }
}

void ReadSettingsFile() {
  std::FILE* f = OpenRegularFile("Velmordex.ini", "r");
  if (!f) return;
  int line = 0;
  // 250 bytes at a time: a longer line comes back in pieces of at most 249
  // characters, each handled and counted as a line of its own.
  while (std::fgets(CommandLine, 250, f)) {
    line++;
    HandleSettingsLine(line);
  }
  CommandLine[0] = 0;
  std::fclose(f);
}

static const char* OnOff(int32_t flag) { return flag ? "on" : "off"; }

void PrintSettingsSummary() {
  PrintValuesFileLine();
  std::printf("Transposition size is %d entries (%lld bytes)\n", TransTableEntries,
              (long long)TransTableEntries * HASH_ENTRY_SIZE);
  std::printf("Pawn hash size is %d entries (%lld bytes)\n", PawnHashEntries,
              (long long)PawnHashEntries * (long long)sizeof(PawnHashEntry));
  std::printf("Aggressivity = %d (%d)%%\nCowardice = %d (%d)%%\n", Aggressivity, AggressivityHalf, Cowardice,
              CowardiceHalf);
  std::printf("ResignValue = %d\nResignTimes = %d\n", ResignValue, ResignTimes);
  std::printf("UseEGTB = %s\n", OnOff(UseEGTB));
  std::printf("EGTB path = \"%s\"\n", tb_path);
  std::printf("UseBookWeights = %s\n", OnOff(UseBookWeights));
  // A book that cannot be written is played without learning.
  std::printf("UseBookLearning = %s\n", OnOff(UseBookLearning && !BookReadOnly));
  std::printf("BookLearningMode = %s\n", BookLearningMode ? "DISCOVER" : "KILL");
  std::printf("VarietyOfPlay = %d\nBookLearningBound = %d\n", VarietyOfPlay, BookLearningBound);
  std::printf("UseLearning = %s\n", OnOff(UseLearning));
  std::printf("UseLearningData = %s\n", OnOff(UseLearningData));
  std::printf("LogLearningIntoFile = %s\n", OnOff(LogLearningIntoFile));
  std::printf("Pondering = %s\n\n", OnOff(Pondering));
  std::fflush(stdout);
}

void PrintUciIdentification() {
  std::printf(
      "id name Velmordex 1.97\n"
      "id author Tolvane\n"
      "option name Hash type spin min 0 max 1024 default 10\n"
      "option name PawnHash type spin min 0 max 1024 default 7\n"
      "option name SyzygyPath type string default <empty>\n"
      "option name OpeningsBook type string default Book.vxb\n"
      "option name OwnBook type check default true\n"
      "option name MultiPV type spin min 1 max 1024 default 1\n");
  std::printf("option name Aggressivity type spin min 0 max 300 default %d\n", Aggressivity);
  std::printf("option name Defensivity type spin min 0 max 300 default %d\n", Cowardice);
  std::printf("option name Clear Hash type button\nuciok\n");
  PrintValuesNoticeForUci();
  std::fflush(stdout);
}

