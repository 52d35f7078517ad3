// WDL and DTZ probes with capture and en-passant resolution.
//
// The tables store values that assume no capture is worth making and that
// no en-passant capture is possible; the probes search the captures first
// and account for en passant afterwards.
#include "tablebases/tb_probe.h"

#include "board/attack_tests.h"
#include "board/movegen.h"
#include "board/position.h"
#include "board/search_stack.h"
#include "board/types.h"
#include "board/zobrist.h"
#include "tablebases/tb_lookup.h"

const int DtzOfWdl[5] = {-1, -101, 0, 101, 1};

namespace {

// Room that one probe level needs: a move list, a history record and a
// search-stack record. A probe that would leave the arrays fails instead.
constexpr int PROBE_LIST_ROOM = 256;

bool RoomForChild() {
  return MoveCount + PROBE_LIST_ROOM < MOVE_STACK_SIZE && GamePly + 1 < MAX_GAME_PLY && Ply + 2 < MAX_SEARCH_PLY;
}

bool IsEnPassant(Move m) {
  return MOVE_PIECE(m) == PAWN && MOVE_CAPTURED(m) == NO_PIECE && MOVE_PROMOTION(m) == NO_PIECE &&
         ((MOVE_FROM(m) ^ MOVE_TO(m)) & 7) != 0;
}

// After make_move: the side that moved left its king attacked.
bool MoverInCheck() {
  int mover = 1 - thread_board.SideToMove;
  return IsSquareAttacked(thread_board.SideToMove, thread_board.KingSquare[mover]) != 0;
}

// Legality of a pseudo-legal move of the all-move lists: evasions are legal
// (en passant is tested after it is made), otherwise the pin and king tests.
bool LegalInList(Move m, bool inCheck) { return inCheck || IsIllegalMove(m) == 0; }

// Makes a move for a probe of the child: the child's in-check flag first.
void MakeProbeMove(Move m) {
  SearchStack[Ply + 1].InCheck = GivesCheck(m);
  make_move(m, 1);
}

bool InCheckAtNode() { return SearchStack[Ply].InCheck != 0; }

uint64_t OpponentMen() { return thread_board.Pieces[1 - thread_board.SideToMove]; }

// Every move of the side to move: evasions in check, otherwise captures,
// promotions and quiet moves.
void GenerateAllMoves(bool inCheck) {
  if (inCheck) {
    GenerateEvasions();
  } else {
    GenerateCaptures(OpponentMen());
    GeneratePromotions();
    GenerateQuietMoves(1);
  }
}

// True when the side to move has a legal move other than an en-passant
// capture: first in the list [start, MoveCount), then among quiet moves
// generated above it (not in check).
bool HasOtherLegalMove(int start, bool inCheck) {
  for (int i = start; i < MoveCount; i++) {
    Move m = MoveStack[i].Move;
    if (!IsEnPassant(m) && LegalInList(m, inCheck)) return true;
  }
  if (inCheck) return false;
  int end = MoveCount;
  GenerateQuietMoves(1);
  bool found = false;
  for (int i = end; i < MoveCount && !found; i++) found = IsIllegalMove(MoveStack[i].Move) == 0;
  MoveCount = end;
  return found;
}

// Searches the legal en-passant captures of the list [start, MoveCount) and
// returns the best WDL value among them, -3 when there is none; 0 with
// *success = 0 when a probe failed.
int BestEnPassantValue(int start, int* success) {
  int best = -3;
  for (int i = start; i < MoveCount; i++) {
    Move m = MoveStack[i].Move;
    if (!IsEnPassant(m)) continue;
    if (!InCheckAtNode() && IsIllegalMove(m)) continue;
    MakeProbeMove(m);
    // The captured pawn leaves the board too, which the pin test does not
    // see: test the king after the move (also in check).
    if (MoverInCheck()) {
      unmake_move();
      continue;
    }
    Ply++;
    int v = -SearchWdlCaptures(-2, 2, success);
    Ply--;
    unmake_move();
    if (*success == 0) return 0;
    if (v > best) best = v;
  }
  return best;
}

}  // namespace

int SearchWdlCaptures(int alpha, int beta, int* success) {
  if (!RoomForChild()) {
    *success = 0;
    return 0;
  }
  // 1. The capture list.
  int start = MoveCount;
  bool inCheck = InCheckAtNode();
  if (inCheck) GenerateEvasions();
  else GenerateCaptures(OpponentMen());
  // 2. Captures of a man, each searched on the WDL scale.
  for (int i = start; i < MoveCount; i++) {
    Move m = MoveStack[i].Move;
    if (MOVE_CAPTURED(m) == NO_PIECE) continue;
    if (!inCheck) {
      if (MOVE_PIECE(m) == KING ? IsSquareAttacked(1 - thread_board.SideToMove, MOVE_TO(m)) : BreaksPin(m)) continue;
    }
    MakeProbeMove(m);
    Ply++;
    int v = -SearchWdlCaptures(-beta, -alpha, success);
    Ply--;
    unmake_move();
    if (*success == 0) {
      MoveCount = start;
      return 0;
    }
    if (v > alpha) {
      if (v >= beta) {
        *success = 2;
        MoveCount = start;
        return v;
      }
      alpha = v;
    }
  }
  // 3. The position's own table value.
  MoveCount = start;
  int v = LookupWdlTable(success);
  if (*success == 0) return 0;
  // 4. The better of the table and the best capture.
  if (alpha < v) {
    *success = 1;
    return v;
  }
  *success = alpha > 0 ? 2 : 1;
  return alpha;
}

// Lists the node's moves from start (the evasions in check, otherwise the
// captures and promotions, so that the forced-capture test sees every other
// legal move) and returns the best value of its en-passant captures (-3 when
// none is legal). A failed probe (*success 0) drops the list.
static int EnPassantCapturesValue(int start, bool inCheck, int* success) {
  if (inCheck) {
    EvasionStage(STAGE_START);
  } else {
    GenerateCaptures(OpponentMen());
    GeneratePromotions();
  }
  int epBest = BestEnPassantValue(start, success);
  if (*success == 0) MoveCount = start;
  return epBest;
}

int SearchWdlCapturesFromLoss(int beta, int* success) { return SearchWdlCaptures(-2, beta, success); }

int ProbePositionWdl(int* success) {
  // 1. Captures and the table.
  *success = 1;
  int v = SearchWdlCaptures(-2, 2, success);
  // 2-3. En passant after a double pawn push.
  int file;
  if (!EnPassantFilePossible(&file)) return v;
  if (*success == 0) return 0;
  // 4-5. The en-passant captures.
  int start = MoveCount;
  bool inCheck = InCheckAtNode();
  int epBest = EnPassantCapturesValue(start, inCheck, success);
  if (*success == 0) return 0;
  // 6-8. The capture counts when it is better, or when it is forced.
  if (epBest != -3) {
    if (epBest >= v) v = epBest;
    else if (v == 0 && !HasOtherLegalMove(start, inCheck)) v = epBest;
  }
  // 9.
  MoveCount = start;
  return v;
}

int ProbePositionDtzNoEnPassant(int* success) {
  // 1-2. Captures first; a draw or a value reached by a capture ends here.
  int wdl = SearchWdlCaptures(-2, 2, success);
  if (*success == 0) return 0;
  if (wdl == 0) return 0;
  if (*success == 2) return wdl == 2 ? 1 : 101;
  int start = MoveCount;
  bool inCheck = InCheckAtNode();
  // 3. A winning side's pawn move that keeps the win zeroes at once.
  if (wdl > 0) {
    GenerateAllMoves(inCheck);
    for (int i = start; i < MoveCount; i++) {
      Move m = MoveStack[i].Move;
      if (MOVE_PIECE(m) != PAWN || MOVE_CAPTURED(m) != NO_PIECE || IsEnPassant(m) || !LegalInList(m, inCheck))
        continue;
      MakeProbeMove(m);
      Ply++;
      int v = -SearchWdlCapturesFromLoss(1 - wdl, success);
      Ply--;
      unmake_move();
      if (*success == 0) {
        MoveCount = start;
        return 0;
      }
      if (v == wdl) {
        MoveCount = start;
        return wdl == 2 ? 1 : 101;
      }
    }
  }
  // 4. The DTZ table, when it stores this side to move.
  int d = LookupDtzTable(wdl, success);
  if (*success >= 0) {
    MoveCount = start;
    d += (wdl & 1) ? 101 : 1;
    return wdl < 0 ? -d : d;
  }
  // 5. Otherwise one ply of search over the children.
  if (wdl > 0) {
    int best = 0xFFFF;
    for (int i = start; i < MoveCount; i++) {
      Move m = MoveStack[i].Move;
      if (MOVE_CAPTURED(m) != NO_PIECE || MOVE_PIECE(m) == PAWN || !LegalInList(m, inCheck)) continue;
      MakeProbeMove(m);
      Ply++;
      int v = -ProbePositionDtz(success);
      Ply--;
      unmake_move();
      if (*success == 0) {
        MoveCount = start;
        return 0;
      }
      if (v > 0 && v + 1 < best) best = v + 1;
    }
    MoveCount = start;
    return best;
  }
  int best = -1;
  GenerateAllMoves(inCheck);
  for (int i = start; i < MoveCount; i++) {
    Move m = MoveStack[i].Move;
    if (!LegalInList(m, inCheck)) continue;
    MakeProbeMove(m);
    if (IsEnPassant(m) && MoverInCheck()) {
      unmake_move();
      continue;
    }
    int v;
    if (thread_board.Rule50 == 0) {
      if (wdl == -2) {
        v = -1;
      } else {
        Ply++;
        v = SearchWdlCaptures(1, 2, success) == 2 ? 0 : -101;
        Ply--;
      }
    } else {
      Ply++;
      v = -ProbePositionDtz(success) - 1;
      Ply--;
    }
    unmake_move();
    if (*success == 0) {
      MoveCount = start;
      return 0;
    }
    if (v < best) best = v;
  }
  MoveCount = start;
  return best;
}

int ProbePositionDtz(int* success) {
  // 1. Without en passant.
  int start = MoveCount;
  *success = 1;
  int v = ProbePositionDtzNoEnPassant(success);
  // 2-3. En passant after a double pawn push.
  int file;
  if (!EnPassantFilePossible(&file)) return v;
  if (*success == 0) return 0;
  // 4-5. The en-passant captures.
  bool inCheck = InCheckAtNode();
  int epBest = EnPassantCapturesValue(start, inCheck, success);
  if (*success == 0) return 0;
  // 6.
  if (epBest == -3) {
    MoveCount = start;
    return v;
  }
  // 7. The capture's value where it is better for the side to move; an
  // immediate losing capture (-1) does not shorten a longer loss.
  int e = DtzOfWdl[epBest + 2];
  if (v < -100) {
    if (e >= 0) v = e;
  } else if (v < 0) {
    if (e != -1) v = e;
  } else if (v > 100) {
    if (e > 0) v = e;
  } else if (v > 0) {
    if (e == 1) v = e;
  } else {
    if (e >= 0 || !HasOtherLegalMove(start, inCheck)) v = e;
  }
  // 8.
  MoveCount = start;
  return v;
}
