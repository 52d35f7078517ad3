// Passed pawns: a value per pawn from its advance, the kings around it, the
// safety of its next step, support and the piece balance; rooks behind
// passers; and, when the defender has no slider, the pawn race.
#include "eval/passed_pawns.h"

#include "board/attacks.h"
#include "board/position.h"
#include "eval/bitbases.h"
#include "eval/endgame.h"
#include "eval/evaluate.h"
#include "eval/params.h"
#include "eval/setup_tables.h"
#include "eval/sigmoid.h"
#include "eval/squares.h"
#include "eval/wrap32.h"

#include <array>
#include <initializer_list>

namespace {

constexpr int NO_RACE = 99;

int ClampRace(int v) { return v < 0 ? 0 : v > 7 ? 7 : v; }

// Least valuable man of `set` (men of `colour` only) and its exchange
// value, or -1 when empty.
int LeastValuable(uint64_t set, int colour, int* value) {
  static const int order[6] = {PAWN, KNIGHT, BISHOP, ROOK, QUEEN, KING};
  static const int values[6] = {1, 3, 3, 5, 9, 200};
  if (!set) return -1;
  for (int i = 0; i < 6; i++) {
    uint64_t s = set & thread_board.PieceBB[order[i]][colour];
    if (s) {
      *value = values[i];
      return LowestBit(s);
    }
  }
  return -1;
}

// Facts of the position that every passer's values read, gathered once per
// evaluation.
struct PasserContext {
  uint64_t diag;              // bishops and queens of both colours
  uint64_t line;              // rooks and queens of both colours
  int materialRow[2];         // row of PasserMaterial and PasserKingMaterial by colour
  int onlyFlag[2];            // PASSER_ONLY when the colour has at most one passer
};

// Inlined: a call costs more than the few loads and tests it makes.
[[gnu::always_inline]] inline PasserContext MakePasserContext() {
  const ThreadBoard& b = thread_board;
  PasserContext c;
  const uint64_t queens = b.PieceBB[QUEEN][WHITE] | b.PieceBB[QUEEN][BLACK];
  c.diag = b.PieceBB[BISHOP][WHITE] | b.PieceBB[BISHOP][BLACK] | queens;
  c.line = b.PieceBB[ROOK][WHITE] | b.PieceBB[ROOK][BLACK] | queens;
  const int lead = b.PieceMaterial[WHITE] - b.PieceMaterial[BLACK];
  c.materialRow[WHITE] = Clamp32(lead + 6, 0, 12);
  c.materialRow[BLACK] = Clamp32(6 - lead, 0, 12);
  for (int colour = WHITE; colour <= BLACK; colour++)
    c.onlyFlag[colour] = ByteBitCount[b.PawnEntry.PassedVector[colour]] <= 1 ? PASSER_ONLY : 0;
  return c;
}

// What PasserValues reads of a king on k against a White passer on s, as
// one table: bits 0-7 the cell of PasserKingOwn / PasserKingOpp (row * 4 +
// column; the row from the king's rank relative to the pawn's, -2..3, the
// column from the file distance, 0..3), bits 8-15 the king's distance to the
// pawn's stop square. Black passers read it with both squares mirrored
// vertically.
constexpr auto PasserKingFacts = [] {
  std::array<std::array<uint16_t, 64>, 64> facts{};
  for (int s = 0; s < 56; s++)
    for (int k = 0; k < 64; k++) {
      int fd = FileOf(s) - FileOf(k);
      fd = fd < 0 ? -fd : fd;
      const int ahead = RankOf(k) - RankOf(s);
      const int row = (ahead < -2 ? -2 : ahead > 3 ? 3 : ahead) + 2;
      facts[s][k] = uint16_t(row * 4 + (fd < 3 ? fd : 3) + (Chebyshev(k, s + 8) << 8));
    }
  return facts;
}();

// The exchange on the stop square t of a pawn of `colour` from s, with the
// enemy men that reach t given: true when the pawn's side comes out level or
// ahead in whole pawns, the enemy capturing first.
bool ExchangeOnStopSquare(int colour, int s, int t, uint64_t enemyAttackers, const PasserContext& ctx) {
  const ThreadBoard& b = thread_board;
  const int enemy = colour ^ 1;
  const uint64_t diag = ctx.diag, line = ctx.line;
  uint64_t occ = b.AllPieces & ~Bit(s);
  // The attackers of t of both colours. A capture uncovers new sliders only
  // along the line from t through the capturing man, so that line alone is
  // looked up again.
  const uint64_t ownDiag = diag & b.Pieces[colour], ownLine = line & b.Pieces[colour];
  uint64_t att = enemyAttackers | (PawnAttacks[enemy][t] & b.PieceBB[PAWN][colour]) |
                 (KnightAttacks[t] & b.PieceBB[KNIGHT][colour]) | (KingAttacks[t] & b.PieceBB[KING][colour]);
  if (BishopPseudoAttacks[t] & ownDiag) att |= BishopAttacks(t, occ) & ownDiag;
  if (RookPseudoAttacks[t] & ownLine) att |= RookAttacks(t, occ) & ownLine;
  // Without a defender, and without an own slider that a capture could
  // uncover, the pawn is simply lost.
  if (!(att & b.Pieces[colour]) && !(BishopPseudoAttacks[t] & ownDiag) && !(RookPseudoAttacks[t] & ownLine))
    return false;
  auto capture = [&](int sq) {
    occ &= ~Bit(sq);
    if (BishopPseudoAttacks[t] & Bit(sq)) att |= BishopAttacks(t, occ) & diag;
    if (RookPseudoAttacks[t] & Bit(sq)) att |= RookAttacks(t, occ) & line;
    att &= occ;
  };
  int balance = -1;
  for (;;) {
    int value;
    int sq = LeastValuable(att & b.Pieces[enemy], enemy, &value);
    if (sq < 0) return true;
    capture(sq);
    balance += value;
    if (balance < 0) return false;
    sq = LeastValuable(att & b.Pieces[colour], colour, &value);
    if (sq < 0) return false;
    if (value == 200 && balance > 100) return true;
    capture(sq);
    balance -= value;
    if (balance >= 0) return true;
  }
}

// Can the pawn of `colour` on s step to its empty stop square t without
// losing it? Most stop squares are reached by no enemy man at all; the
// sliders are looked up only when one stands on a line through t, and the
// exchange is played out only when an enemy man reaches t.
inline bool StopSquareSafe(int colour, int s, int t, const PasserContext& ctx) {
  const ThreadBoard& b = thread_board;
  const int enemy = colour ^ 1;
  const uint64_t occ = b.AllPieces & ~Bit(s);
  const uint64_t enemyDiag = ctx.diag & b.Pieces[enemy], enemyLine = ctx.line & b.Pieces[enemy];
  uint64_t enemyAttackers = (PawnAttacks[colour][t] & b.PieceBB[PAWN][enemy]) |
                            (KnightAttacks[t] & b.PieceBB[KNIGHT][enemy]) | (KingAttacks[t] & b.PieceBB[KING][enemy]);
  if (BishopPseudoAttacks[t] & enemyDiag) enemyAttackers |= BishopAttacks(t, occ) & enemyDiag;
  if (RookPseudoAttacks[t] & enemyLine) enemyAttackers |= RookAttacks(t, occ) & enemyLine;
  return !enemyAttackers || ExchangeOnStopSquare(colour, s, t, enemyAttackers, ctx);
}

// Values of one passed pawn of `colour` on s, subtracted from the other
// colour's king and passer terms. Inlined into the passer loop, which then
// keeps the shared facts at hand instead of passing them on each call.
template <int colour>
[[gnu::always_inline]] inline void PasserValues(int s, const PasserContext& ctx, int32_t* kingTerms, int32_t* passerTerms) {
  const ThreadBoard& b = thread_board;
  constexpr int enemy = colour ^ 1;
  constexpr int mirror = colour == BLACK ? 56 : 0;
  const int t = colour == BLACK ? s - 8 : s + 8;
  const int ownKing = b.KingSquare[colour], oppKing = b.KingSquare[enemy];
  int flags = ctx.onlyFlag[colour];
  if (!(b.AllPieces & Bit(t)) && StopSquareSafe(colour, s, t, ctx)) flags |= PASSER_STOP_SAFE;
  if (b.PieceBB[PAWN][colour] & (PawnAttacks[enemy][s] | PawnAttacks[enemy][t])) flags |= PASSER_SUPPORTED;
  if (PassedPawnMask[colour][s] & Bit(oppKing)) flags |= PASSER_KING_IN_FRONT;

  const int ownFacts = PasserKingFacts[s ^ mirror][ownKing ^ mirror];
  const int oppFacts = PasserKingFacts[s ^ mirror][oppKing ^ mirror];
  const int own = ownFacts & 0xff, opp = oppFacts & 0xff;
  int race = 2 * Clamp32((ownFacts >> 8) - (oppFacts >> 8), -4, 4) + 8;
  if (RectangleMask[s][oppKing] & Bit(ownKing)) race += 1;
  int32_t x = Add32(Add32(PasserKingOwn[own >> 2][own & 3], PasserKingOpp[opp >> 2][opp & 3]), PasserKingRace[race]);
  int32_t y = PawnEndgameSigmoid[Clamp32(x, -150, 150) + 150];

  const int relRank = RankOf(s ^ mirror);
  const int folded = FileOf(s) < 7 - FileOf(s) ? FileOf(s) : 7 - FileOf(s);
  const int m = ctx.materialRow[colour];
  int32_t passer =
      Mul32(Mul32(Mul32(Add32(PasserFlags[flags], y), PasserRank[relRank]), PasserFile[folded]) >> 12, PasserMaterial[m]) >> 6;
  int32_t king = Mul32(Mul32(Mul32(PasserKingRank[relRank], PasserKingFlags[flags & 7]), PasserKingFile[folded]) >> 12,
                       PasserKingMaterial[m]) >> 6;
  SubFrom(passerTerms[enemy], passer);
  SubFrom(kingTerms[enemy], king);
}

// Per-colour state of the race.
struct RaceState {
  int count = NO_RACE;
  int square = -1;
  // A count equal to the remembered one keeps the pawn met first. White meets
  // the pawns of a rank from the h-file on, Black from the a-file, so White
  // also takes a tie on the remembered pawn's rank (tieOnRank): either colour
  // then races with its lowest file, as its colour-flipped twin does.
  void Offer(int rc, int sq, bool tieOnRank = false) {
    if (rc < count || (tieOnRank && rc == count && rc != NO_RACE && RankOf(sq) == RankOf(square))) {
      count = rc;
      square = sq;
    }
  }
};

// Race count of a pawn of P on s in the pawns-only case; NO_RACE when it can
// be caught. May add the "blocked pawns, king and pawn wins" bonus to ps.
int RaceCountPawnsOnly(int P, int s, uint32_t& ps) {
  const ThreadBoard& b = thread_board;
  EvalInfo& ei = thread_eval_info;
  const int D = P ^ 1;
  const int pk = b.KingSquare[P], dk = b.KingSquare[D];
  const bool pToMove = b.SideToMove == P;
  const int r = RankOf(s);
  const int m = P == WHITE ? 7 - r : r;
  const bool startRank = P == WHITE ? r == 1 : r == 6;
  const uint64_t path = P == WHITE ? FileAheadWhite[s] : FileAheadBlack[s];
  const uint64_t* sq = P == WHITE ? WhitePawnSquare : BlackPawnSquare;
  const uint64_t* sqWide = P == WHITE ? WhitePawnSquareWide : BlackPawnSquareWide;
  const int nb = PopCount(path & b.Pieces[P]);
  const int stop = P == WHITE ? s + 8 : s - 8;
  const int step = P == WHITE ? -8 : 8;  // toward P's own back rank
  const int backRank = P == WHITE ? 0 : 7;

  int rc = NO_RACE;
  bool unstoppable = false;
  if (!(path & b.Pieces[D])) {
    int dkRank = RankOf(dk);
    bool boxed = dkRank == (P == WHITE ? 7 : 0) && pk == dk + 2 * step && (b.PieceBB[PAWN][P] & Bit(dk + step)) &&
                 dk != stop;
    int stmBit = pToMove ? 0 : 1;
    if (nb == 0) {
      unstoppable = boxed || ProbeKPK(stmBit, AsWhite(P, s), AsWhite(P, pk), AsWhite(P, dk), &ei.SideIndependent);
      if (unstoppable) {
        rc = pToMove ? (startRank ? m - 2 : m - 1) : m;
        if (PassedPawnMask[P][s] & Bit(dk)) rc -= 1;
      }
    } else {
      // The square and the counts below differ with the side to move.
      ei.SideIndependent = 0;
      unstoppable = !((pToMove ? sq[s] : sqWide[s]) & Bit(dk));
      if (unstoppable) {
        int fileGap = FileOf(pk) - FileOf(dk);
        fileGap = fileGap < 0 ? -fileGap : fileGap;
        rc = pToMove ? (startRank ? m - 2 : m - 1) : m;
        int behind = pToMove ? nb - 1 : nb;
        if ((FileOf(s) == 0 || FileOf(s) == 7) && (path & Bit(pk)) && fileGap < (pToMove ? 3 : 4)) {
          rc = NO_RACE;
        } else {
          int v = s + behind * step;
          if (v < 0 || v > 63 || RankOf(v) == backRank) {
            rc = NO_RACE;
          } else {
            rc += nb;
            if (sqWide[v] & Bit(dk)) rc = NO_RACE;
          }
        }
      }
    }
  }
  if (unstoppable && rc < NO_RACE) ei.SideIndependent = 0;
  if (!unstoppable) {
    // A pawn that cannot run may still win once the enemy pawns are stuck.
    const uint64_t dPawns = b.PieceBB[PAWN][D];
    bool dPawnsBlocked = P == WHITE ? !(dPawns & ~((b.PieceBB[PAWN][WHITE] | dPawns) << 8))
                                    : !(dPawns & ~((b.PieceBB[PAWN][BLACK] | dPawns) >> 8));
    bool kpkWin = false;
    if (dPawns && !b.PawnEntry.PassedVector[D] && !(path & b.PieceBB[PAWN][P]) && dPawnsBlocked) {
      const int kpk = KpkIndex(pToMove ? 0 : 1, AsWhite(P, s), AsWhite(P, pk), AsWhite(P, dk));
      kpkWin = KpkBit(KpkScoreBitbase, kpk);
      if (kpkWin != KpkBit(KpkScoreBitbase, kpk ^ 1)) ei.SideIndependent = 0;
    }
    if (kpkWin) {
      int relRank = P == WHITE ? r : 7 - r;
      if (P == BLACK)
        ps += uint32_t(PasserKpkWin[relRank]);
      else
        ps -= uint32_t(PasserKpkWin[relRank]);
    }
  }
  return unstoppable ? rc : NO_RACE;
}

// Race count of a pawn of P on s against knights only; NO_RACE when a knight
// catches it.
int RaceCountKnights(int P, int s) {
  const ThreadBoard& b = thread_board;
  EvalInfo& ei = thread_eval_info;
  const int D = P ^ 1;
  const int pk = b.KingSquare[P], dk = b.KingSquare[D];
  const bool pToMove = b.SideToMove == P;
  const uint64_t path = P == WHITE ? FileAheadWhite[s] : FileAheadBlack[s];
  if (path & b.AllPieces) return NO_RACE;
  if (!ProbeKPK(pToMove ? 0 : 1, AsWhite(P, s), AsWhite(P, pk), AsWhite(P, dk), &ei.SideIndependent)) return NO_RACE;
  // The knights are tried against the square the pawn reaches with this
  // side to move, so the count depends on it whether or not one stops it.
  ei.SideIndependent = 0;
  int q = s;
  if (pToMove) {
    bool startRank = P == WHITE ? RankOf(s) == 1 : RankOf(s) == 6;
    q = P == WHITE ? s + (startRank ? 16 : 8) : s - (startRank ? 16 : 8);
  }
  bool promotion = P == WHITE ? RankOf(q) == 7 : RankOf(q) == 0;
  for (uint64_t knights = b.PieceBB[KNIGHT][D]; knights;) {
    int n = PopLowestBit(&knights);
    if (promotion) {
      if (KnightAttacks[n] & Bit(q)) return NO_RACE;
      if (KnightAttacks[n] & KnightAttacks[q] & KnightAttacks[pk]) return NO_RACE;
    } else {
      int qq = AsWhite(D, q), kk = AsWhite(D, pk), nn = AsWhite(D, n);  // seen as a pawn running to rank 1
      if (KnightIntercept[qq - 8][kk] & Bit(nn)) return NO_RACE;
    }
  }
  return P == WHITE ? 7 - RankOf(q) : RankOf(q);
}

// Two passers at least two files apart: can the defending king stop both?
void TwoPassers(int P, int A, int B, RaceState& race) {
  const ThreadBoard& b = thread_board;
  EvalInfo& ei = thread_eval_info;
  const int pk = b.KingSquare[P];
  const bool pToMove = b.SideToMove == P;
  // The king and pawn against king test, the other pawn's square taken as
  // the defending king's.
  auto wins = [&](int pawn, int other) {
    return ProbeKPK(pToMove ? 0 : 1, AsWhite(P, pawn), AsWhite(P, pk), AsWhite(P, other), &ei.SideIndependent);
  };
  if (!wins(A, B) || !wins(B, A)) return;
  auto moves = [&](int pawn) {
    int r = RankOf(pawn);
    int m = P == WHITE ? 7 - r : r;
    if (pToMove) {
      m -= 1;
      if (P == WHITE ? r == 1 : r == 6) m -= 1;
    }
    return m;
  };
  int rcA = moves(A), rcB = moves(B);
  uint64_t pathA = P == WHITE ? FileAheadWhite[A] : FileAheadBlack[A];
  uint64_t pathB = P == WHITE ? FileAheadWhite[B] : FileAheadBlack[B];
  if (pathA & Bit(pk))
    rcA += 1;
  else if (pathB & Bit(pk))
    rcB += 1;
  if (rcA >= rcB)
    race.Offer(rcA, A);
  else
    race.Offer(rcB, B);
}

// Loose pawns of `side` (not next to its king, not protected by another own
// pawn), its racing pawn excluded.
int LoosePawns(int side, int racer) {
  const ThreadBoard& b = thread_board;
  uint64_t pawns = b.PieceBB[PAWN][side] & ~Bit(racer);
  int n = 0;
  for (uint64_t set = pawns; set;) {
    int p = PopLowestBit(&set);
    if (KingAttacks[b.KingSquare[side]] & Bit(p)) continue;
    if (PawnAttacks[side ^ 1][p] & b.PieceBB[PAWN][side]) continue;
    n++;
  }
  return n;
}

// The race is level or one move apart; `first` queens first. Adds the race
// term to ps.
void QueenFirst(int first, const RaceState race[2], uint32_t& ps) {
  const ThreadBoard& b = thread_board;
  const int second = first ^ 1;
  const int idx = ClampRace(race[first].count);
  const uint32_t sign = first == BLACK ? 1u : uint32_t(-1);
  const int Q = first == WHITE ? 56 + FileOf(race[WHITE].square) : FileOf(race[BLACK].square);
  const int P2 = second == WHITE ? 56 + FileOf(race[WHITE].square) : FileOf(race[BLACK].square);  // the other's promotion square
  const uint64_t occ = b.AllPieces;
  const uint64_t queen = QueenAttacks(Q, occ);
  const int k2 = b.KingSquare[second], k1 = b.KingSquare[first];
  const uint64_t queeningFile = FileMask(FileOf(Q));
  const int racer1 = race[first].square, racer2 = race[second].square;
  auto clearBetween = [&](int a, int c) { return !(InBetween[a][c] & ~Bit(a) & occ); };

  if ((queen & Bit(k2)) || ((queeningFile & Bit(k2)) && clearBetween(k2, racer1))) {
    ps += sign * uint32_t(RaceQueenCheck[idx]);
    return;
  }
  // 1. The new queen controls the other's promotion square.
  bool control = (queen & Bit(P2)) || ((queeningFile & Bit(racer2)) && clearBetween(racer2, racer1));
  if (control && !(KingAttacks[P2] & Bit(k2))) {
    ps += sign * uint32_t(RaceQueenControl[idx]);
    return;
  }
  // 2. The defending king stands on its pawn's file and the queen skewers.
  const uint64_t rank8 = first == WHITE ? 0xffULL << 56 : 0xffULL;
  const uint64_t queenRank = RookAttacks(Q, occ) & rank8;
  // Ranks 3..6 read the same from either side; the corner rule wants the
  // defender's ranks 4..6.
  const bool kingMid = RankOf(k2) >= 2 && RankOf(k2) <= 5;
  const bool cornerRank = second == BLACK ? (RankOf(k2) >= 3 && RankOf(k2) <= 5) : (RankOf(k2) >= 2 && RankOf(k2) <= 4);
  if (b.PieceMaterial[second] == 0 && kingMid) {
    auto seen = [&](int target) {
      return target != k1 && (RookAttacks(k2, occ) & Bit(target)) && FileOf(target) == FileOf(k2) &&
             (queenRank & Bit(target));
    };
    int f2 = FileOf(racer2);
    int target = (first == WHITE ? 56 : 0) + f2;
    if (FileOf(k2) == f2 && seen(target)) {
      ps += sign * uint32_t(RaceKingOnFile[idx]);
      return;
    }
    for (int corner = 0; corner < 2 && cornerRank; corner++) {
      int pawnFile = corner == 0 ? 1 : 6, kingFile = corner == 0 ? 0 : 7;
      if (f2 != pawnFile || FileOf(k2) != kingFile) continue;
      int cornerSq = (first == WHITE ? 56 : 0) + kingFile;
      int nextSq = (first == WHITE ? 56 : 0) + pawnFile;
      int farSq = (first == WHITE ? 0 : 56) + pawnFile;
      bool fileOpen = !(InBetween[nextSq][farSq] & ~Bit(nextSq) & occ);
      if (seen(cornerSq) && nextSq != k1 && (queenRank & Bit(nextSq)) && fileOpen) {
        ps += sign * uint32_t(corner == 0 ? RaceKingCornerA[idx] : RaceKingCornerH[idx]);
        return;
      }
    }
  }
  // 3. Loose pawns the new queen may pick up.
  if (PopCount(b.PieceBB[PAWN][second]) >= 2) {
    int n = LoosePawns(second, racer2);
    if (n) {
      uint64_t allPawnAttacks = 0;
      for (int c = 0; c < 2; c++)
        for (uint64_t p = b.PieceBB[PAWN][c]; p;) allPawnAttacks |= PawnAttacks[c][PopLowestBit(&p)];
      uint64_t safe = queen & QueenAttacks(k2, occ) & ~QueenAttacks(P2, occ) & ~b.Pieces[first] & ~allPawnAttacks &
                      ~(KingAttacks[k2] & ~KingAttacks[k1]);
      ps += sign * uint32_t(safe ? RaceLoosePawnsSafe[n] : RaceLoosePawns[n]);
    }
  }
}

}  // namespace

void EvaluatePassedPawnBlack(int square, int32_t* kingTerms, int32_t* passerTerms) {
  PasserValues<BLACK>(square, MakePasserContext(), kingTerms, passerTerms);
}

void EvaluatePassedPawnWhite(int square, int32_t* kingTerms, int32_t* passerTerms) {
  PasserValues<WHITE>(square, MakePasserContext(), kingTerms, passerTerms);
}

// One colour's passers: their values, the rooks behind them, the race
// counts of endings without enemy sliders, and the term of passers against
// few enemy pieces.
template <int P>
static void PassersOf(const PasserContext& ctx, RaceState& race, uint32_t& ps, int32_t* kingTerms,
                      int32_t* passerTerms) {
  const ThreadBoard& b = thread_board;
  constexpr int D = P ^ 1;
  constexpr uint32_t sign = P == BLACK ? 1u : uint32_t(-1);
  const uint64_t passers = thread_eval_info.PassedPawns[P];
  if (passers) {
    const uint64_t occ = b.AllPieces;
    const uint64_t rooks = b.PieceBB[ROOK][WHITE] | b.PieceBB[ROOK][BLACK];
    const bool dSliders = b.PieceBB[ROOK][D] | b.PieceBB[QUEEN][D] | b.PieceBB[BISHOP][D];
    const bool pawnsOnly = !dSliders && !b.PieceBB[KNIGHT][D];
    const bool knightsCase = !dSliders && b.PieceBB[KNIGHT][D];
    int leftmost = -1, rightmost = -1;
    for (uint64_t set = passers; set;) {
      int s = P == BLACK ? LowestBit(set) : HighestBit(set);
      set &= ~FileMask(FileOf(s));
      PasserValues<P>(s, ctx, kingTerms, passerTerms);

      // Rooks behind the passer.
      const uint64_t behind = P == BLACK ? FileAheadWhite[s] : FileAheadBlack[s];
      if (rooks & behind) {
        const uint64_t seen = RookAttacks(s, occ) & behind;
        const int t = P == BLACK ? s : 63 - s;
        const int stop = P == BLACK ? s - 8 : s + 8;
        if (seen & b.PieceBB[ROOK][P]) {
          ps += sign * uint32_t((b.Pieces[D] & Bit(stop)) ? RookBehindBlockedPasser[t] : RookBehindPasser[t]);
        } else if (seen & b.PieceBB[ROOK][D]) {
          ps -= sign * uint32_t(EnemyRookBehindPasser[t]);
        }
      }

      if (pawnsOnly) {
        race.Offer(RaceCountPawnsOnly(P, s, ps), s, P == WHITE);
        if (leftmost < 0 || FileOf(s) < FileOf(leftmost)) leftmost = s;
        if (rightmost < 0 || FileOf(s) > FileOf(rightmost)) rightmost = s;
      } else if (knightsCase) {
        race.Offer(RaceCountKnights(P, s), s, P == WHITE);
      }
    }
    if (pawnsOnly && leftmost >= 0 && FileOf(rightmost) - FileOf(leftmost) >= 2) TwoPassers(P, leftmost, rightmost, race);
  }
  if (b.PieceMaterial[D] < 4) {
    int n = ByteBitCount[b.PawnEntry.PassedVector[P]];
    n = n < 4 ? n : 4;
    const ScorePair* table =
        b.PieceMaterial[D] == 0 ? PassersVsBare : !b.PieceBB[KNIGHT][D] ? PassersVsBishop : PassersVsKnight;
    ps += sign * uint32_t(table[n]);
  }
}

ScorePair EvaluatePassedPawns(ScorePair pairScore, int32_t* kingTerms, int32_t* passerTerms) {
  const ThreadBoard& b = thread_board;
  EvalInfo& ei = thread_eval_info;
  uint32_t ps = uint32_t(pairScore);
  RaceState race[2];
  const PasserContext ctx = MakePasserContext();
  PassersOf<BLACK>(ctx, race[BLACK], ps, kingTerms, passerTerms);
  PassersOf<WHITE>(ctx, race[WHITE], ps, kingTerms, passerTerms);

  // Race resolution.
  int B = race[BLACK].count, W = race[WHITE].count;
  if (B == NO_RACE && W == NO_RACE) return ScorePair(ps);
  ei.SideIndependent = 0;
  if (b.SideToMove == WHITE) {
    if (W != NO_RACE)
      W += 1;
    else
      return ScorePair(ps + uint32_t(RaceWin[ClampRace(B)]));
  } else if (B == NO_RACE) {
    return ScorePair(ps - uint32_t(RaceWin[ClampRace(W)]));
  }
  // Black's table entries count its pending move as White's do (W above), so
  // that a position and its colour-flipped twin read the same entries.
  const int Bp = b.SideToMove == BLACK ? B + 1 : B;
  if (W == NO_RACE) return ScorePair(ps + uint32_t(RaceWin[ClampRace(Bp)]));
  if (B == NO_RACE) return ScorePair(ps - uint32_t(RaceWin[ClampRace(W)]));
  if (W < B - 1)
    ps -= uint32_t(RaceAheadTwo[ClampRace(W)]);
  else if (W == B - 1)
    ps -= uint32_t(RaceAheadOne[ClampRace(W)]);
  else if (B < W - 2)
    ps += uint32_t(RaceAheadTwo[ClampRace(Bp)]);
  else if (B == W - 2)
    ps += uint32_t(RaceAheadOne[ClampRace(Bp)]);
  race[BLACK].count = Bp;
  race[WHITE].count = W;
  if (W == B)
    QueenFirst(WHITE, race, ps);
  else if (W == B + 1)
    QueenFirst(BLACK, race, ps);
  return ScorePair(ps);
}
