// The UCI "setoption" command.
#include "eval/eval_inputs.h"
#include "os/messages.h"
#include "search/hash.h"
#include "shell/book.h"
#include "shell/input.h"
#include "shell/settings.h"
#include "tablebases/tb_registry.h"
#include "tablebases/tb_state.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

static int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// Handles "setoption name <name> [value <v>]" with n tokens; Tokens[1] must be "name" and
// Tokens[2] is the option name, else nothing changes.
void SetUciOption(int n) {
  if (n < 3 || !MatchKeyword("name", Tokens[1])) return;
  const char* name = Tokens[2];
  // Every option but the button needs "value <v>" after its name; the path
  // option also takes "value" alone, the empty text.
  const bool valueWord = n >= 4 && MatchKeyword("value", Tokens[3]);
  const bool hasValue = n >= 5 && valueWord;
  const int32_t v = hasValue ? ReadDecimal(Tokens[4]) : 0;
  // Points into CommandLine where the fifth token begins, so the path options read the line's own
  // text from there rather than the token.
  const char* raw = hasValue ? CommandLine + TokenOffsets[4] : "";

  // The button "Clear Hash" is the one option without a value.
  if (MatchKeyword("Clear", name)) {
    if (n >= 4 && MatchKeyword("Hash", Tokens[3])) ClearTransTable();
    return;
  }
  // Past here Tokens[4] exists, except for a bare "SyzygyPath value", which gives v 0 and the
  // empty path.
  if (!hasValue && !(valueWord && MatchKeyword("SyzygyPath", name))) return;

  // Values outside an option's advertised range are clamped to it.
  if (MatchKeyword("Aggressivity", name)) {
    Aggressivity = Clamp(v, 0, 300);
    // The half value is derived with integer division: 301 clamps to 300 and gives 150, 7 gives 3.
    AggressivityHalf = Aggressivity / 2;
  } else if (MatchKeyword("Defensivity", name)) {
    Cowardice = Clamp(v, 0, 300);
    CowardiceHalf = Cowardice / 2;
  } else if (MatchKeyword("MultiPV", name)) {
    MultiPV = Clamp(v, 1, 1024);
  } else if (MatchKeyword("Hash", name)) {
    SetHashSizeMb(Clamp(v, 0, 1024));
  } else if (MatchKeyword("PawnHash", name)) {
    SetPawnHashSizeMb(Clamp(v, 0, 1024));
  } else if (MatchKeyword("OwnBook", name)) {
    // A value other than "true" or "false" leaves OwnBook as it was.
    if (MatchKeyword("false", Tokens[4])) {
      OwnBook = 0;
    } else if (MatchKeyword("true", Tokens[4])) {
      OwnBook = 1;
    }
  } else if (MatchKeyword("SyzygyPath", name)) {
    if (!UseEGTB) return;
    char refused[TB_PATH_SIZE];
    const int set = SetTablebasePathFrom(raw, refused, sizeof refused);
    // A result of -1 means the text is too long and 0 means a drive or share with nothing else
    // kept; either way the tablebases stay as they were.
    if (set <= 0) {
      if (set < 0) PrintMessage("SyzygyPath longer than %d bytes ignored", TB_PATH_SIZE - 1);
      else PrintMessage("SyzygyPath \"%s\" names a Windows drive or share; ignored", raw);
      return;
    }
    ReportRefusedEntries("SyzygyPath ", refused);
    init_tablebases(tb_path);
    // Probing is allowed again up to the largest piece count the freshly loaded tablebases cover.
    TbProbeLimit = TbMaxMen;
  } else if (MatchKeyword("OpeningsBook", name)) {
    char path[TB_PATH_SIZE];
    const int r = BookPathFrom(path, sizeof path, raw);
    // A negative result loads nothing and prints no message.
    if (r > 0) {
      LoadBook(path);
    } else if (r == 0) {
      PrintMessage("OpeningsBook \"%s\" names a Windows drive or share; ignored", raw);
    }
  }
}
