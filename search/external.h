// What the search uses from the other subsystems: board, evaluation, shell,
// book and tablebases.
#pragma once
#include <cstdint>
#include <cstdio>

#include "board/attack_tests.h"
#include "board/attacks.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/position.h"
#include "board/see.h"
#include "board/zobrist.h"
#include "eval/evaluate.h"
#include "eval/material.h"
#include "eval/params.h"
#include "eval/pawn_entry.h"
#include "eval/setup_tables.h"
#include "search/stack.h"
#include "shell/game_state.h"
#include "shell/settings.h"
#include "shell/startup.h"

// 1 makes every level of the search return at once.
extern int32_t StopSearch;

// Pawn hash (evaluation).
extern PawnHashEntry* PawnHashTable;
extern int32_t PawnHashEntries;

// Shell: clock, protocol and settings.
int CheckTime(int betweenIterations);
int CheckTimeFlagged(int earlyStop);
int CheckTimeInSearch(int unused);
void HandleSearchInput();
void PrintUciInfo(int force, int bound, int withPV);
void PrintUciNps();
void PrintUciMultiPV(int boundLine, int bound);
void PrintThinking(int unused);
void PrintThinkingNow(int unused);
void PrintThinkingFlagged(int flag);

// Opening book and learning file.
#include "shell/book.h"
#include "shell/learning.h"

// Tablebases.
#include "tablebases/tb_probe.h"
#include "tablebases/tb_root.h"
