// Static exchange test (a yes/no answer in whole pawns) and capture ordering.
#include "board/see.h"

#include "board/attacks.h"
#include "board/position.h"
#include "board/search_stack.h"

// Least valuable man of colour in set, by kind pawn, knight, bishop, rook,
// queen, king and the lowest square within a kind; -1 when none. The code
// goes to *code.
static int LeastValuable(uint64_t set, int colour, int* code) {
  static const int kOrder[6] = {PAWN, KNIGHT, BISHOP, ROOK, QUEEN, KING};
  if (!(set & thread_board.Pieces[colour])) return -1;  // the common answer, without the scan
  for (int k : kOrder) {
    uint64_t men = set & thread_board.PieceBB[k][colour];
    if (men) {
      *code = k;
      return LowestBit(men);
    }
  }
  return -1;
}

int ExchangeSafeFor(int own, int to, int from, int piece, int captured, int promotion) {
  const ThreadBoard& b = thread_board;
  const int enemy = 1 - own;

  // 1. Under-promotions always count as losing; a queen promotion gains 8.
  int gain, p;
  if (promotion != NO_PIECE) {
    if (promotion != QUEEN) return 0;
    gain = SeeValue[captured] + 8;
    p = 9;
  } else {
    gain = SeeValue[captured];
    p = SeeValue[piece];
  }
  // 2. An equal or better trade.
  if (gain >= p) return 1;

  // 3. Early answers from the cheap attackers of the square.
  // The slider lookups wait until the pawn and knight answers are known.
  const int diff = p - gain;
  const uint64_t fromBB = Bit(from);
  const uint64_t enemyPawns = PawnAttacks[own][to] & b.PieceBB[PAWN][enemy];
  if (diff > 1 && enemyPawns) return 0;
  const uint64_t knights = KnightAttacks[to] & (b.PieceBB[KNIGHT][WHITE] | b.PieceBB[KNIGHT][BLACK]);
  if (diff > 3 && (knights & b.PieceBB[KNIGHT][enemy])) return 0;

  // Most exchanges are settled by who could take part at all: the leapers
  // that attack the square and the sliders on its lines, whatever stands
  // between. With no enemy man among them nothing can take back.
  const uint64_t ownPawns = PawnAttacks[enemy][to] & b.PieceBB[PAWN][own];
  const uint64_t leapers =
      enemyPawns | ownPawns | knights | (KingAttacks[to] & (b.PieceBB[KING][WHITE] | b.PieceBB[KING][BLACK]));
  const uint64_t diagonal = BishopPseudoAttacks[to] & b.BishopsQueens;
  const uint64_t straight = RookPseudoAttacks[to] & b.RooksQueens;
  const uint64_t party = (leapers | diagonal | straight) & ~fromBB;
  const uint64_t enemyParty = party & b.Pieces[enemy];
  if (!enemyParty) return 1;
  // With no own man among them the moving man is lost to the first enemy
  // capture, so the move loses exactly when an enemy man attacks the square:
  // a leaper, or a slider with nothing but the moving man between.
  if (!(party & b.Pieces[own])) {
    if (enemyParty & leapers) return 0;
    const uint64_t blockers = b.AllPieces & ~(fromBB | Bit(to));
    for (uint64_t s = enemyParty; s;)
      if (!(InBetween[to][PopLowestBit(&s)] & blockers)) return 0;
    return 1;
  }
  const uint64_t bishopAtt = diagonal ? BishopAttacks(to, b.AllPieces) & diagonal : 0;
  if (diff > 3 && (bishopAtt & b.PieceBB[BISHOP][enemy])) return 0;
  const uint64_t rookAtt = straight ? RookAttacks(to, b.AllPieces) & straight : 0;
  if (diff > 5 && (rookAtt & b.PieceBB[ROOK][enemy])) return 0;
  if (p < 9 && gain > 0 && ownPawns) return 1;

  // 4. Every attacker of both colours, the moving man excluded, with the
  // slider behind it.
  uint64_t a = (leapers | bishopAtt | rookAtt) & ~(fromBB | Bit(to));
  a = AddXrayAttackers(a, from, Direction[to][from]);

  // 5. The moving man is assumed lost.
  int balance = gain - p;
  if (!a) return 1;

  // 6. Alternate recaptures, cheapest man first.
  for (;;) {
    int code;
    int sq = LeastValuable(a, enemy, &code);
    if (sq < 0) return 1;
    a &= ~Bit(sq);
    if (code != KNIGHT && code != KING) a = AddXrayAttackers(a, sq, Direction[to][sq]);
    balance += SeeValue[code];
    if (balance < 0) return 0;

    sq = LeastValuable(a, own, &code);
    if (sq < 0) return 0;
    if (code == KING) {
      // The enemy king made the last capture: the own king's attack on the
      // square shows that capture to be impossible.
      if (balance > 100) return 1;
      a &= ~Bit(sq);
    } else {
      a &= ~Bit(sq);
      if (code != KNIGHT) a = AddXrayAttackers(a, sq, Direction[to][sq]);
    }
    balance -= SeeValue[code];
    if (balance >= 0) return 1;
  }
}

int CaptureMoveScore(Move move, int32_t* seeFlag) { return CaptureScoreOf(move, seeFlag); }
