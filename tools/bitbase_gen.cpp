// Build-time generator of the endgame bitbases that the evaluation embeds:
//   KpkScoreBitbase  king and pawn against king, the pawn's side wins;
//   KpkBitbase       the wins where the pawn simply runs (distance to a safe
//                    promotion in the pawn side's moves equals the pawn's own
//                    remaining moves), plus a short list of b/g-file wins;
//   RookPawnBitbase  king and rook against king and pawn (pawn e4..h7, rook's
//                    side to move): the rook's side does not win.
// Every position is seen with the pawn's side as White, pawn moving up.
//
// Usage: bitbase_gen OUTPUT.cpp
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using u64 = uint64_t;

u64 KingAtt[64], PawnAttW[64];

int Dist(int a, int b) {
  int df = std::abs((a & 7) - (b & 7)), dr = std::abs((a >> 3) - (b >> 3));
  return df > dr ? df : dr;
}

void InitTables() {
  for (int s = 0; s < 64; s++) {
    KingAtt[s] = 0;
    for (int t = 0; t < 64; t++)
      if (t != s && Dist(s, t) == 1) KingAtt[s] |= u64(1) << t;
    PawnAttW[s] = 0;
    if (s < 56) {
      if ((s & 7) > 0) PawnAttW[s] |= u64(1) << (s + 7);
      if ((s & 7) < 7) PawnAttW[s] |= u64(1) << (s + 9);
    }
  }
}

// The squares a slider on sq reaches along the four lines (df[d], dr[d]) over
// occ, up to and including the first man on each line.
u64 SlideAtt(int sq, u64 occ, const int (&df)[4], const int (&dr)[4]) {
  u64 a = 0;
  for (int d = 0; d < 4; d++) {
    int f = (sq & 7) + df[d], r = (sq >> 3) + dr[d];
    while (f >= 0 && f < 8 && r >= 0 && r < 8) {
      int t = r * 8 + f;
      a |= u64(1) << t;
      if (occ & (u64(1) << t)) break;
      f += df[d];
      r += dr[d];
    }
  }
  return a;
}

// Rook attacks from sq over occ, up to and including the first man per line.
u64 RookAtt(int sq, u64 occ) {
  static const int df[4] = {1, -1, 0, 0}, dr[4] = {0, 0, 1, -1};
  return SlideAtt(sq, occ, df, dr);
}

bool Has(u64 set, int sq) { return (set >> sq) & 1; }

// ---------------------------------------------------------------------------
// King and pawn against king. D[stm][wk][bk][p]: the pawn side's moves to a
// safe promotion under best defence, 255 when it does not win.

constexpr uint8_t NOT_WON = 255;
uint8_t KpkDist[2][64][64][64];

bool KpkLegal(int stm, int wk, int bk, int p) {
  if (p < 8 || p >= 56 || wk == bk || wk == p || bk == p) return false;
  if (Dist(wk, bk) < 2) return false;
  if (stm == 0 && Has(PawnAttW[p], bk)) return false;  // defender in check
  return true;
}

void SolveKpk() {
  std::memset(KpkDist, NOT_WON, sizeof KpkDist);
  bool changed = true;
  while (changed) {
    changed = false;
    for (int wk = 0; wk < 64; wk++)
      for (int bk = 0; bk < 64; bk++)
        for (int p = 8; p < 56; p++) {
          // Defender to move: the worst reply for the pawn side.
          if (KpkLegal(1, wk, bk, p)) {
            int worst = 0, moves = 0;
            bool draw = false;
            for (u64 m = KingAtt[bk]; m && !draw; m &= m - 1) {
              int s = __builtin_ctzll(m);
              if (Dist(s, wk) < 2 || Has(PawnAttW[p], s)) continue;
              if (s == p) { draw = true; break; }  // takes the unprotected pawn
              moves++;
              int d = KpkDist[0][wk][s][p];
              if (d > worst) worst = d;
            }
            int v = (draw || moves == 0) ? NOT_WON : worst;
            if (v != KpkDist[1][wk][bk][p]) { KpkDist[1][wk][bk][p] = uint8_t(v); changed = true; }
          }
          // Pawn side to move: the quickest way.
          if (KpkLegal(0, wk, bk, p)) {
            int best = NOT_WON;
            int q = p + 8;
            if (p >= 48) {
              if (q != wk && q != bk && (Dist(q, bk) > 1 || Dist(q, wk) == 1)) best = 1;
            } else if (q != wk && q != bk) {
              int d = KpkDist[1][wk][bk][q];
              if (d != NOT_WON && d + 1 < best) best = d + 1;
              if (p < 16 && q + 8 != wk && q + 8 != bk) {
                d = KpkDist[1][wk][bk][q + 8];
                if (d != NOT_WON && d + 1 < best) best = d + 1;
              }
            }
            for (u64 m = KingAtt[wk]; m; m &= m - 1) {
              int s = __builtin_ctzll(m);
              if (s == p || Dist(s, bk) < 2) continue;
              int d = KpkDist[1][s][bk][p];
              if (d != NOT_WON && d + 1 < best) best = d + 1;
            }
            if (best != KpkDist[0][wk][bk][p]) { KpkDist[0][wk][bk][p] = uint8_t(best); changed = true; }
          }
        }
  }
}

int KpkIndex(int stm, int p, int wk, int bk) { return stm + 2 * p + 128 * wk + 8192 * bk; }

// The pawn's own moves to promotion, the double step counting as one.
int PawnMoves(int p) { return (p >> 3) == 1 ? 5 : 7 - (p >> 3); }

int Sq(const char* name) { return (name[1] - '1') * 8 + (name[0] - 'a'); }

// Wins on the b-file (and, mirrored, the g-file) that need one or three king
// moves besides the pawn's own: {pawn-side king, pawn, defending king}.
const char* const ExtraWinsPawnToMove[][3] = {
    {"c3", "b3", "a3"}, {"c4", "b3", "a3"}, {"c4", "b4", "a4"}, {"c5", "b3", "a3"}, {"c5", "b4", "a4"},
    {"c5", "b5", "a5"}, {"c6", "b4", "a4"}, {"c6", "b5", "a5"}, {"c6", "b6", "a6"}, {"c7", "b4", "a7"},
    {"c7", "b2", "a8"}, {"c7", "b3", "a8"}, {"c7", "b5", "a8"}};
const char* const ExtraWinsDefenderToMove[][3] = {
    {"c3", "b3", "a2"}, {"c4", "b3", "a2"}, {"c4", "b3", "b2"}, {"c4", "b4", "a3"},
    {"c5", "b4", "a3"}, {"c5", "b4", "b3"}, {"c5", "b5", "a4"}, {"c6", "b5", "a4"},
    {"c6", "b5", "b4"}, {"c6", "b6", "a5"}, {"c7", "b5", "a7"}, {"c7", "b4", "a8"}};

void SetBit(std::vector<uint8_t>& bb, int i) { bb[i >> 3] |= uint8_t(1 << (i & 7)); }

void BuildKpk(std::vector<uint8_t>& kpk, std::vector<uint8_t>& score) {
  kpk.assign(65536, 0);
  score.assign(65536, 0);
  for (int stm = 0; stm < 2; stm++)
    for (int wk = 0; wk < 64; wk++)
      for (int bk = 0; bk < 64; bk++)
        for (int p = 8; p < 56; p++) {
          int d = KpkDist[stm][wk][bk][p];
          if (d == NOT_WON) continue;
          SetBit(score, KpkIndex(stm, p, wk, bk));
          if (d == PawnMoves(p)) SetBit(kpk, KpkIndex(stm, p, wk, bk));
        }
  for (int mirror = 0; mirror < 2; mirror++) {
    auto sq = [&](const char* n) { int s = Sq(n); return mirror ? (s ^ 7) : s; };
    for (auto& e : ExtraWinsPawnToMove) SetBit(kpk, KpkIndex(0, sq(e[1]), sq(e[0]), sq(e[2])));
    for (auto& e : ExtraWinsDefenderToMove) SetBit(kpk, KpkIndex(1, sq(e[1]), sq(e[0]), sq(e[2])));
  }
}

// ---------------------------------------------------------------------------
// King and rook (Black) against king and pawn (White, e4..h7). Bit-parallel
// over the white king's square: WinB[p][r][bk] / WinW[p][r][bk] hold the white
// king squares where Black (the rook's side) wins with Black / White to move.
// Black wins by taking the pawn into a won king and rook ending, by mating,
// or when every promotion leads to a king and rook against king and piece
// position (Black to move) that Black wins; those are solved exactly below.

std::vector<u64> WinB, WinW;  // [64 pawn][64 rook][64 black king]
size_t Idx(int p, int r, int bk) { return (size_t(p) * 64 + r) * 64 + bk; }

// King and rook against king, White to move: the white king squares where
// Black wins (White can neither take the rook nor is stalemated).
u64 KrkWhiteToMoveWon(int r, int bk) {
  u64 won = 0;
  u64 att = RookAtt(r, u64(1) << bk);
  for (int wk = 0; wk < 64; wk++) {
    if (wk == r || wk == bk || Dist(wk, bk) < 2) continue;
    if (Dist(wk, r) == 1 && Dist(r, bk) > 1) continue;  // takes the rook
    bool inCheck = Has(att, wk);
    bool hasMove = false;
    for (u64 m = KingAtt[wk]; m; m &= m - 1) {
      int s = __builtin_ctzll(m);
      if (s == bk || Dist(s, bk) < 2 || s == r) continue;
      if (Has(att, s)) continue;
      hasMove = true;
      break;
    }
    if (!inCheck && !hasMove) continue;  // stalemate
    won |= u64(1) << wk;
  }
  return won;
}

// Shift a set of squares one king step in direction (df, dr), dropping
// squares that would leave the board.
u64 Step(u64 set, int df, int dr) {
  const u64 fileA = 0x0101010101010101ULL, fileH = fileA << 7;
  if (df == 1) set = (set & ~fileH) << 1;
  if (df == -1) set = (set & ~fileA) >> 1;
  if (dr == 1) set <<= 8;
  if (dr == -1) set >>= 8;
  return set;
}

// The white king's moves with the rook's side (Black) to be answered: dest
// holds the squares a king step may land on wherever it came from, lost the
// positions (by the king's square) the rook's side wins after the step, r the
// rook, which the king takes unless the black king guards it. Returns in
// escape the king squares from which a step reaches a position the rook's side
// does not win, in hasMove those from which the king has any legal step.
void KingSteps(u64 dest, u64 lost, int r, int bk, u64& escape, u64& hasMove) {
  u64 escapeDest = dest & ~lost;
  u64 anyDest = dest;
  if (Dist(r, bk) > 1) {  // takes the rook
    escapeDest |= u64(1) << r;
    anyDest |= u64(1) << r;
  }
  escape = 0;
  hasMove = 0;
  for (int df = -1; df <= 1; df++)
    for (int dr = -1; dr <= 1; dr++) {
      if (!df && !dr) continue;
      escape |= Step(escapeDest, -df, -dr);
      hasMove |= Step(anyDest, -df, -dr);
    }
}

// Bishop and knight attacks from sq over occ (the knight ignores occ).
u64 BishopAtt(int sq, u64 occ) {
  static const int df[4] = {1, 1, -1, -1}, dr[4] = {1, -1, 1, -1};
  return SlideAtt(sq, occ, df, dr);
}

u64 KnightAtt(int sq) {
  static const int df[8] = {1, 2, 2, 1, -1, -2, -2, -1}, dr[8] = {2, 1, -1, -2, -2, -1, 1, 2};
  u64 a = 0;
  for (int d = 0; d < 8; d++) {
    int f = (sq & 7) + df[d], r = (sq >> 3) + dr[d];
    if (f >= 0 && f < 8 && r >= 0 && r < 8) a |= u64(1) << (r * 8 + f);
  }
  return a;
}

// The squares strictly between a and b on a rank, file or diagonal; empty
// when they share no line.
u64 Between(int a, int b) {
  int df = (b & 7) - (a & 7), dr = (b >> 3) - (a >> 3);
  if (a == b || (df && dr && std::abs(df) != std::abs(dr))) return 0;
  int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
  u64 set = 0;
  for (int f = (a & 7) + sf, r = (a >> 3) + sr; r * 8 + f != b; f += sf, r += sr) set |= u64(1) << (r * 8 + f);
  return set;
}

enum PromotedPiece { PROMO_QUEEN, PROMO_ROOK, PROMO_BISHOP, PROMO_KNIGHT };

// Attacks of the promoted white piece from sq over occ.
u64 PieceAtt(int piece, int sq, u64 occ) {
  switch (piece) {
    case PROMO_QUEEN: return RookAtt(sq, occ) | BishopAtt(sq, occ);
    case PROMO_ROOK: return RookAtt(sq, occ);
    case PROMO_BISHOP: return BishopAtt(sq, occ);
    default: return KnightAtt(sq);
  }
}

// Squares that block a line piece's attack from a to b (none for a knight).
u64 Blockers(int piece, int a, int b) { return piece == PROMO_KNIGHT ? 0 : Between(a, b); }

// King and piece (White) against king and rook (Black), solved exactly.
// Bit-parallel over the white king's square: PieceB[x][r][bk] / PieceW[...]
// hold the white king squares where Black wins with Black / White to move,
// the white piece on x. The white king may block lines through the board,
// so every line move and line attack is masked with the king squares that
// would stand in its way.
struct PieceVsRook {
  std::vector<u64> B, W;
};

void SolvePieceVsRook(int piece, const u64 (&krk)[64][64], PieceVsRook& out) {
  std::vector<u64>& WinPB = out.B;
  std::vector<u64>& WinPW = out.W;
  WinPB.assign(size_t(64) * 64 * 64, 0);
  WinPW.assign(size_t(64) * 64 * 64, 0);
  auto id = [](int x, int r, int bk) { return (size_t(x) * 64 + r) * 64 + bk; };
  bool changed = true;
  while (changed) {
    changed = false;
    for (int x = 0; x < 64; x++)
      for (int r = 0; r < 64; r++)
        for (int bk = 0; bk < 64; bk++) {
          if (x == r || x == bk || r == bk) continue;
          u64 xbit = u64(1) << x, rbit = u64(1) << r, bkbit = u64(1) << bk;
          u64 base = ~(xbit | rbit | bkbit | KingAtt[bk]);
          // The white king squares from which the white piece is kept off
          // bk: the black king is in check on all others when the piece's
          // lines reach it.
          u64 checkedBy = Has(PieceAtt(piece, x, rbit), bk) ? ~Blockers(piece, x, bk) : 0;
          // Black to move: legal when the white king is not in check.
          {
            u64 ratt = RookAtt(r, xbit | bkbit);
            u64 legal = base & ~ratt;
            u64 win = 0;
            for (u64 m = KingAtt[bk] & ~rbit; m; m &= m - 1) {
              int s = __builtin_ctzll(m);
              if (s == x)
                win |= krk[r][s];  // takes the piece (krk: not next to the white king)
              else
                win |= WinPW[id(x, r, s)];
            }
            for (u64 m = ratt & ~bkbit; m; m &= m - 1) {
              int t = __builtin_ctzll(m);
              u64 path = ~(Between(r, t) | (u64(1) << t));
              win |= path & (t == x ? krk[t][bk] : WinPW[id(x, t, bk)]);
            }
            u64 v = legal & win;
            if (v != WinPB[id(x, r, bk)]) { WinPB[id(x, r, bk)] = v; changed = true; }
          }
          // White to move: legal when the black king is not in check.
          {
            u64 legal = base & ~checkedBy;
            u64 ratt = RookAtt(r, xbit | bkbit);
            u64 inCheck = legal & ratt;
            u64 dest = ~(xbit | rbit | bkbit | KingAtt[bk] | ratt);
            u64 escape, hasMove;
            KingSteps(dest, WinPB[id(x, r, bk)], r, bk, escape, hasMove);
            for (u64 m = PieceAtt(piece, x, rbit | bkbit) & ~bkbit; m; m &= m - 1) {
              int y = __builtin_ctzll(m);
              u64 path = ~(Blockers(piece, x, y) | (u64(1) << y));
              if (y == r) {  // takes the rook: Black cannot win any more
                escape |= path;
                hasMove |= path;
                continue;
              }
              u64 ok = path & ~RookAtt(r, (u64(1) << y) | bkbit);
              hasMove |= ok;
              escape |= ok & ~WinPB[id(y, r, bk)];
            }
            u64 v = legal & ~escape & (hasMove | inCheck);
            if (v != WinPW[id(x, r, bk)]) { WinPW[id(x, r, bk)] = v; changed = true; }
          }
        }
  }
}

void SolveRookPawn() {
  WinB.assign(size_t(64) * 64 * 64, 0);
  WinW.assign(size_t(64) * 64 * 64, 0);
  static u64 Krk[64][64];
  for (int r = 0; r < 64; r++)
    for (int bk = 0; bk < 64; bk++) Krk[r][bk] = r == bk ? 0 : KrkWhiteToMoveWon(r, bk);
  // Black wins after a promotion on q only when it wins against every piece
  // White may choose.
  static u64 PromoWon[8][64][64];  // [q - 56][r][bk]
  for (auto& a : PromoWon)
    for (auto& b : a)
      for (u64& w : b) w = ~u64(0);
  {
    PieceVsRook solved;
    for (int piece = PROMO_QUEEN; piece <= PROMO_KNIGHT; piece++) {
      SolvePieceVsRook(piece, Krk, solved);
      for (int q = 56; q < 64; q++)
        for (int r = 0; r < 64; r++)
          for (int bk = 0; bk < 64; bk++) PromoWon[q - 56][r][bk] &= solved.B[(size_t(q) * 64 + r) * 64 + bk];
    }
  }

  for (int rank = 6; rank >= 3; rank--)
    for (int file = 4; file < 8; file++) {
      int p = rank * 8 + file;
      u64 pbit = u64(1) << p;
      bool changed = true;
      while (changed) {
        changed = false;
        for (int r = 0; r < 64; r++)
          for (int bk = 0; bk < 64; bk++) {
            if (r == p || bk == p || r == bk) continue;
            u64 rbit = u64(1) << r, bkbit = u64(1) << bk;
            u64 base = ~(pbit | rbit | bkbit | KingAtt[bk] | bkbit);
            // Black to move; White is not in check.
            {
              u64 occ = bkbit | pbit;
              u64 ratt = RookAtt(r, occ);
              u64 legal = base & ~ratt;
              u64 win = 0;
              bool pawnCheck = Has(PawnAttW[p], bk);
              for (u64 m = KingAtt[bk]; m; m &= m - 1) {
                int s = __builtin_ctzll(m);
                if (s == r || Has(PawnAttW[p], s)) continue;
                if (s == p) {
                  win |= ~KingAtt[p] & Krk[r][p];  // takes the pawn if unguarded
                } else {
                  win |= WinW[Idx(p, r, s)];
                }
              }
              if (Has(ratt, p)) win |= Krk[p][bk];  // the rook takes the pawn
              if (!pawnCheck)
                for (u64 m = ratt & ~pbit & ~bkbit; m; m &= m - 1) win |= WinW[Idx(p, __builtin_ctzll(m), bk)];
              u64 v = legal & win;
              if (v != WinB[Idx(p, r, bk)]) { WinB[Idx(p, r, bk)] = v; changed = true; }
            }
            // White to move; Black is not in check.
            if (!Has(PawnAttW[p], bk)) {
              u64 legal = base;
              u64 ratt = RookAtt(r, bkbit | pbit);
              u64 inCheck = legal & ratt;
              // King destinations that are legal wherever the king came from.
              u64 dest = ~(pbit | rbit | bkbit | KingAtt[bk] | ratt);
              u64 escape, hasMove;
              KingSteps(dest, WinB[Idx(p, r, bk)], r, bk, escape, hasMove);
              // Pawn push, unless blocked or it uncovers a check.
              int q = p + 8;
              if (q != r && q != bk) {
                u64 exposes = RookAtt(r, bkbit | (u64(1) << q));
                u64 can = ~(u64(1) << q) & ~exposes;
                hasMove |= can;
                u64 pushWon;
                if (q >= 56) {
                  pushWon = PromoWon[q - 56][r][bk];
                } else {
                  pushWon = WinB[Idx(q, r, bk)];
                }
                escape |= can & ~pushWon;
              }
              if (Has(PawnAttW[p], r)) { escape |= ~u64(0); hasMove |= ~u64(0); }
              u64 v = legal & ~escape & (hasMove | inCheck);
              if (v != WinW[Idx(p, r, bk)]) { WinW[Idx(p, r, bk)] = v; changed = true; }
            }
          }
      }
    }
}

void WriteBytes(FILE* f, const char* name, const std::vector<uint8_t>& data) {
  std::fprintf(f, "const uint8_t %s[%zu] = {", name, data.size());
  for (size_t i = 0; i < data.size(); i++) std::fprintf(f, "%s%u,", i % 32 ? "" : "\n", data[i]);
  std::fprintf(f, "\n};\n\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bitbase_gen OUTPUT.cpp\n");
    return 2;
  }
  InitTables();
  SolveKpk();
  std::vector<uint8_t> kpk, score;
  BuildKpk(kpk, score);
  SolveRookPawn();

  FILE* f = std::fopen(argv[1], "w");
  if (!f) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(f, "// Generated by tools/bitbase_gen.cpp; do not edit.\n#include \"eval/bitbases.h\"\n\n");
  WriteBytes(f, "KpkBitbase", kpk);
  WriteBytes(f, "KpkScoreBitbase", score);
  std::fprintf(f, "const uint64_t RookPawnBitbase[65536] = {");
  for (int r = 0; r < 64; r++)
    for (int k = 0; k < 64; k++)
      for (int slot = 0; slot < 16; slot++) {
        int p = (3 + slot / 4) * 8 + 4 + slot % 4;  // e4, f4, g4, h4, e5, ...
        u64 notWon = ~WinB[Idx(p, r, k)];
        std::fprintf(f, "%s0x%llxULL,", (r * 1024 + k * 16 + slot) % 8 ? "" : "\n",
                     (unsigned long long)notWon);
      }
  std::fprintf(f, "\n};\n");
  if (std::fclose(f) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
