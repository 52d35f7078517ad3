// Endgames with known results (dead draws, king and pawn endings, blockades,
// edge traps, rook against pawns, queen against a far-advanced pawn, the
// wrong rook's-pawn bishop), the bitbase probes, and the drawish scaling of
// endings that are hard to win.
#include "eval/endgame.h"

#include "board/attacks.h"
#include "board/position.h"
#include "board/search_stack.h"
#include "eval/bitbases.h"
#include "eval/evaluate.h"
#include "eval/material.h"
#include "eval/params.h"
#include "eval/setup_tables.h"
#include "eval/squares.h"
#include "eval/wrap32.h"

namespace {

// clang-format off
const int32_t KingEdgeBonus[64] = {
    100, 96, 93, 90, 90, 93, 96, 100,
     96, 80, 70, 60, 60, 70, 80,  96,
     93, 70, 60, 50, 50, 60, 70,  93,
     90, 60, 50, 40, 40, 50, 60,  90,
     90, 60, 50, 40, 40, 50, 60,  90,
     93, 70, 60, 50, 50, 60, 70,  93,
     96, 80, 70, 60, 60, 70, 80,  96,
    100, 96, 93, 90, 90, 93, 96, 100};
// clang-format on

int AbsI(int v) { return v < 0 ? -v : v; }
// True only when exactly one bit is set. set & (set - 1) clears the lowest bit, so 0b1000 & 0b0111
// gives 0 and the set is single. An empty set fails the first test.
bool Single(uint64_t set) { return set && !(set & (set - 1)); }
bool IsLight(int sq) { return (LightSquares >> sq) & 1; }

// Rank counted from the colour's own back rank, 0..7. For Black, square a8 (rank 7) gives 0 and a2
// gives 6.
int RelRank(int colour, int sq) { return colour == WHITE ? RankOf(sq) : 7 - RankOf(sq); }

// Is sq attacked by `colour` over the occupancy occ?
bool Attacked(int colour, int sq, uint64_t occ) {
  const ThreadBoard& b = thread_board;
  // A pawn of colour that attacks sq stands where a pawn of the other colour on sq would capture,
  // so the other colour's pattern is looked up from sq.
  if (PawnAttacks[colour ^ 1][sq] & b.PieceBB[PAWN][colour]) return true;
  if (KnightAttacks[sq] & b.PieceBB[KNIGHT][colour]) return true;
  if (KingAttacks[sq] & b.PieceBB[KING][colour]) return true;
  // Sliders are traced over occ rather than the board's own occupancy, so a caller can pass an
  // occupancy with pieces removed. Queens are counted on both the rook and the bishop lines.
  if (RookAttacks(sq, occ) & (b.PieceBB[ROOK][colour] | b.PieceBB[QUEEN][colour])) return true;
  if (BishopAttacks(sq, occ) & (b.PieceBB[BISHOP][colour] | b.PieceBB[QUEEN][colour])) return true;
  return false;
}

// Unstoppable pawn of `colour` on sq: the king-and-pawn test with its own king
// and the other king.
bool Unstoppable(int colour, int sq) {
  const ThreadBoard& b = thread_board;
  // KPK convention: stm 0 means the pawn's own side moves. All three squares are turned to White's
  // view, and ProbeKPK may clear SideIndependent when the answer depends on the mover.
  int stm = b.SideToMove == colour ? 0 : 1;
  return ProbeKPK(stm, AsWhite(colour, sq), AsWhite(colour, b.KingSquare[colour]), AsWhite(colour, b.KingSquare[colour ^ 1]),
                  &thread_eval_info.SideIndependent) != 0;
}

int MajorUnits(int colour) {
  // A queen counts as two rooks, so equal values mean like heavy material. For example, queen plus
  // rook gives 3, and so do three rooks.
  return PopCount(thread_board.PieceBB[ROOK][colour]) + 2 * PopCount(thread_board.PieceBB[QUEEN][colour]);
}
int Minors(int colour) {
  return PopCount(thread_board.PieceBB[KNIGHT][colour] | thread_board.PieceBB[BISHOP][colour]);
}

// The en-passant target square of the last move, -1 when there is none.
int EnPassantSquare() {
  // With no history there is no last move and so no target.
  if (GamePly <= 0) return -1;
  Move m = GameHistory[GamePly - 1].Move;
  // Only a pawn move of 16 squares (two ranks on one file) creates a target.
  if (MOVE_PIECE(m) != PAWN || AbsI(MOVE_TO(m) - MOVE_FROM(m)) != 16) return -1;
  // The target is the square passed over, the midpoint. For example, e2 (12) to e4 (28) gives 20,
  // which is e3.
  return (MOVE_FROM(m) + MOVE_TO(m)) / 2;
}

// Rule 4: a lone passed pawn of D blocked by A's king; A's own runners decide.
bool BlockedLonePasser(int D, int* score) {
  const ThreadBoard& b = thread_board;
  const int A = D ^ 1;
  const uint64_t dPawns = b.PieceBB[PAWN][D];
  // D must have exactly one pawn; otherwise the rule does not apply.
  if (!Single(dPawns)) return false;
  int p = LowestBit(dPawns);
  // The pawn must be passed: no pawn of A may stand in its passed-pawn mask.
  if (b.PieceBB[PAWN][A] & PassedPawnMask[D][p]) return false;
  uint64_t ahead = D == WHITE ? FileAheadWhite[p] : FileAheadBlack[p];
  // A's king must stand somewhere on the file ahead of the pawn, blocking it.
  if (!(ahead & Bit(b.KingSquare[A]))) return false;
  // The score starts at minus the base. Every A pawn adds the rank-0 entry, and every runner adds
  // a further bonus for its relative rank.
  int32_t v = Sub32(0, PawnEndingBase);
  bool found = false;
  for (uint64_t set = b.PieceBB[PAWN][A]; set;) {
    int q = PopLowestBit(&set);
    AddTo(v, PawnEndingRank[0]);
    uint64_t front = A == WHITE ? FileAheadWhite[q] : FileAheadBlack[q];
    // An A pawn is a runner only when no D pawn can stop it, nothing of A stands ahead of it on
    // its file, and the KPK test says it queens against the lone king.
    if (!(dPawns & PassedPawnMask[A][q]) && !(front & b.Pieces[A]) && Unstoppable(A, q)) {
      AddTo(v, PawnEndingRank[RelRank(A, q)]);
      found = true;
    }
  }
  // Without a runner the rule gives no final answer and the caller goes on.
  if (!found) return false;
  // The bounded score is A's view. The next line negates it when D is to move, so *score is from
  // the mover's side.
  int32_t r = BoundEvalScore(Add32(v, PawnEndingOffset));
  *score = b.SideToMove == A ? r : Sub32(0, r);
  return true;
}

// Rule 5.1: two connected pawns on the bishop's colour against the other
// bishop, held by a blockade.
bool OppositeBishopBlockade(int P) {
  const ThreadBoard& b = thread_board;
  EvalInfo& ei = thread_eval_info;
  const int D = P ^ 1;
  uint64_t pawns = b.PieceBB[PAWN][P];
  // Exactly two pawns for P and none for D.
  if (PopCount(pawns) != 2 || b.PieceBB[PAWN][D]) return false;
  // Exactly one bishop on each side; any other minor material leaves the rule.
  if (!Single(b.PieceBB[BISHOP][P]) || !Single(b.PieceBB[BISHOP][D])) return false;
  int pb = LowestBit(b.PieceBB[BISHOP][P]), db = LowestBit(b.PieceBB[BISHOP][D]);
  // The bishops must stand on squares of different colours.
  if (IsLight(pb) == IsLight(db)) return false;
  int p1 = LowestBit(pawns), p2 = HighestBit(pawns);
  // Both pawns must stand on the colour of P's own bishop, so the defending bishop cannot attack
  // them.
  if (IsLight(p1) != IsLight(pb) || IsLight(p2) != IsLight(pb)) return false;
  // The front pawn is the more advanced one: for White the higher square index, for Black the
  // lower.
  int front = P == WHITE ? p2 : p1, rear = P == WHITE ? p1 : p2;
  // The pawns must be staggered on neighbouring files, the front one a rank ahead. For example,
  // White d4 and e5: e5 has relative rank 4 and d4 has 3.
  if (RelRank(P, front) != RelRank(P, rear) + 1 || AbsI(FileOf(front) - FileOf(rear)) != 1) return false;
  const int step = P == WHITE ? 8 : -8;
  // The stop squares are the squares directly in front of each pawn.
  const int frontStop = front + step, rearStop = rear + step;
  const int dk = b.KingSquare[D];
  // The defending bishop's own square is added, so a bishop standing on a stop square also counts
  // as covering it.
  const uint64_t bishopReach = BishopAttacks(db, b.AllPieces) | Bit(db);
  bool pattern = false;
  // With the pawns on the a/b or g/h files, the king on the rear pawn's stop square holds without
  // the bishop's help.
  if (((FileOf(front) == 0 && FileOf(rear) == 1) || (FileOf(front) == 7 && FileOf(rear) == 6)) && dk == rearStop)
    pattern = true;
  // Otherwise the king blocks one stop square and the bishop must reach the other.
  if (dk == frontStop && (bishopReach & Bit(rearStop))) pattern = true;
  if (dk == rearStop && (bishopReach & Bit(frontStop))) pattern = true;
  if (!pattern) return false;
  // The result depends on who moves (see the next line), so it cannot be shared with the other
  // side to move.
  ei.SideIndependent = 0;
  // The blockade holds unless P is to move and its king stands next to the defending bishop, which
  // it could then take.
  return b.SideToMove == D || !(KingAttacks[b.KingSquare[P]] & Bit(db));
}

// Rule 6: the king of S boxed in at the edge; 1 with *score set when S is
// stalemated or mated.
bool EdgeTrap(int S, int* score) {
  const ThreadBoard& b = thread_board;
  EvalInfo& ei = thread_eval_info;
  const int O = S ^ 1;
  const int ks = b.KingSquare[S], ko = b.KingSquare[O];
  // Bare: S has nothing but its king.
  bool bare = b.Pieces[S] == Bit(ks);
  if (!bare) {
    // Otherwise S may have pawns but no pieces, and every pawn must be unable to move.
    if (b.PieceMaterial[S] != 0) return false;
    // Every pawn must be stuck: blocked in front and without a capture.
    int ep = EnPassantSquare();
    // The en-passant square is a capture target only when S is to move, since only then could S
    // take on it.
    uint64_t targets = b.Pieces[O] | (ep >= 0 && b.SideToMove == S ? Bit(ep) : 0);
    for (uint64_t set = b.PieceBB[PAWN][S]; set;) {
      int p = PopLowestBit(&set);
      int ahead = S == WHITE ? p + 8 : p - 8;
      // An empty square ahead gives the pawn a push, so S is not boxed in.
      if (!(b.AllPieces & Bit(ahead))) return false;
      // A possible capture, en passant included, also frees S.
      if (PawnAttacks[S][p] & targets) return false;
    }
  }
  // EdgeOpposition holds one bitboard per square of S's king, read with the bit order reversed (63
  // - ko). Kings outside its pattern leave the rule.
  if (!((EdgeOpposition[ks] >> (63 - ko)) & 1)) return false;
  // From here on the answer depends on the side to move.
  ei.SideIndependent = 0;
  // Only with S to move can the position be stalemate or mate right now. With O to move, the rule
  // gives no score.
  if (b.SideToMove != S) return false;
  // Squares next to O's king are left out, as O's king always covers them. S's own pieces are left
  // out too. Any other neighbour that O does not attack is a legal escape.
  for (uint64_t around = KingAttacks[ks] & ~KingAttacks[ko] & ~b.Pieces[S]; around;) {
    int sq = PopLowestBit(&around);
    if (!Attacked(O, sq, b.AllPieces)) return false;
  }
  // No check while S is boxed in is stalemate, scored 0. Check is mate.
  if (!Attacked(O, ks, b.AllPieces)) {
    *score = 0;
  } else {
    *score = Ply - MATE;
    ei.Cacheable = 0;  // the score depends on the search ply
  }
  return true;
}

// Rule 7: a lone rook against pawns of P. Returns true with *score set when
// the result is final, else adds the term (R's view) to *term.
bool RookAgainstPawns(int P, int* score, int32_t* term) {
  const ThreadBoard& b = thread_board;
  EvalInfo& ei = thread_eval_info;
  const int R = P ^ 1;
  // R must have piece material 5 and no pawns, which the rule takes as a lone rook. P must have at
  // least one pawn and no pieces.
  if (b.PieceMaterial[R] != 5 || b.PieceBB[PAWN][R] || b.PieceMaterial[P] != 0 || !b.PieceBB[PAWN][P]) return false;
  ei.SideIndependent = 0;
  const int rook = LowestBit(b.PieceBB[ROOK][R]);
  const int rk = b.KingSquare[R];
  const int n = PopCount(b.PieceBB[PAWN][P]);
  int holds = 0, unstoppable = 0, freePawns = 0;
  // The loop stops after three holding pawns, because three or more all take the same branch. Free
  // and unstoppable pawns are only read when no pawn holds, and in that case the loop runs to the
  // end.
  for (uint64_t set = b.PieceBB[PAWN][P]; set && holds < 3;) {
    int p = PopLowestBit(&set);
    uint64_t front = P == WHITE ? FileAheadWhite[p] : FileAheadBlack[p];
    // A pawn whose path is not touched by R's king counts as free. Only free pawns get the
    // king-and-pawn race test.
    if (!(front & KingAttacks[rk])) {
      freePawns++;
      if (Unstoppable(P, p)) unstoppable++;
    }
    // A probe result of 1 means P holds with this pawn. Results 0 and 2 do not count.
    if ((P == WHITE ? ProbeRookPawnWhite(p, rook) : ProbeRookPawnBlack(p, rook)) == 1) holds++;
  }
  int32_t t = 0;
  // With no holding pawn, the term comes from the pawn count and the race results. A lone pawn
  // gets entry 6. Any unstoppable free pawn zeroes the term. Otherwise entry 7 or 8 is used per
  // pawn, depending on whether any pawn is free.
  if (holds == 0) {
    if (n == 1)
      t = RookVsPawns[6];
    else if (unstoppable)
      t = 0;
    else if (!freePawns)
      t = Mul32(RookVsPawns[7], n);
    else
      t = Mul32(RookVsPawns[8], n);
  } else if (holds == 1) {
    // A single pawn that holds is a draw outright.
    if (n == 1) {
      *score = 0;
      return true;
    }
    // P's least advanced pawn.
    uint64_t pawns = b.PieceBB[PAWN][P];
    // The least advanced pawn is the lowest index for White and the highest for Black.
    int least = P == WHITE ? LowestBit(pawns) : HighestBit(pawns);
    int r = RelRank(P, least);
    // v = [2] - r*[1]/256 - n*[0]/256, where >> 8 divides by 256. For example, r = 3 and n = 2
    // subtract 3*[1] >> 8 and 2*[0] >> 8 from [2].
    int32_t v = Sub32(Sub32(RookVsPawns[2], Mul32(r, RookVsPawns[1]) >> 8), Mul32(RookVsPawns[0], n) >> 8);
    // P's king within one file of that pawn lowers the rook side's score further.
    if (AbsI(FileOf(b.KingSquare[P]) - FileOf(least)) <= 1) SubFrom(v, RookVsPawns[3]);
    v = BoundEvalScore(v);
    *score = b.SideToMove == R ? v : Sub32(0, v);
    return true;
  } else {
    // Two holding pawns, or three or more, give the negative entry 4 or 5.
    t = Sub32(0, holds == 2 ? RookVsPawns[4] : RookVsPawns[5]);
  }
  // The term is kept with Black's gain positive, the sign of the partial score it joins in
  // EvaluateSpecialEndgame. A White rook's term is therefore subtracted.
  if (R == BLACK)
    AddTo(*term, t);
  else
    SubFrom(*term, t);
  return false;
}

// Rule 8: a lone queen against a lone pawn on its seventh rank. Returns true
// (a draw) when the pawn's side holds.
bool QueenAgainstPawn(int Q) {
  const ThreadBoard& b = thread_board;
  EvalInfo& ei = thread_eval_info;
  const int P = Q ^ 1;
  // Q's material must be 900 with a queen present, and P's material must be 100 with a pawn
  // present.
  if (b.Material[Q] != 900 || !b.PieceBB[QUEEN][Q] || b.Material[P] != 100 || !b.PieceBB[PAWN][P]) return false;
  const int pawn = LowestBit(b.PieceBB[PAWN][P]);
  // Normalise to a White queen against a Black pawn on rank 2.
  auto norm = [&](int sq) { return Q == WHITE ? sq : sq ^ 56; };
  // All squares are turned so that Q is White. Squares are flipped with ^ 56, which is its own
  // inverse.
  const int np = norm(pawn), K = norm(b.KingSquare[Q]), k = norm(b.KingSquare[P]);
  // Only a pawn on its seventh rank counts, which is normalised rank index 1, one step from
  // promoting.
  if (RankOf(np) != 1) return false;
  const bool qToMove = b.SideToMove == Q;
  // Ranks become 1..8 so they match square names, while files stay 0..7. Kf <= 2 therefore means
  // files a..c.
  const int Kf = FileOf(K), Kr = RankOf(K) + 1, kf = FileOf(k), kr = RankOf(k) + 1;  // ranks 1..8
  const uint64_t queenAttacks = QueenAttacks(LowestBit(b.PieceBB[QUEEN][Q]), b.AllPieces);
  // queenHits takes a normalised square and maps it back to the real board before testing the
  // queen's attacks.
  auto queenHits = [&](int normSq) { return (queenAttacks >> norm(normSq)) & 1; };
  // Parses a square name: "f1" gives file 5 and rank 0, so square 5.
  auto is = [&](int sq, const char* name) { return sq == (name[1] - '1') * 8 + (name[0] - 'a'); };
  const int pf = FileOf(np);
  // The h-file pawn with the defending king on files f..h near its first rank is drawn when the
  // queen's king is far. With the queen to move, the king needs to be on files a..c or rank 6 or
  // higher; otherwise a..d or rank 5 or higher.
  if (pf == 7 && kf >= 5 && kr <= 2) {
    ei.SideIndependent = 0;
    return Kf <= (qToMove ? 2 : 3) || Kr >= (qToMove ? 6 : 5);
  }
  // The same test, mirrored, for the a-file pawn.
  if (pf == 0 && kf <= 2 && kr <= 2) {
    ei.SideIndependent = 0;
    return Kf >= (qToMove ? 5 : 4) || Kr >= (qToMove ? 6 : 5);
  }
  // For the f-file pawn, the defending king on f1 gets exact bounds that depend on who moves.
  // Other king squares are drawn only when the attacking king is far and the queen does not cover
  // both g1 and g2.
  if (pf == 5 && kf >= 5 && kr <= 2) {
    if (is(k, "f1")) {
      ei.SideIndependent = 0;
      if (!qToMove) return Kf <= 4 || Kr >= 5 || is(K, "e4") || is(K, "f4");
      return Kf <= 2 || Kr >= 6 || is(K, "d5");
    }
    if (Kf <= 3 || Kr >= 5 || is(K, "e4")) return !(queenHits(6) && queenHits(14));  // g1 and g2
    return false;
  }
  // The mirrored tests for the c-file pawn with the king on c1, covering b1 and b2 instead.
  if (pf == 2 && kf <= 2 && kr <= 2) {
    if (is(k, "c1")) {
      ei.SideIndependent = 0;
      if (!qToMove) {
        if (Kf >= 4 || Kr >= 5 || is(K, "d4")) return !(queenHits(1) && queenHits(9));  // b1 and b2
        return false;
      }
      return Kf >= 6 || Kr >= 6 || is(K, "e5") || is(K, "f5");
    }
    return Kf >= 4 || Kr >= 5 || is(K, "d4");
  }
  // Pawns on other files, or other king placements, are not treated as draws here.
  return false;
}

// Rule 9: the wrong rook's-pawn bishop (or no mating material) for X.
void WrongBishop(int X) {
  const ThreadBoard& b = thread_board;
  EvalInfo& ei = thread_eval_info;
  const int O = X ^ 1;
  const uint64_t pawns = b.PieceBB[PAWN][X];
  // The rule applies only with fewer than three pawns and no rook, queen or knight for X.
  if (PopCount(pawns) >= 3 || b.PieceBB[ROOK][X] || b.PieceBB[QUEEN][X] || b.PieceBB[KNIGHT][X]) return;
  const uint64_t bishops = b.PieceBB[BISHOP][X];
  if (!pawns) {
    // Without pawns, bishops on one square colour only (or no bishop) cannot mate.
    if (!(bishops & LightSquares) || !(bishops & DarkSquares)) ei.CannotWin[X] = 1;
    return;
  }
  int corner = -1;
  const int promoRank = X == WHITE ? 56 : 0;
  // If all pawns are on the a-file and no bishop is on the colour of the a-file promotion square
  // (a8 = 56 for White, a1 = 0 for Black), the corner is that square.
  if (!(pawns & ~FileMask(0)) && !(bishops & (IsLight(promoRank) ? LightSquares : DarkSquares))) corner = promoRank;
  // The same check for the h-file, whose corner is 7 squares further.
  if (!(pawns & ~FileMask(7)) && !(bishops & (IsLight(promoRank + 7) ? LightSquares : DarkSquares))) corner = promoRank + 7;
  if (corner < 0) return;
  // The defending king already next to the corner, or on it, draws.
  int d1 = Chebyshev(b.KingSquare[O], corner);
  if (d1 < 2) {
    ei.CannotWin[X] = 1;
    return;
  }
  ei.SideIndependent = 0;
  int d2 = Chebyshev(b.KingSquare[X], corner);
  // The side to move gains a step in the race to the corner. For example, with O to move, d1 = 3
  // and d2 = 3 give d1 = 2, which is less than 3, so the defender arrives first.
  if (b.SideToMove == X)
    d2 -= 1;
  else
    d1 -= 1;
  // If the defender wins the race, only a leading pawn that queens by itself still wins.
  if (d1 < d2) {
    int front = X == WHITE ? HighestBit(pawns) : LowestBit(pawns);
    if (!Unstoppable(X, front)) ei.CannotWin[X] = 1;
  }
}

// Rook and pawn against rook, and the rook/pawn-against-rook shapes of the
// scaling step: the file pattern "O's king on an edge and S's rook next to it".
bool EdgeRookPattern(int S, int O) {
  const ThreadBoard& b = thread_board;
  int k = b.KingSquare[O];
  uint64_t rooks = b.PieceBB[ROOK][S];
  // O's king on an edge file or rank, and a rook of S on the next line inward, counts as the
  // pattern.
  if (FileOf(k) == 0 && (rooks & FileMask(1))) return true;
  if (FileOf(k) == 7 && (rooks & FileMask(6))) return true;
  if (RankOf(k) == 0 && (rooks & RankMask(1))) return true;
  if (RankOf(k) == 7 && (rooks & RankMask(6))) return true;
  return false;
}

}  // namespace

int ProbeKPK(int sideToMove, int pawn, int pawnKing, int defendingKing, int32_t* sideIndependent) {
  // Pawn squares on the first or last rank are not valid indices, so the answer is 0.
  if (pawn < 8 || pawn > 55) return 0;
  // With the pawn's own king on the file ahead, the answer comes from the rule of the square
  // instead. The narrow square is used when the pawn side moves, the wide one when the defender
  // moves, and the pawn wins when the defending king is outside it.
  if (FileAheadWhite[pawn] & Bit(pawnKing)) {
    bool narrow = !(WhitePawnSquare[pawn] & Bit(defendingKing));
    bool wide = !(WhitePawnSquareWide[pawn] & Bit(defendingKing));
    // The two squares give different answers, so the result depends on the side to move.
    if (narrow != wide) *sideIndependent = 0;
    return sideToMove == 0 ? narrow : wide;
  }
  // Otherwise the answer comes from the bitbase. Index bit 0 is the mover, so i ^ 1 is the same
  // position with the other side to move.
  int i = KpkIndex(sideToMove, pawn, pawnKing, defendingKing);
  bool bit = KpkBit(KpkBitbase, i);
  if (bit != KpkBit(KpkBitbase, i ^ 1)) *sideIndependent = 0;
  return bit;
}

int ProbeRookPawnBitbase(int rook, int rookKing, int pawn, int pawnKing) {
  // Pawns on files a..d are mirrored onto h..e by flipping the file bits (^ 7) of all four
  // squares, since only e..h are stored.
  if (FileOf(pawn) < 4) {
    rook ^= 7;
    rookKing ^= 7;
    pawn ^= 7;
    pawnKing ^= 7;
  }
  int rank = RankOf(pawn);
  // Only pawn rank indices 3..6 are stored; other ranks give 0.
  if (rank < 3 || rank > 6) return 0;
  // Each stored word covers 16 slots. For example, a pawn on f5 has rank 4 and file 5, so slot =
  // 4*1 + 1 = 5.
  int slot = 4 * (rank - 3) + FileOf(pawn) - 4;
  // Bit pawnKing of the word is the answer for that king square, so all 64 squares fit in one
  // word.
  return int((RookPawnBitbase[rook * 1024 + rookKing * 16 + slot] >> pawnKing) & 1);
}

// Rook against pawn of colour P (pawn on p, rook on r), worked out on the
// position seen with the pawn as White.
static int ProbeRookPawn(int P, int p, int r) {
  const ThreadBoard& b = thread_board;
  const int R = P ^ 1;
  // Ranks are flipped for a Black pawn so the pawn always runs up the board, as the bitbase
  // assumes.
  auto n = [&](int sq) { return P == WHITE ? sq : sq ^ 56; };  // real <-> normalised
  const int wk = n(b.KingSquare[P]), bk = n(b.KingSquare[R]), np = n(p), nr = n(r);
  uint64_t occ = 0;
  // The occupancy is rebuilt square by square in normalised coordinates, for the rook attacks
  // below.
  for (uint64_t all = b.AllPieces; all;) occ |= Bit(n(PopLowestBit(&all)));
  const int rank = RankOf(np);
  auto bit = [&](int pawn, int pawnKing) { return ProbeRookPawnBitbase(nr, bk, pawn, pawnKing); };

  // The bitbase stores positions with the rook side to move, so that case is a direct probe. Pawns
  // on rank index 1 or 2 are outside it and return 2, meaning no answer.
  if (b.SideToMove == R) {
    if (rank == 1 || rank == 2) return 2;
    return bit(np, wk);
  }
  // With the pawn side to move, its king taking an undefended rook holds.
  if ((KingAttacks[wk] & Bit(nr)) && !(KingAttacks[bk] & Bit(nr))) return 1;
  // So does the pawn capturing the rook.
  if (PawnAttacks[WHITE][np] & Bit(nr)) return 1;
  const uint64_t rookAtt = RookAttacks(nr, occ);
  // Pinned: rook, pawn and own king on one rank with the pawn between rook and king, so pushing
  // would expose the king.
  const bool pinned = RankOf(nr) == rank && (rookAtt & Bit(np)) && RankOf(wk) == rank &&
                      (InBetween[nr][wk] & Bit(np));
  const int stop = np + 8;
  const bool stopEmpty = !(occ & Bit(stop));
  const bool checkOnFile = (rookAtt & Bit(wk)) && FileOf(nr) == FileOf(wk);
  const bool checkOnRank = (rookAtt & Bit(wk)) && RankOf(nr) == RankOf(wk);
  // From rank index 2, one push reaches index 3, the lowest stored rank. After the push the rook
  // side moves, so the bitbase gives the answer.
  if (rank == 2) return stopEmpty && !pinned && bit(stop, wk) ? 1 : 2;
  // From rank index 1, only the double push reaches a stored rank. It needs both squares empty and
  // no pin.
  if (rank == 1) {
    if (!stopEmpty || (occ & Bit(stop + 8)) || pinned) return 2;
    if (bit(stop + 8, wk)) return 1;
    // After a one-square push the pawn stands on its third rank, which the
    // bitbase does not cover: no answer from there.
    return 2;
  }
  // On rank index 6, the push to the last rank can interpose against a rank check. It must land
  // between rook and king and be guarded by the own king but not by the other king.
  if (rank == 6 && checkOnRank && !checkOnFile && stopEmpty && (InBetween[nr][wk] & Bit(stop)) &&
      (KingAttacks[wk] & Bit(stop)) && !(KingAttacks[bk] & Bit(stop)))
    return 1;
  // A plain push from rank index 3..5 is legal without a pin or a file check. Under a rank check
  // it must also block the check.
  if (rank >= 3 && rank <= 5 && stopEmpty && !pinned && !checkOnFile) {
    if (!checkOnRank) {
      if (bit(stop, wk)) return 1;
    } else if (InBetween[nr][wk] & Bit(stop)) {
      if (bit(stop, wk)) return 1;
    }
  }
  if (rank >= 3 && rank <= 6) {
    // The own king is removed before tracing the rook, so squares behind the king on the rook's
    // line count as attacked.
    const uint64_t rookReach = RookAttacks(nr, occ & ~Bit(wk));
    for (uint64_t around = KingAttacks[wk] & ~rookReach & ~KingAttacks[bk] & ~Bit(np); around;) {
      int sq = PopLowestBit(&around);
      // Moving onto the rook's square was already handled by the capture test above.
      if (sq == nr) continue;
      if (bit(np, sq)) return 1;
    }
  }
  // No tested move holds.
  return 0;
}

int ProbeRookPawnWhite(int pawn, int rook) { return ProbeRookPawn(WHITE, pawn, rook); }
int ProbeRookPawnBlack(int pawn, int rook) { return ProbeRookPawn(BLACK, pawn, rook); }

int EvaluateSpecialEndgame(int* score) {
  // Returns 1 with a final score from the mover's view, or 0 with a partial score in *score where
  // Black's advantage is positive.
  ThreadBoard& b = thread_board;
  EvalInfo& ei = thread_eval_info;
  const int stm = b.SideToMove;
  const uint64_t wp = b.PieceBB[PAWN][WHITE], bp = b.PieceBB[PAWN][BLACK];
  const int wk = b.KingSquare[WHITE], bk = b.KingSquare[BLACK];
  const int pmW = b.PieceMaterial[WHITE], pmB = b.PieceMaterial[BLACK];

  // 1. Material that cannot win.
  const MaterialEntry& me = MaterialTable[b.MaterialIndex];
  ei.CannotWin[WHITE] = me.Flags[WHITE] & MATERIAL_CANNOT_WIN;
  ei.CannotWin[BLACK] = me.Flags[BLACK] & MATERIAL_CANNOT_WIN;
  // Both sides lacking winning material per the material table is a draw.
  if (ei.CannotWin[WHITE] && ei.CannotWin[BLACK]) {
    *score = 0;
    return 1;
  }
  // 2. No pawns and almost equal pieces.
  if (!(wp | bp) && AbsI(pmW - pmB) < 2) {
    *score = 0;
    return 1;
  }
  // 3. King and pawn against king.
  if (pmW == 0 && Single(wp) && b.Material[BLACK] == 0) {
    int p = LowestBit(wp);
    // KPK convention: stm 0 when White, the pawn's side, moves.
    int i = KpkIndex(stm == WHITE ? 0 : 1, p, wk, bk);
    bool won = KpkBit(KpkScoreBitbase, i);
    // Comparing with i ^ 1, the same position with the other side to move, tells whether the
    // answer depends on the mover.
    if (won != KpkBit(KpkScoreBitbase, i ^ 1)) ei.SideIndependent = 0;
    *score = won ? (stm == WHITE ? KpkWinScore[RankOf(p)] : -KpkWinScore[RankOf(p)]) : 0;
    return 1;
  }
  if (pmB == 0 && Single(bp) && b.Material[WHITE] == 0) {
    int p = LowestBit(bp);
    // A Black pawn is rotated by 63 - sq, turning the board 180 degrees so it runs up as White.
    // Black's king becomes the pawn's king.
    int i = KpkIndex(stm == BLACK ? 0 : 1, 63 - p, 63 - bk, 63 - wk);
    bool won = KpkBit(KpkScoreBitbase, i);
    ei.SideIndependent = 0;
    *score = won ? (stm == BLACK ? KpkWinScore[7 - RankOf(p)] : -KpkWinScore[7 - RankOf(p)]) : 0;
    return 1;
  }
  // 4. Pawn ending with a blocked lone passer.
  if (pmW == 0 && pmB == 0) {
    // In a pure pawn ending, either side's blocked lone passer may settle it.
    if (BlockedLonePasser(WHITE, score) || BlockedLonePasser(BLACK, score)) return 1;
  }
  // 5. One minor piece each.
  if (pmW == 3 && pmB == 3) {
    // Piece material 3 each is the case of one minor piece per side.
    if (OppositeBishopBlockade(BLACK) || OppositeBishopBlockade(WHITE)) {
      *score = 0;
      return 1;
    }
    // Exactly one pawn on the whole board.
    if (Single(wp | bp)) {
      const int P = wp ? WHITE : BLACK, D = P ^ 1;
      const int p = LowestBit(wp | bp);
      const bool bothBishops = b.PieceBB[BISHOP][WHITE] && b.PieceBB[BISHOP][BLACK];
      if (!bothBishops && b.PieceBB[BISHOP][P] && b.PieceBB[KNIGHT][D]) {
        ei.SideIndependent = 0;
        if (!Unstoppable(P, p)) {
          const int step = P == WHITE ? 8 : -8;
          int q = p;
          // When P moves with the stop square empty, the pawn is advanced one square, or two from
          // its start rank when both squares are empty. This tests the position after its push.
          if (stm == P && !(b.AllPieces & Bit(p + step))) {
            q = p + step;
            bool start = RelRank(P, p) == 1;
            if (start && !(b.AllPieces & Bit(p + 2 * step))) q = p + 2 * step;
          }
          const int knight = LowestBit(b.PieceBB[KNIGHT][D]);
          const int pk = b.KingSquare[P];
          if (RelRank(P, q) != 7) {
            // Squares are seen from D's side, so the pawn runs toward rank 1 as KnightIntercept's
            // index (qq - 8) expects. A set bit means the knight catches the pawn.
            int qq = AsWhite(D, q), kk = AsWhite(D, pk), nn = AsWhite(D, knight);  // as a pawn running to rank 1
            if (KnightIntercept[qq - 8][kk] & Bit(nn)) {
              *score = 0;
              return 1;
            }
          } else {
            const int bishop = LowestBit(b.PieceBB[BISHOP][P]);
            // On the last rank, the promotion square must be guarded by P's king or bishop and not
            // hit by the knight; otherwise it is a draw.
            bool guarded = (KingAttacks[pk] & Bit(q)) || (BishopAttacks(bishop, b.AllPieces) & Bit(q));
            if ((KnightAttacks[knight] & Bit(q)) || !guarded) {
              *score = 0;
              return 1;
            }
          }
        }
      } else if (bothBishops) {
        const int wb = LowestBit(b.PieceBB[BISHOP][WHITE]), bb = LowestBit(b.PieceBB[BISHOP][BLACK]);
        if (IsLight(wb) != IsLight(bb)) {
          ei.SideIndependent = 0;
          const int db = D == WHITE ? wb : bb;
          uint64_t path = P == WHITE ? FileAheadWhite[p] : FileAheadBlack[p];
          // With D to move, the pawn's own square is added to the path, as the bishop could take
          // the pawn.
          if (stm == D) path |= Bit(p);
          bool kingOnPath = (path & Bit(b.KingSquare[D])) != 0;
          // It is a draw when D's bishop touches the path, or when D's king stands on it with the
          // pawn not too far. The pawn's relative rank must be at most 6 with D to move, or at
          // most 5 otherwise.
          if ((BishopAttacks(db, b.AllPieces) & path) || (kingOnPath && RelRank(P, p) <= (stm == D ? 6 : 5))) {
            *score = 0;
            return 1;
          }
        }
      }
    }
  }
  // The rules below first test the piece material; the same tests here
  // spare the calls in the many positions that none of them concerns.
  // 6. Stalemate and mate traps at the edge: a side without pieces.
  if ((pmW == 0 && EdgeTrap(WHITE, score)) || (pmB == 0 && EdgeTrap(BLACK, score))) return 1;
  // 7. Rook against pawns: a lone rook against pawns without pieces.
  int32_t rookTerm = 0;
  // The rook term is built even when the rule ends without a final score. It joins the partial
  // score below.
  if (((pmW == 0 && pmB == 5) || (pmB == 0 && pmW == 5)) &&
      (RookAgainstPawns(WHITE, score, &rookTerm) || RookAgainstPawns(BLACK, score, &rookTerm)))
    return 1;
  // 8. Queen against a pawn on its seventh rank.
  if (b.Material[WHITE] + b.Material[BLACK] == 1000 && (QueenAgainstPawn(WHITE) || QueenAgainstPawn(BLACK))) {
    *score = 0;
    // Also reached when Rule 8 finds the pawn side holding.
    return 1;
  }
  // 9. Wrong bishop: bishops and pawns only.
  for (int X = WHITE; X <= BLACK; X++)
    if (!(b.PieceBB[ROOK][X] | b.PieceBB[QUEEN][X] | b.PieceBB[KNIGHT][X])) WrongBishop(X);
  // 10. Neither side can win.
  if (ei.CannotWin[WHITE] && ei.CannotWin[BLACK]) {
    *score = 0;
    // The wrong-bishop test may have set the second flag, so both flags are checked again.
    return 1;
  }
  // 11. Partial score: material and a few endgame terms.
  if (b.MaterialIndex == MATERIAL_INDEX_NONE)
    ei.MaterialScore = EvaluateMaterial();
  else
    ei.MaterialScore = b.Material[BLACK] - b.Material[WHITE] + me.Imbalance;
  LoadMaterialInfo();
  // s has Black's advantage positive, like the material difference Material[BLACK] -
  // Material[WHITE] above.
  int32_t s = Add32(ei.MaterialScore, rookTerm);
  bool skipEdge = false;
  // The bonus shrinks with the defending king's distance to the nearer corner of the bishop's
  // colour. For example, distances 2 and 5 give KbnCornerBase - 2*KbnCornerStep.
  auto kbnCorner = [&](int bishopSide, int defendingKing) {
    bool light = (b.PieceBB[BISHOP][bishopSide] & LightSquares) != 0;
    // A light bishop mates in a8 (56) or h1 (7); a dark one in a1 (0) or h8 (63).
    int c1 = light ? 56 : 0, c2 = light ? 7 : 63;  // a8/h1 or a1/h8
    int d1 = Chebyshev(defendingKing, c1), d2 = Chebyshev(defendingKing, c2);
    return Sub32(KbnCornerBase, Mul32(d1 < d2 ? d1 : d2, KbnCornerStep));
  };
  auto isKbn = [&](int c) {
    return b.Material[c] == 600 && Single(b.PieceBB[BISHOP][c]) && Single(b.PieceBB[KNIGHT][c]);
  };
  // When a strong side has piece material over 4, is in its ending, and faces a bare king, it gets
  // the bonus. With exactly bishop and knight (material 600), it also gets the corner drive
  // instead of the edge table.
  if (pmB > 4 && ei.ENDING[BLACK] && b.Pieces[WHITE] == Bit(wk)) {
    AddTo(s, KbnBonus);
    if (isKbn(BLACK)) {
      AddTo(s, kbnCorner(BLACK, wk));
      skipEdge = true;
    }
  } else if (pmW > 4 && ei.ENDING[WHITE] && b.Pieces[BLACK] == Bit(bk)) {
    SubFrom(s, KbnBonus);
    if (isKbn(WHITE)) {
      SubFrom(s, kbnCorner(WHITE, bk));
      skipEdge = true;
    }
  }
  if (!skipEdge) {
    // Without pawns for the weaker side and more than 2 piece material behind, the weaker king's
    // edge bonus helps the stronger side. The bonus is 100 in the corners and 40 in the centre.
    if (!wp && pmB - pmW > 2)
      AddTo(s, KingEdgeBonus[wk]);
    else if (!bp && pmW - pmB > 2)
      SubFrom(s, KingEdgeBonus[bk]);
  }
  // Board Pawns is written here from both pawn sets before the wing test.
  b.Pawns = wp | bp;
  // These terms apply only when pawns stand on both FILES_AC and FILES_FH.
  if ((b.Pawns & FILES_AC) && (b.Pawns & FILES_FH)) {
    for (int c = WHITE; c <= BLACK; c++) {
      int o = c ^ 1;
      int32_t t = 0;
      // A knight side with piece material under 9 and behind in pieces gets the term. It is added
      // to s for White and subtracted for Black, so it goes against side c.
      if (b.PieceMaterial[c] < 9 && b.PieceBB[KNIGHT][c] && b.PieceMaterial[c] < b.PieceMaterial[o]) {
        AddTo(t, KnightWingsBehind);
        if (b.PieceMaterial[c] == 3) AddTo(t, KnightWingsLone);
      }
      // A knight side with fewer major units than the opponent gets a further term.
      if (b.PieceMaterial[c] < 9 && b.PieceBB[KNIGHT][c] && MajorUnits(c) < MajorUnits(o)) AddTo(t, KnightWingsMajors);
      if (c == WHITE)
        AddTo(s, t);
      else
        SubFrom(s, t);
    }
  }
  // A lone knight without pawns is weighed by its Chebyshev distance to its own king.
  if (pmW == 3 && !wp && Single(b.PieceBB[KNIGHT][WHITE]))
    AddTo(s, KnightKingDistance[Chebyshev(LowestBit(b.PieceBB[KNIGHT][WHITE]), wk)]);
  else if (pmB == 3 && !bp && Single(b.PieceBB[KNIGHT][BLACK]))
    SubFrom(s, KnightKingDistance[Chebyshev(LowestBit(b.PieceBB[KNIGHT][BLACK]), bk)]);
  *score = s;
  // 0: *score holds only the partial score, and the full evaluation still runs.
  return 0;
}

int ScaleDrawishPawnEnding(int score) {
  const ThreadBoard& b = thread_board;
  // Any passed pawn leaves the score unchanged.
  if (b.PawnEntry.PassedVector[WHITE] || b.PawnEntry.PassedVector[BLACK]) return score;
  if (b.PieceMaterial[WHITE] != b.PieceMaterial[BLACK] || Minors(WHITE) != Minors(BLACK)) return score;
  const uint64_t wp = b.PieceBB[PAWN][WHITE], bp = b.PieceBB[PAWN][BLACK];
  // S is the side with more pawns, or Black when the counts are equal.
  const int S = PopCount(wp) > PopCount(bp) ? WHITE : BLACK, D = S ^ 1;
  const uint64_t pawns = b.PieceBB[PAWN][S];
  if (!pawns) return score;
  // hi is S's most advanced pawn and lo its least advanced.
  const int hi = S == WHITE ? HighestBit(pawns) : LowestBit(pawns);
  const int lo = S == WHITE ? LowestBit(pawns) : HighestBit(pawns);
  const int dk = b.KingSquare[D], sk = b.KingSquare[S];
  // The defending king stands in the passed-pawn area of p, ahead of it.
  auto inFront = [&](int p) { return (PassedPawnMask[S][p] & Bit(dk)) != 0; };
  const int majors = MajorUnits(S), minors = Minors(S);
  // Light material: no majors with at most one minor, or majors without minors. Piece material
  // 1..9 with the king in front of both pawns scales by entry 13.
  if ((majors == 0 && minors <= 1) || (majors > 0 && minors == 0)) {
    int pm = b.PieceMaterial[S];
    if (pm >= 1 && pm <= 9 && inFront(hi) && inFront(lo)) return ScaleScore(score, DrawScale[13]);
    return score;
  }
  // Beyond that, the majors must match, or the score stays unchanged.
  if (majors != MajorUnits(D)) return score;
  bool stopped;
  if (majors == 0) {
    int stm = b.SideToMove == S ? 0 : 1;
    // Without majors, either pawn winning by KPK alone means not stopped.
    bool win = KpkBit(KpkBitbase, KpkIndex(stm, AsWhite(S, hi), AsWhite(S, sk), AsWhite(S, dk))) ||
               KpkBit(KpkBitbase, KpkIndex(stm, AsWhite(S, lo), AsWhite(S, sk), AsWhite(S, dk)));
    stopped = !win;
  } else {
    stopped = inFront(hi) || inFront(lo);
  }
  // The factor is chosen by stopped or not, D having a bishop, and D's king touching its own
  // pawns.
  const bool dBishop = b.PieceBB[BISHOP][D] != 0;
  const bool touch = (KingAttacks[dk] & b.PieceBB[PAWN][D]) != 0;
  int f;
  if (!stopped)
    f = dBishop ? DrawScale[7] : DrawScale[10];
  else if (dBishop)
    f = touch ? DrawScale[8] : DrawScale[9];
  else
    f = touch ? DrawScale[11] : DrawScale[12];
  return ScaleScore(score, f);
}

void ScaleDrawishEndings() {
  const ThreadBoard& b = thread_board;
  EvalInfo& ei = thread_eval_info;
  const uint64_t wp = b.PieceBB[PAWN][WHITE], bp = b.PieceBB[PAWN][BLACK];
  const int pmW = b.PieceMaterial[WHITE], pmB = b.PieceMaterial[BLACK];
  // FinalScore and TempoSwing are scaled together, so their difference, the other side to move,
  // gets the same factor.
  auto scale = [&](int32_t f) {
    ei.FinalScore = ScaleScore(ei.FinalScore, f);
    ei.TempoSwing = ScaleScore(ei.TempoSwing, f);
  };

  // 1. Opposite-coloured bishops.
  if (Single(b.PieceBB[BISHOP][WHITE]) && Single(b.PieceBB[BISHOP][BLACK]) &&
      IsLight(LowestBit(b.PieceBB[BISHOP][WHITE])) != IsLight(LowestBit(b.PieceBB[BISHOP][BLACK])) && pmW < 17 &&
      pmB < 17 && MajorUnits(WHITE) == MajorUnits(BLACK) &&
      PopCount(b.PieceBB[KNIGHT][WHITE]) == PopCount(b.PieceBB[KNIGHT][BLACK])) {
    int kn = PopCount(b.PieceBB[KNIGHT][WHITE]);
    int pd = AbsI(PopCount(wp) - PopCount(bp));
    // The index combines knights per side (capped at 2), major units and pawn difference (capped
    // at 3). For example, one knight, one rook and a difference of 2 give 1 + 3 + 18 = 22.
    int i = (kn < 2 ? kn : 2) + 3 * MajorUnits(WHITE) + 9 * (pd < 3 ? pd : 3);
    // Heavy material can push the index past the table, so it is capped at 35.
    i = i < 35 ? i : 35;
    const int32_t ms = ei.MaterialScore;
    // The material part is scaled by row 0 and the rest by row 1, each divided by 256.
    ei.FinalScore = Add32(Mul32(Sub32(ei.FinalScore, ms), BishopEndingScale[1][i]) >> 8,
                          Mul32(ms, BishopEndingScale[0][i]) >> 8);
    ei.TempoSwing = Mul32(ei.TempoSwing, BishopEndingScale[1][i]) >> 8;
  }
  // 2. The rest only with little material on one side.
  if (pmW > EndingThresholdNoQueen && pmB > EndingThresholdNoQueen) return;
  // The side ahead is read from the sign of FinalScore, which holds the
  // side-dependent queen-check terms: with the other side to move it would be
  // FinalScore - TempoSwing. When the two signs differ the rules below may pick
  // another side, so the result no longer carries over to the other side.
  {
    // other is the score with the other side to move.
    int32_t other = Sub32(ei.FinalScore, ei.TempoSwing);
    if ((ei.FinalScore > 0) != (other > 0) || (ei.FinalScore < 0) != (other < 0)) ei.SideIndependent = 0;
  }

  // 3. Three pawns or one pawn on the board.
  const int pawnCount = PopCount(wp | bp);
  // Three pawns on the board go to the pawn-ending scaler. That choice of side depends on the
  // mover through the KPK test, so SideIndependent is cleared.
  if (pawnCount == 3) {
    ei.SideIndependent = 0;
    ei.FinalScore = ScaleDrawishPawnEnding(ei.FinalScore);
  } else if (pawnCount == 1) {
    ei.SideIndependent = 0;
    const int P = wp ? WHITE : BLACK, D = P ^ 1;
    const int pawn = LowestBit(wp | bp);
    // With one pawn, scaling applies only with equal piece material and equal major units.
    if (pmW == pmB && MajorUnits(WHITE) == MajorUnits(BLACK)) {
      const int majors = MajorUnits(WHITE);
      const int minors = Minors(WHITE) > Minors(BLACK) ? Minors(WHITE) : Minors(BLACK);
      const bool inFront = (PassedPawnMask[P][pawn] & Bit(b.KingSquare[D])) != 0;
      if ((majors == 0 && minors <= 1) || (majors > 0 && Minors(WHITE) == 0 && Minors(BLACK) == 0)) {
        // With light material, only piece material 1..9 scales, more when D's king is in front.
        if (pmW >= 1 && pmW <= 9) ei.FinalScore = ScaleScore(ei.FinalScore, inFront ? DrawScale[5] : DrawScale[6]);
      } else {
        bool stopped = inFront;
        if (majors == 0) {
          int stm = b.SideToMove == P ? 0 : 1;
          stopped = !KpkBit(KpkBitbase, KpkIndex(stm, AsWhite(P, pawn), AsWhite(P, b.KingSquare[P]),
                                                 AsWhite(P, b.KingSquare[D])));
        }
        // The factor depends on D having a bishop and on whether the pawn is stopped.
        int32_t f = b.PieceBB[BISHOP][D] ? (stopped ? DrawScale[2] : DrawScale[1])
                                         : (stopped ? DrawScale[4] : DrawScale[3]);
        ei.FinalScore = ScaleScore(ei.FinalScore, f);
      }
    }
  }

  // 4. The side ahead has no more pieces and its pawns are all in front of
  // the defending king.
  if (ei.FinalScore != 0) {
    // FinalScore is positive when Black is ahead, so S is the side ahead.
    const int S = ei.FinalScore > 0 ? BLACK : WHITE, O = S ^ 1;
    // S has no more piece material than O, and every pawn of S lies in O's king's passed-pawn
    // mask.
    if (b.PieceMaterial[S] <= b.PieceMaterial[O] && !(b.PieceBB[PAWN][S] & ~PassedPawnMask[O][b.KingSquare[O]]))
      scale(DrawScale[0]);
  }
  // 5. The side ahead cannot win.
  if (ei.FinalScore != 0) {
    const int S = ei.FinalScore > 0 ? BLACK : WHITE;
    if (ei.CannotWin[S]) {
      // TempoSwing is zeroed too, so the other side's view is also 0.
      ei.FinalScore = 0;
      ei.TempoSwing = 0;
    }
  }
  // 6. Rook and pawn against rook.
  if (pmW == 5 && pmB == 5 && pawnCount == 1) {
    const int P = wp ? WHITE : BLACK, D = P ^ 1;
    const int pawn = LowestBit(wp | bp);
    const int dk = b.KingSquare[D], pk = b.KingSquare[P];
    // fd is the file distance between D's king and the pawn. m is the pawn's ranks left to
    // promotion.
    const int fd = AbsI(FileOf(dk) - FileOf(pawn));
    const int m = 7 - RelRank(P, pawn);
    // kingAhead is the number of ranks D's king stands in front of the pawn; 0 means the same
    // rank.
    const int kingAhead = RelRank(P, dk) - RelRank(P, pawn);
    if (fd < 2 && kingAhead > 0) {
      // pf is the pawn's distance to the nearer edge file: 0 for a rook pawn, 1 for a knight pawn.
      int pf = FileOf(pawn) < 7 - FileOf(pawn) ? FileOf(pawn) : 7 - FileOf(pawn);
      scale(pf == 0 ? DrawScale[17] : pf == 1 ? DrawScale[18] : DrawScale[19]);
    } else if (fd < 2 && kingAhead == 0) {
      // no factor
    } else if (!(KingAttacks[pk] & Bit(pawn))) {
      // P's king not next to its pawn.
      scale(DrawScale[20]);
    } else if (fd < m - 1) {
      // D's king cut off by at least two files fewer than the ranks left to promotion.
      scale(DrawScale[22]);
    } else {
      int lo = FileOf(dk) < FileOf(pawn) ? FileOf(dk) : FileOf(pawn);
      int hi = FileOf(dk) < FileOf(pawn) ? FileOf(pawn) : FileOf(dk);
      int rf = FileOf(LowestBit(b.PieceBB[ROOK][P]));
      // P's rook standing strictly between D's king file and the pawn file picks entry 21.
      scale(rf > lo && rf < hi ? DrawScale[21] : DrawScale[23]);
    }
  } else if (pmW == pmB && pmW < 6 && pawnCount == 3 && !(b.PieceBB[KNIGHT][WHITE] | b.PieceBB[KNIGHT][BLACK]) &&
             ByteBitCount[b.PawnEntry.PassedVector[WHITE]] <= 1 && ByteBitCount[b.PawnEntry.PassedVector[BLACK]] <= 1) {
    // 7. Three pawns.
    const int S2 = PopCount(wp) > PopCount(bp) ? WHITE : BLACK, O2 = S2 ^ 1;
    // PawnFiles holds S's pawn files as a bit set. The rule needs S to have pieces, or one of the
    // two sets shown.
    const int files = b.PawnEntry.PawnFiles[S2];
    if (b.PieceMaterial[S2] != 0 || files == 0x03 || files == 0xc4) {
      ei.SideIndependent = 0;
      bool apply = true;
      const int ok = b.KingSquare[O2];
      for (uint64_t set = b.PieceBB[PAWN][S2]; set;) {
        int p = PopLowestBit(&set);
        // With piece material 5, each pawn must have O's king in its passed mask. Otherwise, any
        // pawn that wins KPK alone cancels the scaling.
        if (b.PieceMaterial[S2] == 5) {
          if (!(PassedPawnMask[S2][p] & Bit(ok))) apply = false;
        } else if (Unstoppable(S2, p)) {
          apply = false;
        }
      }
      if (apply) {
        // Pawns only, a passed pawn, or neither select entries 14, 15 and 16.
        int32_t f = b.PieceMaterial[S2] == 0 ? DrawScale[14]
                    : b.PawnEntry.PassedVector[S2] ? DrawScale[15]
                                                   : DrawScale[16];
        scale(f);
      }
    }
  }
  // 8. Pawnless endings.
  if (ei.FinalScore != 0) {
    // Pawnless endings with equal piece material scale first by entry 24. The ahead-side table
    // below can scale again.
    if (!(wp | bp) && pmW == pmB) scale(DrawScale[24]);
    const int S = ei.FinalScore > 0 ? BLACK : WHITE, O = S ^ 1;
    // FinalScore is tested again, as the scaling above can round it to 0.
    if (ei.FinalScore != 0 && !b.PieceBB[PAWN][S]) {
      const int pS = b.PieceMaterial[S], pO = b.PieceMaterial[O];
      int32_t f = 0;
      bool found = true;
      // The factor is chosen by the piece material of the side ahead and of the other side.
      // Rook-against-minor shapes also look at the defending bishop, the attacking knight or the
      // edge pattern.
      if (pS == 12 && pO == 9) f = DrawScale[25];
      else if (pS == 5 && pO == 5) f = DrawScale[26];
      else if (pS == 6 && pO == 5) f = DrawScale[27];
      else if (pS == 8 && pO == 5 && b.PieceBB[BISHOP][S]) f = EdgeRookPattern(S, O) ? DrawScale[28] : DrawScale[29];
      else if (pS == 8 && pO == 5 && b.PieceBB[KNIGHT][S]) f = EdgeRookPattern(S, O) ? DrawScale[30] : DrawScale[31];
      else if (pS == 5 && pO == 3) f = b.PieceBB[BISHOP][O] ? DrawScale[32] : DrawScale[33];
      else if (pS == 6 && pO == 3) f = b.PieceBB[BISHOP][O] ? DrawScale[34] : b.PieceBB[KNIGHT][S] ? DrawScale[36] : DrawScale[35];
      else if (pS == 3 && pO == 3) f = DrawScale[37];
      else if (pS == 6 && pO == 6) f = DrawScale[38];
      else if (pS == 8 && pO == 6) f = DrawScale[39];
      else found = false;
      // Material pairs not listed leave the score unchanged.
      if (found) scale(f);
    }
  }
}
