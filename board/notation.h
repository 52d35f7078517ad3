// Coordinate notation, legal-move lists, the legality test, the text of the
// console board.
#pragma once
#include "board/types.h"

#include <cstdint>

// The search ply whose record the legal-move builder lends to the generators.
constexpr int SCRATCH_PLY = 160;

extern const char PieceLetters[9];
extern const char PromotionLetters[8];
// End index of the legal replies kept at PONDER_LIST_START while pondering.
extern int32_t PonderReplyCount;

// "e2e4", "e7e8q"; "0000" for no move. buffer holds at least 6 characters.
char* MoveToString(char* buffer, Move move);
// The four square characters only.
char* MoveToStringNoPromotion(char* buffer, Move move);
// Piece letter and squares ("Pe2e4"); "-" for no move.
char* MoveToStringWithPiece(char* buffer, Move move);
// 1 when text begins with file, rank, file, rank.
int IsCoordinateMove(const char* text);
// The move word for the five characters on the current board (0 when a
// square character is out of range).
Move ParseCoordinateMove(int c0, int c1, int c2, int c3, int c4);
Move ParseMoveText(const char* text);
// Writes the legal moves from MoveStack[start]; MoveCount ends after them.
void GenerateLegalMoves(int start);
int IsLegalMove(Move move);
// The ponder-list move with the same squares and promotion as move, or 0.
Move FindPonderReply(Move move);
// The console board: eight lines from rank 8 down, each square a blank (a
// white man or none) or '*' (a black man) and its piece letter ('.' for an
// empty square). buffer holds at least BOARD_TEXT_SIZE characters.
constexpr int BOARD_TEXT_SIZE = 8 * 17 + 1;
char* BoardText(char* buffer);
