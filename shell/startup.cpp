// Start-up sequence, command loop and ExitEngine.
#include "shell/startup.h"

#include "board/attacks.h"
#include "board/fen.h"
#include "board/position.h"
#include "board/search_stack.h"
#include "board/zobrist.h"
#include "eval/params.h"
#include "eval/setup_tables.h"
#include "eval/values_file.h"
#include "os/clock.h"
#include "os/files.h"
#include "os/process.h"
#include "search/hash.h"
#include "search/repetition.h"
#include "search/shell_link.h"
#include "shell/book.h"
#include "shell/commands.h"
#include "shell/game_state.h"
#include "shell/input.h"
#include "shell/learning.h"
#include "shell/random.h"
#include "shell/settings.h"
#include "shell/values_search.h"
#include "tablebases/tb_registry.h"
#include "tablebases/tb_state.h"

#include <cstdio>
#include <cstdlib>

// Each step of the sequence depends on the tables built before it; new
// builders go into their numbered place.
void BuildStartupTables(bool searchValues) {
  InitKingZoneDanger();
  AllocTokenBuffers();
  InitHashKeys();
  InitializeBitMasks();
  InitializeBitBoards();
  InitMagics();
  BuildPieceSquareTables();
  ResetRecentMoves();
  InitKnightDistance();
  InitKnightIntercept();
  ResetBishopEndingScales();
  if (searchValues)
    LoadFoundValues();
  else
    LoadValues();
  ClearCaptureHistory();
}

void StartEngine() {
  // xboard interrupts an engine that did not announce otherwise before each
  // move it sends; the engine reads its input itself, so the signal has
  // nothing to tell it.
  IgnoreInterruptSignal();
  IgnoreFileSizeSignal();
  // 1. Zero the evaluation tables that the parameter file fills.
  ClearParameterFileTables();
  // 2. First group of defaults.
  SetEarlyDefaults();
  InputBuffer[0] = '\0';
  // 3. Banner.
  std::printf("Velmordex v1.97 [r2492/22.12.2016]\n");
  // 4. Start-up tables.
  BuildStartupTables(true);
  // 5. Second group of defaults (table sizes, play settings).
  SetTableDefaults();
  // 6. Settings file.
  ReadSettingsFile();
  // 7. Hash tables, then the repetition table.
  AllocHashTables();
  BuildRepetitionTable();
  // 8. Seed the random generator with the time of day.
  EngineSrand(uint32_t(GetTime()));
  // 9. Opening book unless the settings file loaded one.
  if (!BookLoaded) LoadBook("Book.vxb");
  // 10. Settings summary.
  PrintSettingsSummary();
  // 11. Learning file when learning is on.
  if (UseLearning || UseLearningData) OpenLearnFile("Learn.vx1");
  // 12.
  Post = 1;
  RemainingTime = NO_CLOCK;
  // 13. Tablebases when UseEGTB is on.
  if (UseEGTB) {
    init_tablebases(tb_path);
    TbProbeLimit = TbMaxMen;
  } else {
    TbProbeLimit = 0;
  }
  // 14. The initial position.
  NewGame();
}

void CommandLoop() {
  for (;;) {
    CommandLine[0] = '\0';
    // At the end of input a last line without newline is still executed,
    // then the engine leaves normally.
    if (GetLine(1, CommandLine) < 0) ExitEngine(0);
    ExecuteCommand();
  }
}

void ExitEngine(int code) {
  // 1. Hash tables.
  FreeHashTables();
  // 2. Book.
  if (BookLoaded) CloseBook();
  // 3. Learning file.
  if (UseLearning || UseLearningData) CloseLearnFile();
  // 4. Token buffers and tablebases.
  FreeTokenBuffers();
  FreeTablebases();
  std::fflush(stdout);
  std::exit(code);
}
