// Retrograde check of a whole table: for every legal position of a table
// (both sides to move) the WDL probe must equal the best value over the
// legal moves (mate -2, stalemate 0), and must be the same on the board's
// symmetric images and on the colour mirror. Shared by the unit tests (a
// few tables) and bench/tb_sweep_bench.cpp (all tables); no test framework
// here, the caller judges the counts.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "board/attack_tests.h"
#include "board/notation.h"
#include "board/position.h"
#include "board/search_stack.h"
#include "board/types.h"
#include "tablebases/tb_probe.h"
#include "fen_placement.h"
#include "probe_position.h"

struct TbSweepResult {
  uint64_t positions = 0;   // legal positions checked (both sides to move)
  uint64_t failures = 0;    // probes that did not answer
  uint64_t retrograde = 0;  // value differs from the best move's value
  uint64_t images = 0;      // value differs on a symmetric image or the colour mirror
  std::vector<std::string> examples;  // the first few faults, as FENs
};

namespace tb_sweep {

constexpr int8_t UNKNOWN = -100, ILLEGAL = -101, FAILED = -102;

struct Man {
  int colour, code;
};

// The men of a table name ("KQvKR"), the first side White.
inline std::vector<Man> MenOfName(const std::string& name) {
  std::vector<Man> men;
  int side = WHITE;
  for (char c : name) {
    if (c == 'v') side = BLACK;
    else if (int code = PieceOfLetter(c); code != NO_PIECE) men.push_back({side, code});
  }
  return men;
}

class Sweep {
 public:
  Sweep(const std::string& name, int stride) : men_(MenOfName(name)), n_(int(men_.size())), stride_(stride) {
    for (const Man& m : men_) pawns_ |= m.code == PAWN;
    size_t size = size_t(2) << (6 * n_);
    memo_.assign(size, UNKNOWN);
  }

  TbSweepResult Run() {
    int sq[6];
    uint64_t count = 0;
    const uint64_t total = uint64_t(1) << (6 * n_);
    for (uint64_t code = 0; code < total; code++) {
      for (int i = 0; i < n_; i++) sq[i] = int((code >> (6 * i)) & 63);
      if (!Canonical(sq)) continue;
      for (int side = 0; side < 2; side++) {
        if (count++ % uint64_t(stride_) != 0) continue;
        Check(sq, side);
      }
    }
    return result_;
  }

 private:
  std::vector<Man> men_;
  int n_;
  int stride_;
  bool pawns_ = false;
  std::vector<int8_t> memo_;
  TbSweepResult result_;

  // The white king in the a1-d1-d4 triangle (pawnless) or on files a-d
  // (with pawns): every position has an image there.
  bool Canonical(const int* sq) const {
    int f = sq[0] & 7, r = sq[0] >> 3;
    if (f > 3) return false;
    return pawns_ || r <= f;
  }

  size_t Index(const int* sq, int side) const {
    size_t idx = size_t(side);
    for (int i = n_ - 1; i >= 0; i--) idx = (idx << 6) | size_t(sq[i]);
    return idx;
  }

  // Sets the position up for a probe; false when it is not legal (men on
  // one square, pawns on the back ranks, the side not to move in check).
  // mirror swaps the colours and flips the ranks.
  bool SetUp(const int* sq, int side, bool mirror) const {
    uint64_t used = 0;
    for (int i = 0; i < n_; i++) {
      int s = sq[i];
      if (used >> s & 1) return false;
      used |= uint64_t(1) << s;
      if (men_[i].code == PAWN && (s < 8 || s >= 56)) return false;
    }
    GamePly = 0;
    ClearBoard();
    for (int i = 0; i < n_; i++)
      PutPiece(mirror ? sq[i] ^ 56 : sq[i], mirror ? 1 - men_[i].colour : men_[i].colour, men_[i].code);
    return FinishProbePosition(mirror ? 1 - side : side);
  }

  int Probe() {
    int ok = 1;
    int v = ProbePositionWdl(&ok);
    return ok ? v : FAILED;
  }

  // WDL of a position of the table (first side White), computed once.
  int Value(const int* sq, int side) {
    int8_t& m = memo_[Index(sq, side)];
    if (m == UNKNOWN) m = int8_t(SetUp(sq, side, false) ? Probe() : ILLEGAL);
    return m;
  }

  void Fault(uint64_t& counter, const int* sq, int side, const char* what, int got, int want) {
    counter++;
    if (result_.examples.size() >= 10) return;
    std::string fen(64, '.');
    for (int i = 0; i < n_; i++) {
      char c = " pnbrqk"[men_[i].code == PAWN     ? 1
                          : men_[i].code == KNIGHT ? 2
                          : men_[i].code == BISHOP ? 3
                          : men_[i].code == ROOK   ? 4
                          : men_[i].code == QUEEN  ? 5
                                                   : 6];
      fen[sq[i]] = men_[i].colour == WHITE ? char(c - 32) : c;
    }
    std::string text = FenPlacement(fen.c_str(), '.');
    char line[160];
    snprintf(line, sizeof line, "%s %c - -: %s %d, expected %d", text.c_str(), side ? 'b' : 'w', what, got, want);
    result_.examples.push_back(line);
  }

  // The eight board symmetries (pawnless) or the file flip (with pawns).
  static int Transform(int s, int t) {
    int f = s & 7, r = s >> 3;
    if (t & 1) f = 7 - f;
    if (t & 2) r = 7 - r;
    if (t & 4) {
      int x = f;
      f = r;
      r = x;
    }
    return r * 8 + f;
  }

  void Check(const int* sq, int side) {
    int v = Value(sq, side);
    if (v == ILLEGAL) return;
    result_.positions++;
    if (v == FAILED) {
      result_.failures++;
      return;
    }
    // 1. The moves: those that change the material or allow an en-passant
    // reply are probed at once; the others lead to positions of this table.
    SetUp(sq, side, false);
    GenerateLegalMoves(0);
    int inCheck = SearchStack[0].InCheck;
    std::vector<Move> quiet;
    int best = -3;
    int moves = MoveCount;
    for (int i = 0; i < moves; i++) {
      Move m = MoveStack[i].Move;
      int from = MOVE_FROM(m), to = MOVE_TO(m);
      bool epReply = false;
      if (MOVE_PIECE(m) == PAWN && (to - from == 16 || from - to == 16)) {
        uint64_t beside = 0;
        if ((to & 7) > 0) beside |= uint64_t(1) << (to - 1);
        if ((to & 7) < 7) beside |= uint64_t(1) << (to + 1);
        epReply = (thread_board.PieceBB[PAWN][1 - side] & beside) != 0;
      }
      if (MOVE_CAPTURED(m) == NO_PIECE && !MOVE_IS_PROMOTION(m) && !epReply) {
        quiet.push_back(m);
        continue;
      }
      SearchStack[1].InCheck = GivesCheck(m);
      make_move(m, 1);
      Ply = 1;
      MoveCount = moves;
      int ok = 1;
      int w = ProbePositionWdl(&ok);
      Ply = 0;
      unmake_move();
      if (!ok) {
        result_.failures++;
        return;
      }
      if (-w > best) best = -w;
    }
    for (Move m : quiet) {
      int child[6];
      for (int i = 0; i < n_; i++) child[i] = sq[i] == MOVE_FROM(m) ? MOVE_TO(m) : sq[i];
      int w = Value(child, 1 - side);
      if (w == FAILED || w == ILLEGAL) {
        result_.failures++;
        return;
      }
      if (-w > best) best = -w;
    }
    if (best == -3) best = inCheck ? -2 : 0;
    if (v != best) Fault(result_.retrograde, sq, side, "wdl", v, best);
    // 2. Symmetric images (same table) and the colour mirror.
    for (int t = 1; t < (pawns_ ? 2 : 8); t++) {
      int image[6];
      for (int i = 0; i < n_; i++) image[i] = Transform(sq[i], t);
      int w = Value(image, side);
      if (w != v) Fault(result_.images, sq, side, "image wdl", w, v);
    }
    SetUp(sq, side, true);
    int w = Probe();
    if (w != v) Fault(result_.images, sq, side, "mirror wdl", w, v);
  }
};

}  // namespace tb_sweep

// Checks every stride-th canonical position of the table (stride 1: all).
// The tables must be registered.
inline TbSweepResult SweepTable(const std::string& name, int stride = 1) {
  tb_sweep::Sweep sweep(name, stride);
  return sweep.Run();
}
