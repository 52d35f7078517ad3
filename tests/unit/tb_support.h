// Helpers shared by the tablebase tests: where the test tables are, a board
// set-up from the placement and side fields of a FEN, and the expected
// values of the position file.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "board/attack_tests.h"
#include "board/fen.h"
#include "board/position.h"
#include "search/stack.h"
#include "board/types.h"

// <repo>/../shared/testdata/syzygy, the repository found from this file's
// path; VMX_SYZYGY_DIR overrides it.
inline std::string SyzygyTestDir() {
  if (const char* env = getenv("VMX_SYZYGY_DIR")) return env;
  std::string file = __FILE__;  // <repo>/tests/unit/tb_support.h
  std::string repo = file.substr(0, file.rfind("/tests/unit/"));
  std::string dir = repo + "/../shared/testdata/syzygy";
  std::ifstream probe(dir + "/KRvK.rtbw");
  return probe ? dir : std::string();
}

#define REQUIRE_SYZYGY_DIR(dir)                                                         \
  std::string dir = SyzygyTestDir();                                                    \
  if (dir.empty()) GTEST_SKIP() << "no Syzygy test tables at <repo>/../shared/testdata/syzygy"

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
      int code = 0;
      switch (c | 0x20) {
        case 'k': code = KING; break;
        case 'q': code = QUEEN; break;
        case 'r': code = ROOK; break;
        case 'b': code = BISHOP; break;
        case 'n': code = KNIGHT; break;
        case 'p': code = PAWN; break;
      }
      PutPiece(sq++, colour, code);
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
  Ply = 0;
  MoveCount = 0;
  int stm = thread_board.SideToMove;
  SearchStack[0].InCheck = IsSquareAttacked(1 - stm, thread_board.KingSquare[stm]);
  return ok == 1;
}
