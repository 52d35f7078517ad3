// Root move list: game-end announcements, staged generation with the hash
// move first, the legality pass with gives-check flags, and the repetition
// adjudication.
#include "search/root.h"

#include "board/attack_tests.h"
#include "board/attacks.h"
#include "board/position.h"
#include "board/search_stack.h"
#include "board/see.h"
#include "eval/eval_inputs.h"
#include "eval/evaluate.h"
#include "search/drivers.h"
#include "search/hash.h"
#include "search/picker.h"
#include "search/repetition.h"
#include "search/shell_link.h"

#include <cstdio>
#include <utility>

int32_t RootScores[MAX_ROOT_MOVES];
int32_t RootGivesCheck[MAX_ROOT_MOVES];
int32_t ExpectedBestMove = 0;

void SwapRootEntries(int a, int b) {
  std::swap(MoveStack[a], MoveStack[b]);
  std::swap(RootScores[a], RootScores[b]);
  std::swap(RootGivesCheck[a], RootGivesCheck[b]);
}

void MoveRootEntry(int from, int to) {
  const MoveEntry e = MoveStack[from];
  const int32_t score = RootScores[from], check = RootGivesCheck[from];
  for (int i = from; i > to; i--) {
    MoveStack[i] = MoveStack[i - 1];
    RootScores[i] = RootScores[i - 1];
    RootGivesCheck[i] = RootGivesCheck[i - 1];
  }
  MoveStack[to] = e;
  RootScores[to] = score;
  RootGivesCheck[to] = check;
}

int ProbeRootHash(int* alpha, int* beta, int* move, int* haveScore) {
  if (TransTableEntries == 0 || !TransTable) return 0;
  const uint64_t key = HashPositionKey();
  HashEntry* e = HashBucket(key);
  const uint32_t side = uint32_t(thread_board.SideToMove);
  for (int i = 0; i < 4; i++, e++) {
    if (e->Data == 0) return 0;
    if (e->Key != key || ((e->Data >> 23) & 1) != side) continue;
    // 1. Refresh the age; the stored move.
    e->Age = SearchAge;
    *move = int(e->Data & HASH_MOVE_MASK);
    // 2. The bound written last first, then exact, lower, upper.
    const int order[4] = {int((e->Data >> 21) & 3), HASH_EXACT, HASH_LOWER, HASH_UPPER};
    const int lower = ScoreFromTable(e->Lower), upper = ScoreFromTable(e->Upper);
    for (int kind : order) {
      if (kind == HASH_EXACT && (e->Flags & HASH_FLAG_EXACT)) {
        *alpha = ScoreFromTable(e->Exact);
        *haveScore = 1;
        return 3;
      }
      if (kind == HASH_LOWER && (e->Flags & HASH_FLAG_LOWER) && lower >= *beta) {
        *alpha = lower;
        *haveScore = 1;
        return 2;
      }
      if (kind == HASH_UPPER && (e->Flags & HASH_FLAG_UPPER) && upper <= *alpha) {
        *alpha = upper;
        *haveScore = 1;
        return 1;
      }
    }
    // 3. No usable bound.
    *haveScore = 0;
    return 1;
  }
  return 0;
}


// The result texts of a predicted position (an xboard ponder search on the
// move the engine expects) wait here: announced before the opponent has
// moved they would be false claims. They are announced on a ponder hit.
static const char* HeldResults[3];
static int HeldResultCount = 0;

// 1 while the board holds the predicted move of a ponder search.
static bool PredictedPosition() { return PonderSearch && !FindingPonderMove; }

static void AnnounceNow(const char* text) {
  if (BookLearningPending()) LearnBookGame(2);
  if (!UciMode) {
    std::printf("%s\n", text);
    std::fflush(stdout);
  }
}

static void Announce(const char* text) {
  if (!PredictedPosition()) {
    AnnounceNow(text);
  } else if (HeldResultCount < 3) {
    HeldResults[HeldResultCount++] = text;
  }
}

void AnnounceHeldResults() {
  const int count = HeldResultCount;
  HeldResultCount = 0;
  for (int i = 0; i < count; i++) AnnounceNow(HeldResults[i]);
}

// Exchange sort of MoveStack[first, end) by Score, highest first.
static void ExchangeSort(int first, int end) {
  for (int p = first; p < end; p++)
    for (int q = p + 1; q < end; q++)
      if (MoveStack[q].Score > MoveStack[p].Score) std::swap(MoveStack[p], MoveStack[q]);
}

static bool InSearchMoves(Move m) {
  for (int i = 0; i < SearchMoveCount; i++)
    if (Move(SearchMoves[i]) == m) return true;
  return false;
}

// Keeps the legal moves of MoveStack[0, generated) from index 0; returns
// their number.
static int LegalityPass(int generated, bool useSearchMoves) {
  ThreadBoard& b = thread_board;
  const int s = b.SideToMove;
  int k = 0, recaptures = 0;
  ExpectedBestMove = 0;
  for (int i = 0; i < generated && k < MAX_ROOT_MOVES; i++) {
    const MoveEntry e = MoveStack[i];
    const Move m = e.Move;
    // 1. Empty words and moves outside the "searchmoves" list.
    if (m == 0) continue;
    if (useSearchMoves && !InSearchMoves(m)) continue;
    // 2. Make it; refresh the age of the entry after the move.
    make_move(m, 1);
    {
      int a = -MATE, bt = MATE, mv = 0, have = 0;
      ProbeRootHash(&a, &bt, &mv, &have);
    }
    // 3. Illegal: the mover's king can be taken.
    if (IsSquareAttacked(b.SideToMove, b.KingSquare[s])) {
      unmake_move();
      continue;
    }
    // 4. The only recapture is the expected best move.
    if (GamePly > 1) {
      const Move last = GameHistory[GamePly - 2].Move;
      if (MOVE_CAPTURED(last) != NO_PIECE && MOVE_TO(last) == MOVE_TO(m) && e.Score > 0) {
        recaptures++;
        ExpectedBestMove = m;
      }
    }
    // 5. Check flag; keep the entry.
    RootGivesCheck[k] = IsSquareAttacked(s, b.KingSquare[1 - s]);
    unmake_move();
    if (k > 0) RootScores[k] = 0;
    MoveStack[k] = e;
    k++;
  }
  if (recaptures != 1) ExpectedBestMove = 0;
  return k;
}

// The first thinking line of a search is due once the table has named a
// move for the root: the drivers print it after the tablebase filter.
static bool FirstLineDue = false;

void PrintFirstThinkingLine() {
  if (!FirstLineDue) return;
  FirstLineDue = false;
  if (UciMode && MultiPV < 2) PrintUciInfo(1, 3, 1);
  else if (UciMode) PrintUciMultiPV(0, 3);
  else PrintThinkingNow(1);
  std::fflush(stdout);
}

int GenerateRootMoves() {
  ThreadBoard& b = thread_board;
  const int s = b.SideToMove, o = 1 - s;
  // 1. Game-end announcements.
  HeldResultCount = 0;
  FirstLineDue = false;
  {
    const bool noPawnsW = b.PieceBB[PAWN][WHITE] == 0, noPawnsB = b.PieceBB[PAWN][BLACK] == 0;
    if ((b.Material[BLACK] == 0 && b.Material[WHITE] <= 300 && noPawnsW) ||
        (b.Material[WHITE] == 0 && b.Material[BLACK] <= 300 && noPawnsB))
      Announce("1/2-1/2 {Draw by insufficient material}");
    if (IsRepetitionDraw()) Announce("1/2-1/2 {Draw by repetition}");
    if (GamePly > 0 && GameHistory[GamePly - 1].Rule50 >= 100) Announce("1/2-1/2 {Draw by the 50-moves rule}");
  }
  // 2. Starting score and the hash move.
  RootScores[0] = LastScoreSide == ComputerSide ? LastScore : -LastScore;
  MoveCount = 0;
  Ply = 0;
  int hashMove = 0;
  {
    int a = -MATE, bt = MATE, mv = 0, have = 0;
    if (ProbeRootHash(&a, &bt, &mv, &have)) {
      hashMove = mv;
      if (have) RootScores[0] = a;
    }
  }
  // 3. Root record.
  Iteration = 10;
  PlyInfo& root = SearchStack[0];
  root.InCheck = IsSquareAttacked(o, b.KingSquare[s]);
  root.StaticEval = Evaluate();
  root.Attacks[WHITE] = root.Attacks[BLACK] = 0;
  // 4. Staged generation.
  if (root.InCheck) {
    int stage = EvasionStage(STAGE_START);
    while (stage != STAGE_NONE) stage = EvasionStage(stage);
  } else {
    // 4.1 Captures and all promotions.
    GenerateCaptures(b.Pieces[o]);
    const int up = s == WHITE ? 8 : -8;
    uint64_t pawns = b.PieceBB[PAWN][s] & (s == WHITE ? 0x00ff000000000000ull : 0x000000000000ff00ull);
    while (pawns) {
      const int from = PopLowestBit(&pawns), to = from + up;
      if (b.Board[to] != NO_PIECE) continue;
      static const int order[4] = {QUEEN, ROOK, KNIGHT, BISHOP};
      for (int promo : order) {
        MoveEntry& e = MoveStack[MoveCount];
        e.Move = MOVE_MAKE(from, to, PAWN, NO_PIECE, promo);
        e.SeeFlag = StaticExchangeSafe(to, from, PAWN, NO_PIECE, promo) ? SEE_SAFE : SEE_LOSING;
        e.Score = CaptureMoveScore(e.Move, &e.SeeFlag);
        MoveCount++;
      }
    }
    ExchangeSort(0, MoveCount);
    // 4.2-4.3 Killers.
    root.TriedCount = 0;
    const Move killers[2] = {Move(root.Killers[0][s]), Move(root.Killers[1][s])};
    for (Move k : killers) {
      if (!k) continue;
      const int before = MoveCount;
      AddKillerMove(k);
      if (MoveCount > before) root.TriedMoves[root.TriedCount++] = k;
    }
    // 4.4 Quiet moves without the killers.
    const int quietStart = MoveCount;
    GenerateQuietMoves(1);
    int w = quietStart;
    for (int i = quietStart; i < MoveCount; i++) {
      const Move m = MoveStack[i].Move;
      if (m == 0 || m == killers[0] || m == killers[1]) continue;
      MoveStack[w++] = MoveStack[i];
    }
    MoveCount = w;
    ExchangeSort(quietStart, MoveCount);
  }
  // 5-6. Legality pass; a "searchmoves" list naming no legal move is ignored.
  const int generated = MoveCount;
  int k = LegalityPass(generated, SearchMoveCount > 0);
  if (k == 0 && SearchMoveCount > 0) k = LegalityPass(generated, false);
  MoveCount = k;
  // 7. The hash move goes first.
  if (hashMove) {
    for (int i = 1; i < k; i++) {
      if (MoveStack[i].Move == Move(hashMove)) {
        const int32_t startScore = RootScores[0];
        MoveRootEntry(i, 0);
        for (int j = 0; j <= i; j++) RootScores[j] = 0;
        RootScores[0] = startScore;
        break;
      }
    }
    if (k > 0) {
      Iteration = 0;
      SelDepth = 0;
      RootMoveIndex = 0;
      FirstLineDue = true;
      return 0;
    }
  }
  // 8. Moves without a hash move.
  if (k > 0) return 0;
  // 9. No legal move: mate or stalemate (not yet a result in a predicted
  //    position: the real search after a ponder hit announces it).
  if (PredictedPosition()) return 1;
  if (BookLearningPending()) LearnBookGame(2);
  if (UciMode) return 1;
  if (root.InCheck) std::printf("%s\n", s == BLACK ? "1-0 {White mates}" : "0-1 {Black mates}");
  else std::printf("1/2-1/2 {Stalemate}\n");
  std::fflush(stdout);
  return 1;
}
