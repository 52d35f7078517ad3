// Repetition detection: the table of reversible man moves built at start-up
// and the draw tests run at every search node.
#include "search/repetition.h"

#include "board/attacks.h"
#include "board/notation.h"
#include "board/position.h"
#include "board/zobrist.h"
#include "os/messages.h"
#include "search/hash.h"
#include "tablebases/tb_state.h"

#include <cstring>
#include <utility>

RepetitionBucket* RepetitionTable = nullptr;

void AllocRepetitionTable() {
  RepetitionTable = static_cast<RepetitionBucket*>(AllocTable(uint64_t(REPETITION_BUCKETS) * sizeof(RepetitionBucket)));
}

// Puts (key, move) into the first free slot or the slot holding the same key;
// a full bucket drops the move with a message (none does with today's keys).
static void InsertRepetitionMove(uint64_t key, int move) {
  RepetitionBucket& b = RepetitionTable[key & (REPETITION_BUCKETS - 1)];
  for (int j = 0; j < 4; j++) {
    if (b.Move[j] == 0 || b.Key[j] == key) {
      b.Key[j] = key;
      b.Move[j] = int16_t(move);
      return;
    }
  }
  char m[16], p0[16], p1[16];
  PrintMessage("Repetition table: bucket %d is full, %s left out [prev: %s, %s]", int(key & (REPETITION_BUCKETS - 1)),
               MoveToStringWithPiece(m, Move(move)), MoveToStringWithPiece(p0, Move(uint16_t(b.Move[0]))),
               MoveToStringWithPiece(p1, Move(uint16_t(b.Move[1]))));
}

static void InsertTargets(int from, uint64_t targets, int piece) {
  while (targets) {
    int to = PopLowestBit(&targets);
    for (int colour = WHITE; colour <= BLACK; colour++)
      InsertRepetitionMove(ZobristKeys[colour][piece][from] ^ ZobristKeys[colour][piece][to],
                           int(MOVE_MAKE(from, to, piece)));
  }
}

void BuildRepetitionTable() {
  std::memset(static_cast<void*>(RepetitionTable), 0, sizeof(RepetitionBucket) * REPETITION_BUCKETS);
  for (int a = 0; a < 64; a++) {
    InsertTargets(a, KingAttacks[a], KING);
    InsertTargets(a, KnightAttacks[a], KNIGHT);
    uint64_t t = BishopPseudoAttacks[a];
    while (t) {
      int to = PopLowestBit(&t);
      InsertTargets(a, uint64_t(1) << to, BISHOP);
      InsertTargets(a, uint64_t(1) << to, QUEEN);
    }
    t = RookPseudoAttacks[a];
    while (t) {
      int to = PopLowestBit(&t);
      InsertTargets(a, uint64_t(1) << to, ROOK);
      InsertTargets(a, uint64_t(1) << to, QUEEN);
    }
  }
}

// The man on from can go to the empty square to along a free line.
static bool CanMoveBack(int from, int to, int piece) {
  const ThreadBoard& b = thread_board;
  if (b.Board[from] != piece || b.Board[to] != NO_PIECE || !((b.Pieces[b.SideToMove] >> from) & 1)) return false;
  return true;
}

bool UpcomingRepetitionMove(uint64_t diff) {
  const RepetitionBucket& b = RepetitionTable[diff & (REPETITION_BUCKETS - 1)];
  if (b.Move[0] == 0) return false;
  int j = 0;
  while (j < 4 && b.Key[j] != diff) j++;
  if (j == 4) return false;
  int m = uint16_t(b.Move[j]);
  int from = m & 63, to = (m >> 6) & 63, piece = (m >> 12) & 7;
  if (!CanMoveBack(from, to, piece)) {
    std::swap(from, to);
    if (!CanMoveBack(from, to, piece)) return false;
  }
  return (InBetween[to][from] & thread_board.AllPieces) == 0;
}

bool SearchDrawDetected(int beta, int inCheck) {
  if (thread_board.Rule50 < 3) return false;
  // 1. Fifty-move rule; a checkmate by the move that reached it ends the
  //    game first, and the node goes on to score it as any other mate.
  if (thread_board.Rule50 >= FIFTY_MOVE_PLIES) return !(inCheck && IsCheckmate());
  // 2. Walk back two plies at a time over reversible moves. The counter
  //    vouches for the three most recent ones, but the search's null move
  //    counts there as a reversible ply too: no repetition reaches across it.
  const int n = GamePly;
  if (n < 3) return false;
  if (GameHistory[n - 1].Move == 0 || GameHistory[n - 2].Move == 0 || GameHistory[n - 3].Move == 0) return false;
  const uint64_t k = thread_board.Key;
  int i = n - 3;
  uint64_t x = GameHistory[n - 1].Key ^ k;
  for (;;) {
    // 3.1 Upcoming repetition: the opponent's moves since position i cancel out.
    if (beta <= 0) {
      x ^= GameHistory[i].Key ^ GameHistory[i + 1].Key;
      if (x == 0 && UpcomingRepetitionMove(k ^ GameHistory[i].Key)) return true;
    }
    // 3.2-3.3 The position four, six ... plies back.
    if (i - 1 < 0 || !IsReversibleMove(GameHistory[i - 1].Move)) return false;
    if (k == GameHistory[i - 1].Key) return true;
    // 3.4 The side's own earlier move must be reversible too.
    i -= 2;
    if (i < 0 || !IsReversibleMove(GameHistory[i].Move)) return false;
  }
}

int IsRepetitionDraw() {
  const int g = GamePly;
  const ThreadBoard& b = thread_board;
  // 1-2. The last two moves reversible with unchanged castling rights.
  if (g < 4) return 0;
  for (int j = g - 2; j < g; j++)
    if (!IsReversibleMove(GameHistory[j].Move) || GameHistory[j].CastlingRights != b.CastlingRights) return 0;
  // 3. Walk back two plies at a time; the second match is a threefold repetition.
  int matches = 0;
  for (int n = g - 4; n >= 0; n -= 2) {
    for (int j = n; j <= n + 1; j++)
      if (!IsReversibleMove(GameHistory[j].Move) || GameHistory[j].CastlingRights != b.CastlingRights) return 0;
    if (GameHistory[n].Key == b.Key && ++matches == 2) return 1;
  }
  return 0;
}
