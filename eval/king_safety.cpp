// King shelter (pawn cover of each king, castling prospects) and the exchange
// test used by the king-attack terms.
#include "eval/king_safety.h"

#include "board/attacks.h"
#include "board/position.h"
#include "board/see.h"
#include "eval/eval_inputs.h"
#include "eval/evaluate.h"
#include "eval/params.h"
#include "eval/pawns.h"
#include "eval/squares.h"
#include "eval/wrap32.h"

// Cover of one file by `colour`'s pawns: open and half-open values from the
// given tables, else 0/1/2 for the nearest own pawn on the own second, third
// or a further rank.
template <int colour>
static int FileCover(int file, const int32_t* openValue, const int32_t* halfOpenValue, int i) {
  uint64_t own = thread_board.PieceBB[PAWN][colour] & FileMask(file);
  uint64_t any = (thread_board.PieceBB[PAWN][WHITE] | thread_board.PieceBB[PAWN][BLACK]) & FileMask(file);
  if (!any) return openValue[i];
  if (!own) return halfOpenValue[i];
  int second = colour == WHITE ? 1 : 6, third = colour == WHITE ? 2 : 5;
  if (own & (0xffULL << (8 * second))) return 0;
  if (own & (0xffULL << (8 * third))) return 1;
  return 2;
}

// The shelter of `colour`'s king. Squares are seen from the king's own side:
// `rel` maps a White-view square to the real one.
template <int colour>
static int KingShelter() {
  const ThreadBoard& b = thread_board;
  constexpr int enemy = colour ^ 1;
  const int ksq = b.KingSquare[colour];
  auto rel = [&](int sq) { return colour == WHITE ? sq : sq ^ 56; };
  const int kf = FileOf(ksq);
  const int shortRight = colour == WHITE ? CASTLE_WHITE_SHORT : CASTLE_BLACK_SHORT;
  const int longRight = colour == WHITE ? CASTLE_WHITE_LONG : CASTLE_BLACK_LONG;
  const uint8_t* shelter = &b.PawnEntry.Shelter[colour == WHITE ? SHELTER_WHITE_KING_SIDE : SHELTER_BLACK_KING_SIDE];
  const int kingSideByte = shelter[0], queenSideByte = shelter[1];
  const uint64_t ownPawns = b.PieceBB[PAWN][colour];
  const uint64_t enemyPawnOrBishop = b.PieceBB[PAWN][enemy] | b.PieceBB[BISHOP][enemy];
  const bool enemyQueen = b.PieceBB[QUEEN][enemy] != 0;

  int32_t s = KingSquareShelter[colour == WHITE ? ksq : 63 - ksq];
  int32_t r = 0;
  if (!(b.CastlingRights & (shortRight | longRight))) {
    // The wing the king stands on: its shelter byte, a hole in front of it
    // (b2 gone and c3 taken, or g2 gone and f3 taken) and, for a king still
    // on the d or e file, the cover of its own file and both neighbours.
    const bool queenSide = kf <= 3;
    AddTo(s, queenSide ? queenSideByte : kingSideByte);
    const int gone = queenSide ? 9 : 14, taken = queenSide ? 18 : 21;
    if (!(ownPawns & Bit(rel(gone))) && (enemyPawnOrBishop & Bit(rel(taken))) && enemyQueen)
      AddTo(s, ShelterHole);
    if (kf == 3 || kf == 4) {
      AddTo(s, FileCover<colour>(kf, CentreKingOpenFile, CentreKingHalfOpenFile, 0));
      AddTo(s, FileCover<colour>(kf - 1, CentreKingOpenFile, CentreKingHalfOpenFile, 1));
      AddTo(s, FileCover<colour>(kf + 1, CentreKingOpenFile, CentreKingHalfOpenFile, 2));
      AddTo(s, 1);
    }
  } else {
    r = (b.PieceBB[QUEEN][colour] & Bit(rel(3))) ? 0 : Sub32(0, CastleRightsBonus);
    int32_t u = CastleBase;
    AddTo(u, FileCover<colour>(4, CastleOpenFile, CastleHalfOpenFile, 0));
    AddTo(u, FileCover<colour>(3, CastleOpenFile, CastleHalfOpenFile, 1));
    AddTo(u, FileCover<colour>(5, CastleOpenFile, CastleHalfOpenFile, 2));
    int32_t v = u;
    if ((b.CastlingRights & longRight) && queenSideByte < v) v = queenSideByte;
    if ((b.CastlingRights & shortRight) && kingSideByte < v) v = kingSideByte;
    AddTo(s, Add32(Add32(Mul32(u, CastleCurrentWeight), Mul32(v, CastleTargetWeight)) >> 4, CastleShelterConstant));
  }
  const int q = b.PieceCount[QUEEN * 2 + enemy], rk = b.PieceCount[ROOK * 2 + enemy];
  const int minors = b.PieceCount[BISHOP * 2 + enemy] + b.PieceCount[KNIGHT * 2 + enemy];
  s = Mul32(s, ShelterMaterialScale[q < 1 ? q : 1][rk < 2 ? rk : 2][minors < 4 ? minors : 4]) >> 8;
  int penalty = Clamp32(s, 0, 63);
  thread_eval_info.shelter_penalty[colour] = penalty;
  int32_t h = ComputerSide == colour ? CowardiceHalf : AggressivityHalf;
  return Sub32(r, Mul32(h, Shelter[penalty]) / 100);
}

int EvaluateWhiteKingShelter() { return KingShelter<WHITE>(); }
int EvaluateBlackKingShelter() { return KingShelter<BLACK>(); }
