// The fast tests (check, pin, legality) and the special generators (evasions,
// quiet checks) against making each move and looking at the kings, on every
// node of small perft trees.
#include <gtest/gtest.h>
#include <algorithm>
#include <set>
#include <string>
#include <vector>
#include "board/attack_tests.h"
#include "board/attacks.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board_fixture.h"

namespace {

const char* kPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
    "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ -",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -",
    "8/ppp3p1/8/8/3p4/5Q2/1ppp2K1/brk4n w - -",
    "3R4/8/q4k2/2B5/1NK5/3b4/8/8 w - -",
    "2Nq4/2K5/1b6/8/7R/3k4/7P/8 w - -",
    "5R2/2P5/8/4k3/8/3rK2r/8/8 w - -",
    "8/8/8/1k6/3Pp3/8/8/4KQ2 b - d3",
    "1b1k4/8/8/1rPpK3/8/8/8/8 w - d6",
    "rnbqk1nr/bb3p1p/1q2r3/2pPp3/3P4/7P/1PP1NpPP/R1BQKBNR w KQkq c6",
    "r2r3k/p7/3p4/8/8/P6P/8/R3K2R b KQ -",
    "4k3/8/8/2KPp2r/8/8/8/8 w - e6",
    "8/8/3k4/8/2Pp4/8/8/3K4 b - c3",
    "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -",
    "4k3/1P6/8/8/8/8/6p1/4K2R w K -",
};

#ifdef NDEBUG
constexpr int kDepth = 3;
#else
constexpr int kDepth = 2;  // the sanitizer build runs the same walk shallower
#endif

bool IsCastling(Move m) {
  int df = FileOf(MOVE_TO(m)) - FileOf(MOVE_FROM(m));
  return MOVE_PIECE(m) == KING && (df == 2 || df == -2);
}

bool IsEnPassant(Move m) {
  return MOVE_PIECE(m) == PAWN && MOVE_CAPTURED(m) == NO_PIECE && FileOf(MOVE_FROM(m)) != FileOf(MOVE_TO(m));
}

// Pinned by walking from every enemy slider to the own king.
bool NaivePinned(int sq) {
  const ThreadBoard& b = thread_board;
  int s = b.SideToMove, k = b.KingSquare[s];
  uint64_t sliders = b.Pieces[1 - s] & (b.RooksQueens | b.BishopsQueens);
  while (sliders) {
    int x = PopLowestBit(&sliders);
    int d = Direction[k][x];
    if (d == 0) continue;
    bool straight = d == 1 || d == -1 || d == 8 || d == -8;
    if (straight ? !MovesStraight(b.Board[x]) : !MovesDiagonally(b.Board[x])) continue;
    uint64_t between = InBetween[x][k] & ~Bit(x);
    if ((between & b.AllPieces) == Bit(sq)) return true;
  }
  return false;
}

struct Stats {
  long nodes = 0, evasionNodes = 0, quietCheckNodes = 0;
};

// The line from the root to the current node, for failure messages.
std::string root;
std::vector<Move> line;

std::string Where() {
  std::string w = root;
  for (Move m : line) {
    w.push_back(' ');
    w.append(fixture::Str(m));
  }
  return w;
}

// Reports a disagreement once per node and kind.
#define AGREE(cond, what, m) \
  do { if (!(cond)) ADD_FAILURE() << what << " " << fixture::Str(m) << " at " << Where(); } while (0)

void CheckNode(Stats* st) {
  ThreadBoard& b = thread_board;
  int side = b.SideToMove, king = b.KingSquare[side], enemyKing = b.KingSquare[1 - side];
  bool inCheck = IsSquareAttacked(1 - side, king);
  st->nodes++;

  // Pseudo-legal moves and their outcome on the board.
  int start = MoveCount;
  GenerateCaptures(b.Pieces[1 - side]);
  GeneratePromotions();
  const int quietStart = MoveCount;
  GenerateQuietMoves(1);
  std::vector<Move> pseudo;
  for (int i = start; i < MoveCount; i++) pseudo.push_back(MoveStack[i].Move);
  // The quiet generator's flag and score are those of the one-move routines.
  for (int i = quietStart; i < MoveCount; i++) {
    const MoveEntry e = MoveStack[i];
    AGREE(e.SeeFlag == MoveSeeFlag(e.Move), "quiet SeeFlag", e.Move);
    AGREE(e.Score == QuietMoveScore(e.Move, 1, e.SeeFlag), "quiet score", e.Move);
  }
  MoveCount = start;
  CheckInfo checkInfo;
  ComputeCheckInfo(checkInfo);

  std::set<Move> legal, quietChecks;
  for (Move m : pseudo) {
    if (MOVE_CAPTURED(m) == KING) return;  // not a position of a legal game
    int seeFlag = MoveSeeFlag(m);
    int fast = GivesCheck(m);
    AGREE(GivesCheckWith(checkInfo, m) == fast, "GivesCheckWith", m);
    int illegalFast = IsIllegalMove(m);
    int breaks = MOVE_PIECE(m) == KING ? -1 : BreaksPin(m);
    if (breaks >= 0) AGREE(BreaksPinWith(checkInfo, m) == breaks, "BreaksPinWith", m);
    make_move(m, 1);
    bool illegal = IsSquareAttacked(b.SideToMove, b.KingSquare[side]);
    // A king never checks: a king step next to the other king is only illegal.
    bool check = (AttackersOfSquare(side, enemyKing) & ~b.PieceBB[KING][side]) != 0;
    unmake_move();
    if (!illegal && !(inCheck && IsCastling(m))) legal.insert(m);
    if (!illegal) AGREE(fast == (check ? 1 : 0), "GivesCheck", m);
    if (!inCheck && !IsEnPassant(m) && !IsCastling(m)) {
      AGREE(illegalFast == (illegal ? 1 : 0), "IsIllegalMove", m);
      if (breaks >= 0) AGREE(breaks == (illegal ? 1 : 0), "BreaksPin", m);
    }
    if (check && MOVE_CAPTURED(m) == NO_PIECE && MOVE_PROMOTION(m) == NO_PIECE && !IsEnPassant(m) &&
        seeFlag != SEE_LOSING)
      quietChecks.insert(m);
  }

  // The legal list agrees with make-and-test.
  GenerateLegalMoves(start);
  std::set<Move> listed;
  for (int i = start; i < MoveCount; i++) listed.insert(MoveStack[i].Move);
  MoveCount = start;
  if (listed != legal) ADD_FAILURE() << "GenerateLegalMoves at " << Where();

  // Pins of every own man.
  uint64_t men = b.Pieces[side] & ~Bit(king);
  while (men) {
    int sq = PopLowestBit(&men);
    if (IsPinned(sq) != (NaivePinned(sq) ? 1 : 0)) ADD_FAILURE() << "IsPinned " << sq << " at " << Where();
  }

  if (inCheck) {
    // Evasions: exactly the legal moves, each once; all legal but en passant.
    st->evasionNodes++;
    GenerateEvasions();
    std::vector<Move> ev;
    for (int i = start; i < MoveCount; i++) ev.push_back(MoveStack[i].Move);
    MoveCount = start;
    std::set<Move> evLegal;
    for (Move m : ev) {
      make_move(m, 1);
      bool illegal = IsSquareAttacked(b.SideToMove, b.KingSquare[side]);
      unmake_move();
      if (!IsEnPassant(m)) AGREE(!illegal, "illegal evasion", m);
      if (!illegal) evLegal.insert(m);
    }
    if (std::set<Move>(ev.begin(), ev.end()).size() != ev.size()) ADD_FAILURE() << "duplicate evasion at " << Where();
    EXPECT_EQ(evLegal, legal) << "evasions at " << Where();
  } else {
    // Quiet checks: the quiet moves that check on the board and do not lose
    // material by exchange, each once.
    st->quietCheckNodes++;
    GenerateQuietChecks(1);
    std::vector<Move> qc;
    for (int i = start; i < MoveCount; i++) {
      qc.push_back(MoveStack[i].Move);
      AGREE(MoveStack[i].SeeFlag == SEE_SAFE, "quiet check flag", MoveStack[i].Move);
    }
    MoveCount = start;
    std::set<Move> qcSet(qc.begin(), qc.end());
    if (qcSet.size() != qc.size()) ADD_FAILURE() << "duplicate quiet check at " << Where();
    if (qcSet != quietChecks) {
      EXPECT_EQ(qcSet, quietChecks) << "quiet checks at " << Where();
    }
  }
}

void Walk(int depth, Stats* st) {
  CheckNode(st);
  if (depth == 0 || ::testing::Test::HasFailure()) return;
  int start = MoveCount;
  GenerateLegalMoves(start);
  int end = MoveCount;
  for (int i = start; i < end; i++) {
    Move m = MoveStack[i].Move;
    make_move(m, 1);
    MoveCount = end;
    line.push_back(m);
    Walk(depth - 1, st);
    line.pop_back();
    unmake_move();
  }
  MoveCount = start;
}

TEST(TreeConsistency, FastTestsAndSpecialGeneratorsAgreeWithTheBoard) {
  Stats st;
  for (const char* fen : kPositions) {
    fixture::SetFen(fen);
    fixture::ResetOrderingState();
    root = fen;
    Walk(kDepth, &st);
    if (HasFailure()) break;
  }
  // The walk must really have met both kinds of node.
  EXPECT_GT(st.evasionNodes, 100);
  EXPECT_GT(st.quietCheckNodes, 1000);
}

}  // namespace
