// The position record, game history and move stack, and the routines that
// put men on the board and make and take back moves.
#include "board/position.h"

#include "board/fen.h"
#include "board/zobrist.h"

#include <cassert>
#include <cstring>
#include <initializer_list>

ThreadBoard thread_board;
ScorePair PieceSquareTable[8][2][64];
GameRecord GameHistoryStore[GAME_HISTORY_LEAD + MAX_GAME_PLY];
int32_t GamePly;
int32_t DroppedPlies;
MoveEntry MoveStack[MOVE_STACK_SIZE];
int32_t MoveCount;

// Castling rights kept when a king or rook leaves (or a rook is captured on) a square.
const uint8_t CastleMask[64] = {
    253, 255, 255, 255, 252, 255, 255, 254,
    255, 255, 255, 255, 255, 255, 255, 255,
    255, 255, 255, 255, 255, 255, 255, 255,
    255, 255, 255, 255, 255, 255, 255, 255,
    255, 255, 255, 255, 255, 255, 255, 255,
    255, 255, 255, 255, 255, 255, 255, 255,
    255, 255, 255, 255, 255, 255, 255, 255,
    247, 255, 255, 255, 243, 255, 255, 251};

const int32_t PieceValue[8] = {0, 10000, 300, 100, 0, 500, 300, 900};

// Mixed-radix weights of the material signature:
// Q 1/3, R 9/27, B 81/243, N 729/2187, P 6561/59049 (white/black).
const int32_t MaterialWeight[8][2] = {
    {0, 0}, {0, 0}, {729, 2187}, {6561, 59049}, {0, 0}, {9, 27}, {81, 243}, {1, 3}};

// Piece units (knight 3, bishop 3, rook 5, queen 9; pawn and king 0).
static constexpr int32_t PieceUnits[8] = {0, 0, 3, 0, 0, 5, 3, 9};

// Piece-square value of a man as it enters PstScore: black added, white subtracted.
static inline int32_t PstTerm(int code, int colour, int sq) {
  const int32_t v = PieceSquareTable[code][colour][sq];
  return colour == BLACK ? v : -v;
}

static inline void ToggleSliderSets(int code, uint64_t squares) {
  if (code == ROOK || code == QUEEN) thread_board.RooksQueens ^= squares;
  if (code == BISHOP || code == QUEEN) thread_board.BishopsQueens ^= squares;
}

void PutPiece(int square, int colour, int code) {
  ThreadBoard& b = thread_board;
  const uint64_t bb = Bit(square);
  // 1-3: counts, material, piece-square sum, colour sets and the board.
  b.PieceTotal++;
  if (code != KING) b.Material[colour] += PieceValue[code];
  b.PstScore += PstTerm(code, colour, square);
  b.Pieces[colour] |= bb;
  b.AllPieces |= bb;
  b.Board[square] = code;
  b.PieceCount[code * 2 + colour]++;
  // 4: by code.
  const uint64_t key = ZobristKeys[colour][code][square];
  if (code == KING) {
    b.PieceBB[KING][colour] = bb;
    b.KingSquare[colour] = square;
    b.Key ^= key;
  } else if (code == PAWN) {
    b.PieceBB[PAWN][colour] |= bb;
    b.Key ^= key;
    b.PawnKey ^= key;
    // A ninth pawn of a colour cannot be represented in the signature.
    if (b.PieceCount[PAWN * 2 + colour] > 8)
      b.MaterialIndex = MATERIAL_INDEX_NONE;
    else if (b.MaterialIndex != MATERIAL_INDEX_NONE)
      b.MaterialIndex += MaterialWeight[PAWN][colour];
  } else {
    b.PieceBB[code][colour] |= bb;
    ToggleSliderSets(code, bb);
    b.PieceMaterial[colour] += PieceUnits[code];
    b.Key ^= key;
    if (b.MaterialIndex != MATERIAL_INDEX_NONE && b.PieceCount[code * 2 + colour] <= 2)
      b.MaterialIndex += MaterialWeight[code][colour];
    else
      b.MaterialIndex = MATERIAL_INDEX_NONE;
  }
}

void ClearBoard() {
  ThreadBoard& b = thread_board;
  b.PieceTotal = 0;
  b.PstScore = 0;
  b.MaterialIndex = 0;
  b.Rule50 = 0;
  b.Pieces[WHITE] = b.Pieces[BLACK] = 0;
  std::memset(b.PieceBB, 0, sizeof b.PieceBB);
  b.AllPieces = 0;
  b.RooksQueens = 0;
  b.BishopsQueens = 0;
  // The king and unused entries are never read; clearing them too keeps a
  // fresh set-up identical to any other.
  std::memset(b.PieceCount, 0, sizeof b.PieceCount);
  std::memset(b.Board, 0, sizeof b.Board);
  b.Key = 0;
  b.PawnKey = 0;
  b.Material[WHITE] = b.Material[BLACK] = 0;
  b.PieceMaterial[WHITE] = b.PieceMaterial[BLACK] = 0;
}

void RecomputeMaterialIndex() {
  ThreadBoard& b = thread_board;
  for (int code : {QUEEN, ROOK, BISHOP, KNIGHT})
    for (int colour = WHITE; colour <= BLACK; colour++)
      if (b.PieceCount[code * 2 + colour] > 2) {
        b.MaterialIndex = MATERIAL_INDEX_NONE;
        return;
      }
  int32_t sum = 0;
  for (int code : {QUEEN, ROOK, BISHOP, KNIGHT, PAWN})
    for (int colour = WHITE; colour <= BLACK; colour++)
      sum += b.PieceCount[code * 2 + colour] * MaterialWeight[code][colour];
  // More than eight pawns of a colour: the sum would alias another
  // signature or pass the table, so the sentinel is used instead. Only a
  // ninth pawn takes the sum past the table, and no set-up gives a colour
  // one (LoadFEN refuses it, and pawns only ever leave the board).
  assert(sum <= MATERIAL_INDEX_NONE);
  if (sum > MATERIAL_INDEX_NONE || b.PieceCount[PAWN * 2] > 8 || b.PieceCount[PAWN * 2 + 1] > 8)
    sum = MATERIAL_INDEX_NONE;
  b.MaterialIndex = sum;
}

// Takes a captured knight, bishop, rook, queen or pawn of colour o out of the
// material signature (called after its count was decreased).
static inline void MaterialIndexRemove(int code, int o) {
  ThreadBoard& b = thread_board;
  if (b.MaterialIndex != MATERIAL_INDEX_NONE)
    b.MaterialIndex -= MaterialWeight[code][o];
  else if (code != PAWN && b.PieceCount[code * 2 + o] == 2)
    RecomputeMaterialIndex();
}

// The rare parts of make_move and unmake_move live out of line, so that the
// common moves keep their values in registers.

// True for the king moves e1-g1, e1-c1, e8-g8 and e8-c8, which move a rook too.
static inline bool IsCastlingKingMove(int from, int to) {
  return (from == 4 || from == 60) && (to == from + 2 || to == from - 2);
}

// The rook of a castling king move of side s (from e1/e8 two files to the
// side): moved to its castling square when making the move, back when
// taking it back (Key and PstScore are then restored from the history).
static __attribute__((noinline)) void MoveCastlingRook(int s, int from, int to, bool make) {
  ThreadBoard& b = thread_board;
  const int rookFrom = to > from ? from + 3 : from - 4, rookTo = to > from ? from + 1 : from - 1;
  const uint64_t r = Bit(rookFrom) | Bit(rookTo);
  b.Pieces[s] ^= r;
  b.AllPieces ^= r;
  b.PieceBB[ROOK][s] ^= r;
  b.RooksQueens ^= r;
  b.Board[make ? rookFrom : rookTo] = NO_PIECE;
  b.Board[make ? rookTo : rookFrom] = ROOK;
  if (make) {
    b.Key ^= ZobristKeys[s][ROOK][rookFrom] ^ ZobristKeys[s][ROOK][rookTo];
    b.PstScore += PstTerm(ROOK, s, rookTo) - PstTerm(ROOK, s, rookFrom);
  }
}

// The pawn of side s that reached to (from from) becomes a q.
static __attribute__((noinline)) void MakePromotion(int s, int from, int to, int q) {
  ThreadBoard& b = thread_board;
  const uint64_t toBB = Bit(to);
  b.PawnKey ^= ZobristKeys[s][PAWN][from];
  b.PieceBB[PAWN][s] ^= toBB;
  b.PieceCount[PAWN * 2 + s]--;
  b.Board[to] = q;
  b.Key ^= ZobristKeys[s][PAWN][to] ^ ZobristKeys[s][q][to];
  b.PstScore += PstTerm(q, s, to) - PstTerm(PAWN, s, to);
  b.PieceBB[q][s] |= toBB;
  ToggleSliderSets(q, toBB);
  b.Material[s] += PieceValue[q] - PieceValue[PAWN];
  b.PieceMaterial[s] += PieceUnits[q];
  if (b.MaterialIndex == MATERIAL_INDEX_NONE || b.PieceCount[q * 2 + s] >= 2)
    b.MaterialIndex = MATERIAL_INDEX_NONE;
  else
    b.MaterialIndex += MaterialWeight[q][s] - MaterialWeight[PAWN][s];
  b.PieceCount[q * 2 + s]++;
}

// Takes back the promotion of a pawn of side s (from from) to a q on to.
static __attribute__((noinline)) void UnmakePromotion(int s, int from, int to, int q) {
  ThreadBoard& b = thread_board;
  const uint64_t toBB = Bit(to);
  b.PawnKey ^= ZobristKeys[s][PAWN][from];
  b.PieceCount[PAWN * 2 + s]++;
  b.PieceBB[PAWN][s] &= ~toBB;
  b.PieceBB[q][s] ^= toBB;
  ToggleSliderSets(q, toBB);
  b.PieceCount[q * 2 + s]--;
  b.PieceMaterial[s] -= PieceUnits[q];
  b.Material[s] -= PieceValue[q] - PieceValue[PAWN];
}

// Removes the pawn of colour o on e, taken en passant.
static __attribute__((noinline)) void TakeEnPassantPawn(int o, int e) {
  ThreadBoard& b = thread_board;
  const uint64_t eBB = Bit(e);
  b.PieceTotal--;
  b.Pieces[o] ^= eBB;
  b.PieceBB[PAWN][o] ^= eBB;
  b.AllPieces ^= eBB;
  b.Board[e] = NO_PIECE;
  b.Key ^= ZobristKeys[o][PAWN][e];
  b.PawnKey ^= ZobristKeys[o][PAWN][e];
  b.Material[o] -= PieceValue[PAWN];
  b.PieceCount[PAWN * 2 + o]--;
  b.PstScore -= PstTerm(PAWN, o, e);
  if (b.MaterialIndex != MATERIAL_INDEX_NONE) b.MaterialIndex -= MaterialWeight[PAWN][o];
}

// Puts back the pawn of colour o on e that was taken en passant.
static __attribute__((noinline)) void PutBackEnPassantPawn(int o, int e) {
  ThreadBoard& b = thread_board;
  const uint64_t eBB = Bit(e);
  b.Pieces[o] |= eBB;
  b.PieceBB[PAWN][o] |= eBB;
  b.AllPieces |= eBB;
  b.Board[e] = PAWN;
  b.Material[o] += PieceValue[PAWN];
  b.PawnKey ^= ZobristKeys[o][PAWN][e];
  b.PieceCount[PAWN * 2 + o]++;
  b.PieceTotal++;
}

void make_move(Move move, int save) {
  ThreadBoard& b = thread_board;
  const int s = b.SideToMove, o = s ^ 1;
  const int from = MOVE_FROM(move), to = MOVE_TO(move);
  const int p = MOVE_PIECE(move), x = MOVE_CAPTURED(move);
  const uint64_t toBB = Bit(to), ft = Bit(from) | toBB;
  assert(move != MOVE_NONE);
  assert(GamePly >= 0 && GamePly < MAX_GAME_PLY);
  assert(b.Board[from] == p);
  GameRecord& rec = GameHistory[GamePly];

  // 1. The irreversible fields.
  if (save) {
    rec.Key = b.Key;
    rec.Rule50 = b.Rule50;
    rec.CastlingRights = b.CastlingRights;
    rec.MaterialIndex = b.MaterialIndex;
    rec.PstScore = b.PstScore;
  }
  // 2-3. The mover.
  ToggleSliderSets(p, ft);
  b.Pieces[s] ^= ft;
  b.PieceBB[p][s] ^= ft;
  b.Key ^= ZobristKeys[s][p][from] ^ ZobristKeys[s][p][to];
  b.Board[from] = NO_PIECE;
  b.Board[to] = p;
  b.PstScore += PstTerm(p, s, to) - PstTerm(p, s, from);

  // 4. The captured man.
  if (x != NO_PIECE) {
    b.PieceTotal--;
    b.Pieces[o] ^= toBB;
    b.Rule50 = 0;
    b.PstScore -= PstTerm(x, o, to);
    b.AllPieces = (b.AllPieces ^ ft) | toBB;
    if (x != KING) {
      b.PieceBB[x][o] ^= toBB;
      b.Key ^= ZobristKeys[o][x][to];
      b.Material[o] -= PieceValue[x];
      b.PieceMaterial[o] -= PieceUnits[x];
      ToggleSliderSets(x, toBB);
      if (x == PAWN) b.PawnKey ^= ZobristKeys[o][PAWN][to];
      b.PieceCount[x * 2 + o]--;
      if (x == ROOK) b.CastlingRights &= CastleMask[to];
      MaterialIndexRemove(x, o);
    }
  } else {
    b.AllPieces ^= ft;
    b.Rule50++;
  }

  // 5. Pawn moves: promotion or en passant.
  if (p == PAWN) {
    b.Rule50 = 0;
    const int q = MOVE_PROMOTION(move);
    if (q != NO_PIECE) {
      MakePromotion(s, from, to, q);
    } else {
      b.PawnKey ^= ZobristKeys[s][PAWN][from] ^ ZobristKeys[s][PAWN][to];
      if (x == NO_PIECE && FileOf(from) != FileOf(to)) TakeEnPassantPawn(o, (from & 56) | (to & 7));
    }
  }

  // 6. Castling rights, king square and the castling rook.
  if (p == ROOK) {
    b.CastlingRights &= CastleMask[from];
  } else if (p == KING) {
    b.CastlingRights &= CastleMask[from];
    b.KingSquare[s] = to;
    if (IsCastlingKingMove(from, to)) MoveCastlingRook(s, from, to, true);
  }

  // 7. Side to move and the history.
  b.SideToMove = o;
  rec.Move = move;
  GamePly++;
}

void unmake_move() {
  ThreadBoard& b = thread_board;
  assert(GamePly > 0);
  GamePly--;
  const GameRecord& rec = GameHistory[GamePly];
  const Move m = rec.Move;
  b.SideToMove ^= 1;
  const int s = b.SideToMove, o = s ^ 1;
  const int from = MOVE_FROM(m), to = MOVE_TO(m);
  const int p = MOVE_PIECE(m), x = MOVE_CAPTURED(m);
  const uint64_t toBB = Bit(to), ft = Bit(from) | toBB;

  // 2. The mover's bitboards and the board.
  ToggleSliderSets(p, ft);
  b.Pieces[s] ^= ft;
  b.PieceBB[p][s] ^= ft;
  b.Board[from] = p;

  // 3. The captured man.
  if (x != NO_PIECE) {
    b.Pieces[o] |= toBB;
    b.PieceTotal++;
    b.AllPieces = (b.AllPieces ^ ft) | toBB;
    b.Board[to] = x;
    if (x != KING) {
      b.PieceBB[x][o] |= toBB;
      b.Material[o] += PieceValue[x];
      b.PieceMaterial[o] += PieceUnits[x];
      ToggleSliderSets(x, toBB);
      b.PieceCount[x * 2 + o]++;
      if (x == PAWN) b.PawnKey ^= ZobristKeys[o][PAWN][to];
    }
  } else {
    b.AllPieces ^= ft;
    b.Board[to] = NO_PIECE;
  }

  // 4. Pawn moves.
  if (p == PAWN) {
    const int q = MOVE_PROMOTION(m);
    if (q != NO_PIECE) {
      UnmakePromotion(s, from, to, q);
    } else {
      b.PawnKey ^= ZobristKeys[s][PAWN][from] ^ ZobristKeys[s][PAWN][to];
      if (x == NO_PIECE && FileOf(from) != FileOf(to)) PutBackEnPassantPawn(o, (from & 56) | (to & 7));
    }
  } else if (p == KING) {
    // 5. King moves.
    b.KingSquare[s] = from;
    if (IsCastlingKingMove(from, to)) MoveCastlingRook(s, from, to, false);
  }

  // 6. The saved fields.
  b.CastlingRights = rec.CastlingRights;
  b.Rule50 = rec.Rule50;
  b.PstScore = rec.PstScore;
  b.Key = rec.Key;
  b.MaterialIndex = rec.MaterialIndex;
}

// Sets the position up again from Board and Pieces with ClearBoard and
// PutPiece and compares every derived field with what was there.
int PositionIsConsistent() {
  const ThreadBoard saved = thread_board;
  ThreadBoard& b = thread_board;
  int ok = 1;
  // The colour sets must agree with each other and with the board first.
  if ((saved.Pieces[WHITE] & saved.Pieces[BLACK]) != 0) ok = 0;
  if ((saved.Pieces[WHITE] | saved.Pieces[BLACK]) != saved.AllPieces) ok = 0;
  for (int sq = 0; sq < 64 && ok; sq++) {
    const bool occupied = (saved.AllPieces >> sq) & 1;
    if (occupied != (saved.Board[sq] != NO_PIECE)) ok = 0;
  }
  if (!ok) return 0;
  ClearBoard();
  for (int sq = 0; sq < 64; sq++)
    if (saved.Board[sq] != NO_PIECE) PutPiece(sq, (saved.Pieces[BLACK] >> sq) & 1 ? BLACK : WHITE, saved.Board[sq]);
  ok = b.PieceTotal == saved.PieceTotal && b.PstScore == saved.PstScore && b.MaterialIndex == saved.MaterialIndex &&
       b.AllPieces == saved.AllPieces && b.RooksQueens == saved.RooksQueens &&
       b.BishopsQueens == saved.BishopsQueens && b.Key == saved.Key && b.PawnKey == saved.PawnKey &&
       std::memcmp(b.Pieces, saved.Pieces, sizeof b.Pieces) == 0 &&
       std::memcmp(b.PieceBB, saved.PieceBB, sizeof b.PieceBB) == 0 &&
       std::memcmp(b.Material, saved.Material, sizeof b.Material) == 0 &&
       std::memcmp(b.PieceMaterial, saved.PieceMaterial, sizeof b.PieceMaterial) == 0;
  for (int code : {KNIGHT, PAWN, ROOK, BISHOP, QUEEN})
    for (int colour = WHITE; colour <= BLACK; colour++)
      if (b.PieceCount[code * 2 + colour] != saved.PieceCount[code * 2 + colour]) ok = 0;
  for (int colour = WHITE; colour <= BLACK; colour++)
    if (saved.PieceBB[KING][colour] != 0 && b.KingSquare[colour] != saved.KingSquare[colour]) ok = 0;
  thread_board = saved;
  return ok;
}

// The last GAME_HISTORY_KEEP records move to record 0; the lead records in
// front of it stay zero, as at the start of a game.
int KeepGameHistoryRoom() {
  if (GamePly < GAME_HISTORY_COMPACT_AT) return 0;
  const int drop = GamePly - GAME_HISTORY_KEEP;
  std::memmove(&GameHistory[0], &GameHistory[drop], sizeof(GameRecord) * size_t(GAME_HISTORY_KEEP));
  GamePly -= drop;
  DroppedPlies += drop;
  SetupPly = SetupPly > drop ? SetupPly - drop : 0;
  return drop;
}
