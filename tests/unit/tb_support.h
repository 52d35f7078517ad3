// Helpers shared by the tablebase tests: where the test tables are, a board
// set-up from the placement and side fields of a FEN, and the expected
// values of the position file.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "board/attack_tests.h"
#include "board/fen.h"
#include "board/position.h"
#include "board/search_stack.h"
#include "board/types.h"
#include "tablebases/tb_registry.h"
#include "fen_placement.h"
#include "probe_position.h"

// The Syzygy test tables the repository carries (tests/data/syzygy); the
// build passes the data directory in VMX_TEST_DATA_DIR.
inline std::string SyzygyTestDir() { return VMX_TEST_DATA_DIR "/syzygy"; }

// True when dir holds the test tables. They are part of the repository, so a
// test that needs them fails without them instead of passing unseen.
inline bool HasSyzygyTables(const std::string& dir) { return std::ifstream(dir + "/KRvK.rtbw").good(); }

// Debian's fathom (package fathom, installed by `make test-deps`): the
// reference prober the tablebase tests compare with.
constexpr const char* FATHOM = "/usr/games/fathom";

// Registers the tables of path ("" frees them) and returns the messages
// instead of printing them.
inline std::string LoadTablesQuietly(const std::string& path) {
  testing::internal::CaptureStdout();
  init_tablebases(path.c_str());
  return testing::internal::GetCapturedStdout();
}

// A test with the Syzygy test tables loaded (a failure when they are
// missing); they are freed afterwards.
class SyzygyTablesTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = SyzygyTestDir();
    ASSERT_TRUE(HasSyzygyTables(dir_)) << "no Syzygy test tables in " << dir_;
    LoadTablesQuietly(dir_);
  }
  void TearDown() override { LoadTablesQuietly(""); }
  std::string dir_;
};

#define REQUIRE_SYZYGY_DIR(dir)  \
  std::string dir = SyzygyTestDir(); \
  ASSERT_TRUE(HasSyzygyTables(dir)) << "no Syzygy test tables in " << dir

#define REQUIRE_FATHOM() \
  ASSERT_EQ(access(FATHOM, X_OK), 0) << FATHOM << " is missing: `make test-deps` installs Debian's fathom"

// Sets up thread_board from "placement side [castling [ep]]". Only what the
// tablebase code reads is set: no castling rights, no en-passant record
// unless the ep field names a square (then a matching history record).
inline void SetUpBoard(const std::string& fen) {
  ClearBoard();
  GamePly = 0;
  thread_board.CastlingRights = 0;
  int sq = 56;
  size_t i = 0;
  for (; i < fen.size() && fen[i] != ' '; i++) {
    char c = fen[i];
    if (c == '/') {
      sq -= 16;
    } else if (c >= '1' && c <= '8') {
      sq += c - '0';
    } else {
      int colour = (c >= 'a') ? BLACK : WHITE;
      PutPiece(sq++, colour, PieceOfLetter(c));
    }
  }
  thread_board.SideToMove = fen.compare(i + 1, 1, "b") == 0 ? BLACK : WHITE;
  // Castling field (ignored), then the en-passant field.
  size_t castle = fen.find(' ', i + 1);
  if (castle == std::string::npos) return;
  size_t ep = fen.find(' ', castle + 1);
  if (ep == std::string::npos || fen[ep + 1] == '-') return;
  int file = fen[ep + 1] - 'a', rank = fen[ep + 2] - '1';
  int target = rank * 8 + file;
  int to = thread_board.SideToMove == WHITE ? target - 8 : target + 8;
  int from = thread_board.SideToMove == WHITE ? target + 8 : target - 8;
  GameHistory[0] = GameRecord{thread_board.Key, 0, MOVE_MAKE(from, to, PAWN), 0, thread_board.MaterialIndex,
                              thread_board.PstScore};
  GamePly = 1;
}

// One line of endgame-wdl-dtz.epd: "<fen 4 fields> wdl_table A; wdl B; dtz C;".
struct TbCase {
  std::string fen;
  int wdlTable, wdl, dtz;
};

inline std::vector<TbCase> LoadTbCases(const std::string& dir) {
  std::vector<TbCase> cases;
  std::ifstream in(dir + "/endgame-wdl-dtz.epd");
  std::string line;
  while (std::getline(in, line)) {
    size_t a = line.find(" wdl_table ");
    if (a == std::string::npos) continue;
    TbCase c;
    c.fen = line.substr(0, a);
    if (sscanf(line.c_str() + a, " wdl_table %d; wdl %d; dtz %d;", &c.wdlTable, &c.wdl, &c.dtz) == 3)
      cases.push_back(c);
  }
  return cases;
}

// Sets up a FEN with the engine's own set-up and prepares a probe from it:
// Ply 0, an empty move stack and the root's in-check flag, as the search
// would leave them.
inline bool SetUpProbe(const std::string& fen) {
  testing::internal::CaptureStdout();
  int ok = LoadFEN(fen.c_str());
  testing::internal::GetCapturedStdout();
  PrepareProbeRoot();
  return ok == 1;
}

// Deterministic generator of test positions.
struct Lcg {
  uint64_t s;
  int Next(int n) {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return int((s >> 33) % uint64_t(n));
  }
};

// A random position of the material of a table name ("KRPvKB"), the first
// side white or black, with the side to move; "" when the placement was
// rejected (pawns on the back ranks, the side not to move in check).
// With ep set, a pawn of the side not to move has just made a double step
// beside a pawn of the side to move (the FEN names the square).
inline std::string RandomFen(Lcg& rng, const std::string& name, bool ep) {
  char board[64];
  for (char& c : board) c = 0;
  bool swap = rng.Next(2);
  int stm = rng.Next(2);
  std::string epField = "-";
  int side = 0;
  auto place = [&](char piece, int colour) {
    char c = colour == 0 ? piece : char(piece | 0x20);
    for (int tries = 0; tries < 100; tries++) {
      int sq = rng.Next(64);
      if (board[sq]) continue;
      if (piece == 'P' && (sq < 8 || sq >= 56)) continue;
      board[sq] = c;
      return true;
    }
    return false;
  };
  if (ep) {
    // Mover (side not to move) pawn on its fourth rank, a capturing pawn beside.
    int mover = 1 - stm;
    int rank = mover == 0 ? 3 : 4;
    int file = rng.Next(8);
    int besideFile = file == 0 ? 1 : file == 7 ? 6 : file + (rng.Next(2) ? 1 : -1);
    int to = rank * 8 + file;
    int passed = mover == 0 ? to - 8 : to + 8, from = mover == 0 ? to - 16 : to + 16;
    board[to] = mover == 0 ? 'P' : 'p';
    board[rank * 8 + besideFile] = stm == 0 ? 'P' : 'p';
    board[passed] = board[from] = '#';  // kept empty
    epField = std::string(1, char('a' + file)) + char('1' + (passed >> 3));
  }
  int pawnsLeft[2] = {ep ? 1 : 0, ep ? 1 : 0};  // pawns already placed by colour (after swap)
  for (char c : name) {
    if (c == 'v') {
      side = 1;
      continue;
    }
    int colour = side ^ (swap ? 1 : 0);
    if (c == 'P' && pawnsLeft[colour] > 0) {
      pawnsLeft[colour]--;
      continue;
    }
    if (!place(c, colour)) return "";
  }
  if (ep && (pawnsLeft[0] || pawnsLeft[1])) return "";  // the name lacks a pawn of each side
  return FenPlacement(board, '#') + (stm ? " b - " : " w - ") + epField;
}

// WDL and |DTZ| that fathom reports for a FEN; false when it did not answer.
inline bool FathomProbe(const std::string& dir, const std::string& fen, int* wdl, int* dtz) {
  std::string cmd = std::string(FATHOM) + " --path='" + dir + "' \"" + fen + " 0 1\" 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return false;
  char line[512];
  bool haveWdl = false, haveDtz = false;
  while (fgets(line, sizeof line, p)) {
    char word[64];
    if (sscanf(line, "[WDL \"%63[^\"]\"]", word) == 1) {
      std::string w = word;
      haveWdl = true;
      if (w == "Win") *wdl = 2;
      else if (w == "Loss") *wdl = -2;
      else if (w == "Draw") *wdl = 0;
      else if (w.find("Cursed") != std::string::npos) *wdl = 1;
      else if (w.find("Blessed") != std::string::npos) *wdl = -1;
      else haveWdl = false;
    }
    if (sscanf(line, "[DTZ \"%d\"]", dtz) == 1) haveDtz = true;
  }
  pclose(p);
  return haveWdl && haveDtz;
}

