// Root move filtering by the DTZ and WDL tables.
#include "search/tb_root.h"

#include "board/attack_tests.h"
#include "board/position.h"
#include "board/search_stack.h"
#include "board/types.h"
#include "search/drivers.h"
#include "search/root.h"
#include "tablebases/tb_probe.h"
#include "tablebases/tb_state.h"

namespace {

// A move that can be taken back by a repetition: no capture, promotion or
// pawn move.
bool Reversible(Move m) {
  return m != MOVE_NONE && MOVE_CAPTURED(m) == NO_PIECE && !MOVE_IS_PROMOTION(m) && MOVE_PIECE(m) != PAWN;
}

// The current position occurred before, two or more full moves back, with
// only reversible moves since.
bool PositionRepeats() {
  int g = GamePly;
  for (int j = g - 4; j >= 0; j -= 2) {
    if (!Reversible(GameHistory[j].Move)) return false;
    if (GameHistory[j].Key == thread_board.Key) return true;
    if (j - 1 < 0 || !Reversible(GameHistory[j - 1].Move)) return false;
  }
  return false;
}

// Keeps the root moves whose rank lies in [low, high], in their order, with
// their scores and check flags. Returns false, with the list left whole,
// when no move qualifies: a "searchmoves" list may hold none of the moves
// the tables prefer, and an empty list would leave nothing to play.
bool KeepRanks(int low, int high) {
  int kept = 0;
  for (int i = 0; i < MoveCount; i++) kept += RootScores[i] >= low && RootScores[i] <= high;
  if (kept == 0) return false;
  kept = 0;
  for (int i = 0; i < MoveCount; i++) {
    int r = RootScores[i];
    if (r < low || r > high) continue;
    MoveStack[kept] = MoveStack[i];
    RootScores[kept] = r;
    RootGivesCheck[kept] = RootGivesCheck[i];
    kept++;
  }
  MoveCount = kept;
  return true;
}

// Makes root move i for a probe of the child at ply 1.
void MakeRootMove(int i) {
  make_move(MoveStack[i].Move, 1);
  SearchStack[1].InCheck = RootGivesCheck[i];
}

}  // namespace

void FilterRootMovesTb() {
  // 1-2. Tablebases off.
  TbRootShort = 0;
  if (TbProbeLimit == 0) {
    TbRootResolved = 1;
    return;
  }
  // 3. Too many men, or castling still possible.
  TbRootResolved = 0;
  if (thread_board.PieceTotal > TbProbeLimit || thread_board.CastlingRights != 0) return;
  // 4-6. DTZ first, WDL as the fallback.
  if (FilterRootMovesDtz()) {
    TbRootResolved = 1;
    TbRootShort = 1;
    TbHits = MoveCount;
    return;
  }
  int score = 0;
  if (FilterRootMovesWdl(&score)) {
    if (score > 0) TbRootShort = 1;
    TbHits = MoveCount;
  }
}

int FilterRootMovesDtz() {
  // 1. The root.
  int ok = 1;
  int dtz = ProbePositionDtz(&ok);
  if (!ok) return 0;
  // 2. A rank per root move.
  Ply = 1;
  for (int i = 0; i < MoveCount; i++) {
    MakeRootMove(i);
    int r;
    ok = 1;
    if (RootGivesCheck[i] && dtz > 0 && IsCheckmate()) {
      r = 1;
    } else if (thread_board.Rule50 != 0) {
      int v = -ProbePositionDtz(&ok);
      r = v > 0 ? v + 1 : v < 0 ? v - 1 : 0;
    } else {
      int w = ProbePositionWdl(&ok);
      r = DtzOfWdl[-w + 2];
    }
    unmake_move();
    if (!ok) return 0;
    RootScores[i] = r;
  }
  // 3. The moves that keep the best result within the fifty-move budget;
  // none among them (only with "searchmoves") is a failure.
  int r50 = thread_board.Rule50;
  if (dtz > 0) {
    int best = 65535;
    for (int i = 0; i < MoveCount; i++)
      if (RootScores[i] > 0 && RootScores[i] < best) best = RootScores[i];
    int max = best;
    if (r50 < 100 && !PositionRepeats() && best + r50 <= 99) max = 99 - r50;
    return KeepRanks(1, max);
  }
  if (dtz < 0) {
    int best = 0;
    for (int i = 0; i < MoveCount; i++)
      if (RootScores[i] < best) best = RootScores[i];
    return r50 - 2 * best > 99 ? KeepRanks(best, best) : 1;
  }
  return KeepRanks(0, 0);
}

int FilterRootMovesWdl(int* score) {
  // 1. The root.
  int ok = 1;
  int w = ProbePositionWdl(&ok);
  if (!ok) return 0;
  // 2.
  Ply = 1;
  *score = ScoreOfWdl[w + 2];
  if (MoveCount == 0) return 1;
  // 3. The value of every root move.
  int best = -2;
  for (int i = 0; i < MoveCount; i++) {
    MakeRootMove(i);
    int v = -ProbePositionWdl(&ok);
    unmake_move();
    if (!ok) return 0;
    RootScores[i] = v;
    if (v > best) best = v;
  }
  // 4. The moves of the best class.
  return KeepRanks(best, best);
}
