// Static evaluation: colour symmetry over a corpus, transparency of the pawn
// hash, one-parameter deltas of the terms, and the special endgames.
#include <gtest/gtest.h>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>
#include "board/attack_tests.h"
#include "board/fen.h"
#include "board/position.h"
#include "board/search_stack.h"
#include "eval/endgame.h"
#include "eval/eval_dump.h"
#include "eval/eval_inputs.h"
#include "eval/evaluate.h"
#include "eval/king_safety.h"
#include "eval/params.h"
#include "eval/pawn_entry.h"
#include "eval/values_file.h"
#include "search/drivers.h"
#include "search/hash.h"
#include "shell/commands.h"
#include "shell/settings.h"
#include "eval_tables_guard.h"
#include "values_writer.h"

namespace {

std::vector<std::string> Corpus() {
  std::string path = __FILE__;
  path = path.substr(0, path.rfind('/')) + "/../data/eval_corpus.fen";
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

// The same position with colours exchanged and the board turned upside down.
std::string Flip(const std::string& fen) {
  std::string board = fen.substr(0, fen.find(' '));
  std::vector<std::string> ranks;
  for (size_t start = 0;;) {
    size_t slash = board.find('/', start);
    ranks.push_back(board.substr(start, slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  std::string out;
  for (size_t i = ranks.size(); i-- > 0;) {
    for (char c : ranks[i]) out += std::isalpha(c) ? (std::isupper(c) ? char(std::tolower(c)) : char(std::toupper(c))) : c;
    if (i) out += '/';
  }
  std::string rest = fen.substr(fen.find(' ') + 1);
  char side = rest[0] == 'w' ? 'b' : 'w';
  std::string fields = rest.size() > 2 ? rest.substr(2) : "- -";
  std::string castle = fields.substr(0, fields.find(' '));
  std::string ep = fields.find(' ') == std::string::npos ? "-" : fields.substr(fields.find(' ') + 1);
  std::string c2;
  for (char c : std::string("KQkq"))
    for (char d : castle)
      if (d == (std::isupper(c) ? char(std::tolower(c)) : char(std::toupper(c)))) c2 += c;
  if (c2.empty()) c2.assign(1, '-');
  if (ep.size() >= 2 && ep[0] != '-')
    ep[1] = ep[1] == '3' ? '6' : '3';
  else
    ep.assign(1, '-');
  out += ' ';
  out += side;
  out += ' ';
  out += c2;
  out += ' ';
  out += ep;
  return out;
}

bool Load(const std::string& fen) {
  int ok = 0;
  CaptureOutput([&] { ok = LoadFEN(fen.c_str()); });
  return ok != 0;
}

int Eval() {
  int score = -32700;
  EvaluatePosition(&score);
  return score;
}

// 1 with the score when the special endgames settle the position.
bool SpecialResult(int* score) {
  if (thread_board.PieceMaterial[WHITE] >= EndingThreshold && thread_board.PieceMaterial[BLACK] >= EndingThreshold)
    return false;
  *score = -32700;
  return EvaluateSpecialEndgame(score) != 0;
}

// The colour-flipped twin scores the same for its side to move, within 6
// centipawns. Every term is summed Black-positive, so the twin's sums are the
// negated originals; an arithmetic shift of a negated sum can land one lower
// than the negated shift ((-3) >> 1 = -2, -(3 >> 1) = -1). One unit can be
// lost at each shift that acts on a sum of both colours' terms: the scaled
// piece-square sum, the wing-shape term, the halved rook-ending or
// low-material difference, the phase blend, and the drawish scaling, which
// shifts twice in its bishop-ending form: six. Terms kept per colour swap
// exactly. A result of the special endgames is exact.
// Compares every corpus position with its colour-flipped twin; returns how
// many were compared.
int CheckColourFlip() {
  int compared = 0, maxDiff = 0;
  for (const std::string& fen : Corpus()) {
    if (!Load(fen)) continue;
    int special = 0;
    bool isSpecial = SpecialResult(&special);
    int a = Eval();
    if (!Load(Flip(fen))) {
      ADD_FAILURE() << Flip(fen);
      continue;
    }
    int special2 = 0;
    bool isSpecial2 = SpecialResult(&special2);
    int b = Eval();
    EXPECT_EQ(isSpecial, isSpecial2) << fen;
    if (isSpecial) {
      EXPECT_EQ(special, special2) << fen;
      EXPECT_EQ(a, b) << fen;
    }
    int d = a > b ? a - b : b - a;
    if (d > maxDiff) maxDiff = d;
    EXPECT_LE(d, 6) << fen << " vs " << Flip(fen) << ": " << a << " " << b;
    compared++;
  }
  std::printf("compared %d positions, largest difference %d\n", compared, maxDiff);
  return compared;
}

TEST(Evaluation, ColourFlipGivesTheSameScore) { EXPECT_GE(CheckColourFlip(), 500); }

// The king-attack scan answers some squares without the exchange test
// (MayTakeBack, MayRecapture). Over the corpus, every move of a knight,
// bishop, rook or queen of either colour to a square where the scan may use
// them (no own man, no enemy man worth as much as the mover, no enemy pawn
// attacking it) must get from them the answer the exchange test gives. The
// rules copy the exchange test's recapture rule, so this also catches a
// change of that rule that the evaluation would not follow.
template <int Us>
void CheckExchangeShortcuts(const std::string& fen, int counts[2]) {
  constexpr int Them = Us ^ 1;
  const ThreadBoard& b = thread_board;
  uint64_t ownFixed = KingAttacks[b.KingSquare[Us]], themFixed = KingAttacks[b.KingSquare[Them]];
  for (uint64_t set = b.PieceBB[PAWN][Us]; set;) ownFixed |= PawnAttacks[Us][PopLowestBit(&set)];
  for (int piece : {KNIGHT, BISHOP, ROOK, QUEEN}) {
    for (uint64_t men = b.PieceBB[piece][Us]; men;) {
      const int from = PopLowestBit(&men);
      const uint64_t A = piece == KNIGHT   ? KnightAttacks[from]
                         : piece == BISHOP ? BishopAttacks(from, b.AllPieces)
                         : piece == ROOK   ? RookAttacks(from, b.AllPieces)
                                           : BishopAttacks(from, b.AllPieces) | RookAttacks(from, b.AllPieces);
      for (uint64_t targets = A & ~b.Pieces[Us]; targets;) {
        const int to = PopLowestBit(&targets);
        if (SeeValue[b.Board[to]] >= SeeValue[piece] || (PawnAttacks[Us][to] & b.PieceBB[PAWN][Them])) continue;
        const int safe = IsSquareSafe(Us, piece, from, to);
        if (!MayTakeBack<Them>(from, to, themFixed)) {
          EXPECT_EQ(safe, 1) << fen << ": nobody takes back on " << to << " from " << from;
          counts[0]++;
        } else if (!MayRecapture<Us>(from, to, ownFixed)) {
          EXPECT_EQ(safe, 0) << fen << ": no recapture on " << to << " from " << from;
          counts[1]++;
        }
      }
    }
  }
}

TEST(Evaluation, ExchangeShortcutsAgreeWithTheExchangeTest) {
  int counts[2] = {0, 0};
  for (const std::string& fen : Corpus()) {
    if (!Load(fen)) continue;
    CheckExchangeShortcuts<WHITE>(fen, counts);
    CheckExchangeShortcuts<BLACK>(fen, counts);
    if (HasFailure()) break;
  }
  std::printf("safe without a taker: %d, lost without a recapture: %d\n", counts[0], counts[1]);
  EXPECT_GT(counts[0], 0);
  EXPECT_GT(counts[1], 0);
}

// The tuned values.txt shipped at the repository root: exactly one complete
// file of numbers, loaded without a correction or an error, and the
// evaluation with it keeps the colour-flip symmetry. (The tests themselves
// run in a scratch folder, with the built-in values.)
TEST(ShippedValues, CompleteCleanAndSymmetric) {
  std::string path = __FILE__;
  path = path.substr(0, path.rfind('/')) + "/../../values.txt";
  std::ifstream in(path);
  ASSERT_TRUE(in) << path;
  int numbers = 0;
  for (std::string token; in >> token; numbers++)
    ASSERT_TRUE(token.find_first_not_of("-0123456789") == std::string::npos && token != "-") << token;
  EXPECT_EQ(numbers, VALUES_FILE_NUMBERS);
  {
    ParameterSnapshot saved;
    std::string printed = CaptureOutput([&] { ReloadValuesFrom(path.c_str()); });
    EXPECT_EQ(printed.find("fix ["), std::string::npos) << printed;
    EXPECT_EQ(printed.find("Error"), std::string::npos) << printed;
    EXPECT_GE(CheckColourFlip(), 500);
  }
  // The snapshot put the built-in values back; nothing computed with the
  // file may stay in the caches.
  ClearPawnHash();
  ClearEvalCache();
}

// Pawn-hash transparency: the dump is the same without a pawn hash, with a
// cold and a warm table, and after the table was cleared.
TEST(Evaluation, PawnHashIsTransparent) {
  std::vector<std::string> fens;
  for (const std::string& fen : Corpus())
    if (Load(fen)) fens.push_back(fen);
  auto dumpAll = [&] {
    std::string all;
    for (const std::string& fen : fens) {
      Load(fen);
      all += CaptureOutput([] { PrintEvaluation(); });
    }
    return all;
  };
  EvalTablesGuard tables;
  std::vector<PawnHashEntry> table(PAWN_HASH_DEFAULT_ENTRIES);
  auto clear = [&] {
    for (PawnHashEntry& e : table) e.Key = 0;
    table[0].Key = ~uint64_t(0);
    InvalidatePawnEntry();
  };

  PawnHashTable = nullptr;
  PawnHashEntries = 0;
  InvalidatePawnEntry();
  std::string none = dumpAll();

  PawnHashTable = table.data();
  PawnHashEntries = PAWN_HASH_DEFAULT_ENTRIES;
  clear();
  std::string cold = dumpAll();
  std::string warm = dumpAll();
  clear();
  std::string cleared = dumpAll();

  // A small table: many structures share slots.
  PawnHashEntries = 7;
  clear();
  std::string small = dumpAll();

  EXPECT_EQ(none, cold);
  EXPECT_EQ(none, warm);
  EXPECT_EQ(none, cleared);
  EXPECT_EQ(none, small);
}

// The front door adds nothing of its own but the fifty-move scaling: whenever
// the lazy cut does not apply, Evaluate equals EvaluatePosition times the
// factor 256 - 2 * (Rule50 - 8), at most 256 and never below 0. Checked from
// a cold and from a warm evaluation cache and pawn hash, with both sides to
// move (the second side of a position is answered from the slot the first
// one filled), and with a fifty-move counter that differs between the passes
// (the cache holds unscaled scores).
TEST(Evaluation, FrontDoorIsTheFullEvaluationScaled) {
  struct Variant { std::string fen; int full; };
  std::vector<Variant> variants;
  EvalTablesGuard tables;
  Ply = 0;

  // The reference: the full evaluation with no table at all.
  PawnHashTable = nullptr;
  PawnHashEntries = 0;
  InvalidatePawnEntry();
  for (const std::string& fen : Corpus()) {
    if (!Load(fen)) continue;
    variants.push_back({fen, Eval()});
    // The same men with the other side to move (no en-passant square).
    std::string other = fen.substr(0, fen.find(' ')) + (fen.find(" w ") != std::string::npos ? " b " : " w ");
    std::string rest = fen.substr(fen.find(' ') + 3);
    other += rest.substr(0, rest.find(' ')) + " -";
    if (Load(other)) variants.push_back({other, Eval()});
  }
  ASSERT_GT(variants.size(), 1000u);

  std::vector<PawnHashEntry> pawnTable(PAWN_HASH_DEFAULT_ENTRIES);
  std::vector<EvalCacheEntry> cache(EVAL_CACHE_DEFAULT_ENTRIES);
  pawnTable[0].Key = ~uint64_t(0);
  cache[0].Key = ~uint64_t(0);
  PawnHashTable = pawnTable.data();
  PawnHashEntries = PAWN_HASH_DEFAULT_ENTRIES;
  EvalCache = cache.data();
  EvalCacheEntries = EVAL_CACHE_DEFAULT_ENTRIES;
  InvalidatePawnEntry();
  ComputerSide = WHITE;

  const int rule50s[] = {0, 8, 9, 23, 57, 100, 136, 137, 180};
  const int n = int(sizeof rule50s / sizeof rule50s[0]);
  // Passes: cold, warm, and warm again with a narrow window as the search
  // sets it, where some positions are cut lazily and the rest must still
  // match.
  struct Pass { const char* name; int low, high, shift; };
  const Pass passes[] = {{"cold", -32000, 32000, 0}, {"warm", -32000, 32000, 4}, {"narrow window", -150, 150, 7}};
  for (const Pass& pass : passes) {
    LazyMarginLow = pass.low;
    LazyMarginHigh = pass.high;
    int compared = 0, lazy = 0;
    for (size_t i = 0; i < variants.size(); i++) {
      ASSERT_TRUE(Load(variants[i].fen));
      const int rule50 = rule50s[(i + size_t(pass.shift)) % n];
      thread_board.Rule50 = rule50;
      // A lazy return neither runs the full evaluation (which clears the
      // scratch record first) nor reads the cache (which sets Cacheable).
      constexpr int32_t kUntouched = 0x7eadbeef;
      thread_eval_info.BlendedScore = kUntouched;
      const int score = Evaluate();
      if (thread_eval_info.Cacheable == 0 && thread_eval_info.BlendedScore == kUntouched) {
        EXPECT_EQ(thread_eval_info.AttackedBy[WHITE] | thread_eval_info.AttackedBy[BLACK], 0u) << variants[i].fen;
        lazy++;
        continue;
      }
      int factor = 256 - 2 * std::max(0, rule50 - 8);
      if (factor < 0) factor = 0;
      EXPECT_EQ(score, (variants[i].full * factor) >> 8)
          << pass.name << ": " << variants[i].fen << " Rule50 " << rule50 << " full " << variants[i].full;
      compared++;
    }
    if (pass.low == -32000) {
      EXPECT_EQ(lazy, 0) << pass.name;
    } else {
      EXPECT_GT(lazy, 0) << pass.name;
      EXPECT_GT(compared, 0) << pass.name;
    }
  }
}

// Endgames whose result the special rules settle, with the expected score
// for the side to move.
TEST(Evaluation, SpecialEndgames) {
  struct Case { const char* name; const char* fen; int score; };
  const Case cases[] = {
      {"won KPK, pawn side to move (KpkWinScore[4])", "4k3/8/4K3/4P3/8/8/8/8 w - -", 860},
      {"won KPK, defender to move", "4k3/8/4K3/4P3/8/8/8/8 b - -", -860},
      {"won KPK for Black, rotated probe", "8/8/8/8/4p3/4k3/8/4K3 b - -", 860},
      {"KPK stalemate", "4k3/4P3/4K3/8/8/8/8/8 b - -", 0},
      {"KPK, defender in front holds", "8/8/4k3/8/4P3/4K3/8/8 w - -", 0},
      {"two knights cannot win", "k7/8/8/8/8/8/8/1NNK4 w - -", 0},
      {"bishops of one colour cannot win", "k7/8/8/8/8/8/8/1B1BK3 b - -", 0},
      {"wrong-colour bishop", "k7/8/8/P7/8/8/8/2B1K3 w - -", 0},
      {"wrong-colour bishop, Black", "2b1k3/8/8/8/p7/8/8/K7 b - -", 0},
      {"queen against a pawn on h2", "8/8/3Q4/8/1K6/8/7p/7k w - -", 0},
      {"queen against a pawn on h2, pawn to move", "8/8/3Q4/8/1K6/8/7p/7k b - -", 0},
      {"queen against a pawn on a7 (mirrored)", "K7/P7/8/8/6k1/8/8/5q2 b - -", 0},
      {"edge stalemate trap", "K7/8/k7/4b2p/8/8/8/8 w - -", 0},
      {"edge mate trap", "K6r/8/k7/8/8/8/8/8 w - -", -32700},
      {"edge mate trap, Black", "8/8/8/8/8/K7/8/k6R b - -", -32700},
      {"rook against a pawn that holds", "k7/6PK/8/8/8/8/8/r7 b - -", 0},
      {"bare kings", "8/8/4k3/8/8/3K4/8/8 w - -", 0},
  };
  Ply = 0;
  for (const Case& c : cases) {
    ASSERT_TRUE(Load(c.fen)) << c.name;
    EXPECT_EQ(Eval(), c.score) << c.name;
    if (c.score == -32700) {
      EXPECT_EQ(thread_eval_info.Cacheable, 0) << c.name << ": a ply-dependent mate is cached";
    }
  }
  // A pawn that can still capture is not blocked: no stalemate here.
  ASSERT_TRUE(Load("8/8/8/1pn5/1P6/k1n5/8/K7 w - -"));
  EXPECT_LT(Eval(), -200);
  // King, bishop and knight: the defending king is worse off in a corner of
  // the bishop's colour (light bishop: a8, h1) than in the other corner.
  ASSERT_TRUE(Load("7k/8/8/8/8/8/8/1K1BN3 w - -"));
  int wrongCorner = Eval();
  ASSERT_TRUE(Load("k7/8/8/8/8/8/8/1K1BN3 w - -"));
  int rightCorner = Eval();
  EXPECT_EQ(rightCorner - wrongCorner, 7 * 20);  // seven squares nearer, KbnCornerStep each
  // The side ahead that cannot win (a lone knight against a pawn) keeps
  // nothing but the tempo terms.
  ASSERT_TRUE(Load("8/8/8/8/3k4/8/2p5/K1N5 w - -"));
  Eval();
  EXPECT_EQ(thread_eval_info.TempoSwing, thread_eval_info.ToMoveBonus[WHITE] + thread_eval_info.ToMoveBonus[BLACK] + 16);
}

// Parameter files that are all zero but for one number: each designed
// position shows that number's exact effect against the all-zero file.
void LoadOneNumber(int line, int value) {
  std::vector<int64_t> numbers(VALUES_FILE_NUMBERS, 0);
  if (line > 0) numbers[line - 1] = value;
  LoadNumbersFile("one_number", numbers);
  InvalidatePawnEntry();
}

TEST(Evaluation, OneParameterDeltas) {
  ParameterSnapshot snapshot;
  AggressivityHalf = CowardiceHalf = 50;
  Ply = 0;
  struct Case {
    const char* term;
    int line, value;
    const char* fen;
    int delta;  // change of the score for the side to move
  };
  const Case cases[] = {
      // Pawn structure: White's e3 pawn is doubled; PawnDoubled endgame entry
      // 63 - e3 = 43 (d6 from Black's side). The table is read mirrored, so
      // the number for e6 (44) is the one that fills both. No pieces: the
      // endgame half counts in full, against White to move.
      {"PawnDoubled eg", 141418 + 44, 40, "4k3/8/8/8/8/4P3/4P3/4K3 w - -", -40},
      // Black pawns on a7 and a6: a6 is doubled (entry 40, filled from h6 = 47),
      // a7 is not (its entry 48, filled from h7 = 55, stays unused).
      {"PawnDoubled eg, a6 behind a7", 141418 + 47, 40, "4k3/p7/p7/8/8/8/8/4K3 b - -", -40},
      {"PawnDoubled eg, a7 not doubled", 141418 + 55, 40, "4k3/p7/p7/8/8/8/8/4K3 b - -", 0},
      // Passers and races: the a5 pawn runs (3 moves, White to move: count
      // 2, plus 1 for the move) and Black has no runner: RaceWin[3] for White.
      {"RaceWin", 141538 + 3, 70, "7k/8/8/P7/8/8/8/7K w - -", 70},
      // A rook behind its passer: RookBehindPasser endgame entry for d5 seen
      // from White (63 - 35 = 28, e4, filled from d4: number 15 of the half
      // board). One rook leaves 22 of 24 units: current_phase 235, so 256 in
      // the endgame half blends to 235 for White.
      {"RookBehindPasser eg", 140629 + 15, 256, "7k/8/8/3P4/8/8/8/3RK3 w - -", 235},
      // Mobility: White's knight on a1 reaches two squares; KnightMobility
      // middlegame [2] = 256 blends with 256 - current_phase (units 2: 235).
      {"KnightMobility mg", 170866 + 2, 256, "4k3/8/8/3n4/8/8/8/N3K3 w - -", 21},
      // Shelter: only White's king needs shelter (White has a lone rook);
      // Shelter[0] = 400 at 50% = 200 for Black's king terms, blended with
      // 256 - black_phase (Black's units 6: phase 128) = 100.
      {"Shelter", 4790, 400, "r3k3/8/8/8/8/8/q7/4K2R w - -", -100},
      // Special endgames: EndingThreshold 9 lets the rules run; a won king and
      // pawn ending scores KpkWinScore[4] = 860 (fixed values) instead of the
      // plain material count.
      {"EndingThreshold", 3125, 9, "4k3/8/4K3/4P3/8/8/8/8 w - -", 0},
      // Drawish scaling: EndingThresholdNoQueen 14 lets the scaling run; rook
      // against bishop without pawns is scaled by DrawScale[32] = 0.
      {"EndingThresholdNoQueen", 3126, 14, "4k3/8/8/8/5b2/8/8/R3K3 w - -", 0},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Load(c.fen)) << c.term;
    LoadOneNumber(0, 0);
    int base = Eval();
    LoadOneNumber(c.line, c.value);
    int with = Eval();
    if (c.line == 3125) {
      EXPECT_EQ(with, 860) << c.term;
    } else if (c.line == 3126) {
      EXPECT_NE(base, 0) << c.term;
      EXPECT_EQ(with, 0) << c.term;
    } else {
      EXPECT_EQ(with - base, c.delta) << c.term;
    }
  }
  // King attack: a safe knight check on f2 against the king on h1 adds
  // SafeKnightCheck to Black's danger (the knight does not reach the zone).
  ASSERT_TRUE(Load("k2q4/8/8/8/4n3/8/6PP/1R5K w - -"));
  LoadOneNumber(0, 0);
  Eval();
  EXPECT_EQ(thread_eval_info.danger[BLACK], 0);
  LoadOneNumber(3243, 9);
  Eval();
  EXPECT_EQ(thread_eval_info.danger[BLACK], 9);
  InvalidatePawnEntry();
}

// "reload" forgets what the old parameters produced: a pawn entry (in the
// table or in the board's copy) or a cached score from before the reload
// would otherwise keep answering for the same position.
TEST(Evaluation, ReloadForgetsResultsOfTheOldParameters) {
  ParameterSnapshot snapshot;
  EvalTablesGuard tables;
  // The tables as they are allocated: two spare entries behind the last one.
  std::vector<PawnHashEntry> pawnTable(PAWN_HASH_DEFAULT_ENTRIES + 2);
  std::vector<EvalCacheEntry> cache(EVAL_CACHE_DEFAULT_ENTRIES + 2);
  PawnHashTable = pawnTable.data();
  PawnHashEntries = PAWN_HASH_DEFAULT_ENTRIES;
  EvalCache = cache.data();
  EvalCacheEntries = EVAL_CACHE_DEFAULT_ENTRIES;
  ComputerSide = WHITE;
  LazyMarginLow = -32000;
  LazyMarginHigh = 32000;
  Ply = 0;
  auto writeFile = [](int line, int value) {
    std::vector<int64_t> numbers(VALUES_FILE_NUMBERS, 0);
    numbers[line - 1] = value;
    return WriteNumbersFile("reload", numbers);
  };
  // Doubled pawns (the PawnDoubled case above) with the defender to move too,
  // so that the cache also answers for the side that was not evaluated.
  const char* fens[] = {"4k3/8/8/8/8/4P3/4P3/4K3 w - -", "4k3/8/8/8/8/4P3/4P3/4K3 b - -"};
  std::string path = writeFile(141418 + 44, 40);
  CaptureOutput([&] { ReloadValuesFrom(path.c_str()); });
  int before[2];
  for (int i = 0; i < 2; i++) {
    ASSERT_TRUE(Load(fens[i]));
    before[i] = Evaluate();
  }
  path = writeFile(141418 + 44, 90);
  CaptureOutput([&] { ReloadValuesFrom(path.c_str()); });
  std::remove(path.c_str());
  for (int i = 0; i < 2; i++) {
    ASSERT_TRUE(Load(fens[i]));
    const int afterReload = Evaluate();
    // The same position evaluated from scratch with the new parameters.
    int fresh = -32700;
    PawnHashTable = nullptr;
    InvalidatePawnEntry();
    EvaluatePosition(&fresh);
    PawnHashTable = pawnTable.data();
    EXPECT_EQ(afterReload, fresh) << fens[i];
    EXPECT_EQ(std::abs(afterReload - before[i]), 50) << fens[i];
  }

}

// TempoSwing gives the score of the same position with the other side to
// move whenever the evaluation declares itself side-independent; that is what
// the evaluation cache stores for the other side.
TEST(Evaluation, TempoSwingPredictsTheOtherSideToMove) {
  int predicted = 0;
  for (const std::string& fen : Corpus()) {
    if (!Load(fen)) continue;
    const ThreadBoard& b = thread_board;
    if (IsSquareAttacked(BLACK, b.KingSquare[WHITE]) || IsSquareAttacked(WHITE, b.KingSquare[BLACK])) continue;
    GamePly = 0;  // no en-passant history: the side to move changes below
    int s = Eval();
    int swing = thread_eval_info.TempoSwing, independent = thread_eval_info.SideIndependent;
    thread_board.SideToMove ^= 1;
    int other = Eval();
    if (independent) {
      EXPECT_EQ(other, swing - s) << fen;
      predicted++;
    }
  }
  EXPECT_GT(predicted, 400);
}

// Absurd parameters give absurd scores, but the evaluation and the dump stay
// inside their tables and their arithmetic (the sanitizer build checks).
TEST(Evaluation, HostileParameterFile) {
  ParameterSnapshot snapshot;
  const int64_t pattern[] = {2147483647LL, -2147483648LL, -1, 1000000, 127, -100000, 65535, 0};
  for (int shift = 0; shift < 2; shift++) {
    std::vector<int64_t> numbers(VALUES_FILE_NUMBERS);
    for (size_t i = 0; i < numbers.size(); i++) numbers[i] = pattern[(i + shift * 3) % 8];
    LoadNumbersFile("hostile", numbers);
    for (const std::string& fen : Corpus()) {
      if (!Load(fen)) continue;
      InvalidatePawnEntry();
      Eval();
      CaptureOutput([] { PrintEvaluation(); });
    }
  }
  InvalidatePawnEntry();
}

}  // namespace
