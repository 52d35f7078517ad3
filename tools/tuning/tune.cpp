// Parameter tuner: fits the live numbers of "values.txt" to game results.
//
//   tune [--threads N] [--state DIR] [--out FILE] [--rounds R] [--epochs E]
//        [--positions MAX] [--jacobian-positions MAX] [--min-touches M] [--reg L]
//        [--max-step S] [--start FILE] [--labels] [--hold-out N] CSV...
//   tune --bench-loads CSV...   prints the cost of one load and one evaluation
//   tune --help                 prints the options and their defaults
//
// The training lines are the engine's "pgneval" CSV (FEN;move;plies left;
// plies;result for the side to move: 1 won, 2 lost, 0 draw). Positions in
// check are dropped. With --labels the lines are "FEN;p" instead: p is the
// win probability (0..1) for the side to move that a stronger judge gives
// the position, the target in place of a game result; every line is its
// own "game" for the hold-out. The model is the logistic of the engine's own static
// evaluation (EvaluatePosition, linked from the engine's library), with its
// scaling constant fitted first; the error is the mean squared difference
// to the game result.
//
// Gradients for 171,641 numbers: each round measures a sparse Jacobian of
// the evaluation, position by position, by group testing. For every row of
// the file layout all its numbers are moved at once by random amounts; only
// the positions whose score changes touch the row. The row's numbers are
// then halved again and again, each half tested only on the positions its
// parent touched, down to single numbers, whose score changes divided by
// their step are the coefficients. A number that no position reads costs
// nothing after its row's first test. The round then minimises the error
// of the linearised evaluation (Adam, many cheap epochs over the sparse
// coefficients; only numbers read by at least --min-touches positions move,
// by at most --max-step, with a weak pull back to the round's start),
// rounds to integers, and accepts the new numbers only when an exact
// evaluation of the held-out games (every tenth game, never fitted) shows a
// lower error (shorter steps are tried otherwise).
//
// Parameter changes are applied in memory (the words the reader would
// fill, then the derived tables rebuilt, the material table only for the
// rows that reach it); a check at start-up compares that with loads of the
// same numbers through a file.
//
// Numbers tied by the layout (the two squares of a mirrored pair) move
// together, so every mirrored or symmetric table stays symmetric; every
// number stays inside the range the load's clean-up pass accepts, so a
// written file loads without a correction. Skipped words, the prune
// statistics (search statistics, not evaluation), classes and flags keep
// their values. The output is a complete file of 171,641 numbers in file
// order, built from the layout table.
//
// The evaluation works on one global board, so the N workers are forked
// processes sharing the positions copy-on-write and exchanging numbers and
// scores through shared memory. After each round the numbers are saved in
// DIR/current.txt and DIR/round.txt; a new run with the same DIR resumes
// from there.
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "board/attack_tests.h"
#include "board/fen.h"
#include "board/position.h"
#include "eval/eval_inputs.h"
#include "eval/evaluate.h"
#include "eval/material.h"
#include "eval/params.h"
#include "eval/pawn_entry.h"
#include "eval/values_file.h"
#include "search/drivers.h"
#include "shell/settings.h"
#include "shell/startup.h"

namespace {

constexpr int N = VALUES_FILE_NUMBERS;
// First number of the pawn rows (flanks 0..3, 64 squares each) in the
// flank piece-square tables: knight, rook, bishop and queen come first.
constexpr int PAWN_FLANK_ROWS = 4 * 4 * 64;

struct Options {
  int threads = 3;
  std::string state = "tune-state";
  std::string out = "values.txt";
  std::string start;
  int rounds = 1;
  int epochs = 300;
  int minTouches = 50;
  double maxStep = 30;
  double reg = 1e-8;
  size_t positions = 2000000;
  size_t jacobianPositions = 300000;
  bool labels = false;  // lines "FEN;p" with a target probability
  int holdEvery = 10;   // every N-th game is held out
  std::vector<std::string> csv;
};

struct Sample {
  ThreadBoard board;
  float result;  // 1 won, 0.5 draw, 0 lost, for the side to move
  int32_t game;  // running number of the game in the input
};

// A tunable unit: the file positions (0-based) that always hold one value.
struct Group {
  std::vector<int32_t> index;  // file positions
  std::vector<int32_t*> words;  // the parameter words the reader fills from them
  int32_t lo, hi;
  int16_t row;
};

Options opt;
std::vector<Sample> samples;
std::vector<Group> groups;
std::vector<std::vector<int32_t>> rowGroups;  // groups of each layout row
std::vector<char> materialRow;  // 1: the row's numbers reach the material table
std::vector<PawnHashEntry> pawnTable;

double Now() {
  static const auto t0 = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

#define LOG(...) (std::fprintf(stderr, "[%7.1f s] ", Now()), std::fprintf(stderr, __VA_ARGS__), std::fflush(stderr))

// Shared between the master and the forked workers.
struct Shared {
  std::atomic<int32_t> nextRow;
  std::atomic<int64_t> nodes;
  std::atomic<int64_t> applies;
  std::atomic<int64_t> applyMicros;
  std::atomic<int64_t> writeMicros;
  int32_t jacobianCount;  // positions [0, jacobianCount) enter the Jacobian
  int32_t pad;
  int64_t numbers[N];
};
Shared* shared;
float* sharedScores;  // exact score of every sample at shared->numbers

// ---------------------------------------------------------------------------
// Parameters: numbers in file order, applied as the engine applies a file.

std::string scratchDir;

void ClearPawnTable() {
  for (PawnHashEntry& e : pawnTable) e.Key = 0;
  pawnTable[0].Key = ~uint64_t(0);
  InvalidatePawnEntry();
}

void WriteNumbers(const std::string& path, const int64_t* numbers) {
  std::string text;
  text.reserve(size_t(N) * 6);
  char buf[32];
  for (int i = 0; i < N; i++) {
    int n = std::snprintf(buf, sizeof buf, "%lld\n", (long long)numbers[i]);
    text.append(buf, size_t(n));
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::perror(path.c_str());
    std::exit(1);
  }
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

bool ReadNumbers(const std::string& path, std::vector<int64_t>& numbers) {
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return false;
  numbers.assign(N, 0);
  int n = 0;
  long long v;
  while (n < N && std::fscanf(f, "%lld", &v) == 1) numbers[n++] = v;
  std::fclose(f);
  return n == N;
}

// Loads the numbers through a file, exactly as the engine loads values.txt.
void Apply(const int64_t* numbers, int worker) {
  const std::string path = scratchDir + "/apply" + std::to_string(worker) + ".txt";
  const double t0 = Now();
  WriteNumbers(path, numbers);
  const double t1 = Now();
  LoadValuesFrom(path.c_str());
  ClearPawnTable();
  if (shared) {
    shared->applies++;
    shared->applyMicros += int64_t((Now() - t0) * 1e6);
    shared->writeMicros += int64_t((t1 - t0) * 1e6);
  }
}

int EvalSample(const Sample& s) {
  thread_board = s.board;
  InvalidatePawnEntry();
  ComputerSide = thread_board.SideToMove;
  int score = -32700;
  EvaluatePosition(&score);
  return score;
}

// ---------------------------------------------------------------------------
// Groups and ranges from the layout table.

struct Range {
  const int32_t* first;
  size_t count;
  int32_t lo, hi;
  bool fixed;  // not tuned at all
};
std::vector<Range> ranges;

template <class T, size_t M>
void Mark(T (&array)[M], int32_t lo, int32_t hi, bool fixed = false) {
  ranges.push_back({reinterpret_cast<const int32_t*>(&array[0]), sizeof(array) / sizeof(int32_t), lo, hi, fixed});
}
void MarkWord(int32_t& word, int32_t lo, int32_t hi, bool fixed = false) {
  ranges.push_back({&word, 1, lo, hi, fixed});
}

void BuildRanges() {
  constexpr int32_t MAX = INT32_MAX, MIN = INT32_MIN;
  // The clean-up pass's rules, so that no load corrects a tuned number.
  MarkWord(ShelterHole, 0, MAX);
  Mark(CentreKingOpenFile, 0, MAX);
  Mark(CentreKingHalfOpenFile, 0, MAX);
  MarkWord(FianchettoMg, 0, MAX);
  Mark(KingDangerWords, 0, MAX);
  Mark(KingZoneDanger, MIN, 127);
  Mark(SafeBishopCheckWords, 0, MAX);
  Mark(SafeQueenCheckWords, 0, MAX);
  Mark(SafeKnightCheckWords, 0, MAX);
  Mark(DevelopmentWeight, 1, MAX);
  Mark(DevelopmentAttackScale, 1, MAX);
  Mark(ShelterQueenWeight, 1, MAX);
  Mark(WingPawnShapeMg, -200, 200);
  Mark(WingPawnShapeEg, -200, 200);
  Mark(PasserRank, 0, MAX);
  Mark(PasserKingRank, 0, MAX);
  Mark(ShelterPattern, 0, MAX);
  Mark(StormTable, 0, MAX);
  MarkWord(PawnZoneDanger, 0, MAX);
  Mark(KingSquareShelterSource, 0, MAX);
  Mark(KingAttackTable, 0, MAX);
  Mark(ShelterScale, 1, MAX);
  Mark(Shelter, 0, MAX);
  // Classes, flags, thresholds and numbers the load overwrites: not tuned.
  Mark(DevelopmentClass, 0, 5, true);
  Mark(PasserFlags, 0, 0, true);
  Mark(PasserKingFlags, 0, 0, true);
  Mark(KpkWinScore, 0, 0, true);
  MarkWord(EndingThreshold, 0, MAX, true);
  MarkWord(EndingThresholdNoQueen, 0, MAX, true);
  MarkWord(RookValueByPawns[14], 0, 0, true);
  MarkWord(RookValueByPawns[15], 0, 0, true);
  MarkWord(RookValueByPawns[16], 0, 0, true);
}

const Range* RangeOf(const int32_t* p) {
  for (const Range& r : ranges)
    if (p >= r.first && p < r.first + r.count) return &r;
  return nullptr;
}

// The target word of every file position (nullptr: skipped or statistics).
std::vector<int32_t*> Targets(std::vector<int16_t>& rowOf) {
  std::vector<int32_t*> t(N, nullptr);
  rowOf.assign(N, -1);
  for (int r = 0; r < VALUE_ROW_COUNT; r++) {
    const ValueRow& row = ValueRows[r];
    const int base = row.first - 1;
    for (int i = 0; i < row.count; i++) rowOf[base + i] = int16_t(r);
    switch (row.mode) {
      case ValueMode::Plain:
      case ValueMode::Mirrored:
        for (int i = 0; i < row.count; i++) t[base + i] = row.target + i;
        break;
      case ValueMode::HalfBoard:
        for (int j = 0; j < 32; j++) t[base + j] = row.target + (j >> 2) * 8 + (j & 3);
        break;
      case ValueMode::Alternate2:
        for (int i = 0; i < row.count / 2; i++) {
          t[base + 2 * i] = row.target + i;
          t[base + 2 * i + 1] = row.target2 + i;
        }
        break;
      case ValueMode::Alternate3:
        for (int i = 0; i < row.count / 3; i++) {
          t[base + 3 * i] = row.target + i;
          t[base + 3 * i + 1] = row.target2 + i;
          t[base + 3 * i + 2] = row.target3 + i;
        }
        break;
      case ValueMode::MaterialPairs:
        for (int k = 0; k < 5; k++) {
          t[base + 2 * k] = row.target + MaterialPairCodes[k];
          t[base + 2 * k + 1] = row.target2 + MaterialPairCodes[k];
        }
        break;
      case ValueMode::PinPairs:
        for (int k = 0; k < 12; k++) t[base + k] = row.target + PinPairOrder[k][0] * 8 + PinPairOrder[k][1];
        break;
      case ValueMode::Imbalance: {
        int k = 0;
        ForImbalanceCells(IMBALANCE_WEIGHTS, [&](int w, int b) { t[base + k++] = &ImbalanceTable[w][b]; });
        break;
      }
      case ValueMode::PawnImbalance: {
        int k = 0;
        ForImbalanceCells(PAWN_IMBALANCE_WEIGHTS, [&](int w, int b) { t[base + k++] = &PawnImbalanceTable[w][b]; });
        break;
      }
      case ValueMode::Skip:
      case ValueMode::PrunePairs:
        break;
    }
  }
  return t;
}

// Groups: file positions with the same target word move together (the two
// numbers of a mirrored pair reach one square each but the later one wins
// for both, so the pair is one value written twice).
void BuildGroups(const std::vector<int64_t>& numbers) {
  BuildRanges();
  std::vector<int16_t> rowOf;
  std::vector<int32_t*> target = Targets(rowOf);
  std::map<const int32_t*, int32_t> groupOf;
  rowGroups.assign(VALUE_ROW_COUNT, {});
  for (int i = 0; i < N; i++) {
    int32_t* p = target[i];
    if (!p) continue;
    const ValueRow& row = ValueRows[rowOf[i]];
    // The material table reads the imbalance tables as differences of a
    // cell and its colour swap, [w][b] - [b][w]: the cell with w < b is
    // tuned and its swap stays, so each pair is one value. Cells with
    // w = b are never read.
    if (row.mode == ValueMode::Imbalance) {
      const ptrdiff_t c = p - &ImbalanceTable[0][0];
      if (c / 54 >= c % 54) continue;
    }
    if (row.mode == ValueMode::PawnImbalance) {
      const ptrdiff_t c = p - &PawnImbalanceTable[0][0];
      if (c / 486 >= c % 486) continue;
    }
    // A mirrored number is tied to its mirror square's word.
    if (row.mode == ValueMode::Mirrored && row.count == 64) {
      const int k = i - (row.first - 1);
      const int m = (k & ~7) | (7 - (k & 7));
      if (row.target + m < p) p = row.target + m;
    }
    // Both colours' pawns read the pawn rows of the flank table at White's
    // flank index (own king's side doubled plus the other king's side), so
    // the colour-flipped position reads flank 1 where the original reads
    // flank 2: the two rows must hold one value per square.
    if (row.target == FlankPieceSquareMg || row.target == FlankPieceSquareEg) {
      const int k = i - (row.first - 1);
      if (k >= PAWN_FLANK_ROWS + 2 * 64 && k < PAWN_FLANK_ROWS + 3 * 64) p = row.target + (k - 64);
    }
    const Range* r = RangeOf(target[i]);
    if (r && r->fixed) continue;
    auto it = groupOf.find(p);
    if (it == groupOf.end()) {
      Group g;
      g.lo = r ? std::max(r->lo, -1500) : -1500;
      g.hi = r ? std::min(r->hi, 1500) : 1500;
      g.lo = int32_t(std::min<int64_t>(g.lo, numbers[i]));
      g.hi = int32_t(std::max<int64_t>(g.hi, numbers[i]));
      g.row = rowOf[i];
      groupOf[p] = int32_t(groups.size());
      rowGroups[rowOf[i]].push_back(int32_t(groups.size()));
      groups.push_back(g);
      it = groupOf.find(p);
    }
    Group& g = groups[it->second];
    g.index.push_back(i);
    // The words the reader writes: mirrored and half-board numbers reach the
    // left-right mirror square as well.
    const int k = i - (row.first - 1);
    g.words.push_back(target[i]);
    if (row.mode == ValueMode::Mirrored) g.words.push_back(row.target + ((k & ~7) | (7 - (k & 7))));
    if (row.mode == ValueMode::HalfBoard) g.words.push_back(target[i] + (7 - 2 * (k & 3)));
  }
}

// Writes value into the parameter words of a group (the tables derived from
// them are rebuilt separately).
inline void WriteGroup(const Group& g, int64_t value) {
  for (int32_t* w : g.words) *w = int32_t(value);
}

// Rebuilds the derived tables after WriteGroup, as a load would; with
// entries, only those material-table entries (the ones the positions about
// to be evaluated read) instead of all 531,441.
void Rebuild(bool material, const std::vector<int32_t>* entries = nullptr) {
  if (material && entries)
    InitEvalTablesForEntries(ImbalanceTable, PawnImbalanceTable, TimeScaleTable, entries->data(), entries->size());
  else if (material)
    InitEvalTables(ImbalanceTable, PawnImbalanceTable, TimeScaleTable);
  else
    InitEvalTablesExceptMaterial();
  ClearPawnTable();
}

// The material-table entries that the samples read, each once.
template <class Indices>
std::vector<int32_t> MaterialEntriesOf(const Indices& sampleIndices) {
  std::vector<int32_t> e;
  e.reserve(sampleIndices.size());
  for (auto s : sampleIndices) e.push_back(samples[size_t(s)].board.MaterialIndex);
  std::sort(e.begin(), e.end());
  e.erase(std::unique(e.begin(), e.end()), e.end());
  return e;
}

// Sets every number of a group to value.
inline void SetGroup(int64_t* numbers, const Group& g, int64_t value) {
  for (int32_t i : g.index) numbers[i] = value;
}

// ---------------------------------------------------------------------------
// Data.

void LoadSamples() {
  std::vector<Sample> all;
  int32_t game = 0, lastLeft = INT32_MIN, lastPlies = INT32_MIN;
  for (const std::string& path : opt.csv) {
    game++;
    std::ifstream in(path);
    if (!in) {
      LOG("cannot read %s\n", path.c_str());
      continue;
    }
    for (std::string line; std::getline(in, line);) {
      if (opt.labels) {
        // FEN;p (further fields ignored): one position, its own game.
        size_t a = line.find(';');
        if (a == std::string::npos) continue;
        const double p = std::atof(line.c_str() + a + 1);
        game++;
        if (!(p >= 0 && p <= 1)) continue;
        line.resize(a);
        if (!LoadFEN(line.c_str())) continue;
        const int us = thread_board.SideToMove;
        if (IsSquareAttacked(1 - us, thread_board.KingSquare[us])) continue;
        all.push_back({thread_board, float(p), game});
        continue;
      }
      // FEN;move;left;plies;result
      size_t a = line.find(';');
      size_t e = line.rfind(';');
      if (a == std::string::npos || e == a) continue;
      std::string fen = line.substr(0, a);
      int result = std::atoi(line.c_str() + e + 1);
      // A game's lines count their plies left down; a new count starts a new game.
      size_t b = line.find(';', a + 1), c = b == std::string::npos ? b : line.find(';', b + 1);
      if (c == std::string::npos) continue;
      const int left = std::atoi(line.c_str() + b + 1), plies = std::atoi(line.c_str() + c + 1);
      if (plies != lastPlies || left >= lastLeft) game++;
      lastLeft = left, lastPlies = plies;
      if (!LoadFEN(fen.c_str())) continue;
      const int us = thread_board.SideToMove;
      if (IsSquareAttacked(1 - us, thread_board.KingSquare[us])) continue;
      all.push_back({thread_board, result == 1 ? 1.0f : result == 2 ? 0.0f : 0.5f, game});
    }
  }
  std::mt19937_64 rng(12345);
  std::shuffle(all.begin(), all.end(), rng);
  if (all.size() > opt.positions) all.resize(opt.positions);
  // Every tenth game (--hold-out) is held out, whole (positions of one game
  // are too alike to test a fit to the others), and goes to the end.
  std::stable_partition(all.begin(), all.end(), [](const Sample& s) { return s.game % opt.holdEvery != 0; });
  samples = std::move(all);
}

// ---------------------------------------------------------------------------
// Workers: forked processes, commands through pipes, data in shared memory.

std::vector<int> toWorker, fromWorker;
std::vector<pid_t> workerPids;

void JacobianRow(int worker, int row, FILE* out, std::mt19937& rng, std::vector<int64_t>& numbers);

void WorkerLoop(int worker, int in, int out) {
  std::vector<int64_t> numbers(N);
  std::mt19937 rng(1000u + unsigned(worker));
  for (;;) {
    char cmd;
    if (read(in, &cmd, 1) != 1) _exit(0);
    if (cmd == 'q') _exit(0);
    if (cmd == 'e') {
      // Exact scores of this worker's share of the samples.
      Apply(shared->numbers, worker);
      const size_t n = samples.size(), per = (n + opt.threads - 1) / opt.threads;
      const size_t a = std::min(n, per * worker), b = std::min(n, a + per);
      for (size_t i = a; i < b; i++) sharedScores[i] = float(EvalSample(samples[i]));
    } else if (cmd == 'j') {
      // Rows taken in turn from the shared counter until none is left.
      const std::string path = scratchDir + "/jacobian" + std::to_string(worker) + ".bin";
      FILE* f = std::fopen(path.c_str(), "wb");
      std::copy(shared->numbers, shared->numbers + N, numbers.begin());
      Apply(numbers.data(), worker);
      for (int row; (row = shared->nextRow.fetch_add(1)) < VALUE_ROW_COUNT;) JacobianRow(worker, row, f, rng, numbers);
      std::fclose(f);
    }
    char done = 'd';
    if (write(out, &done, 1) != 1) _exit(1);
  }
}

void StartWorkers() {
  for (int w = 0; w < opt.threads; w++) {
    int down[2], up[2];
    if (pipe(down) || pipe(up)) std::exit(1);
    pid_t pid = fork();
    if (pid == 0) {
      close(down[1]);
      close(up[0]);
      WorkerLoop(w, down[0], up[1]);
    }
    close(down[0]);
    close(up[1]);
    toWorker.push_back(down[1]);
    fromWorker.push_back(up[0]);
    workerPids.push_back(pid);
  }
}

void RunAll(char cmd) {
  for (int fd : toWorker)
    if (write(fd, &cmd, 1) != 1) std::exit(1);
  for (int fd : fromWorker) {
    char c;
    if (read(fd, &c, 1) != 1) {
      LOG("a worker ended\n");
      std::exit(1);
    }
  }
}

void StopWorkers() {
  for (int fd : toWorker) {
    char c = 'q';
    if (write(fd, &c, 1) != 1) {}
  }
  for (pid_t p : workerPids) waitpid(p, nullptr, 0);
}

// Exact scores of every sample at numbers.
void EvaluateAll(const std::vector<int64_t>& numbers) {
  std::copy(numbers.begin(), numbers.end(), shared->numbers);
  RunAll('e');
}

// ---------------------------------------------------------------------------
// Jacobian by group testing (see the top of the file).

struct Entry {
  int32_t sample;
  int32_t group;
  float coefficient;
};

// A random step for a group that stays inside its range; 0 when none fits.
int64_t Step(const Group& g, int64_t value, std::mt19937& rng) {
  int64_t d = 12 + int64_t(rng() % 13);
  if (value + d > g.hi) d = -d;
  if (value + d < g.lo) return 0;
  if (value + d > g.hi) return 0;
  return d;
}

// Tests the groups of set together on the candidate positions (the words
// hold numbers; the derived tables are those of numbers on entry and on
// return), then each half on the positions the whole set touched.
void Screen(int row, const std::vector<int32_t>& set, const std::vector<int32_t>& candidates, FILE* out,
            std::mt19937& rng, const std::vector<int64_t>& numbers) {
  if (set.empty() || candidates.empty()) return;
  std::vector<int64_t> steps(set.size());
  bool any = false;
  for (size_t k = 0; k < set.size(); k++) {
    const Group& g = groups[set[k]];
    const int64_t v = numbers[size_t(g.index[0])];
    steps[k] = Step(g, v, rng);
    if (steps[k]) {
      WriteGroup(g, v + steps[k]);
      any = true;
    }
  }
  std::vector<int32_t> touched;
  std::vector<float> delta;
  if (any) {
    const double t0 = Now();
    const bool material = materialRow[size_t(row)];
    std::vector<int32_t> entries;
    if (material) entries = MaterialEntriesOf(candidates);
    Rebuild(material, &entries);
    shared->applies++;
    shared->applyMicros += int64_t((Now() - t0) * 1e6);
    for (int32_t s : candidates) {
      const float d = float(EvalSample(samples[size_t(s)])) - sharedScores[s];
      if (d != 0) {
        touched.push_back(s);
        delta.push_back(d);
      }
    }
    shared->nodes.fetch_add(int64_t(candidates.size()));
    for (size_t k = 0; k < set.size(); k++) {
      const Group& g = groups[set[k]];
      if (steps[k]) WriteGroup(g, numbers[size_t(g.index[0])]);
    }
    // Back to the tables of numbers (the entries changed above): the
    // children rebuild what they change, but the material table only when
    // they test material numbers.
    Rebuild(material, &entries);
  }
  if (touched.empty()) return;
  if (set.size() == 1) {
    for (size_t t = 0; t < touched.size(); t++) {
      Entry e{touched[t], set[0], delta[t] / float(steps[0])};
      std::fwrite(&e, sizeof e, 1, out);
    }
    return;
  }
  const size_t half = set.size() / 2;
  Screen(row, std::vector<int32_t>(set.begin(), set.begin() + half), touched, out, rng, numbers);
  Screen(row, std::vector<int32_t>(set.begin() + half, set.end()), touched, out, rng, numbers);
}

void JacobianRow(int, int row, FILE* out, std::mt19937& rng, std::vector<int64_t>& numbers) {
  if (rowGroups[size_t(row)].empty()) return;
  std::vector<int32_t> all(size_t(shared->jacobianCount));
  for (int32_t i = 0; i < shared->jacobianCount; i++) all[size_t(i)] = i;
  Screen(row, rowGroups[size_t(row)], all, out, rng, numbers);
}

// FNV-1a over the material-table entries the samples read.
uint64_t MaterialHash(const std::vector<int32_t>& entries) {
  uint64_t h = 0xcbf29ce484222325ULL;
  for (int32_t i : entries) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(&MaterialTable[i]);
    for (size_t k = 0; k < sizeof(MaterialEntry); k++) h = (h ^ p[k]) * 0x100000001b3ULL;
  }
  return h;
}

// Which rows reach the material table: each row's numbers moved at once,
// the entries that the samples read compared (a row that changes only
// entries no sample reads changes no score). The words must hold numbers
// on entry.
void FindMaterialRows(const std::vector<int64_t>& numbers) {
  std::mt19937 rng(7);
  materialRow.assign(VALUE_ROW_COUNT, 0);
  std::vector<int32_t> all(samples.size());
  for (size_t i = 0; i < all.size(); i++) all[i] = int32_t(i);
  std::vector<int32_t> entries = MaterialEntriesOf(all);
  if (!entries.empty() && entries.back() >= MATERIAL_INDEX_NONE) entries.pop_back();
  InitEvalTables(ImbalanceTable, PawnImbalanceTable, TimeScaleTable);
  const uint64_t base = MaterialHash(entries);
  for (int r = 0; r < VALUE_ROW_COUNT; r++) {
    if (rowGroups[size_t(r)].empty()) continue;
    for (int32_t g : rowGroups[size_t(r)]) {
      const int64_t v = numbers[size_t(groups[size_t(g)].index[0])];
      WriteGroup(groups[size_t(g)], v + Step(groups[size_t(g)], v, rng));
    }
    Rebuild(true, &entries);
    materialRow[size_t(r)] = MaterialHash(entries) != base;
    for (int32_t g : rowGroups[size_t(r)]) WriteGroup(groups[size_t(g)], numbers[size_t(groups[size_t(g)].index[0])]);
  }
  Rebuild(true);
}

// The in-memory changes must evaluate exactly as a load of the same numbers:
// every group moved at random, in memory and through a file, compared on a
// share of the positions (once with and once without the material rows).
bool CheckMemoryLoads(const std::vector<int64_t>& numbers) {
  std::mt19937 rng(11);
  const size_t n = std::min<size_t>(samples.size(), 3000);
  for (int withMaterial = 0; withMaterial < 2; withMaterial++) {
    std::vector<int64_t> moved = numbers;
    Apply(numbers.data(), 0);
    for (const Group& g : groups) {
      if (!withMaterial && materialRow[size_t(g.row)]) continue;
      const int64_t v = numbers[size_t(g.index[0])] + Step(g, numbers[size_t(g.index[0])], rng);
      SetGroup(moved.data(), g, v);
      WriteGroup(g, v);
    }
    // The partial rebuild of the entries these positions read.
    std::vector<int32_t> idx(n);
    for (size_t i = 0; i < n; i++) idx[i] = int32_t(i);
    const std::vector<int32_t> entries = MaterialEntriesOf(idx);
    Rebuild(withMaterial, &entries);
    std::vector<int> memory(n);
    for (size_t i = 0; i < n; i++) memory[i] = EvalSample(samples[i]);
    Apply(moved.data(), 0);
    size_t differ = 0;
    for (size_t i = 0; i < n; i++) differ += memory[i] != EvalSample(samples[i]);
    LOG("in-memory load check (%s material rows): %zu of %zu scores differ\n", withMaterial ? "with" : "without",
        differ, n);
    if (differ) return false;
  }
  Apply(numbers.data(), 0);
  return true;
}

// ---------------------------------------------------------------------------
// The error and its fit.

double Sigmoid(double s, double k) { return 1.0 / (1.0 + std::exp(-k * s)); }

// Mean squared error of scores[0..n) against the results of the samples
// from first on.
double Error(const float* scores, size_t n, double k, size_t first = 0) {
  double sum = 0;
  for (size_t i = 0; i < n; i++) {
    const double d = Sigmoid(scores[i], k) - samples[first + i].result;
    sum += d * d;
  }
  return sum / double(n);
}

// The scaling constant with the least error (golden-section search).
double FitScale(const float* scores, size_t n) {
  double a = 0.0005, b = 0.02;
  const double r = (std::sqrt(5.0) - 1) / 2;
  double c = b - r * (b - a), d = a + r * (b - a);
  double fc = Error(scores, n, c), fd = Error(scores, n, d);
  for (int it = 0; it < 60; it++) {
    if (fc < fd) {
      b = d, d = c, fd = fc, c = b - r * (b - a), fc = Error(scores, n, c);
    } else {
      a = c, c = d, fc = fd, d = a + r * (b - a), fd = Error(scores, n, d);
    }
  }
  return (a + b) / 2;
}

struct Jacobian {
  std::vector<int64_t> start;  // per sample, into entries
  std::vector<int32_t> group;
  std::vector<float> coefficient;
};

Jacobian CollectJacobian() {
  std::vector<std::vector<std::pair<int32_t, float>>> bySample(size_t(shared->jacobianCount));
  size_t total = 0;
  for (int w = 0; w < opt.threads; w++) {
    const std::string path = scratchDir + "/jacobian" + std::to_string(w) + ".bin";
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) continue;
    Entry e;
    while (std::fread(&e, sizeof e, 1, f) == 1) {
      bySample[size_t(e.sample)].push_back({e.group, e.coefficient});
      total++;
    }
    std::fclose(f);
    std::remove(path.c_str());
  }
  Jacobian j;
  j.start.reserve(bySample.size() + 1);
  j.group.reserve(total);
  j.coefficient.reserve(total);
  for (auto& v : bySample) {
    j.start.push_back(int64_t(j.group.size()));
    for (auto& [g, c] : v) {
      j.group.push_back(g);
      j.coefficient.push_back(c);
    }
  }
  j.start.push_back(int64_t(j.group.size()));
  return j;
}

// Minimises the error of the linearised evaluation over the Jacobian's
// samples; returns the new (real) values of the groups.
std::vector<double> FitLinear(const Jacobian& jac, const std::vector<double>& x0, const float* scores, double k) {
  const size_t n = jac.start.size() - 1, G = groups.size();
  std::vector<double> x = x0, m(G, 0), v(G, 0), grad(G);
  const double b1 = 0.9, b2 = 0.999, eps = 1e-8;
  // Numbers read by few positions stay: the data cannot tell their value.
  std::vector<int32_t> touches(G, 0);
  for (int32_t g : jac.group) touches[size_t(g)]++;
  size_t live = 0;
  for (size_t g = 0; g < G; g++) live += touches[g] >= opt.minTouches;
  LOG("  %zu groups read by at least %d positions are fitted\n", live, opt.minTouches);
  for (int epoch = 1; epoch <= opt.epochs; epoch++) {
    const double lr = 2.0 * (1.0 - 0.95 * (epoch - 1) / std::max(1, opt.epochs - 1));
    std::fill(grad.begin(), grad.end(), 0.0);
    double err = 0;
    for (size_t s = 0; s < n; s++) {
      double e = scores[s];
      for (int64_t q = jac.start[s]; q < jac.start[s + 1]; q++)
        e += jac.coefficient[size_t(q)] * (x[size_t(jac.group[size_t(q)])] - x0[size_t(jac.group[size_t(q)])]);
      const double p = Sigmoid(e, k), d = p - samples[s].result;
      err += d * d;
      const double dd = 2 * d * p * (1 - p) * k / double(n);
      for (int64_t q = jac.start[s]; q < jac.start[s + 1]; q++)
        grad[size_t(jac.group[size_t(q)])] += dd * jac.coefficient[size_t(q)];
    }
    for (size_t g = 0; g < G; g++) {
      if (touches[g] < opt.minTouches) continue;
      // A weak pull back to the round's start keeps thinly supported numbers near it.
      grad[g] += opt.reg * (x[g] - x0[g]);
      m[g] = b1 * m[g] + (1 - b1) * grad[g];
      v[g] = b2 * v[g] + (1 - b2) * grad[g] * grad[g];
      const double mh = m[g] / (1 - std::pow(b1, epoch)), vh = v[g] / (1 - std::pow(b2, epoch));
      x[g] -= lr * mh / (std::sqrt(vh) + eps);
      x[g] = std::clamp(x[g], std::max(double(groups[g].lo), x0[g] - opt.maxStep),
                        std::min(double(groups[g].hi), x0[g] + opt.maxStep));
    }
    if (epoch % 25 == 0 || epoch == 1) LOG("  epoch %d: linearised error %.6f\n", epoch, err / double(n));
  }
  return x;
}

std::vector<int64_t> WithValues(const std::vector<int64_t>& numbers, const std::vector<double>& x0,
                                const std::vector<double>& x, double alpha) {
  std::vector<int64_t> out = numbers;
  for (size_t g = 0; g < groups.size(); g++) {
    const double v = x0[g] + alpha * (x[g] - x0[g]);
    int64_t r = std::llround(v);
    r = std::clamp<int64_t>(r, groups[g].lo, groups[g].hi);
    SetGroup(out.data(), groups[g], r);
  }
  return out;
}

// The usage text with the defaults of Options; to stdout for --help (exit
// 0), to stderr after a bad command line (exit 2).
[[noreturn]] void Usage(bool asked) {
  const Options d;
  std::FILE* f = asked ? stdout : stderr;
  std::fprintf(f,
               "usage: tune [--threads N] [--state DIR] [--out FILE] [--rounds R] [--epochs E]\n"
               "            [--positions MAX] [--jacobian-positions MAX] [--min-touches M] [--reg L]\n"
               "            [--max-step S] [--start FILE] [--labels] [--hold-out N] CSV...\n"
               "       tune --bench-loads CSV...\n"
               "       tune --help\n"
               "Fits the numbers of values.txt to the game results of the CSV files (the lines of\n"
               "the engine's \"pgneval\"); every tenth game is held out to accept or reject a round.\n"
               "  --threads N               worker processes (default %d)\n"
               "  --state DIR               the numbers after each round; a new run resumes there\n"
               "                            (default %s)\n"
               "  --out FILE                the parameter file written after each round (default %s)\n"
               "  --rounds R                rounds in this run (default %d)\n"
               "  --epochs E                epochs of the linearised fit per round (default %d)\n"
               "  --positions MAX           positions kept from the CSV files, drawn at random\n"
               "                            (default %zu)\n"
               "  --jacobian-positions MAX  fitted positions whose Jacobian is measured (default %zu)\n"
               "  --min-touches M           positions that must read a number before it moves (default %d)\n"
               "  --reg L                   pull back towards the round's start (default %g)\n"
               "  --max-step S              largest change of a number in one round (default %g)\n"
               "  --start FILE              start from this file's numbers instead of the built-in values\n"
               "                            (ignored when DIR holds a saved round)\n"
               "  --labels                  lines \"FEN;p\": p is the target probability for the side\n"
               "                            to move (a stronger engine's judgement), each line its\n"
               "                            own game\n"
               "  --hold-out N              every N-th game is held out (default %d)\n"
               "  --bench-loads             print the cost of one load and one evaluation, then stop\n",
               d.threads, d.state.c_str(), d.out.c_str(), d.rounds, d.epochs, d.positions, d.jacobianPositions,
               d.minTouches, d.reg, d.maxStep, d.holdEvery);
  std::exit(asked ? 0 : 2);
}

// The number an option's argument gives, within [lo, hi]; anything else
// ends the program with a message.
double OptionNumber(const std::string& option, const std::string& text, double lo, double hi) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != 0 || !(v >= lo && v <= hi)) {
    std::fprintf(stderr, "tune: %s needs a number from %g to %g, not \"%s\"\n", option.c_str(), lo, hi, text.c_str());
    std::exit(2);
  }
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  bool benchLoads = false;
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") Usage(true);
    if (a == "--bench-loads") {
      benchLoads = true;
      continue;
    }
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "tune: %s needs a value\n", a.c_str());
        Usage(false);
      }
      return argv[++i];
    };
    auto count = [&](double lo, double hi) { return OptionNumber(a, next(), lo, hi); };
    if (a == "--threads") opt.threads = int(count(1, 1024));
    else if (a == "--state") opt.state = next();
    else if (a == "--out") opt.out = next();
    else if (a == "--start") opt.start = next();
    else if (a == "--rounds") opt.rounds = int(count(0, 1e6));
    else if (a == "--epochs") opt.epochs = int(count(1, 1e9));
    else if (a == "--positions") opt.positions = size_t(count(1, 1e12));
    else if (a == "--min-touches") opt.minTouches = int(count(0, 2e9));
    else if (a == "--reg") opt.reg = count(0, 1e9);
    else if (a == "--max-step") opt.maxStep = count(0, 1e9);
    else if (a == "--labels") opt.labels = true;
    else if (a == "--hold-out") opt.holdEvery = int(count(2, 1e6));
    else if (a == "--jacobian-positions") opt.jacobianPositions = size_t(count(1, 1e12));
    else if (a.rfind("--", 0) == 0) {
      std::fprintf(stderr, "tune: unknown option %s\n", a.c_str());
      Usage(false);
    } else opt.csv.push_back(a);
  }
  if (opt.csv.empty()) Usage(false);
  for (std::string* p : {&opt.state, &opt.out, &opt.start})
    if (!p->empty() && (*p)[0] != '/') *p = std::string(getcwd(nullptr, 0)) + "/" + *p;
  for (std::string& p : opt.csv)
    if (p[0] != '/') p = std::string(getcwd(nullptr, 0)) + "/" + p;

  // The engine's start-up in an empty scratch folder: the built-in values.
  char tmpl[] = "/tmp/vmx_tune_XXXXXX";
  scratchDir = mkdtemp(tmpl);
  if (chdir(scratchDir.c_str())) return 1;
  std::freopen("/dev/null", "w", stdout);  // start-up, load and FEN messages
  ClearParameterFileTables();
  SetEarlyDefaults();
  BuildStartupTables();
  pawnTable.resize(1 << 16);
  PawnHashTable = pawnTable.data();
  PawnHashEntries = int32_t(pawnTable.size());
  ClearPawnTable();

  std::vector<int64_t> numbers = CurrentValuesFileNumbers();
  const std::vector<int64_t> builtIn = numbers;
  int round = 0;
  std::string resume = opt.state + "/current.txt";
  if (ReadNumbers(resume, numbers)) {
    std::ifstream r(opt.state + "/round.txt");
    r >> round;
    LOG("resuming after round %d from %s\n", round, resume.c_str());
  } else if (!opt.start.empty()) {
    if (!ReadNumbers(opt.start, numbers)) {
      LOG("cannot read %d numbers from %s\n", N, opt.start.c_str());
      return 1;
    }
  }
  if (system(("mkdir -p '" + opt.state + "'").c_str())) {}

  BuildGroups(builtIn);
  LoadSamples();
  if (benchLoads) {
    // Costs of the two steps every Jacobian test repeats.
    double t0 = Now();
    for (int i = 0; i < 10; i++) Apply(numbers.data(), 0);
    double t1 = Now();
    std::vector<int64_t> tmp = numbers;
    for (int i = 0; i < 10; i++) WriteNumbers(scratchDir + "/bench.txt", tmp.data());
    double t2 = Now();
    long long sum = 0;
    for (const Sample& s : samples) sum += EvalSample(s);
    double t3 = Now();
    LOG("load %.2f ms (writing %.2f ms), evaluation %.2f us (%lld)\n", (t1 - t0) * 100, (t2 - t1) * 100,
        (t3 - t2) * 1e6 / double(samples.size()), sum);
    return 0;
  }
  LOG("%zu positions, %zu tunable groups, %d workers\n", samples.size(), groups.size(), opt.threads);
  if (samples.empty()) return 1;

  Apply(numbers.data(), 0);
  FindMaterialRows(numbers);
  LOG("%lld rows reach the material table\n", (long long)std::count(materialRow.begin(), materialRow.end(), 1));
  if (!CheckMemoryLoads(numbers)) {
    LOG("in-memory loads differ from file loads: stopping\n");
    return 1;
  }

  shared = static_cast<Shared*>(mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  sharedScores = static_cast<float*>(mmap(nullptr, samples.size() * sizeof(float), PROT_READ | PROT_WRITE,
                                          MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  // A tenth of the games never enters the fit: the exact error there
  // decides whether a round's numbers are taken.
  const size_t held = size_t(std::count_if(samples.begin(), samples.end(), [](const Sample& s) { return s.game % opt.holdEvery == 0; }));
  if (held == 0 || held == samples.size()) {
    LOG("too few games to hold some out\n");
    return 1;
  }
  shared->jacobianCount = int32_t(std::min(samples.size() - held, opt.jacobianPositions));
  StartWorkers();

  EvaluateAll(builtIn);
  const double k = FitScale(sharedScores, samples.size());
  LOG("scaling constant %.6f (fitted at the built-in values); built-in error %.6f\n", k,
      Error(sharedScores, samples.size(), k));
  const size_t fitted = size_t(shared->jacobianCount), total = samples.size();
  auto HeldError = [&] { return Error(sharedScores + (total - held), held, k, total - held); };
  EvaluateAll(numbers);
  double best = HeldError();
  LOG("start error %.6f on the fitted positions, %.6f on the %zu held out\n", Error(sharedScores, fitted, k), best,
      held);

  for (int r = 0; r < opt.rounds; r++) {
    round++;
    LOG("round %d: Jacobian over %d positions\n", round, shared->jacobianCount);
    shared->nextRow = 0;
    shared->nodes = 0;
    shared->applies = 0;
    shared->applyMicros = 0;
    shared->writeMicros = 0;
    RunAll('j');
    Jacobian jac = CollectJacobian();
    LOG("round %d: %lld loads of the numbers, %.1f ms each (%.1f ms writing)\n", round,
        (long long)shared->applies.load(), shared->applyMicros / 1e3 / std::max<int64_t>(1, shared->applies),
        shared->writeMicros / 1e3 / std::max<int64_t>(1, shared->applies));
    LOG("round %d: %zu coefficients (%.1f per position), %lld evaluations\n", round, jac.group.size(),
        double(jac.group.size()) / shared->jacobianCount, (long long)shared->nodes.load());
    std::vector<char> touched(groups.size(), 0);
    for (int32_t g : jac.group) touched[size_t(g)] = 1;
    LOG("round %d: %lld groups read by some position\n", round,
        (long long)std::count(touched.begin(), touched.end(), 1));

    std::vector<double> x0(groups.size());
    for (size_t g = 0; g < groups.size(); g++) x0[g] = double(numbers[size_t(groups[g].index[0])]);
    std::vector<float> base(sharedScores, sharedScores + shared->jacobianCount);
    std::vector<double> x = FitLinear(jac, x0, base.data(), k);

    // Accept only what the exact evaluation confirms.
    bool improved = false;
    for (double alpha : {1.0, 0.5, 0.25, 0.125}) {
      std::vector<int64_t> trial = WithValues(numbers, x0, x, alpha);
      EvaluateAll(trial);
      const double e = HeldError();
      LOG("round %d: step %.3f exact error %.6f on the fitted positions, %.6f held out (was %.6f)\n", round, alpha,
          Error(sharedScores, fitted, k), e, best);
      if (e < best) {
        best = e;
        numbers = trial;
        improved = true;
        break;
      }
    }
    if (!improved) EvaluateAll(numbers);
    WriteNumbers(opt.state + "/current.txt", numbers.data());
    std::ofstream(opt.state + "/round.txt") << round << "\n";
    WriteNumbers(opt.out, numbers.data());
    LOG("round %d: %s; %s written (held-out error %.6f)\n", round, improved ? "improved" : "no improvement", opt.out.c_str(),
        best);
  }
  StopWorkers();
  if (system(("rm -rf '" + scratchDir + "'").c_str())) {}
  return 0;
}
