// FEN set-up and output: round trips, en-passant records, castling rights
// and the texts that are rejected with the previous position kept.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "board/fen.h"
#include "board/position.h"
#include "board/zobrist.h"
#include "shell/game_state.h"

namespace {

std::string Fen() {
  BuildFEN(MOVE_NONE);
  return FenText;
}

void Play(int from, int to) {
  const int captured = thread_board.Board[to];
  make_move(MOVE_MAKE(from, to, thread_board.Board[from], captured), 1);
}

int Sq(const char* s) { return (s[1] - '1') * 8 + (s[0] - 'a'); }

TEST(Fen, InitialPositionText) {
  NewGame();
  EXPECT_EQ(Fen(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - ");
  EXPECT_EQ(GamePly, 0);
  EXPECT_TRUE(PositionIsConsistent());
}

TEST(Fen, RoundTrips) {
  const char* fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - ",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - ",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - ",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - ",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - ",
      "4k3/8/8/3pP3/8/8/8/4K3 w - d6 ",
      "4k3/8/8/8/5Pp1/8/8/4K3 b - f3 ",
      "1k6/8/8/8/8/8/8/6QK b - - ",
  };
  for (const char* f : fens) {
    ASSERT_EQ(LoadFEN(f), 1) << f;
    EXPECT_EQ(Fen(), f);
    const uint64_t key = PositionKey();
    const ThreadBoard saved = thread_board;
    ASSERT_EQ(LoadFEN(FenText), 1);
    EXPECT_EQ(Fen(), f);
    EXPECT_EQ(PositionKey(), key);
    EXPECT_EQ(0, std::memcmp(saved.Board, thread_board.Board, sizeof saved.Board));
    EXPECT_TRUE(PositionIsConsistent());
  }
}

TEST(Fen, EnPassantField) {
  struct {
    const char* fen;
    int ply;
    const char* push;  // expected history move, "" for none
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 1, "e2e4"},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", 0, ""},
      {"rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e6 0 2", 0, ""},  // wrong side
      {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", 1, "d7d5"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq e3 0 1", 0, ""},  // no pawn on e4
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e34 0 1", 0, ""},  // no square
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b -e3 0 1", 0, ""},  // a castling field
      // A tab separates fields as a blank does.
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3\t0 1", 1, "e2e4"},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR\tb\tKQkq\t\te3", 1, "e2e4"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(LoadFEN(c.fen), 1) << c.fen;
    EXPECT_EQ(GamePly, c.ply) << c.fen;
    EXPECT_EQ(SetupPly, c.ply);
    if (c.push[0]) {
      const GameRecord rec = GameHistory[0];
      EXPECT_EQ(Move(rec.Move), MOVE_MAKE(Sq(c.push), Sq(c.push + 2), PAWN)) << c.fen;
      // The record describes the position before the push.
      const int pusher = thread_board.SideToMove ^ 1;
      EXPECT_EQ(uint64_t(rec.Key), thread_board.Key ^ ZobristKeys[pusher][PAWN][Sq(c.push)] ^
                                       ZobristKeys[pusher][PAWN][Sq(c.push + 2)]);
      EXPECT_EQ(int(rec.CastlingRights), thread_board.CastlingRights);
      EXPECT_EQ(int(rec.MaterialIndex), thread_board.MaterialIndex);
      EXPECT_EQ(int(rec.Rule50), 0);
      // Taking the push back gives the position before it, with every
      // restored field equal to a set-up from scratch.
      unmake_move();
      EXPECT_TRUE(PositionIsConsistent()) << c.fen;
      EXPECT_EQ(thread_board.Board[Sq(c.push)], PAWN);
    }
  }
}

TEST(Fen, EnPassantAfterMovesOnTheBoard) {
  NewGame();
  Play(Sq("e2"), Sq("e4"));
  EXPECT_EQ(Fen(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - ");
  Play(Sq("c7"), Sq("c5"));
  Play(Sq("e4"), Sq("e5"));
  Play(Sq("d7"), Sq("d5"));
  EXPECT_EQ(Fen(), "rnbqkbnr/pp2pppp/8/2ppP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 ");
  BuildFEN(MOVE_MAKE(Sq("e5"), Sq("d6"), PAWN));
  EXPECT_STREQ(FenText, "rnbqkbnr/pp2pppp/8/2ppP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 e5d6");
}

TEST(Fen, CastlingRightsNeedKingAndRooks) {
  struct {
    const char* fen;
    int rights;
  } cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", 15},
      {"r3k3/8/8/8/8/8/8/R4K1R w KQkq -", 8},
      {"r3k2r/8/8/8/8/8/8/R4K1R w KQkq -", 12},
      {"r3k3/8/8/8/8/8/8/R3K2R w KQkq -", 11},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Kq -", 9},
      {"r3k2r/8/8/8/8/8/8/R3K2R w - -", 0},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQxkq -", 15},
      {"r3k2r/8/8/8/8/8/8/R3K2R w HAha -", 0},  // Shredder-FEN files: ignored
      {"r3k2r/8/8/8/8/8/8/R3K2R w -K -", 0},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(LoadFEN(c.fen), 1) << c.fen;
    EXPECT_EQ(thread_board.CastlingRights, c.rights) << c.fen;
  }
}

TEST(Fen, MissingFieldsAndEpdOperations) {
  struct {
    const char* fen;
    int side;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/4K3", WHITE},
      {"4k3/8/8/8/8/8/8/4K3 ", WHITE},
      {"4k3/8/8/8/8/8/8/4K3 b", BLACK},
      {"4k3/8/8/8/8/8/8/4K3   b   -", BLACK},
      {"4k3/8/8/8/8/8/8/4K3\tb \t-\t", BLACK},
      {"4k3/8/8/8/8/8/8/4K3 b - - bm Kd7; id \"epd\";", BLACK},  // an EPD line
  };
  for (const auto& c : cases) {
    ASSERT_EQ(LoadFEN(c.fen), 1) << c.fen;
    EXPECT_EQ(thread_board.SideToMove, c.side);
    EXPECT_EQ(thread_board.CastlingRights, 0);
    EXPECT_EQ(GamePly, 0);
  }
}

// The halfmove clock becomes the fifty-move counter: the fifth field of a
// FEN or the "hmvc" operation of an EPD line (its operations begin with a
// letter, the last one closed by ';' or not); 0 when the text ends before
// it. A clock that is not a plain number refuses the text, and the position
// before it stays with its own counter.
TEST(Fen, HalfmoveClock) {
  constexpr int REFUSED = -1;
  const struct {
    const char* fen;
    int clock;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - - 37 80", 37},
      {"4k3/8/8/8/8/8/8/4K3 b - - 0 1", 0},
      {"4k3/8/8/8/8/8/8/4K3 w - - 12", 12},  // no move number
      {"4k3/8/8/8/8/8/8/4K3 w - - 099 x", 99},  // the move number is not read
      {"4k3/8/8/8/8/8/8/4K3 w - - 99999999999999999999 1", MAX_FEN_CLOCK},
      {"4k3/8/8/8/8/8/8/4K3 b - - bm Kd7; hmvc 12; id \"a; hmvc 3\";", 12},
      // Missing: the text ends before the clock.
      {"4k3/8/8/8/8/8/8/4K3 w - -", 0},
      {"4k3/8/8/8/8/8/8/4K3 w - -  ", 0},
      {"4k3/8/8/8/8/8/8/4K3 b", 0},
      {"4k3/8/8/8/8/8/8/4K3 b - - bm Kd7; id \"epd\";", 0},
      {"4k3/8/8/8/8/8/8/4K3 w - - bm Kd2", 0},
      {"4k3/8/8/8/8/8/8/4K3 w - - x 110", 0},  // a letter: the operation "x", no clock
      // Refused.
      {"4k3/8/8/8/8/8/8/4K3 w - - -1 1", REFUSED},
      {"4k3/8/8/8/8/8/8/4K3 w - - +5 1", REFUSED},
      {"4k3/8/8/8/8/8/8/4K3 w - - 1.5 1", REFUSED},
      {"4k3/8/8/8/8/8/8/4K3 w - - 12a 1", REFUSED},
      {"4k3/8/8/8/8/8/8/4K3 w - - - 1", REFUSED},
      {"4k3/8/8/8/8/8/8/4K3 b - - bm Kd7; hmvc x;", REFUSED},
      {"4k3/8/8/8/8/8/8/4K3 b - - hmvc;", REFUSED},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(LoadFEN("r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 7 40"), 1);
    ASSERT_EQ(thread_board.Rule50, 7);
    testing::internal::CaptureStdout();
    const int ok = SetUpPosition(c.fen);
    const std::string out = testing::internal::GetCapturedStdout();
    if (c.clock == REFUSED) {
      EXPECT_EQ(ok, 0) << c.fen;
      EXPECT_EQ(out, std::string("Illegal FEN: ") + c.fen + "\n");
      EXPECT_EQ(thread_board.Rule50, 7) << c.fen;
      EXPECT_EQ(Fen(), "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - ");
    } else {
      EXPECT_EQ(ok, 1) << c.fen;
      EXPECT_EQ(out, "");
      EXPECT_EQ(thread_board.Rule50, c.clock) << c.fen;
      EXPECT_EQ(GamePly, 0) << c.fen;
    }
  }
}

TEST(Fen, MalformedTextsAreRejectedAndThePositionKept) {
  const char* bad[] = {
      "",
      "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",       // rank overflows
      "rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",      // rank of nine squares
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8 w KQkq -",     // nine ranks
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1BNR w kq -",         // no white king
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKKNR w kq -",         // two white kings
      "rnbqkbnr/pppppppp/8/8/8/P7/PPPPPPPP/RNBQKBNR w KQkq -",      // nine white pawns
      "rnbqkbnr/pppppppp/8/8/8/N7/PPPPPPPP/RNBQKBNR w KQkq -",      // seventeen white men
      "rnbqkbnp/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",       // pawn on rank 8
      "4k3/8/8/8/8/8/8/4K2P w - -",                                  // pawn on rank 1
      "4k3/8/8/8/8/8/8/4RK2 w - -",                                  // side not to move in check
      "4K3/8/8/8/8/8/8/4rk2 b - -",                                  // the same for White
      // Texts that are no FEN: read leniently, each would set up a
      // position the sender did not mean.
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR W KQkq - 0 1",     // side upper case
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR z KQkq - 0 1",     // side unknown
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR white KQkq - 0 1", // side a word
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR wb KQkq - 0 1",    // two sides
      "rnbqkbnr/pppppppp/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",       // seven ranks
      "rnbqkbnr/ppppxppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",     // unknown letter
      "rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",      // rank of seven squares
      "rnbqkbnr/pppp\xe9pppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", // a byte >= 0x80
      "rnbqkbnr/pppppppp/44/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",    // two digits in a row
      "rnbqkbnr/pppppppp/08/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",    // digit 0
  };
  for (const char* f : bad) {
    ASSERT_EQ(LoadFEN("r3k2r/8/8/8/8/8/8/R3K2R b KQkq -"), 1);
    const ThreadBoard before = thread_board;
    testing::internal::CaptureStdout();
    EXPECT_EQ(SetUpPosition(f), 0) << f;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("Illegal FEN: ") + f + "\n");
    EXPECT_EQ(0, std::memcmp(&before, &thread_board, sizeof before)) << f;
    EXPECT_EQ(Fen(), "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - ");
  }
}

TEST(Fen, UciModeReportsThroughInfoString) {
  const int32_t saved = UciMode;
  UciMode = 1;
  testing::internal::CaptureStdout();
  EXPECT_EQ(SetUpPosition("8/8/8 w - -"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "info string Illegal FEN: 8/8/8 w - -\n");
  UciMode = saved;
}

}  // namespace
