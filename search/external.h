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
#include "board/search_stack.h"
#include "board/see.h"
#include "board/zobrist.h"
#include "eval/evaluate.h"
#include "eval/material.h"
#include "eval/params.h"
#include "eval/pawn_entry.h"
#include "eval/setup_tables.h"
#include "shell/game_state.h"
#include "shell/settings.h"
#include "shell/startup.h"

#include "search/search.h"

// Shell: clock, polling and thinking output.
#include "shell/output.h"
#include "shell/poll.h"

// Opening book and learning file.
#include "shell/book.h"
#include "shell/learning.h"

// Tablebases.
#include "tablebases/tb_probe.h"
#include "tablebases/tb_state.h"

#include "search/tb_root.h"
