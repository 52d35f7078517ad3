// Root list, game-end texts and the drivers: results, limits, and the state
// a search must leave as it found it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "eval/eval_inputs.h"
#include "board_fixture.h"
#include "search/hash.h"
#include "search/repetition.h"
#include "search/search.h"
#include "shell/commands.h"
#include "shell/game_state.h"
#include "shell/settings.h"
#include "shell/think.h"

namespace {

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TransTable) AllocTransTable();
    if (!RepetitionTable) {
      AllocRepetitionTable();
      BuildRepetitionTable();
    }
    // Every table a search learns from, as a new game finds them: the
    // history, killer, counter and evasion records that earlier tests left
    // would order this test's moves, and so decide which lines its searches
    // see at a given depth.
    ClearAllTables();
    fixture::ResetOrderingState();
    UciMode = 1;
    MultiPV = 1;
    OwnBook = 0;
    MateInMoves = 0;
    SearchMoveCount = 0;
    PonderSearch = GoPonder = 0;
    StopSearch = 0;
    PollInterval = 1 << 30;
    // No clock, and no budget left from another test's clock: a timed
    // search reads its time from these alone.
    RemainingTime = INFINITE_TIME;
    Increment = MovesToGo = MoveTime = 0;
    TargetTime = MaxTime = NO_TIME_LIMIT;
    NodeLimit = 0;
    LastScore = 0;
    LastScoreSide = WHITE;
  }
  void TearDown() override { UciMode = 0; }
};

TEST_F(DriverTest, GameEndTextsOutsideUci) {
  struct Case {
    const char* fen;
    std::vector<std::string> moves;
    const char* text;
    int result;
  } cases[] = {
      {"8/8/8/4k3/8/8/8/4K1N1 w - - 0 1", {}, "1/2-1/2 {Draw by insufficient material}\n", 0},
      {"8/8/8/4k3/8/8/8/4K3 w - - 0 1", {}, "1/2-1/2 {Draw by insufficient material}\n", 0},
      {"7k/8/8/8/8/8/8/R3K3 w - - 0 1",
       {"a1a2", "h8g8", "a2a1", "g8h8", "a1a2", "h8g8", "a2a1", "g8h8"},
       "1/2-1/2 {Draw by repetition}\n", 0},
      {"7k/8/8/8/8/8/8/R3K3 w - - 100 80", {"a1a2"}, "1/2-1/2 {Draw by the 50-moves rule}\n", 0},
      {"R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", {}, "1-0 {White mates}\n", 1},
      {"6k1/8/8/8/8/8/5PPP/r5K1 w - - 0 1", {}, "0-1 {Black mates}\n", 1},
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", {}, "1/2-1/2 {Stalemate}\n", 1},
  };
  for (const Case& c : cases) {
    fixture::SetFen(c.fen);
    if (std::strstr(c.fen, " 100 ")) thread_board.Rule50 = 100;
    for (const std::string& m : c.moves) make_move(ParseMoveText(m.c_str()), 1);
    UciMode = 0;
    ComputerSide = thread_board.SideToMove;
    testing::internal::CaptureStdout();
    const int r = GenerateRootMoves();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(r, c.result) << c.fen;
    EXPECT_NE(out.find(c.text), std::string::npos) << c.fen << " printed: " << out;
    // In UCI mode nothing of it is printed.
    UciMode = 1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(GenerateRootMoves(), c.result);
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("1/2-1/2 {"), std::string::npos);
  }
  // King and rook against king is no announced draw.
  fixture::SetFen("8/8/8/4k3/8/8/8/R3K3 w - - 0 1");
  UciMode = 0;
  testing::internal::CaptureStdout();
  GenerateRootMoves();
  EXPECT_EQ(testing::internal::GetCapturedStdout().find("insufficient"), std::string::npos);
}

TEST_F(DriverTest, RootListOrderSearchMovesAndHashMove) {
  // Captures first (best first), then the quiet moves.
  fixture::SetFen("4k3/8/8/3p4/4P3/8/8/4K3 w - - 0 1");
  ComputerSide = WHITE;
  ASSERT_EQ(GenerateRootMoves(), 0);
  std::vector<std::string> moves = fixture::Texts(0);
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves[0], "e4d5");
  EXPECT_EQ(RootScores[0], 0);
  for (int i = 0; i < MoveCount; i++) EXPECT_EQ(RootGivesCheck[i], 0);
  // "searchmoves" keeps only the named moves; a list naming no legal move is ignored.
  SearchMoves[0] = ParseMoveText("e1d2");
  SearchMoveCount = 1;
  GenerateRootMoves();
  EXPECT_EQ(fixture::Texts(0), (std::vector<std::string>{"e1d2"}));
  SearchMoves[0] = ParseMoveText("a1a8");
  GenerateRootMoves();
  EXPECT_EQ(MoveCount, int(moves.size()));
  SearchMoveCount = 0;
  // A stored move goes first with its check flag.
  fixture::SetFen("4k3/8/8/3p4/4P3/8/8/R3K3 w - - 0 1");
  Ply = 0;
  StoreHash(8, int(ParseMoveText("a1a8")), 50, HASH_EXACT, 0, 0, 0);
  GenerateRootMoves();
  EXPECT_EQ(fixture::Str(MoveStack[0].Move), "a1a8");
  EXPECT_EQ(RootGivesCheck[0], 1);
  EXPECT_EQ(RootScores[0], 50);
  // In check the list is the evasion list.
  fixture::SetFen("4k3/8/8/8/8/8/4r3/4K3 w - - 0 1");
  GenerateRootMoves();
  for (const std::string& m : fixture::Texts(0)) EXPECT_EQ(m.substr(0, 2), "e1");
}

TEST_F(DriverTest, AspirationWidthsAndMateWindow) {
  EXPECT_EQ(AspirationDelta(0, 0), 907 * 16 * 191 / 65536);
  EXPECT_EQ(AspirationDelta(40, 1000), 162 * 16 * 957 / 65536);
  EXPECT_EQ(AspirationDelta(3, -25), 397 * 16 * 216 / 65536);
}

TEST_F(DriverTest, SingleMoveIsSearchedBrieflyAndMateEndsEarly) {
  // One legal move under a game's clock: a search of a few plies.
  fixture::SetFen("k7/8/8/8/8/8/1r6/K7 w - - 0 1");
  RemainingTime = 60000;
  // The budget the shell gives that clock before a search.
  ComputeTimeBudget();
  PollInterval = 1 << 30;
  ASSERT_EQ(Think(DEPTH_NO_LIMIT), 0);
  EXPECT_EQ(MoveCount, 1);
  EXPECT_GT(Nodes, 0);
  EXPECT_LT(Iteration, SINGLE_MOVE_PLIES);
  EXPECT_EQ(UnsearchedAnswer, 0);
  EXPECT_EQ(fixture::Str(MoveStack[0].Move), "a1b2");
  RemainingTime = INFINITE_TIME;
  // Under a depth limit alone it is searched.
  fixture::SetFen("k7/8/8/8/8/8/1r6/K7 w - - 0 1");
  ASSERT_EQ(ThinkDepth(6, 0), 0);
  EXPECT_GT(Nodes, 0);
  EXPECT_EQ(UnsearchedAnswer, 0);
  EXPECT_EQ(Iteration, 5);
  EXPECT_EQ(fixture::Str(MoveStack[0].Move), "a1b2");
  // With "searchmoves" naming that move it is searched.
  SearchMoves[0] = MoveStack[0].Move;
  SearchMoveCount = 1;
  fixture::SetFen("k7/8/8/8/8/8/1r6/K7 w - - 0 1");
  ThinkDepth(3, 0);
  EXPECT_GT(Nodes, 0);
  SearchMoveCount = 0;
  // A mate in one ends after the fourth iteration.
  fixture::SetFen("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
  ThinkDepth(20, 0);
  EXPECT_EQ(fixture::Str(MoveStack[0].Move), "a1a8");
  EXPECT_EQ(RootScores[0], MATE - 1);
  EXPECT_EQ(Iteration, 3);
  // No legal move.
  fixture::SetFen("R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1");
  EXPECT_EQ(ThinkDepth(5, 0), 1);
}

TEST_F(DriverTest, ForgedHashEntryWithAnImpossibleMoveIsHarmless) {
  fixture::SetFen("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3");
  const uint64_t key = thread_board.Key;
  // Every bucket of this position and of its children gets a forged entry
  // whose move cannot be played.
  for (int i = 0; i < TransTableEntries + 10; i++) {
    HashEntry& e = TransTable[i];
    e = HashEntry{};
    e.Key = HashPositionKey();
    e.Data = MOVE_MAKE(0, 63, QUEEN, KING) | 3u << 21 | uint32_t(i & 1) << 23;
    e.Flags = 0;
    e.Age = SearchAge;
  }
  ThinkDepth(5, 0);
  EXPECT_EQ(thread_board.Key, key);
  EXPECT_EQ(GamePly, 0);
  EXPECT_NE(MoveStack[0].Move, MOVE_MAKE(0, 63, QUEEN, KING));
  ClearTransTable();
}

// The halfmove clock of a FEN counts: five plies before the fifty-move
// rule ends the game, White's extra exchange is worth a draw and no more,
// while the same men with the clock at 0 leave White well ahead. A mate
// given by the move that reaches the fifty-move point still wins. Six plies
// before the point a queen up is a draw too, also below the search's null
// moves, which count as plies of the rule.
TEST_F(DriverTest, FenClockNearTheFiftyMoveRuleScoresADraw) {
  constexpr int AHEAD = 1;  // any score above 100
  const struct {
    const char* fen;
    int score;         // the root score, or AHEAD
    const char* move;  // the move chosen, or nullptr for any
  } cases[] = {
      {"8/8/2k5/8/8/1b6/3KR3/8 w - - 95 110", 0, nullptr},
      {"8/8/2k5/8/8/1b6/3KR3/8 w - - 0 110", AHEAD, nullptr},
      {"6k1/2R5/8/8/4R3/8/8/7K w - - 99 1", MATE - 1, "e4e8"},
      {"5k2/2R5/8/8/4R3/6p1/8/7K w - - 97 1", MATE - 3, "h1g2"},
      {"8/8/8/4k3/8/8/3QK3/8 w - - 94 80", 0, nullptr},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(SetUpPosition(c.fen)) << c.fen;
    ClearTransTable();
    ThinkDepth(14, 0);
    if (c.score == AHEAD) {
      EXPECT_GT(RootScores[0], 100) << c.fen;
    } else {
      EXPECT_EQ(RootScores[0], c.score) << c.fen;
    }
    if (c.move) {
      EXPECT_EQ(fixture::Str(MoveStack[0].Move), c.move) << c.fen;
    }
  }
}

bool SamePosition(const ThreadBoard& a, const ThreadBoard& b);

// The deepening search of a PV node without a hash move may end on a table
// cut and hand back the stored move as its best; a colliding entry must not
// get that move played. Here it looks like an en-passant capture that would
// take a Black pawn the position does not have.
TEST_F(DriverTest, MoveFromATableCutInsideTheDeepeningSearchIsChecked) {
  fixture::SetFen("4k3/8/8/8/4P3/8/8/R3K3 w - - 0 1");
  const ThreadBoard before = thread_board;
  const Move ghost = MOVE_MAKE(fixture::Sq("e4"), fixture::Sq("d5"), PAWN);
  // Deep enough to cut the deepening search (depth 16), not the node (24).
  Ply = 0;
  StoreHash(16, int(ghost), 37, HASH_EXACT, 0, 0, 0);
  Iteration = 5;
  ComputerSide = WHITE;
  RootGamePly = GamePly;
  RootScores[0] = 0;
  SetLazyEvalMargins(0);
  SearchStack[0] = PlyInfo{};
  SearchStack[1] = PlyInfo{};
  Ply = 1;
  const int v = Search(-1000, 0, 24, 1, PV_NODE);
  Ply = 0;
  EXPECT_GE(v, 0);  // White wins
  EXPECT_NE(Move(SearchStack[1].BestMove), ghost);
  EXPECT_TRUE(SamePosition(before, thread_board));
  ClearTransTable();
}

// The men, keys and counters of the position (the evaluation's scratch
// fields of the record may change during a search).
bool SamePosition(const ThreadBoard& a, const ThreadBoard& b) {
  return a.Key == b.Key && a.PawnKey == b.PawnKey && a.SideToMove == b.SideToMove &&
         a.CastlingRights == b.CastlingRights && a.Rule50 == b.Rule50 && a.MaterialIndex == b.MaterialIndex &&
         a.PstScore == b.PstScore && a.AllPieces == b.AllPieces && a.Pieces[0] == b.Pieces[0] &&
         a.Pieces[1] == b.Pieces[1] && a.Material[0] == b.Material[0] && a.Material[1] == b.Material[1] &&
         a.PieceMaterial[0] == b.PieceMaterial[0] && a.PieceMaterial[1] == b.PieceMaterial[1] &&
         a.KingSquare[0] == b.KingSquare[0] && a.KingSquare[1] == b.KingSquare[1] &&
         std::memcmp(a.Board, b.Board, sizeof a.Board) == 0 && std::memcmp(a.PieceBB, b.PieceBB, sizeof a.PieceBB) == 0 &&
         std::memcmp(a.PieceCount, b.PieceCount, sizeof a.PieceCount) == 0;
}

// The positions of the search benchmark.
std::vector<std::string> BenchPositions() {
  std::string here = __FILE__;
  std::ifstream in(here.substr(0, here.rfind("/tests/unit/")) + "/bench/positions.epd");
  std::vector<std::string> fens;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) fens.push_back(line);
  return fens;
}

// The benchmark positions and the positions after their first six legal
// moves: about two hundred middlegames and endgames.
std::vector<std::string> VariedPositions() {
  std::vector<std::string> all;
  for (const std::string& fen : BenchPositions()) {
    all.push_back(fen);
    if (!SetUpPosition(fen.c_str())) continue;
    GenerateLegalMoves(0);
    std::vector<Move> moves;
    for (int i = 0; i < std::min(MoveCount, 6); i++) moves.push_back(MoveStack[i].Move);
    for (Move m : moves) {
      SetUpPosition(fen.c_str());
      make_move(m, 1);
      BuildFEN(MOVE_NONE);
      all.push_back(FenText);
    }
  }
  return all;
}

// The records after the end of the game are left over from other lines and
// other searches; a search reads one only after writing it. A quiet move
// skipped by futility is no move made: the next move must still save the
// position's record, or taking it back restores a stale one. Here the stale
// records hold a material signature that the sanitizer build rejects at once
// (an index far below the material table) and keys that match nothing.
TEST_F(DriverTest, StaleRecordsBeyondTheGameAreNeverRestored) {
  std::vector<std::string> fens = BenchPositions();
  ASSERT_GE(fens.size(), 10u);
  fens.push_back("8/8/8/4k3/2pP4/8/8/4K3 b - d3 0 1");
  for (const std::string& fen : fens) {
    ASSERT_TRUE(SetUpPosition(fen.c_str())) << fen;
    const ThreadBoard before = thread_board;
    const int ply = GamePly;
    for (int g = GamePly; g < MAX_GAME_PLY; g++) {
      GameRecord& r = GameHistory[g];
      r.Key = 0x9e3779b97f4a7c15ull * uint64_t(g + 1);
      r.Rule50 = 77;
      r.CastlingRights = 15;
      r.MaterialIndex = -400000;
      r.PstScore = -9999;
    }
    ThinkDepth(7, 0);
    EXPECT_TRUE(SamePosition(before, thread_board)) << fen;
    EXPECT_EQ(GamePly, ply) << fen;
  }
}

// Searches leave the board, the game ply and the ply exactly as they were.
TEST_F(DriverTest, SearchesLeaveThePositionAsTheyFoundIt) {
  const std::vector<std::string> fens = VariedPositions();
  ASSERT_GE(fens.size(), 150u);
  for (const std::string& fen : fens) {
    ASSERT_TRUE(SetUpPosition(fen.c_str())) << fen;
    const ThreadBoard before = thread_board;
    const int ply = GamePly;
    ThinkDepth(8, 0);
    EXPECT_TRUE(SamePosition(before, thread_board)) << fen;
    EXPECT_EQ(GamePly, ply) << fen;
    EXPECT_EQ(Ply, 0) << fen;
    EXPECT_EQ(MoveCount, RootMoveCount) << fen;
    EXPECT_LE(MoveCount, MAX_ROOT_MOVES) << fen;
  }
}

}  // namespace
