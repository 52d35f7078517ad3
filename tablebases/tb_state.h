// The globals that connect the tablebases with the start-up, the search and
// the time control, and the mate test the root filters use.
#pragma once
#include <cstdint>

// Largest number of men (kings included) at which anything is probed; 0
// when the tablebases are off.
extern int32_t TbProbeLimit;
// 1: the search does not probe (no tables, or the root was decided by DTZ).
extern int32_t TbRootResolved;
// 1: the root list was cut by the DTZ tables, or by the WDL tables with a
// winning result; the time control then ends the search sooner.
extern int32_t TbRootShort;

// Root score of a WDL class, by wdl + 2.
extern const int ScoreOfWdl[5];
// Depth bonus (quarter plies) of a tablebase score stored in the hash table.
constexpr int TB_STORE_DEPTH_BONUS = 24;

// 1 when the side to move, which must be in check, has no legal move.
int IsCheckmate();
