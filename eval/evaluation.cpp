// The full static evaluation of thread_board. Every term is summed from
// Black's point of view (a term that favours Black is added, one that favours
// White subtracted); the sum is turned round for White to move at the end.
#include "board/attacks.h"
#include "board/position.h"
#include "eval/endgame.h"
#include "eval/evaluate.h"
#include "eval/king_safety.h"
#include "eval/material.h"
#include "eval/params.h"
#include "eval/passed_pawns.h"
#include "eval/pawns.h"
#include "eval/setup_tables.h"
#include "eval/sigmoid.h"
#include "eval/squares.h"
#include "eval/wrap32.h"

#include <bit>
#include <cstring>
#include <initializer_list>

namespace {

// A set of pawn files: 37 when empty, 1..36 for one or two files in
// increasing order of the set ({a} 1, {b} 2, {a,b} 3, ...), 0 for three or
// more.
struct FileSetClassTable {
  int32_t v[256];
  constexpr FileSetClassTable() : v() {
    v[0] = 37;
    int next = 1;
    for (int b = 1; b < 256; b++) {
      int n = 0;
      for (int i = 0; i < 8; i++) n += (b >> i) & 1;
      v[b] = n <= 2 ? next++ : 0;
    }
  }
};
constexpr FileSetClassTable FileSetClass;

// 0 on the edge, 1 on the next ring, 2 on the ring after, 3 in the centre.
struct CentralityTable {
  int32_t v[64];
  constexpr CentralityTable() : v() {
    for (int s = 0; s < 64; s++) {
      int f = s & 7, r = s >> 3;
      int df = f < 7 - f ? f : 7 - f, dr = r < 7 - r ? r : 7 - r;
      v[s] = df < dr ? df : dr;
    }
  }
};
constexpr CentralityTable SquareCentrality;

// Everything one colour's pieces need while they are scored; the colour is
// a template argument so that every choice made by colour is fixed when the
// code is compiled.
template <int Us>
struct Side {
  static constexpr int us = Us, them = Us ^ 1;
  static constexpr int32_t sign = Us == BLACK ? 1 : -1;  // +1 for Black, -1 for White
  uint64_t own, enemy;         // men
  uint64_t enemyPawnAttacks;   // squares the enemy pawns attack
  uint64_t safeArea;           // safe-mobility squares: no enemy pawn attacks, no own blocked pawn
  int enemyKing;
  bool attackKing;             // the enemy king still needs shelter
  int32_t pairs = 0;           // sum of this side's piece terms (score pairs), added to PairScore once
  static constexpr int rel(int sq) { return us == BLACK ? sq : 63 - sq; }     // Black-oriented square tables
  static constexpr int flank(int sq) { return us == BLACK ? sq : sq ^ 56; }   // FlankPieceSquare
  static constexpr int relRank(int sq) { return us == BLACK ? RankOf(sq) : 7 - RankOf(sq); }  // 0 = enemy's back rank
};

// Adds a term of one side's pieces; FlushPairs turns the sum Black-positive
// (+ for Black's pieces, - for White's) into PairScore. The sums wrap like
// PairScore itself, so adding them up first changes nothing.
template <int Us>
inline void AddPair(Side<Us>& s, ScorePair v) { AddTo(s.pairs, v); }

template <int Us>
void FlushPairs(Side<Us>& s) {
  if (s.sign > 0)
    AddTo(thread_eval_info.PairScore, s.pairs);
  else
    SubFrom(thread_eval_info.PairScore, s.pairs);
  s.pairs = 0;
}

// King-attack terms of one piece of side s on square p with attacks A:
// zone pressure and safe zone squares, or the first safe checking square.
// Most pieces reach neither the zone nor a checking square, so that test is
// made inline and only the rest is a call, which is not given the side's
// record so that the record can stay in registers.
//
// The exchange test is called only where its answer does not already follow
// from the men that could take part in the exchange. Every piece scanned is
// worth 3 pawns or more, and a square it is tested on holds no own man, so:
// - taking an enemy man worth at least the piece is safe;
// - otherwise a square an enemy pawn attacks is not (the pawn takes back at
//   a gain of 2 pawns or more);
// - otherwise a square that no enemy man could take back on (MayTakeBack)
//   is safe;
// - otherwise (an enemy man takes back; the enemy king can on every zone
//   square) a square where no own man could recapture (MayRecapture) is not
//   safe: the first enemy man to take back either leaves the piece's side
//   behind or wins the piece for nothing.
template <int Us>
__attribute__((noinline)) void PieceAttackScan(uint64_t own, int p, uint64_t A, uint64_t checkSquares,
                                               int32_t safeCheck, int32_t units) {
  using S = Side<Us>;
  EvalInfo& ei = thread_eval_info;
  const ThreadBoard& b = thread_board;
  const int piece = b.Board[p];
  const int value = SeeValue[piece];
  uint64_t worth = b.PieceBB[QUEEN][S::them];
  if (value <= SeeValue[ROOK]) worth |= b.PieceBB[ROOK][S::them];
  if (value <= SeeValue[BISHOP]) worth |= b.PieceBB[KNIGHT][S::them] | b.PieceBB[BISHOP][S::them];
  const uint64_t ownPawnAttacks = S::us == WHITE ? ei.WhitePawnAttacks : ei.BlackPawnAttacks;
  const uint64_t enemyPawnAttacks = S::us == WHITE ? ei.BlackPawnAttacks : ei.WhitePawnAttacks;
  const uint64_t ownFixed = ownPawnAttacks | KingAttacks[b.KingSquare[S::us]];
  uint64_t zone = ei.KingZone[S::them];
  if (A & zone) {
    AddTo(ei.AttackUnits[S::us], units);
    // A square already found safe for another piece stays safe.
    uint64_t z = A & zone & ~own & ~ei.SafeZoneSquares[S::them];
    ei.SafeZoneSquares[S::them] |= z & worth;
    for (z &= ~worth & ~enemyPawnAttacks; z;) {
      int sq = PopLowestBit(&z);
      if (MayRecapture<S::us>(p, sq, ownFixed) && IsSquareSafe(S::us, piece, p, sq))
        ei.SafeZoneSquares[S::them] |= Bit(sq);
    }
    return;
  }
  for (uint64_t c = A & checkSquares; c;) {
    int sq = PopLowestBit(&c);
    bool safe;
    if ((worth >> sq) & 1) {
      safe = true;
    } else if ((enemyPawnAttacks >> sq) & 1) {
      safe = false;
    } else if (!MayTakeBack<S::them>(p, sq, zone)) {  // pawns ruled out above: `fixed` is the king's reach
      safe = true;
    } else if (!MayRecapture<S::us>(p, sq, ownFixed)) {  // an enemy man takes back, as just found
      safe = false;
    } else {
      safe = IsSquareSafe(S::us, piece, p, sq);
    }
    if (safe) {
      AddTo(ei.danger[S::us], safeCheck);
      AddTo(ei.AttackUnits[S::us], units);
      return;
    }
  }
}

template <int Us>
inline void PieceAttack(Side<Us>& s, int p, uint64_t A, uint64_t checkSquares, int32_t safeCheck, int32_t units) {
  if (A & (thread_eval_info.KingZone[s.them] | checkSquares)) PieceAttackScan<Us>(s.own, p, A, checkSquares, safeCheck, units);
}

// PinBonus of a slider on p (pinning code `code`) on a line with the enemy
// king, 0 when it pins nothing.
__attribute__((noinline)) ScorePair PinScan(int p, int enemyKing, uint64_t own, uint64_t enemy, int code) {
  uint64_t between = InBetween[p][enemyKing] & ~Bit(p);
  if (between & own) return 0;
  uint64_t pinned = between & enemy;
  if (pinned && !(pinned & (pinned - 1))) return PinBonus[code][thread_board.Board[LowestBit(pinned)]];
  return 0;
}

// Pin terms of side s: its sliders on a line with the enemy king (the
// common case is none).
template <int Us>
void PinTerms(Side<Us>& s) {
  const ThreadBoard& b = thread_board;
  const int k = s.enemyKing;
  for (uint64_t set = b.PieceBB[ROOK][s.us] & RookPseudoAttacks[k]; set;)
    AddPair(s, PinScan(PopLowestBit(&set), k, s.own, s.enemy, ROOK));
  for (uint64_t set = b.PieceBB[QUEEN][s.us] & QueenPseudoAttacks[k]; set;)
    AddPair(s, PinScan(PopLowestBit(&set), k, s.own, s.enemy, QUEEN));
  for (uint64_t set = b.PieceBB[BISHOP][s.us] & BishopPseudoAttacks[k]; set;)
    AddPair(s, PinScan(PopLowestBit(&set), k, s.own, s.enemy, BISHOP));
}

// Trapped-piece index: rank class of the piece (seen from its own side: own
// back rank 0, next rank 1, enemy back rank 3, else 2), safe squares, and
// the safe squares in the inner field, empty or not.
template <int Us>
int TrappedIndex(Side<Us>& s, int sq, uint64_t safeSet, int safe) {
  // The rank class times 27, by the rank seen from the piece's own side.
  static constexpr int8_t RankClassBase[8] = {0, 27, 54, 54, 54, 54, 54, 81};
  const int base = RankClassBase[s.us == BLACK ? 7 - RankOf(sq) : RankOf(sq)];
  uint64_t filesBG = ~(FILE_A | FILE_H);
  uint64_t inner = s.us == BLACK ? filesBG & (RankMask(1) | RankMask(2) | RankMask(3) | RankMask(4) | RankMask(5))
                                 : filesBG & (RankMask(2) | RankMask(3) | RankMask(4) | RankMask(5) | RankMask(6));
  int a = safe < 2 ? safe : 2;
  int k = PopCount(safeSet & inner);
  int e = PopCount(safeSet & inner & ~s.own);
  k = k < 2 ? k : 2;
  e = e < 2 ? e : 2;
  return base + a * 9 + k * 3 + e;
}

// The squares whose enemy pawns could still drive off a piece on an
// outpost: the adjacent files, ranks strictly ahead (toward the enemy; [0]
// White, [1] Black).
struct OutpostGuardTable {
  uint64_t v[2][64];
  constexpr OutpostGuardTable() : v() {
    for (int colour = 0; colour < 2; colour++)
      for (int sq = 0; sq < 64; sq++) {
        const int r = sq >> 3, f = sq & 7;
        for (int t = 0; t < 64; t++) {
          const int tr = t >> 3, tf = t & 7;
          if ((tf == f - 1 || tf == f + 1) && (colour == WHITE ? tr > r : tr < r)) v[colour][sq] |= uint64_t(1) << t;
        }
      }
  }
};
constexpr OutpostGuardTable OutpostGuard;

// Outpost terms of a knight or bishop on sq (none on the own first two
// ranks).
template <int Us>
void OutpostTerm(Side<Us>& s, int sq, const ScorePair* outpost, const ScorePair* defended,
                 const ScorePair* defendedBishop) {
  const ThreadBoard& b = thread_board;
  if (s.us == BLACK ? sq >= 48 : sq < 16) return;
  if (b.PieceBB[PAWN][s.them] & OutpostGuard.v[s.us][sq]) return;
  int t = s.rel(sq);
  AddPair(s, outpost[t]);
  uint64_t defenders = b.PieceBB[PAWN][s.us] & PawnAttacks[s.them][sq];
  if (!defenders) return;
  uint64_t colourSet = (LightSquares & Bit(sq)) ? LightSquares : DarkSquares;
  bool single = !(defenders & (defenders - 1));
  if (single && (b.PieceBB[BISHOP][s.them] & colourSet))
    AddPair(s, defendedBishop[t]);
  else
    AddPair(s, defended[t]);
}

// Zeroes the N bytes at p in pieces of at most 64 bytes, which the compiler
// writes as a few vector stores; one larger clear of a constant size becomes
// "rep stos", whose start-up costs more than the stores themselves.
template <size_t N>
inline void ClearBlock(void* p) {
  constexpr size_t piece = N < 64 ? N : 64;
  std::memset(p, 0, piece);
  if constexpr (N > piece) ClearBlock<N - piece>(static_cast<unsigned char*>(p) + piece);
}

// Blend of the king and passer terms of one colour with its own phase.
int32_t SideTerms(int colour, int phase) {
  const EvalInfo& ei = thread_eval_info;
  return Add32(Mul32(ei.PasserTerms[colour], phase), Mul32(ei.KingTerms[colour], 256 - phase)) >> 8;
}

// PairScore blended with the game phase, plus both colours' side terms.
int32_t BlendedTotal() {
  const ThreadBoard& b = thread_board;
  return Sub32(Add32(BlendScorePair(thread_eval_info.PairScore, b.current_phase), SideTerms(BLACK, b.black_phase)),
               SideTerms(WHITE, b.white_phase));
}

// The fixed fields of a king-zone square's code, by defending colour, king
// square and zone square - king square + 9: the king's rank code (bits 0-1)
// and the row field (bits 5-6): 1 on the rank in front of the king (toward
// the enemy), 2 on the rank behind it, 3 beside it toward the wider side of
// the board (files below a king on e..h, above one on a..d), else 0.
struct ZoneCodeTable {
  uint8_t v[2][64][19];
  constexpr ZoneCodeTable() : v() {
    for (int defender = 0; defender < 2; defender++)
      for (int ksq = 0; ksq < 64; ksq++)
        for (int delta = -9; delta <= 9; delta++) {
          const int z = ksq + delta;
          if (z < 0 || z > 63) continue;
          const int front = defender == WHITE ? 1 : -1;
          const int kf = FileOf(ksq), dr = RankOf(z) - RankOf(ksq);
          int row = 0;
          if (dr == front)
            row = 1;
          else if (dr == -front)
            row = 2;
          else if ((kf >= 4 && FileOf(z) < kf) || (kf <= 3 && FileOf(z) > kf))
            row = 3;
          v[defender][ksq][delta + 9] = uint8_t(row << 5 | KingRankCode[defender == WHITE ? ksq : 63 - ksq]);
        }
  }
};
constexpr ZoneCodeTable ZoneFixedCode;

// Zone scan and attack value of `attacker` against the other king.
template <int attacker>
void KingAttack(const uint64_t attackedNoKing[2]) {
  EvalInfo& ei = thread_eval_info;
  const ThreadBoard& b = thread_board;
  constexpr int defender = attacker ^ 1;
  const int ksq = b.KingSquare[defender];
  // The square-dependent bits of the code, one set per bit: 2 defended; 3-4
  // the man on it (1 own pawn, 2 other own man, 3 enemy man); 7 not
  // attacked; 8 safe for an attacker.
  const uint64_t ownPawns = b.PieceBB[PAWN][defender], enemyMen = b.Pieces[attacker];
  const uint64_t bit2 = attackedNoKing[defender];
  const uint64_t bit3 = ownPawns | enemyMen;
  const uint64_t bit4 = (b.Pieces[defender] & ~ownPawns) | enemyMen;
  const uint64_t bit7 = ~attackedNoKing[attacker];
  const uint64_t bit8 = ei.SafeZoneSquares[defender];
  // The zone is read relative to the king: rotating a set right by ksq - 9
  // moves the zone square ksq + d to bit 9 + d, one of the bits
  // 0, 1, 2, 8, 10, 16, 17, 18. The five sets go into one word at offsets
  // 0, 11, 22, 33 and 44, where their zone bits never share a position; for a
  // zone square on bit r, the word's bits r + offset, masked and multiplied,
  // land on bits 57, 58, 59, 62 and 63, where no other partial product lands,
  // and so on bits 2, 3, 4, 7 and 8 of the code after the shift by 55. No
  // branch per square: the tests are close to random from one square to the
  // next.
  const uint64_t zone = ei.KingZone[defender];
  const int turn = (ksq - 9) & 63;
  auto band = [&](uint64_t set, int offset) { return std::rotr(set & zone, turn) << offset; };
  const uint64_t bands = band(bit2, 0) | band(bit3, 11) | band(bit4, 22) | band(bit7, 33) | band(bit8, 44);
  constexpr uint64_t BAND_BITS = uint64_t(1) | uint64_t(1) << 11 | uint64_t(1) << 22 | uint64_t(1) << 33 |
                                 uint64_t(1) << 44;
  constexpr uint64_t GATHER = uint64_t(1) << 57 | uint64_t(1) << 47 | uint64_t(1) << 37 | uint64_t(1) << 29 |
                              uint64_t(1) << 19;
  const uint8_t* fixedCode = ZoneFixedCode.v[defender][ksq];  // by zone square - king square + 9
  int32_t danger = ei.danger[attacker];
  for (uint64_t set = std::rotr(zone, turn); set;) {
    const int r = PopLowestBit(&set);
    const int code = fixedCode[r] | int((((bands >> r) & BAND_BITS) * GATHER) >> 55);
    AddTo(danger, KingZoneDangerByCode[code]);
  }
  ei.danger[attacker] = danger;
  int d = Clamp32(ei.danger[attacker], 0, 127);
  ei.danger[attacker] = d;
  int32_t x = Mul32(Mul32(KingAttackTable[d], PressureSigmoid[PressureSigmoidIndex(ei.AttackUnits[attacker])]),
                    ShelterScale[ei.shelter_penalty[defender]]) >> 15;
  x = Mul32(x, b.PieceBB[QUEEN][attacker] ? QUEEN_ATTACK_FACTOR : NO_QUEEN_ATTACK_FACTOR) >> 13;
  x = Mul32(Mul32(Add32(256, AttackHorrorSigmoid[HorrorWeightIndex(b.AttackWeight[attacker])]),
                  Add32(256, DefendHorrorSigmoid[HorrorWeightIndex(b.DefendWeight[defender])])),
            x) >> 16;
  int32_t A = Mul32(x, DevelopmentAttackScale[ei.Development[attacker]]) >> 6;
  if (A > 0) {
    int32_t ms = attacker == BLACK ? ei.MaterialScore : Sub32(0, ei.MaterialScore);
    AddTo(ei.KingTerms[attacker], Mul32(HorrorSigmoid[1000 + Clamp32(ms, -1000, 1000)], A) >> 8);
  }
  ei.ToMoveBonus[attacker] = Mul32(KingAttackToMove, A) >> 6;
}

// Queen checks against `defender`'s king: safe squares from which the
// attacker's queen could check.
int32_t QueenCheckValue(int attacker, const uint64_t attackedNoKing[2]) {
  const EvalInfo& ei = thread_eval_info;
  int defender = attacker ^ 1;
  uint64_t X = (ei.RookCheckSquares[defender] | ei.BishopCheckSquares[defender]) & ei.QueenAttacksBy[attacker] &
               ~thread_board.Pieces[attacker] & ~attackedNoKing[defender];
  int n = PopCount(X) + PopCount(X & ~ei.KingZone[defender]);
  return QueenSafeCheck[n < 6 ? n : 6];
}

// Pieces of one side: rooks, knights, queens and bishops with mobility,
// files, outposts, pins and king-attack terms.
template <int Us>
void RookTerms(Side<Us>& s) {
  EvalInfo& ei = thread_eval_info;
  const ThreadBoard& b = thread_board;
  const uint64_t occ = b.AllPieces;
  const uint64_t allPawns = b.PieceBB[PAWN][WHITE] | b.PieceBB[PAWN][BLACK];
  const int seventh = s.us == BLACK ? 1 : 6, backRank = s.us == BLACK ? 0 : 7;
  const int enemyHome = s.us == BLACK ? 0 : 7;   // the enemy king's first rank
  const int enemySecond = s.us == BLACK ? 1 : 6;
  const bool enemyKingHome = RankOf(s.enemyKing) == enemyHome;
  const bool enemyKingNearHome = enemyKingHome || RankOf(s.enemyKing) == enemySecond;
  for (uint64_t set = b.PieceBB[ROOK][s.us]; set;) {
    int r = PopLowestBit(&set);
    int f = FileOf(r);
    uint64_t A = RookAttacks(r, occ);
    AddPair(s, FlankPieceSquare[1][ei.KingFlanks[s.us]][r ^ (s.us == BLACK ? 0 : 56)]);
    if (!(allPawns & FileMask(f)))
      AddPair(s, RookOpenFile[f]);
    else if (!(b.PieceBB[PAWN][s.us] & FileMask(f)))
      AddPair(s, RookHalfOpenFile[f]);
    if (RankOf(r) == seventh) {
      if (enemyKingHome || (b.PieceBB[PAWN][s.them] & RankMask(seventh))) {
        AddPair(s, Rook7th);
        if (A & (b.PieceBB[ROOK][s.us] | b.PieceBB[QUEEN][s.us]) & RankMask(seventh)) AddPair(s, Rook7thConnected);
        const uint64_t innerSeventh = RankMask(seventh) & ~(FILE_A | FILE_H);  // b..g
        if (enemyKingHome && b.PawnEntry.PassedVector[s.us] && !(s.enemy & innerSeventh)) AddPair(s, Rook7thPasser);
      }
    } else if (RankOf(r) == backRank) {
      if (PopCount(b.PieceBB[ROOK][s.us]) + 2 * PopCount(b.PieceBB[QUEEN][s.us]) > 1 && enemyKingNearHome)
        AddPair(s, RookBackRank);
    }
    if (b.PawnEntry.WeakFiles[s.them] & (1 << f)) {
      if (A & b.PieceBB[PAWN][s.them] & FileMask(f))
        AddPair(s, RookAttacksWeakPawn[f]);
      else
        AddPair(s, RookOnWeakPawnFile[f]);
    }
    ei.RookAttacksBy[s.us] |= A;
    ei.AttackedBy[s.us] |= A;
    AddPair(s, RookMobility[PopCount(A & ~s.own)]);
    AddPair(s, RookSafeMobility[PopCount(A & s.safeArea)]);
    if (s.attackKing) {
      PieceAttack(s, r, A, ei.RookCheckSquares[s.them], SafeRookCheck, RookAttackUnits);
      uint64_t behindAhead = s.us == BLACK ? FileAheadBlack[r] : FileAheadWhite[r];
      if (!(b.PieceBB[PAWN][s.us] & behindAhead)) {
        int fd = f - FileOf(s.enemyKing);
        AddTo(ei.danger[s.us], RookFileDanger[fd < 0 ? -fd : fd]);
      }
    }
  }
}

template <int Us>
void KnightTerms(Side<Us>& s) {
  EvalInfo& ei = thread_eval_info;
  const ThreadBoard& b = thread_board;
  int closed = PopCount(ei.BlockedPawns[s.them]);
  for (uint64_t set = b.PieceBB[KNIGHT][s.us]; set;) {
    int n = PopLowestBit(&set);
    uint64_t A = KnightAttacks[n];
    uint64_t safeSet = A & s.safeArea;
    int safe = PopCount(safeSet);
    AddPair(s, KnightClosed[closed]);
    AddPair(s, FlankPieceSquare[0][ei.KingFlanks[s.us]][s.flank(n)]);
    AddPair(s, KnightMobility[PopCount(A & ~s.own)]);
    AddPair(s, KnightSafeMobility[safe]);
    ei.KnightAttacksBy[s.us] |= A;
    ei.AttackedBy[s.us] |= A;
    if (safe < 5) AddPair(s, KnightTrapped[TrappedIndex(s, n, safeSet, safe)]);
    OutpostTerm(s, n, KnightOutpost, KnightOutpostDefended, KnightOutpostDefendedBishop);
    if (s.attackKing) PieceAttack(s, n, A, ei.KnightCheckSquares[s.them], SafeKnightCheck, KnightAttackUnits);
  }
}

template <int Us>
void QueenTerms(Side<Us>& s) {
  EvalInfo& ei = thread_eval_info;
  const ThreadBoard& b = thread_board;
  const uint64_t occ = b.AllPieces;
  const int seventh = s.us == BLACK ? 1 : 6, backRank = s.us == BLACK ? 0 : 7;
  const int enemyHome = s.us == BLACK ? 0 : 7, enemySecond = s.us == BLACK ? 1 : 6;
  for (uint64_t set = b.PieceBB[QUEEN][s.us]; set;) {
    int q = PopLowestBit(&set);
    uint64_t A = RookAttacks(q, occ) | BishopAttacks(q, occ);
    AddPair(s, FlankPieceSquare[3][ei.KingFlanks[s.us]][s.flank(q)]);
    int kr = RankOf(s.enemyKing);
    if (RankOf(q) == backRank && (kr == enemyHome || kr == enemySecond)) {
      AddPair(s, QueenBackRank);
    } else if (RankOf(q) == seventh && (kr == enemyHome || (b.PieceBB[PAWN][s.them] & RankMask(seventh))) &&
               (A & (b.PieceBB[QUEEN][s.us] | b.PieceBB[ROOK][s.us]) & RankMask(seventh))) {
      AddPair(s, QueenRank7);
    }
    ei.QueenAttacksBy[s.us] |= A;
    ei.AttackedBy[s.us] |= A;
    AddPair(s, QueenMobility[PopCount(A & ~s.own)]);
    AddPair(s, QueenSafeMobility[PopCount(A & s.safeArea)]);
    if (s.attackKing) {
      const uint64_t checkSquares = ei.RookCheckSquares[s.them] | ei.BishopCheckSquares[s.them];
      PieceAttack(s, q, A, checkSquares, SafeQueenCheck, QueenAttackUnits);
      int32_t v = QueenKingDistance[Chebyshev(q, s.enemyKing)];
      uint64_t behindAhead = s.us == BLACK ? FileAheadBlack[q] : FileAheadWhite[q];
      if (!(b.PieceBB[PAWN][s.us] & behindAhead)) {
        int fd = FileOf(q) - FileOf(s.enemyKing);
        int32_t w = QueenFileDanger[fd < 0 ? -fd : fd];
        if (w > v) v = w;
      }
      AddTo(ei.danger[s.us], v);
    }
  }
}

template <int Us>
void BishopTerms(Side<Us>& s) {
  EvalInfo& ei = thread_eval_info;
  const ThreadBoard& b = thread_board;
  const uint64_t bishops = b.PieceBB[BISHOP][s.us];
  if (!bishops) return;
  const uint64_t occ = b.AllPieces;
  const uint64_t ownPawns = b.PieceBB[PAWN][s.us];
  const uint64_t allPawns = b.PieceBB[PAWN][WHITE] | b.PieceBB[PAWN][BLACK];
  // 1. Own pawns on the bishop's colour, and those of them that are fixed.
  if (!(bishops & (bishops - 1))) {
    uint64_t L = (bishops & LightSquares) ? LightSquares : DarkSquares;
    uint64_t onColour = ownPawns & L;
    uint64_t stopped = occ | s.enemyPawnAttacks;
    uint64_t fixed = onColour & (s.us == BLACK ? stopped << 8 : stopped >> 8);
    AddPair(s, Sub32(0, Add32(BishopColourPawns[PopCount(onColour)], BishopFixedPawns[PopCount(fixed)])));
  }
  // 2. Bishop against knight with pawns on both wings.
  if (b.PieceMaterial[s.us] < 9 && b.PieceMaterial[s.us] == b.PieceMaterial[s.them] &&
      !b.PieceBB[BISHOP][s.them] && (allPawns & FILES_FH) && (allPawns & FILES_AC))
    AddPair(s, BishopWingPawns);
  // 3. Fianchetto in front of the castled king.
  {
    auto rel = [&](int sq) { return s.us == WHITE ? sq : sq ^ 56; };
    int k = b.KingSquare[s.us];
    if (!ei.ENDING[s.us] && FileOf(k) >= 5 && !(ownPawns & Bit(rel(14))) && (ownPawns & Bit(rel(22))) &&
        (KingAttacks[k] & Bit(rel(14))) &&
        (bishops & (Bit(rel(5)) | Bit(rel(7)) | Bit(rel(14)))))
      AddPair(s, Fianchetto);
  }
  // 4. Each bishop.
  for (uint64_t set = bishops; set;) {
    int sq = PopLowestBit(&set);
    uint64_t A = BishopAttacks(sq, occ);
    AddPair(s, FlankPieceSquare[2][ei.KingFlanks[s.us]][s.flank(sq)]);
    ei.BishopAttacksBy[s.us] |= A;
    ei.AttackedBy[s.us] |= A;
    if (s.attackKing) PieceAttack(s, sq, A, ei.BishopCheckSquares[s.them], SafeBishopCheck, BishopAttackUnits);
    uint64_t safeSet = A & s.safeArea;
    int safe = PopCount(safeSet);
    AddPair(s, BishopMobility[PopCount(A & ~s.own)]);
    AddPair(s, BishopSafeMobility[safe]);
    if (safe < 5) AddPair(s, BishopTrapped[TrappedIndex(s, sq, safeSet, safe)]);
    OutpostTerm(s, sq, BishopOutpost, BishopOutpostDefended, BishopOutpostDefendedBishop);
  }
}

// King-pawn proximity of `colour`'s pawns against the enemy king (a value in
// favour of the enemy... before the caller's sign).
template <int colour>
__attribute__((noinline)) int32_t ProximityOf() {
  constexpr int enemy = colour ^ 1;
  const ThreadBoard& b = thread_board;
  const EvalInfo& ei = thread_eval_info;
  const uint64_t pawns = b.PieceBB[PAWN][colour];
  const int ek = b.KingSquare[enemy];
  const uint64_t ownPawnAttacks = colour == WHITE ? ei.WhitePawnAttacks : ei.BlackPawnAttacks;
  const uint64_t enemyPawnAttacks = colour == WHITE ? ei.BlackPawnAttacks : ei.WhitePawnAttacks;
  // The pawns whose square ahead holds a man or is attacked by an enemy pawn.
  const uint64_t stops = enemyPawnAttacks | pawns | b.Pieces[enemy];
  const uint64_t stopped = colour == WHITE ? stops >> 8 : stops << 8;
  const uint64_t passed = ei.PassedPawns[colour];
  const int32_t materialWeight = ProximityMaterialWeight[b.PieceMaterial[colour]];
  const int ekRank = colour == WHITE ? 7 - RankOf(ek) : RankOf(ek);  // its distance from its own first rank... seen from the pawns
  int32_t term = 0;
  for (uint64_t set = pawns & ~ownPawnAttacks; set;) {
    int p = PopLowestBit(&set);
    int dist = Chebyshev(p, ek);
    dist = dist < 1 ? 1 : dist > 6 ? 6 : dist;
    int fd = FileOf(p) - FileOf(ek);
    fd = fd < 0 ? -fd : fd;
    int far = ekRank > fd ? ekRank : fd;
    far = far < 5 ? far : 5;
    const int flags = int((passed >> p) & 1) * 2 + int((stopped >> p) & 1);
    int rank = colour == WHITE ? RankOf(p) : 7 - RankOf(p);
    int ri = rank - 2 < 0 ? 0 : rank - 2;
    AddTo(term, Mul32(Mul32(ProximityRankWeight[ri], materialWeight), KingPawnProximity[dist - 1][far * 4 + flags]) >> 12);
  }
  return term;
}

}  // namespace

int ScaleScore(int s, int f) { return Mul32(s, f) >> 8; }

void EvaluatePosition(int* score) {
  EvalInfo& ei = thread_eval_info;
  ThreadBoard& b = thread_board;
  const int stm = b.SideToMove;
  const int wk = b.KingSquare[WHITE], bk = b.KingSquare[BLACK];
  const uint64_t wp = b.PieceBB[PAWN][WHITE], bp = b.PieceBB[PAWN][BLACK];

  // 1. A clean record.
  ClearBlock<EVAL_INFO_CLEARED>(&ei);
  ei.SideIndependent = 1;
  ei.Cacheable = 1;

  // 2. King flanks.
  int qW = FileOf(wk) < 4, qB = FileOf(bk) < 4;
  ei.KingFlanks[WHITE] = 2 * qW + qB;
  ei.KingFlanks[BLACK] = qW + 2 * qB;

  // 3. Material, or the special endgames with little material.
  if (b.PieceMaterial[BLACK] < EndingThreshold || b.PieceMaterial[WHITE] < EndingThreshold) {
    if (EvaluateSpecialEndgame(score)) {
      ei.MaterialScore = b.Material[BLACK] - b.Material[WHITE];
      return;
    }
    ei.PairScore = Mul32(*score, 65537);
  } else {
    if (b.MaterialIndex == MATERIAL_INDEX_NONE)
      ei.MaterialScore = EvaluateMaterial();
    else
      ei.MaterialScore = b.Material[BLACK] - b.Material[WHITE] + MaterialTable[b.MaterialIndex].Imbalance;
    LoadMaterialInfo();
    ei.PairScore = Mul32(ei.MaterialScore, 65537);
    b.Pawns = wp | bp;
  }

  // 4. Piece-square sum, weighted by the pawns of both sides.
  {
    int nw = PopCount(wp), nb = PopCount(bp);
    nw = nw < 3 ? nw : 3;
    nb = nb < 3 ? nb : 3;
    int behind, ahead;
    if (ei.MaterialScore > 0) {
      behind = nw, ahead = nb;
    } else if (ei.MaterialScore < 0) {
      behind = nb, ahead = nw;
    } else {
      behind = nw > nb ? nw : nb, ahead = nw > nb ? nb : nw;
    }
    int32_t w = PstPawnWeight[behind + 4 * ahead];
    int32_t mg = Mul32(ScorePairMg(b.PstScore), w) >> 8, eg = Mul32(ScorePairEg(b.PstScore), w) >> 8;
    AddTo(ei.PairScore, MakeScorePair(mg, eg));
  }

  // 5. Pawn structure.
  EvaluatePawns();
  const PawnHashEntry& pe = b.PawnEntry;

  // 6. Rook endings and low material.
  if (b.PieceMaterial[BLACK] == 5 && b.PieceMaterial[WHITE] == 5 && (wp | bp)) {
    int x = FileSetClass.v[pe.PawnFiles[BLACK]], y = FileSetClass.v[pe.PawnFiles[WHITE]];
    int x2 = FileSetClass.v[ByteReverse[pe.PawnFiles[BLACK]] & 255], y2 = FileSetClass.v[ByteReverse[pe.PawnFiles[WHITE]] & 255];
    int32_t t = Add32(Sub32(RookEndingTable[x][y], RookEndingTable[y][x]),
                      Sub32(RookEndingTable[x2][y2], RookEndingTable[y2][x2])) >> 1;
    AddTo(ei.PairScore, Mul32(t, 65537));
  } else {
    const MaterialEntry& me = MaterialTable[b.MaterialIndex];
    if (me.LowMaterialRow[0] >= 0 && me.LowMaterialRow[1] >= 0) {
      int cb = PawnFileClass[pe.PawnFiles[BLACK]], cw = PawnFileClass[pe.PawnFiles[WHITE]];
      int32_t t = Sub32(LowMaterialTable[me.LowMaterialRow[0]][cb][cw != 0],
                        LowMaterialTable[me.LowMaterialRow[1]][cw][cb != 0]) >> 1;
      int pmB = b.PieceMaterial[BLACK], pmW = b.PieceMaterial[WHITE];
      if (pmB != pmW) {
        int diff = pmB > pmW ? pmB - pmW : pmW - pmB;
        int lead = diff >= 5 ? 2 : diff >= 3 ? 1 : 0;
        int kd = Chebyshev(wk, bk);
        kd = kd < 2 ? 2 : kd > 5 ? 5 : kd;
        if (pmB > pmW)
          AddTo(t, LowMaterialKingTable[lead][kd - 2][SquareCentrality.v[bk]][SquareCentrality.v[wk]]);
        else
          SubFrom(t, LowMaterialKingTable[lead][kd - 2][SquareCentrality.v[wk]][SquareCentrality.v[bk]]);
      }
      AddTo(ei.PairScore, Mul32(t, 65537));
    }
  }

  // 7. Ending terms.
  if (ei.ENDING[WHITE] || ei.ENDING[BLACK]) {
    if (b.PieceMaterial[WHITE] == 5 && b.PieceMaterial[BLACK] == 6 && b.PieceBB[KNIGHT][BLACK])
      SubFrom(ei.PairScore, RookVsMinorsPasser[ByteBitCount[pe.PassedVector[WHITE]]]);
    if (b.PieceMaterial[BLACK] == 5 && b.PieceMaterial[WHITE] == 6 && b.PieceBB[KNIGHT][WHITE])
      AddTo(ei.PairScore, RookVsMinorsPasser[ByteBitCount[pe.PassedVector[BLACK]]]);
    if (b.PieceMaterial[WHITE] == 0 && b.PieceMaterial[BLACK] == 0) {
      ei.SideIndependent = 0;
      int kW = FileOf(wk), kB = FileOf(bk), s = stm == BLACK;
      int lowB = ByteLowBit[pe.PawnFiles[BLACK]], highB = ByteHighBit[pe.PawnFiles[BLACK]];
      int lowW = ByteLowBit[pe.PawnFiles[WHITE]], highW = ByteHighBit[pe.PawnFiles[WHITE]];
      if (kB < kW - s) {
        if (bp && kW < lowB && kW < highW) SubFrom(ei.PairScore, PawnEndingKingCutoff);
      } else if (kW + s < kB) {
        if (bp && kW > highB && kW > lowW) SubFrom(ei.PairScore, PawnEndingKingCutoff);
      }
      if (kB > kW - s + 1) {
        if (wp && kB < lowW && kB < highB) AddTo(ei.PairScore, PawnEndingKingCutoff);
      } else if (kB < kW + s - 1) {
        if (wp && kB > highW && kB > lowB) AddTo(ei.PairScore, PawnEndingKingCutoff);
      }
    }
  }

  // 8. Passed pawns; one pawn each is a pure race.
  if (pe.PassedVector[BLACK] || pe.PassedVector[WHITE]) {
    ei.PairScore = EvaluatePassedPawns(ei.PairScore, ei.KingTerms, ei.PasserTerms);
    if (b.Material[BLACK] == 100 && b.Material[WHITE] == 100) {
      int32_t u = Add32(Sub32(ei.PasserTerms[BLACK], ei.PasserTerms[WHITE]), ScorePairEg(ei.PairScore));
      // The logistic of |u|, written with the centre at -|u| so that it never
      // negates INT32_MIN.
      int32_t vi = SigmoidValue(PawnRaceScale[0], PawnRaceScale[1], u < 0 ? u : -u, 0);
      int32_t result = BoundEvalScore(Mul32(vi, u) >> 6);
      *score = stm == BLACK ? result : Sub32(0, result);
      return;
    }
  }

  // 9. King shelters.
  if (!ei.ENDING[BLACK])
    SubFrom(ei.KingTerms[WHITE], EvaluateBlackKingShelter());
  else
    ei.shelter_penalty[BLACK] = 0;
  if (!ei.ENDING[WHITE])
    SubFrom(ei.KingTerms[BLACK], EvaluateWhiteKingShelter());
  else
    ei.shelter_penalty[WHITE] = 0;

  // 10. Squares from which a piece would check each king.
  const uint64_t occ = b.AllPieces;
  for (int c = WHITE; c <= BLACK; c++) {
    int k = b.KingSquare[c];
    uint64_t notEnemy = ~b.Pieces[c ^ 1];
    ei.RookCheckSquares[c] = RookAttacks(k, occ) & notEnemy;
    ei.BishopCheckSquares[c] = BishopAttacks(k, occ) & notEnemy;
    ei.KnightCheckSquares[c] = KnightAttacks[k] & notEnemy;
  }

  const uint64_t whitePawnAttacks = ((wp & ~FILE_A) << 7) | ((wp & ~FILE_H) << 9);
  const uint64_t blackPawnAttacks = ((bp & ~FILE_A) >> 9) | ((bp & ~FILE_H) >> 7);

  // 11. Pawns only.
  if (b.PieceMaterial[WHITE] == 0 && b.PieceMaterial[BLACK] == 0) {
    ei.FinalScore = BlendedTotal();
    if (b.PieceMaterial[WHITE] < EndingThreshold || b.PieceMaterial[BLACK] < EndingThreshold) {
      if ((ei.CannotWin[BLACK] && ei.FinalScore > 0) || (ei.CannotWin[WHITE] && ei.FinalScore < 0))
        ei.FinalScore = 0;
    }
    ei.WhitePawnAttacks = whitePawnAttacks;
    ei.BlackPawnAttacks = blackPawnAttacks;
    ei.AttackedBy[WHITE] |= KingAttacks[wk] | whitePawnAttacks;
    ei.AttackedBy[BLACK] |= KingAttacks[bk] | blackPawnAttacks;
  } else {
    // 12. King zones, back rank without luft, rooks shut in by their king.
    ei.KingZone[WHITE] = KingAttacks[wk];
    ei.KingZone[BLACK] = KingAttacks[bk];
    if (RankOf(wk) == 0) {
      uint64_t second = ei.KingZone[WHITE] & RankMask(1);
      if (!(second & ~wp)) AddTo(ei.PairScore, BackRankNoLuft);
      int f = FileOf(wk);
      int idx = f >= 5 ? 7 - f : f <= 2 ? 3 + f : -1;
      if (idx >= 0 && (b.PieceBB[ROOK][WHITE] & TrappedRookMask[idx])) AddTo(ei.PairScore, RookTrappedByKing);
    }
    if (RankOf(bk) == 7) {
      uint64_t second = ei.KingZone[BLACK] & RankMask(6);
      if (!(second & ~bp)) SubFrom(ei.PairScore, BackRankNoLuft);
      int f = FileOf(bk);
      int idx = f >= 5 ? 6 + 7 - f : f <= 2 ? 9 + f : -1;
      if (idx >= 0 && (b.PieceBB[ROOK][BLACK] & TrappedRookMask[idx])) SubFrom(ei.PairScore, RookTrappedByKing);
    }

    // 13. Pawn attacks, blocked pawns, pawns in the enemy king zone.
    ei.WhitePawnAttacks = whitePawnAttacks;
    ei.BlackPawnAttacks = blackPawnAttacks;
    ei.BlockedPawns[WHITE] = wp & ((wp | b.Pieces[BLACK]) >> 8);
    ei.BlockedPawns[BLACK] = bp & ((bp | b.Pieces[WHITE]) << 8);
    ei.AttackedBy[WHITE] |= whitePawnAttacks;
    ei.AttackedBy[BLACK] |= blackPawnAttacks;
    if (!ei.ENDING[WHITE]) {
      int n = PopCount(ei.KingZone[WHITE] & blackPawnAttacks);
      AddTo(ei.danger[BLACK], Mul32(PawnZoneDanger, n));
      AddTo(ei.AttackUnits[BLACK], Mul32(PawnZoneUnits, n));
    }
    if (!ei.ENDING[BLACK]) {
      int n = PopCount(ei.KingZone[BLACK] & whitePawnAttacks);
      AddTo(ei.danger[WHITE], Mul32(PawnZoneDanger, n));
      AddTo(ei.AttackUnits[WHITE], Mul32(PawnZoneUnits, n));
    }

    Side<BLACK> black{b.Pieces[BLACK], b.Pieces[WHITE], whitePawnAttacks, ~whitePawnAttacks & ~ei.BlockedPawns[BLACK],
                      wk, !ei.ENDING[WHITE]};
    Side<WHITE> white{b.Pieces[WHITE], b.Pieces[BLACK], blackPawnAttacks, ~blackPawnAttacks & ~ei.BlockedPawns[WHITE],
                      bk, !ei.ENDING[BLACK]};

    // 14. Rooks.
    RookTerms(black);
    RookTerms(white);

    // 15. King-pawn proximity.
    {
      int32_t term = 0;
      if (b.PieceMaterial[WHITE] < 9) term = ProximityOf<WHITE>();
      if (b.PieceMaterial[BLACK] < 9) SubFrom(term, ProximityOf<BLACK>());
      if (term) AddTo(ei.PairScore, Mul32(term, 65537));
    }

    // 16. Blocked pawns.
    AddTo(ei.PairScore, Sub32(BlockedPawnCount[PopCount(ei.BlockedPawns[WHITE])],
                              BlockedPawnCount[PopCount(ei.BlockedPawns[BLACK])]));

    // 17-19. Knights, queens, bishops.
    KnightTerms(black);
    KnightTerms(white);
    QueenTerms(black);
    QueenTerms(white);
    BishopTerms(black);
    BishopTerms(white);
    PinTerms(black);
    PinTerms(white);
    FlushPairs(black);
    FlushPairs(white);

    // 20. Attack unions; the king's own attacks are kept apart for the zone
    // scan and the queen checks, which look at pieces and pawns only.
    uint64_t attackedNoKing[2] = {ei.AttackedBy[WHITE], ei.AttackedBy[BLACK]};
    ei.AttackedBy[WHITE] |= KingAttacks[wk];
    ei.AttackedBy[BLACK] |= KingAttacks[bk];
    for (int c = 0; c < 2; c++) ei.MinorAttacksBy[c] = ei.KnightAttacksBy[c] | ei.BishopAttacksBy[c];

    // 21. Threats.
    for (int c = 0; c < 2; c++) {
      int e = c ^ 1;
      uint64_t pawnAtt = c == WHITE ? whitePawnAttacks : blackPawnAttacks;
      uint64_t threatened = ((b.Pieces[e] & ~Bit(b.KingSquare[e])) & ei.AttackedBy[c] & ~ei.AttackedBy[e]) |
                            ((b.PieceBB[KNIGHT][e] | b.PieceBB[BISHOP][e]) & pawnAtt) |
                            (b.PieceBB[ROOK][e] & (pawnAtt | ei.MinorAttacksBy[c])) |
                            (b.PieceBB[QUEEN][e] & (pawnAtt | ei.MinorAttacksBy[c] | ei.RookAttacksBy[c]));
      (c == WHITE ? ei.WhiteThreats : ei.BlackThreats) = PopCount(threatened);
    }
    {
      int d = ei.WhiteThreats - ei.BlackThreats;
      int i = Clamp32(4 - d, 1, 7), j = Clamp32(4 + d, 1, 7);
      AddTo(ei.ToMoveBonus[WHITE], ThreatToMove[i]);
      AddTo(ei.ToMoveBonus[BLACK], ThreatToMove[j]);
      AddTo(ei.PairScore, Sub32(ThreatScore[i], ThreatScore[j]));
    }

    // 22. King contact.
    if (ei.KingZone[WHITE] & ei.KingZone[BLACK]) {
      if (!ei.ENDING[WHITE]) {
        AddTo(ei.danger[BLACK], KingContactDanger);
        AddTo(ei.AttackUnits[BLACK], KingContactUnits);
      }
      if (!ei.ENDING[BLACK]) {
        AddTo(ei.danger[WHITE], KingContactDanger);
        AddTo(ei.AttackUnits[WHITE], KingContactUnits);
      }
    }

    // 23. Development and the shape of the wing pawns in front of it.
    {
      int pattern[2], centre[2];
      for (int c = 0; c < 2; c++) {
        // The men on the own first rank, file a in bit 0: bit 0 of the index
        // for a king on c..f, bit 1 a queen on d, bits 2-3 knights on b and
        // g, bits 4-5 bishops on c and f.
        const int home = c == WHITE ? 0 : 56;
        const unsigned king = unsigned(Bit(b.KingSquare[c]) >> home) & 0xff;
        const unsigned queens = unsigned(b.PieceBB[QUEEN][c] >> home) & 0xff;
        const unsigned knights = unsigned(b.PieceBB[KNIGHT][c] >> home) & 0xff;
        const unsigned bishops = unsigned(b.PieceBB[BISHOP][c] >> home) & 0xff;
        const unsigned m = ((king & 0x3c) != 0) | ((queens >> 2) & 2) | ((knights << 1) & 4) | ((knights >> 3) & 8) |
                           ((bishops << 2) & 16) | (bishops & 32);
        ei.Development[c] = Clamp32(DevelopmentClass[m], 0, 5);
        // Bit f - 1 of the pattern: an own pawn on file f (b..g) of the own
        // second rank; the centre count: d and e pawns there with a man in
        // front of them.
        const uint64_t pawns = b.PieceBB[PAWN][c];
        const uint64_t second = c == WHITE ? pawns >> 8 : pawns >> 48;
        const uint64_t third = c == WHITE ? occ >> 16 : occ >> 40;
        pattern[c] = int((second >> 1) & 0x3f);
        centre[c] = PopCount(second & third & 0x18);
      }
      int32_t mgTerm = Sub32(Mul32(Add32(WingPawnShapeMg[pattern[BLACK]], CentreBlockMg[centre[BLACK]]),
                                   DevelopmentWeight[ei.Development[BLACK]]),
                             Mul32(Add32(WingPawnShapeMg[pattern[WHITE]], CentreBlockMg[centre[WHITE]]),
                                   DevelopmentWeight[ei.Development[WHITE]]));
      int32_t egTerm = Sub32(Mul32(Add32(WingPawnShapeEg[pattern[BLACK]], CentreBlockEg[centre[BLACK]]),
                                   DevelopmentWeight[ei.Development[BLACK]]),
                             Mul32(Add32(WingPawnShapeEg[pattern[WHITE]], CentreBlockEg[centre[WHITE]]),
                                   DevelopmentWeight[ei.Development[WHITE]]));
      SubFrom(ei.PairScore, MakeScorePair(mgTerm >> 5, egTerm >> 5));
    }

    // 24. Shelter against queens, then the king-zone attacks.
    for (int attacker = BLACK; attacker >= WHITE; attacker--) {
      int defender = attacker ^ 1;
      if (ei.ENDING[defender] || !b.PieceBB[QUEEN][attacker]) continue;
      int k = ei.shelter_penalty[defender] < 15 ? ei.shelter_penalty[defender] : 15;
      int32_t w = ShelterQueenWeight[ei.Development[attacker]];
      AddTo(ei.KingTerms[attacker], Mul32(ShelterQueenMg[k], w) >> 6);
      AddTo(ei.PasserTerms[attacker], Mul32(ShelterQueenEg[k], w) >> 6);
    }
    if (!ei.ENDING[WHITE]) KingAttack<BLACK>(attackedNoKing);
    if (!ei.ENDING[BLACK]) KingAttack<WHITE>(attackedNoKing);

    // 25. Blend, queen checks and the drawish scaling.
    ei.BlendedScore = BlendedTotal();
    ei.FinalScore = ei.BlendedScore;
    // Safe queen checks count in full for the side to move and half for the
    // other; TempoSwing keeps what turning the move round would change.
    for (int colour : {BLACK, WHITE}) {
      if (!b.PieceBB[QUEEN][colour]) continue;
      int32_t v = QueenCheckValue(colour, attackedNoKing);
      int32_t counted = stm == colour ? v : v >> 1, other = stm == colour ? v >> 1 : v;
      if (colour == WHITE) {
        counted = Sub32(0, counted);
        other = Sub32(0, other);
      }
      AddTo(ei.FinalScore, counted);
      AddTo(ei.TempoSwing, Sub32(counted, other));
    }
    ScaleDrawishEndings();
  }

  // 26. Tempo and the side to move's sign.
  int phaseIndex = Clamp32((b.current_phase - 1 < 0 ? 0 : b.current_phase - 1) >> 5, 0, 7);
  int32_t t = TempoTable[phaseIndex];
  int32_t bB = Add32(ei.ToMoveBonus[BLACK], t), bW = Add32(ei.ToMoveBonus[WHITE], t);
  if (stm == BLACK) {
    AddTo(ei.FinalScore, bB);
    ei.TempoSwing = Add32(Add32(bB, bW), ei.TempoSwing);
    *score = ei.FinalScore;
  } else {
    SubFrom(ei.FinalScore, bW);
    ei.TempoSwing = Sub32(Add32(bW, bB), ei.TempoSwing);
    *score = Sub32(0, ei.FinalScore);
  }
  // Keep the score and the other side's score (TempoSwing - score) within
  // the evaluation's range whatever the parameters.
  const int32_t other = BoundEvalScore(Sub32(ei.TempoSwing, *score));
  *score = BoundEvalScore(*score);
  ei.TempoSwing = Add32(*score, other);
}
