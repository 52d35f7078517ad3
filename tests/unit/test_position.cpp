// make_move / unmake_move: every kind of move keeps the derived fields equal
// to a set-up from scratch, and unmake restores the record bit for bit.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "board/position.h"
#include "board/zobrist.h"
#include "eval/setup_tables.h"

namespace {

// Turns coordinate text into a square index as rank times 8 plus file, so a1 is 0 and h8 is 63;
// for example "e4" gives (4-1)*8 + 4 = 28.
int Sq(const char* s) { return (s[1] - '1') * 8 + (s[0] - 'a'); }

int CodeOfLetter(char c) {
  // Setting bit 0x20 lowercases an ASCII letter, so white and black letters map to the same piece
  // code; any other letter gives NO_PIECE.
  switch (c | 0x20) {
    case 'k': return KING;
    case 'n': return KNIGHT;
    case 'p': return PAWN;
    case 'r': return ROOK;
    case 'b': return BISHOP;
    case 'q': return QUEEN;
  }
  return NO_PIECE;
}

// Sets up a FEN placement with PutPiece (independent of the FEN reader).
void SetUpPlacement(const char* placement, int side, int castling) {
  // Resetting the ply and clearing the board comes first, so that PutPiece builds every derived
  // field from an empty record.
  GamePly = 0;
  ClearBoard();
  int rank = 7, file = 0;
  // Placement text runs from rank 8 down to rank 1 and from file a to h; a digit skips that many
  // empty squares, so the "N" of "5N2" on rank 3 lands on 2*8+5 = 21.
  for (const char* c = placement; *c; c++) {
    if (*c == '/') {
      rank--, file = 0;
    } else if (*c >= '1' && *c <= '8') {
      file += *c - '0';
    } else {
      // Letters at or above 'a' are lowercase and therefore black; uppercase letters are white.
      PutPiece(rank * 8 + file, (*c >= 'a') ? BLACK : WHITE, CodeOfLetter(*c));
      file++;
    }
  }
  // Side and castling rights are written straight into the record; no other field of the record is
  // set here.
  thread_board.SideToMove = side;
  thread_board.CastlingRights = castling;
}

// The placement of the current board in FEN letters, for comparisons.
std::string Placement() {
  std::string out;
  // A run of empty squares is flushed as one digit before the next piece or at the end of the
  // rank, which rebuilds the same text the cases use.
  for (int rank = 7; rank >= 0; rank--) {
    int empty = 0;
    for (int file = 0; file < 8; file++) {
      const int sq = rank * 8 + file, code = thread_board.Board[sq];
      if (code == NO_PIECE) {
        empty++;
        continue;
      }
      if (empty) out += char('0' + empty), empty = 0;
      char c = PIECE_LETTERS[code];
      // Colour comes from the black set alone: a set bit lowercases the letter, and a clear bit
      // means white.
      if ((thread_board.Pieces[BLACK] >> sq) & 1) c = char(c | 0x20);
      out += c;
    }
    if (empty) out += char('0' + empty);
    if (rank) out += '/';
  }
  return out;
}

// Recomputes the keys, material and signature straight from Board and the
// colour sets, without PutPiece.
void ExpectDerivedFieldsFromBoard() {
  const ThreadBoard& b = thread_board;
  uint64_t key = 0, pawnKey = 0;
  int material[2] = {0, 0}, count[8][2] = {};
  int32_t pst = 0;
  // Key and PawnKey are compared with keys that XOR only piece-square entries, so the record's
  // keys must carry no side or castling term.
  for (int sq = 0; sq < 64; sq++) {
    const int code = b.Board[sq];
    if (code == NO_PIECE) continue;
    const int colour = ((b.Pieces[BLACK] >> sq) & 1) ? BLACK : WHITE;
    key ^= ZobristKeys[colour][code][sq];
    if (code == PAWN) pawnKey ^= ZobristKeys[colour][code][sq];
    // Kings add nothing to material.
    if (code != KING) material[colour] += PieceValue[code];
    count[code][colour]++;
    // Black entries are added and white entries subtracted, which is the sign the record's
    // PstScore must carry.
    pst += colour == BLACK ? PieceSquareTable[code][colour][sq] : -PieceSquareTable[code][colour][sq];
  }
  EXPECT_EQ(b.Key, key);
  EXPECT_EQ(b.PawnKey, pawnKey);
  EXPECT_EQ(b.Material[WHITE], material[WHITE]);
  EXPECT_EQ(b.Material[BLACK], material[BLACK]);
  EXPECT_EQ(b.PstScore, pst);
  bool over = false;
  int index = 0;
  // The index sums count times weight over both colours and the five piece kinds; a third piece of
  // any non-pawn kind on one side, such as a third knight by promotion, forces
  // MATERIAL_INDEX_NONE.
  for (int code : {QUEEN, ROOK, BISHOP, KNIGHT, PAWN})
    for (int c = 0; c < 2; c++) {
      if (code != PAWN && count[code][c] > 2) over = true;
      index += count[code][c] * MaterialWeight[code][c];
    }
  EXPECT_EQ(b.MaterialIndex, over ? MATERIAL_INDEX_NONE : index);
  EXPECT_TRUE(PositionIsConsistent());
}

struct Step {
  const char* move;        // coordinate text, with promotion letter
  // The caller gives the captured code because MakeMoveWord never reads the target square; the en
  // passant steps pass NO_PIECE.
  int captured;            // captured code written into the move word
  const char* placement;   // expected placement after the move
  int castling;            // expected rights after the move
  int rule50;              // expected halfmove clock after the move
  bool indexNone;          // expected MaterialIndex == MATERIAL_INDEX_NONE
};

struct Case {
  const char* name;
  const char* placement;
  int side;
  int castling;
  // When present, this push is written into history slot 0 so that make_move can see the pawn that
  // may be taken en passant.
  const char* lastMove;    // a two-rank push before the set-up (en passant), or ""
  std::vector<Step> steps;
};

Move MakeMoveWord(const char* text, int captured) {
  const int from = Sq(text), to = Sq(text + 2);
  // A fifth character is a promotion letter, so "a7a8q" gives from 48, to 56, promotion QUEEN.
  const int promotion = text[4] ? CodeOfLetter(text[4]) : NO_PIECE;
  // The moving piece is read from the current board, so the word must be built before the move is
  // made.
  return MOVE_MAKE(from, to, thread_board.Board[from], captured, promotion);
}

// Expected rights read as bit 1 for white king side, 2 for white queen side, 4 for black king side
// and 8 for black queen side; for example, h1h8 from 15 clears 1 (the rook leaves h1) and 4 (the
// rook is taken on h8), giving 10. Captures and pawn moves reset the clock, and other moves add
// one.
const std::vector<Case> kCases = {
    {"quiet knight move counts the halfmove clock", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", WHITE, 15, "",
     {{"g1f3", NO_PIECE, "rnbqkbnr/pppppppp/8/8/8/5N2/PPPPPPPP/RNBQKB1R", 15, 1, false},
      {"g8f6", NO_PIECE, "rnbqkb1r/pppppppp/5n2/8/8/5N2/PPPPPPPP/RNBQKB1R", 15, 2, false},
      {"e2e4", NO_PIECE, "rnbqkb1r/pppppppp/5n2/8/4P3/5N2/PPPP1PPP/RNBQKB1R", 15, 0, false}}},
    {"captures of every kind", "4k3/8/2n5/3p1b2/4Q3/8/1r6/R3K3", WHITE, 2, "",
     {{"e4d5", PAWN, "4k3/8/2n5/3Q1b2/8/8/1r6/R3K3", 2, 0, false},
      {"c6e7", NO_PIECE, "4k3/4n3/8/3Q1b2/8/8/1r6/R3K3", 2, 1, false},
      {"d5f5", BISHOP, "4k3/4n3/8/5Q2/8/8/1r6/R3K3", 2, 0, false},
      {"e7f5", QUEEN, "4k3/8/8/5n2/8/8/1r6/R3K3", 2, 0, false},
      {"a1a8", NO_PIECE, "R3k3/8/8/5n2/8/8/1r6/4K3", 0, 1, false},
      {"b2b8", NO_PIECE, "Rr2k3/8/8/5n2/8/8/8/4K3", 0, 2, false},
      {"a8b8", ROOK, "1R2k3/8/8/5n2/8/8/8/4K3", 0, 0, false}}},
    {"promotions without capture", "4k3/P7/8/8/8/8/p7/4K3", WHITE, 0, "",
     {{"a7a8q", NO_PIECE, "Q3k3/8/8/8/8/8/p7/4K3", 0, 0, false},
      {"a2a1r", NO_PIECE, "Q3k3/8/8/8/8/8/8/r3K3", 0, 0, false}}},
    {"promotions with capture", "1r2k3/P7/8/8/8/8/p7/1N2K3", WHITE, 0, "",
     {{"a7b8b", ROOK, "1B2k3/8/8/8/8/8/p7/1N2K3", 0, 0, false},
      {"a2b1n", KNIGHT, "1B2k3/8/8/8/8/8/8/1n2K3", 0, 0, false}}},
    {"knight promotion", "4k3/1P6/8/8/8/8/8/4K3", WHITE, 0, "",
     {{"b7b8n", NO_PIECE, "1N2k3/8/8/8/8/8/8/4K3", 0, 0, false}}},
    {"white en passant", "4k3/8/8/3pP3/8/8/8/4K3", WHITE, 0, "d7d5",
     {{"e5d6", NO_PIECE, "4k3/8/3P4/8/8/8/8/4K3", 0, 0, false}}},
    {"black en passant", "4k3/8/8/8/5Pp1/8/8/4K3", BLACK, 0, "f2f4",
     {{"g4f3", NO_PIECE, "4k3/8/8/8/8/5p2/8/4K3", 0, 0, false}}},
    {"white short castling", "r3k2r/8/8/8/8/8/8/R3K2R", WHITE, 15, "",
     {{"e1g1", NO_PIECE, "r3k2r/8/8/8/8/8/8/R4RK1", 12, 1, false}}},
    {"white long castling", "r3k2r/8/8/8/8/8/8/R3K2R", WHITE, 15, "",
     {{"e1c1", NO_PIECE, "r3k2r/8/8/8/8/8/8/2KR3R", 12, 1, false}}},
    {"black short castling", "r3k2r/8/8/8/8/8/8/R3K2R", BLACK, 15, "",
     {{"e8g8", NO_PIECE, "r4rk1/8/8/8/8/8/8/R3K2R", 3, 1, false}}},
    {"black long castling", "r3k2r/8/8/8/8/8/8/R3K2R", BLACK, 15, "",
     {{"e8c8", NO_PIECE, "2kr3r/8/8/8/8/8/8/R3K2R", 3, 1, false}}},
    {"castling moves the rook without rights", "4k3/8/8/8/8/8/8/4K2R", WHITE, 0, "",
     {{"e1g1", NO_PIECE, "4k3/8/8/8/8/8/8/5RK1", 0, 1, false}}},
    {"rook captured on h8 and rook leaving a1", "r3k2r/8/8/8/8/8/8/R3K2R", WHITE, 15, "",
     {{"h1h8", ROOK, "r3k2R/8/8/8/8/8/8/R3K3", 10, 0, false},
      {"a8a1", ROOK, "4k2R/8/8/8/8/8/8/r3K3", 0, 0, false}}},
    {"king move drops both rights", "r3k2r/8/8/8/8/8/8/R3K2R", BLACK, 15, "",
     {{"e8d8", NO_PIECE, "r2k3r/8/8/8/8/8/8/R3K2R", 3, 1, false}}},
    {"third knight by promotion, then a capture recomputes", "r6k/4P3/8/8/8/8/8/N3K1N1", WHITE, 0, "",
     {{"e7e8n", NO_PIECE, "r3N2k/8/8/8/8/8/8/N3K1N1", 0, 0, true},
      {"a8a1", KNIGHT, "4N2k/8/8/8/8/8/8/r3K1N1", 0, 0, false}}},
    {"capturing promotion to a third queen", "3r3k/4P3/8/8/8/8/8/QQ2K3", WHITE, 0, "",
     {{"e7d8q", ROOK, "3Q3k/8/8/8/8/8/8/QQ2K3", 0, 0, true},
      {"h8g7", NO_PIECE, "3Q4/6k1/8/8/8/8/8/QQ2K3", 0, 1, true}}},
    {"third black rook captured with a pawn", "4k3/8/8/8/8/2rrr3/3P4/4K3", WHITE, 0, "",
     {{"d2c3", ROOK, "4k3/8/8/8/8/2Prr3/8/4K3", 0, 0, false}}},
};

class MakeUnmake : public ::testing::Test {
 protected:
  // Random piece-square values so that the PstScore bookkeeping is tested
  // whatever the built-in table holds.
  void SetUp() override {
    // The table is saved here and restored in TearDown, so that later tests see the built-in
    // values.
    std::memcpy(savedPst_, PieceSquareTable, sizeof savedPst_);
    uint32_t x = 12345;
    for (int code = 0; code < 8; code++)
      for (int c = 0; c < 2; c++)
        for (int sq = 0; sq < 64; sq++) {
          // A fixed linear congruential step gives the same pseudo-random values on every run; mg
          // and eg each fall in -100..100.
          x = x * 1103515245u + 12345u;
          const int mg = int((x >> 8) % 201) - 100, eg = int((x >> 20) % 201) - 100;
          PieceSquareTable[code][c][sq] = (code == 0 || code == 4) ? 0 : MakeScorePair(mg, eg);
        }
  }
  void TearDown() override { std::memcpy(PieceSquareTable, savedPst_, sizeof savedPst_); }
  ScorePair savedPst_[8][2][64];
};

TEST_F(MakeUnmake, EveryKindOfMove) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a set-up, and its steps are then played in order on the same board.
    SetUpPlacement(c.placement, c.side, c.castling);
    if (c.lastMove[0]) {
      // The double push that allows en passant, recorded as a set-up does.
      GameHistory[0].Move = MOVE_MAKE(Sq(c.lastMove), Sq(c.lastMove + 2), PAWN);
      GamePly = 1;
    }
    ExpectDerivedFieldsFromBoard();
    // A byte copy of the whole record is taken before each step, and later compared with the board
    // after the matching unmake.
    std::vector<std::vector<unsigned char>> snapshots;
    for (const Step& st : c.steps) {
      SCOPED_TRACE(st.move);
      std::vector<unsigned char> snap(sizeof thread_board);
      std::memcpy(snap.data(), &thread_board, sizeof thread_board);
      snapshots.push_back(snap);
      const int mover = thread_board.SideToMove, ply = GamePly;
      const Move m = MakeMoveWord(st.move, st.captured);
      // Passing save = 1 stores the move in GameHistory[ply], which the check of
      // GameHistory[ply].Move relies on.
      make_move(m, 1);
      EXPECT_EQ(Placement(), st.placement);
      EXPECT_EQ(thread_board.CastlingRights, st.castling);
      EXPECT_EQ(thread_board.Rule50, st.rule50);
      EXPECT_EQ(thread_board.MaterialIndex == MATERIAL_INDEX_NONE, st.indexNone);
      EXPECT_EQ(thread_board.SideToMove, 1 - mover);
      EXPECT_EQ(GamePly, ply + 1);
      EXPECT_EQ(Move(GameHistory[ply].Move), m);
      ExpectDerivedFieldsFromBoard();
      // The same position set up from scratch has the same derived fields.
      const ThreadBoard after = thread_board;
      SetUpPlacement(st.placement, after.SideToMove, after.CastlingRights);
      EXPECT_EQ(thread_board.Key, after.Key);
      EXPECT_EQ(thread_board.PawnKey, after.PawnKey);
      EXPECT_EQ(thread_board.PstScore, after.PstScore);
      EXPECT_EQ(thread_board.MaterialIndex, after.MaterialIndex);
      EXPECT_EQ(thread_board.PieceTotal, after.PieceTotal);
      EXPECT_EQ(0, std::memcmp(thread_board.PieceBB, after.PieceBB, sizeof after.PieceBB));
      EXPECT_EQ(thread_board.RooksQueens, after.RooksQueens);
      EXPECT_EQ(thread_board.BishopsQueens, after.BishopsQueens);
      EXPECT_EQ(0, std::memcmp(thread_board.KingSquare, after.KingSquare, sizeof after.KingSquare));
      // The set-up reset GamePly to 0, so the ply and the record are restored before the next step
      // and the unmakes go on from the same history.
      thread_board = after;
      GamePly = ply + 1;
    }
    // The countdown i-- > 0 stops at zero without wrapping the unsigned index, and undoes the last
    // step first.
    for (size_t i = c.steps.size(); i-- > 0;) {
      unmake_move();
      EXPECT_EQ(0, std::memcmp(snapshots[i].data(), &thread_board, sizeof thread_board)) << "unmake of " << c.steps[i].move;
    }
  }
}

// The search makes later moves of a node with save = 0: the record of the
// first move still holds the position, so unmake restores it as well.
TEST_F(MakeUnmake, SaveZeroReusesTheRecordOfTheFirstMove) {
  SetUpPlacement("r3k2r/8/8/8/8/8/8/R3K2R", WHITE, 15);
  unsigned char before[sizeof thread_board];
  std::memcpy(before, &thread_board, sizeof before);
  // The first move is made with save = 1, so slot 0 of the history holds the starting position.
  make_move(MOVE_MAKE(Sq("e1"), Sq("g1"), KING), 1);
  unmake_move();
  const Move second = MOVE_MAKE(Sq("h1"), Sq("h8"), ROOK, ROOK);
  // With save = 0 the ply still advances to 1 and the move word overwrites slot 0, as checked
  // below.
  make_move(second, 0);
  EXPECT_EQ(GamePly, 1);
  EXPECT_EQ(Move(GameHistory[0].Move), second);
  // From 15, the rook leaving h1 clears bit 1 and the rook taken on h8 clears bit 4, leaving 2 +
  // 8.
  EXPECT_EQ(thread_board.CastlingRights, 2 + 8);
  unmake_move();
  // The unmake must bring back the position stored by the first move, even though the move in slot
  // 0 was replaced.
  EXPECT_EQ(0, std::memcmp(before, &thread_board, sizeof before));
}

// Playing a long line and taking it all back restores the start exactly.
TEST_F(MakeUnmake, LongLineRoundTrip) {
  SetUpPlacement("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", WHITE, 15);
  unsigned char before[sizeof thread_board];
  std::memcpy(before, &thread_board, sizeof before);
  const char* line[] = {"e2e4", "d7d5", "e4d5", "d8d5", "b1c3", "d5a5", "d2d4", "c7c6", "g1f3", "c8g4",
                        "f1e2", "e7e6", "e1g1", "b8d7", "c1f4", "e8c8", "f4b8", "c8b8", "f3e5", "g4e2"};
  for (const char* t : line) {
    const int to = Sq(t + 2);
    // The captured code is taken from the target square before the move; this line has no en
    // passant capture, whose target square would be empty.
    make_move(MakeMoveWord(t, thread_board.Board[to]), 1);
    ASSERT_TRUE(PositionIsConsistent()) << t;
  }
  EXPECT_EQ(Placement(), "1k1r1bnr/pp1n1ppp/2p1p3/q3N3/3P4/2N5/PPP1bPPP/R2Q1RK1");
  while (GamePly > 0) unmake_move();
  EXPECT_EQ(0, std::memcmp(before, &thread_board, sizeof before));
}

TEST(GameHistory, RecordsBeforeTheFirstExistAndAreZero) {
  // GAME_HISTORY_LEAD records exist before index 0, and each must be all zero in its key, move and
  // clock.
  for (int i = -GAME_HISTORY_LEAD; i < 0; i++) {
    // Copies: the record is packed, so its fields cannot be bound to references.
    const GameRecord r = GameHistory[i];
    EXPECT_EQ(uint64_t(r.Key), 0u);
    EXPECT_EQ(uint32_t(r.Move), 0u);
    EXPECT_EQ(int(r.Rule50), 0);
  }
}

}  // namespace
