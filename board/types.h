// Basic types and constants shared by every part of the engine: colours,
// squares, piece codes, the move word, move-stack entries and score bounds.
#pragma once
#include <cstdint>

using Bitboard = uint64_t;

constexpr int WHITE = 0;
constexpr int BLACK = 1;

// Piece codes (3 bits, no colour). Bit 2 marks a slider, bit 0 a piece that
// moves straight (rook, queen), bit 1 one that moves diagonally (bishop, queen).
constexpr int NO_PIECE = 0;
constexpr int KING = 1;
constexpr int KNIGHT = 2;
constexpr int PAWN = 3;
constexpr int ROOK = 5;
constexpr int BISHOP = 6;
constexpr int QUEEN = 7;
constexpr char PIECE_LETTERS[] = ".KNP?RBQ";

constexpr bool IsSlider(int code) { return (code & 4) != 0; }
constexpr bool MovesStraight(int code) { return (code & 5) == 5; }
constexpr bool MovesDiagonally(int code) { return (code & 6) == 6; }

constexpr int FileOf(int sq) { return sq & 7; }
constexpr int RankOf(int sq) { return sq >> 3; }

// Move word (32 bits):
//   bits  0-5   from-square
//   bits  6-11  to-square
//   bits 12-14  code of the moving piece
//   bits 15-17  code of the captured piece (NO_PIECE for quiet moves and en passant)
//   bits 18-20  promotion piece code (NO_PIECE otherwise)
//   bits 21-31  always 0
using Move = uint32_t;
constexpr Move MOVE_NONE = 0;
constexpr int MOVE_FROM(Move m) { return m & 63; }
constexpr int MOVE_TO(Move m) { return (m >> 6) & 63; }
constexpr int MOVE_PIECE(Move m) { return (m >> 12) & 7; }
constexpr int MOVE_CAPTURED(Move m) { return (m >> 15) & 7; }
constexpr int MOVE_PROMOTION(Move m) { return (m >> 18) & 7; }
constexpr bool MOVE_IS_PROMOTION(Move m) { return m > 0x3ffff; }
constexpr Move MOVE_MAKE(int from, int to, int piece, int captured = NO_PIECE, int promotion = NO_PIECE) {
  return Move(from) | (Move(to) << 6) | (Move(piece) << 12) | (Move(captured) << 15) | (Move(promotion) << 18);
}
// Castling is the king move of two files.
constexpr bool MOVE_IS_CASTLING(Move m) {
  int df = int((m >> 6) & 7) - int(m & 7);
  return MOVE_PIECE(m) == KING && (df == 2 || df == -2);
}
// True for a pawn move that changes file without capturing a man.
inline bool IsEnPassantMove(Move m) {
  return MOVE_PIECE(m) == PAWN && MOVE_CAPTURED(m) == NO_PIECE && ((MOVE_FROM(m) ^ MOVE_TO(m)) & 7) != 0;
}

// Castling rights bits.
constexpr int CASTLE_WHITE_SHORT = 1;
constexpr int CASTLE_WHITE_LONG = 2;
constexpr int CASTLE_BLACK_SHORT = 4;
constexpr int CASTLE_BLACK_LONG = 8;

// SeeFlag values of a move-stack entry.
constexpr int SEE_LOSING = 0;
constexpr int SEE_SAFE = 1;
constexpr int SEE_LOSING_POSITIVE = 2;
constexpr int SEE_PENDING = 32700;

// Scores (centipawns, side to move's point of view).
constexpr int MATE = 32700;
constexpr int INFINITE_SCORE = 32701;
constexpr int MATE_THRESHOLD = 31000;
constexpr int TB_WIN_SCORE = 31700;

// Plies without a capture or a pawn move after which the game is drawn.
constexpr int FIFTY_MOVE_PLIES = 100;

// Search depth in quarter plies; plies from the root stay below MAX_SEARCH_PLY.
constexpr int ONE_PLY = 4;
constexpr int MAX_SEARCH_PLY = 196;

// Score bands. Every score is ordinary (at most MAX_ORDINARY_SCORE from 0), a
// mate or a tablebase result. A mate or a tablebase result found at one node
// and read back from the table at another lies at most twice the search's
// ply limit away from the root, which sets the width of its band; between
// the bands lie values that no position has.
constexpr int MAX_ORDINARY_SCORE = MATE_THRESHOLD;
constexpr int SCORE_BAND_WIDTH = 2 * MAX_SEARCH_PLY;
static_assert(TB_WIN_SCORE - SCORE_BAND_WIDTH > MAX_ORDINARY_SCORE);
static_assert(MATE - SCORE_BAND_WIDTH > TB_WIN_SCORE);

// Whether |s| is a mate, counted from wherever it is read.
constexpr bool IsMateScore(int s) { return s >= MATE - SCORE_BAND_WIDTH || s <= SCORE_BAND_WIDTH - MATE; }
// Whether |s| is a tablebase win or loss.
constexpr bool IsTbScore(int s) {
  return (s >= TB_WIN_SCORE - SCORE_BAND_WIDTH && s <= TB_WIN_SCORE) ||
         (s <= SCORE_BAND_WIDTH - TB_WIN_SCORE && s >= -TB_WIN_SCORE);
}
// Whether s is a mate or a tablebase result: the scores counted in plies.
constexpr bool IsResultScore(int s) { return IsMateScore(s) || IsTbScore(s); }
// The plies from where the result s (a mate or a tablebase result) is
// counted to the mate or the table position; below 0 beyond a mate at once.
constexpr int ResultDistance(int s) { return (IsMateScore(s) ? MATE : TB_WIN_SCORE) - (s < 0 ? -s : s); }
// Whether s lies between the bands: no position has such a score, and a
// window edge there would come back as a bound that looks like a mate.
constexpr bool IsGapScore(int s) {
  return (s > MAX_ORDINARY_SCORE || s < -MAX_ORDINARY_SCORE) && !IsResultScore(s);
}

// Fixed sizes of the global arrays.
constexpr int MAX_GAME_PLY = 768;
constexpr int MOVE_STACK_SIZE = 16384;
constexpr int LEGALITY_LIST_START = 5000;
constexpr int PONDER_LIST_START = 14384;

// Material signature: one more than the largest real index, and the number
// of entries of the material table without its sentinel.
constexpr int MATERIAL_INDEX_NONE = 531441;

// The set holding square sq alone.
constexpr uint64_t Bit(int sq) { return uint64_t(1) << sq; }

// A ScorePair packs a middlegame and an endgame value as (mg << 16) + eg
// with ordinary addition (a negative eg borrows from the upper half).
// Sums of pairs wrap round in 32 bits, so the split takes any 32-bit value:
// the borrow is undone in unsigned arithmetic (the same mg as a plain
// addition wherever that does not overflow).
using ScorePair = int32_t;
constexpr ScorePair MakeScorePair(int mg, int eg) { return int32_t(uint32_t(mg) * 65536u + uint32_t(eg)); }
constexpr int ScorePairEg(ScorePair v) { return int16_t(uint16_t(uint32_t(v) & 0xffff)); }
constexpr int ScorePairMg(ScorePair v) { return int32_t(uint32_t(v) + 0x8000u) >> 16; }
