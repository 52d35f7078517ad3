// Attack, check and pin tests. They read thread_board and the attack tables;
// only GivesCheck changes the position, briefly, for en-passant captures.
#include "board/attack_tests.h"

#include "board/attacks.h"
#include "board/position.h"

constexpr uint64_t RANK_1 = 0xFFULL;
constexpr uint64_t FILE_A = 0x0101010101010101ULL;

int IsSquareAttacked(int colour, int square) {
  const ThreadBoard& b = thread_board;
  if (PawnAttacks[1 - colour][square] & b.PieceBB[PAWN][colour]) return 1;
  if (KnightAttacks[square] & b.PieceBB[KNIGHT][colour]) return 1;
  if (KingAttacks[square] & b.PieceBB[KING][colour]) return 1;
  uint64_t straight = b.RooksQueens & b.Pieces[colour];
  if ((straight & RookPseudoAttacks[square]) && (RookAttacks(square, b.AllPieces) & straight)) return 1;
  uint64_t diagonal = b.BishopsQueens & b.Pieces[colour];
  if ((diagonal & BishopPseudoAttacks[square]) && (BishopAttacks(square, b.AllPieces) & diagonal)) return 1;
  return 0;
}

// Returns 1 when the man on from, leaving along a line other than the one
// towards king, uncovers the king to a slider of sliderColour.
static int UncoversLine(int from, int to, int king, int sliderColour) {
  const ThreadBoard& b = thread_board;
  int d = Direction[from][king];
  if (d == 0) return 0;
  int moveDir = Direction[to][from];
  if (moveDir == d || moveDir == -d) return 0;
  const bool straight = d == 1 || d == -1 || d == 8 || d == -8;
  const uint64_t sliders = (straight ? b.RooksQueens : b.BishopsQueens) & b.Pieces[sliderColour];
  // The slider must stand on the far side of from, away from the king; most
  // lines hold none, and then no attack set is needed.
  if (!(sliders & Rays[-d][from])) return 0;
  uint64_t s;
  if (straight) {
    uint64_t line = (d == 1 || d == -1) ? RANK_1 << (8 * RankOf(from)) : FILE_A << FileOf(from);
    s = RookAttacks(from, b.AllPieces) & line;
  } else {
    s = BishopAttacks(from, b.AllPieces) & (Rays[d][from] | Rays[-d][from]);
  }
  return (s & Bit(king)) && (s & sliders) ? 1 : 0;
}

int IsDiscoveredCheck(Move move) {
  int s = thread_board.SideToMove;
  return UncoversLine(MOVE_FROM(move), MOVE_TO(move), thread_board.KingSquare[1 - s], s);
}

int BreaksPin(Move move) {
  int s = thread_board.SideToMove;
  return UncoversLine(MOVE_FROM(move), MOVE_TO(move), thread_board.KingSquare[s], 1 - s);
}

int IsPinned(int square) {
  const ThreadBoard& b = thread_board;
  int s = b.SideToMove;
  int king = b.KingSquare[s];
  int d = Direction[square][king];
  uint64_t sq, sliders;
  if (d == 1 || d == -1 || d == 8 || d == -8) {
    uint64_t line = (d == 1 || d == -1) ? RANK_1 << (8 * RankOf(square)) : FILE_A << FileOf(square);
    sq = RookAttacks(square, b.AllPieces) & line;
    sliders = b.RooksQueens & b.Pieces[1 - s];
  } else if (d != 0) {
    sq = BishopAttacks(square, b.AllPieces) & (Rays[d][square] | Rays[-d][square]);
    sliders = b.BishopsQueens & b.Pieces[1 - s];
  } else {
    return 0;
  }
  return (sq & Bit(king)) && (sq & sliders) ? 1 : 0;
}

// Attacks of a knight, bishop, rook or queen on sq over the current board.
static inline uint64_t PieceAttacks(int code, int sq) {
  switch (code) {
    case KNIGHT: return KnightAttacks[sq];
    case BISHOP: return BishopAttacks(sq, thread_board.AllPieces);
    case ROOK: return RookAttacks(sq, thread_board.AllPieces);
    case QUEEN: return QueenAttacks(sq, thread_board.AllPieces);
    default: return 0;
  }
}

int GivesCheck(Move move) {
  const ThreadBoard& b = thread_board;
  int s = b.SideToMove;
  int from = MOVE_FROM(move), to = MOVE_TO(move), piece = MOVE_PIECE(move);
  int king = b.KingSquare[1 - s];
  uint64_t kingBit = Bit(king);

  // 1. King moves: castling checks through its rook, other steps only by discovery.
  if (piece == KING) {
    int df = FileOf(to) - FileOf(from);
    if (df == 2 || df == -2) {
      int rookTo = FileOf(to) == 2 ? to + 1 : to - 1;
      if (RookAttacks(rookTo, b.AllPieces) & kingBit) return 1;
      int bk = b.KingSquare[BLACK], wk = b.KingSquare[WHITE];
      if (RankOf(bk) == RankOf(wk)) {
        uint64_t between = InBetween[bk][wk] & ~Bit(bk) & ~Bit(wk);
        if (!(between & b.AllPieces)) return 1;
      }
      return 0;
    }
    return IsDiscoveredCheck(move);
  }

  // 2. Promotions: the new piece from its square, or along the line the pawn
  // still blocks, or by discovery.
  int promotion = MOVE_PROMOTION(move);
  if (promotion != NO_PIECE) {
    if (PieceAttacks(promotion, to) & kingBit) return 1;
    if (PieceAttacks(promotion, from) & RayAttacks(from, Direction[to][from]) & kingBit) return 1;
    return IsDiscoveredCheck(move);
  }

  // 3. Direct check from the to-square.
  uint64_t att = piece == PAWN ? PawnAttacks[s][to] : PieceAttacks(piece, to);
  if (att & kingBit) return 1;

  // 4. En passant removes two men from their lines: test on the board.
  if (piece == PAWN && MOVE_CAPTURED(move) == NO_PIECE && ((from ^ to) & 1)) {
    make_move(move, 1);
    int r = IsSquareAttacked(s, king);
    unmake_move();
    return r;
  }

  // 5. Discovered check.
  return IsDiscoveredCheck(move);
}

// The men of colour blocker that stand alone between the king on square
// king (of colour kingColour) and a slider of the other colour on its lines.
static uint64_t LoneBlockers(int king, int kingColour, int blocker) {
  const ThreadBoard& b = thread_board;
  uint64_t sliders = ((RookPseudoAttacks[king] & b.RooksQueens) | (BishopPseudoAttacks[king] & b.BishopsQueens)) &
                     b.Pieces[1 - kingColour];
  uint64_t lone = 0;
  while (sliders) {
    const int sq = PopLowestBit(&sliders);
    const uint64_t between = InBetween[sq][king] & ~Bit(sq) & b.AllPieces;
    if (between && !(between & (between - 1)) && (between & b.Pieces[blocker])) lone |= between;
  }
  return lone;
}

void ComputeCheckInfo(CheckInfo& info) {
  const ThreadBoard& b = thread_board;
  const int s = b.SideToMove;
  const int king = b.KingSquare[1 - s];
  const uint64_t occ = b.AllPieces;
  const uint64_t diagonal = BishopAttacks(king, occ), straight = RookAttacks(king, occ);
  info.King = king;
  info.DirectSquares[NO_PIECE] = 0;
  info.DirectSquares[KING] = 0;
  info.DirectSquares[KNIGHT] = KnightAttacks[king];
  info.DirectSquares[PAWN] = PawnAttacks[1 - s][king];
  info.DirectSquares[4] = 0;
  info.DirectSquares[ROOK] = straight;
  info.DirectSquares[BISHOP] = diagonal;
  info.DirectSquares[QUEEN] = straight | diagonal;
  info.Discoverers = LoneBlockers(king, 1 - s, s);
  info.OwnKing = b.KingSquare[s];
  info.Pinned = LoneBlockers(info.OwnKing, s, s);
}

int IsIllegalMove(Move move) {
  if (MOVE_PIECE(move) == KING) return IsSquareAttacked(1 - thread_board.SideToMove, MOVE_TO(move));
  return BreaksPin(move);
}
