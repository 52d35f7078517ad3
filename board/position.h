// The one position of the engine (thread_board), the game history, the move
// stack, and the routines that put men on the board and make and take back
// moves.
#pragma once
#include "board/pawn_hash_entry.h"
#include "board/types.h"

#include <cstdint>

// The position record. Fields marked (eval) are kept by the evaluation.
struct ThreadBoard {
  int32_t PieceTotal;                 // men on the board, kings included
  int32_t white_phase, black_phase, current_phase;  // (eval) game phases
  int32_t CastlingRights;             // CASTLE_* bit set
  ScorePair PstScore;                 // black men added, white men subtracted
  int32_t MaterialIndex;              // material signature or MATERIAL_INDEX_NONE
  int32_t Rule50;                     // halfmove clock
  int32_t SideToMove;
  uint64_t Pieces[2];                 // men of each colour
  uint64_t PieceBB[8][2];             // men by piece code and colour
  uint64_t AllPieces;
  int32_t KingSquare[2];
  uint64_t RooksQueens;
  uint64_t BishopsQueens;
  int32_t PieceCount[16];             // by code * 2 + colour
  int32_t Board[64];                  // piece code on each square
  uint64_t Pawns;                     // (eval) pawns of both colours
  PawnHashEntry PawnEntry;            // (eval) copy of the last pawn-hash entry
  uint64_t Key;                       // Zobrist key of the men only
  uint64_t PawnKey;                   // the same over the pawns only
  int32_t Material[2];                // centipawns, kings excluded
  int32_t PieceMaterial[2];           // piece units: N 3, B 3, R 5, Q 9
  int16_t DefendWeight[2], AttackWeight[2];  // (eval) material-table weights
};

// GameHistory record, packed (28 bytes): the position before move i and move i.
//   offset  0  Key             u64  thread_board.Key before the move
//   offset  8  Rule50          i32
//   offset 12  Move            u32  the move played from this position
//   offset 16  CastlingRights  i32
//   offset 20  MaterialIndex   i32
//   offset 24  PstScore        i32
#pragma pack(push, 1)
struct GameRecord {
  uint64_t Key;
  int32_t Rule50;
  uint32_t Move;
  int32_t CastlingRights;
  int32_t MaterialIndex;
  int32_t PstScore;
};
#pragma pack(pop)
static_assert(sizeof(GameRecord) == 28);

// One entry of the move stack.
struct MoveEntry {
  uint32_t Move;
  int32_t Score;
  int32_t SeeFlag;
};

extern ThreadBoard thread_board;

// Value of a man of a code and colour on a square, from its owner's point of
// view; make_move and PutPiece add the black entries and subtract the white
// ones into thread_board.PstScore. Codes 0 and 4 are all zero. Filled by the
// evaluation's start-up (BuildPieceSquareTables).
extern ScorePair PieceSquareTable[8][2][64];

// The game history has GAME_HISTORY_LEAD zero records in front of record 0,
// so readers that look two moves back from the first move read defined zeros.
constexpr int GAME_HISTORY_LEAD = 2;
extern GameRecord GameHistoryStore[GAME_HISTORY_LEAD + MAX_GAME_PLY];
inline constexpr GameRecord* GameHistory = &GameHistoryStore[GAME_HISTORY_LEAD];

// Game moves (typed, or from "position ... moves") are refused once GamePly
// reaches this, so a search always has MAX_SEARCH_PLY records of room.
constexpr int MAX_GAME_MOVES = MAX_GAME_PLY - MAX_SEARCH_PLY;
extern int32_t GamePly;

// Games of any length: once GamePly reaches GAME_HISTORY_COMPACT_AT, the
// record drops its oldest plies and keeps the last GAME_HISTORY_KEEP, far
// more than the 100 reversible plies that a repetition or the fifty-move
// rule can look back over, and more than resignation and learning read.
constexpr int GAME_HISTORY_COMPACT_AT = 512;
constexpr int GAME_HISTORY_KEEP = 256;
static_assert(GAME_HISTORY_COMPACT_AT + 2 <= MAX_GAME_MOVES);
// Plies dropped from the front of the record since the game was set up:
// GamePly + DroppedPlies is the game's real ply.
extern int32_t DroppedPlies;

// Makes room in the game record before a game move or a search; the
// position, the last GAME_HISTORY_KEEP records and every take-back within
// them stay as they were. Returns the number of plies dropped (usually 0).
int KeepGameHistoryRoom();
extern MoveEntry MoveStack[MOVE_STACK_SIZE];
extern int32_t MoveCount;

// Read-only tables of the board code.
extern const uint8_t CastleMask[64];
extern const int32_t PieceValue[8];

void PutPiece(int square, int colour, int code);
void ClearBoard();
void make_move(Move move, int save);
void unmake_move();
void RecomputeMaterialIndex();

// Material signature weight of one man by piece code and colour (0 for kings).
extern const int32_t MaterialWeight[8][2];

// 1 when every derived field of thread_board equals what a set-up from
// scratch with PutPiece gives (for asserts and tests).
int PositionIsConsistent();
