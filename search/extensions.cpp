// Extensions of the moves searched and the singular tests of the hash move.
#include "search/extensions.h"

#include "board/attack_tests.h"
#include "board/attacks.h"
#include "board/position.h"
#include "board/search_stack.h"
#include "board/see.h"
#include "search/picker.h"

int32_t SingularSearch = 0;

// Exchange units by piece code (king 200).
static constexpr int SeeUnits[8] = {0, 200, 3, 1, 0, 5, 3, 9};

// The least valuable attacker of colour c in set a (pawn, knight, bishop,
// rook, queen, king; lowest square within a kind), or -1.
static int LeastAttacker(uint64_t a, int c, int& piece) {
  // Kinds in rising exchange value, so the first kind present in the set is the cheapest; within a
  // kind the lowest set square is taken.
  static const int order[6] = {PAWN, KNIGHT, BISHOP, ROOK, QUEEN, KING};
  for (int p : order) {
    uint64_t s = a & thread_board.PieceBB[p][c];
    if (s) {
      piece = p;
      return LowestBit(s);
    }
  }
  return -1;
}

// Answers 1 at once when the victim is worth more than the capturer, e.g. pawn (1) takes knight
// (3). Otherwise a cheap enemy guard rules it out, and failing that the whole exchange on the
// square is played out in units.
int SeeNotLosing(int to, int from, int piece, int captured) {
  const ThreadBoard& b = thread_board;
  const int own = b.SideToMove, enemy = 1 - own;
  const int gain = SeeUnits[captured], P = SeeUnits[piece];
  if (gain > P) return 1;
  const int diff = P - gain;
  // Knight (3) takes pawn (1): diff is 2 > 1, so one enemy pawn guarding the square is enough to
  // answer 0.
  if (diff > 1 && (PawnAttacks[own][to] & b.PieceBB[PAWN][enemy])) return 0;
  if (diff > 3 && (KnightAttacks[to] & b.PieceBB[KNIGHT][enemy])) return 0;
  const uint64_t bishopAtt = DiagonalAttackersOf(to);
  if (diff > 3 && (bishopAtt & b.PieceBB[BISHOP][enemy])) return 0;
  const uint64_t rookAtt = StraightAttackersOf(to);
  if (diff > 5 && (rookAtt & b.PieceBB[ROOK][enemy])) return 0;
  uint64_t a = (PawnAttacks[own][to] & b.PieceBB[PAWN][enemy]) | (PawnAttacks[enemy][to] & b.PieceBB[PAWN][own]) |
               (KnightAttacks[to] & (b.PieceBB[KNIGHT][0] | b.PieceBB[KNIGHT][1])) | bishopAtt | rookAtt |
               (KingAttacks[to] & (b.PieceBB[KING][0] | b.PieceBB[KING][1]));
  // The mover and the victim leave the set, and sliders standing behind the mover on its line join
  // it.
  a &= ~(Bit(from) | Bit(to));
  a = AddXrayAttackers(a, from, Direction[to][from]);
  // Balance starts as if the mover were already lost. Each enemy capture adds that capturer's
  // units and each own recapture subtracts its own, and the loop returns as soon as the sign
  // decides.
  int balance = gain - P;
  if (!a) return 1;
  for (;;) {
    int p = 0;
    int sq = LeastAttacker(a, enemy, p);
    if (sq < 0) return 1;
    a &= ~Bit(sq);
    // Knights and kings uncover no slider, so only other capturers add the x-ray attackers behind
    // them.
    if (p != KNIGHT && p != KING) a = AddXrayAttackers(a, sq, Direction[to][sq]);
    balance += SeeUnits[p];
    if (balance < 0) return 0;
    sq = LeastAttacker(a, own, p);
    if (sq < 0) return 0;
    if (p == KING && balance > 100) return 1;
    a &= ~Bit(sq);
    if (p != KNIGHT && p != KING) a = AddXrayAttackers(a, sq, Direction[to][sq]);
    balance -= SeeUnits[p];
    if (balance >= 0) return 1;
  }
}

