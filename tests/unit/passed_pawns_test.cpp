// Passed pawns: whether a passer can step to its stop square is settled by a
// short exchange on that square; the cases below need the sliders that the
// exchange uncovers behind a capturing man, on either colour's side.
#include <gtest/gtest.h>
#include <algorithm>
#include <cctype>
#include <string>
#include "board/fen.h"
#include "board/position.h"
#include "eval/params.h"
#include "eval/passed_pawns.h"
#include "values_writer.h"

namespace {

bool Load(const std::string& fen) {
  int ok = 0;
  CaptureOutput([&] { ok = LoadFEN(fen.c_str()); });
  return ok != 0;
}

// The men of a FEN with colours exchanged and the board turned upside down,
// Black to move.
std::string FlipPlacement(const std::string& fen) {
  std::string placement = fen.substr(0, fen.find(' ')), out;
  size_t end = placement.size();
  for (;;) {
    size_t slash = placement.rfind('/', end - 1);
    size_t start = slash == std::string::npos ? 0 : slash + 1;
    for (size_t i = start; i < end; i++) {
      char c = placement[i];
      out += std::isupper(c) ? char(std::tolower(c)) : std::islower(c) ? char(std::toupper(c)) : c;
    }
    if (slash == std::string::npos) break;
    out += '/';
    end = slash;
  }
  return out + " b - -";
}

// King-term parameters that make a passer's king term equal to its flags
// 0..7, so that the flags can be read from the terms; restored afterwards.
struct FlagReadout {
  int32_t rank[8], flags[8], file[4], material[13];
  FlagReadout() {
    std::copy(std::begin(PasserKingRank), std::end(PasserKingRank), rank);
    std::copy(std::begin(PasserKingFlags), std::end(PasserKingFlags), flags);
    std::copy(std::begin(PasserKingFile), std::end(PasserKingFile), file);
    std::copy(std::begin(PasserKingMaterial), std::end(PasserKingMaterial), material);
    std::fill(std::begin(PasserKingRank), std::end(PasserKingRank), 64);
    for (int i = 0; i < 8; i++) PasserKingFlags[i] = i;
    std::fill(std::begin(PasserKingFile), std::end(PasserKingFile), 64);
    std::fill(std::begin(PasserKingMaterial), std::end(PasserKingMaterial), 64);
  }
  ~FlagReadout() {
    std::copy(rank, rank + 8, PasserKingRank);
    std::copy(flags, flags + 8, PasserKingFlags);
    std::copy(file, file + 4, PasserKingFile);
    std::copy(material, material + 13, PasserKingMaterial);
  }
};

// The PASSER_STOP_SAFE flag of the passer of `colour` on `square`.
bool StopSafe(int colour, int square) {
  int32_t kingTerms[2] = {0, 0}, passerTerms[2] = {0, 0};
  if (colour == WHITE)
    EvaluatePassedPawnWhite(square, kingTerms, passerTerms);
  else
    EvaluatePassedPawnBlack(square, kingTerms, passerTerms);
  return (-kingTerms[colour ^ 1]) & PASSER_STOP_SAFE;
}

}  // namespace

TEST(PassedPawns, StopSquareExchange) {
  FlagReadout readout;
  struct Case {
    const char* name;
    const char* fen;  // a White passer on d5 (square 35), its stop square d6
    bool safe;
  };
  const Case cases[] = {
      {"no enemy man reaches d6", "4k3/8/8/3P4/8/8/8/4K3 w - -", true},
      {"a knight takes and nothing takes back", "4k3/8/8/3P4/4n3/8/8/4K3 w - -", false},
      {"the rook behind the pawn takes back through d5", "4k3/8/8/3P4/4n3/8/8/3RK3 w - -", true},
      {"pawn takes, pawn takes back", "4k3/4p3/8/2PP4/8/8/8/4K3 w - -", true},
      {"the second black rook comes through d7", "3rk3/3r4/8/3P4/8/8/8/3RK3 w - -", false},
      {"the white rook comes through d2 after the queen", "3rk3/3r4/8/3P4/8/8/3Q4/3RK3 w - -", true},
      {"the queen comes through e7 after the bishop", "5q1k/4b3/8/3P4/2N5/8/8/4K3 w - -", false},
      {"no defender yet, the rook behind the black rook", "4k3/8/4r2R/3P4/8/8/8/4K3 w - -", true},
      {"no defender and no slider that could come", "4k3/8/4r3/3P4/8/8/8/R3K3 w - -", false},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Load(c.fen)) << c.name;
    EXPECT_EQ(StopSafe(WHITE, 35), c.safe) << c.name;
    // The colour-flipped twin: a Black passer on d4 (27).
    ASSERT_TRUE(Load(FlipPlacement(c.fen))) << c.name;
    EXPECT_EQ(StopSafe(BLACK, 27), c.safe) << c.name << " (flipped)";
  }
}
