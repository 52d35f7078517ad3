// Transposition table: key, bucket, probes, store and replacement; memory of
// the pawn hash, the evaluation cache and the repetition table.
#include "search/hash.h"

#include "board/position.h"
#include "board/search_stack.h"
#include "board/table_index.h"
#include "board/zobrist.h"
#include "eval/evaluate.h"
#include "eval/pawn_entry.h"
#include "os/memory.h"
#include "os/messages.h"
#include "search/shell_link.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

HashEntry* TransTable = nullptr;
int32_t TransTableEntries = DEFAULT_TRANS_TABLE_ENTRIES;
int16_t SearchAge = 0;
int64_t HashFullCount = 0;
int32_t HashBoundFound = 0;
int32_t HashBoundDepth = 0;
int32_t HashBoundScore = 0;
int32_t HashScoreHint = -MATE;
int16_t HashGenFlags = 0;
// Reciprocal of TransTableEntries for the bucket index.
static TableDivisor TransTableDivisor;


// Takes one block for a table; a failed allocation ends the program. A
// table of some megabytes is aligned to 2 MB and offered to the kernel for
// huge pages: the searches probe it at random, and fewer pages means fewer
// address-translation misses.
void* AllocTable(uint64_t bytes) {
  constexpr uint64_t kHugePage = uint64_t(2) << 20;
  void* p = nullptr;
  if (bytes >= kHugePage && bytes <= uint64_t(SIZE_MAX) - kHugePage) {
    const size_t rounded = size_t((bytes + kHugePage - 1) / kHugePage * kHugePage);
    p = std::aligned_alloc(size_t(kHugePage), rounded);
    // Only the whole large pages inside the table: a large page over the
    // rounded-up tail would make memory the table never uses resident.
    if (p) AdviseHugePages(p, bytes / kHugePage * kHugePage);
  } else if (bytes <= SIZE_MAX) {
    p = std::malloc(size_t(bytes ? bytes : 1));
  }
  if (!p) {
    PrintMessage("An error occured while memory allocation!");
    ExitEngine(1);
  }
  return p;
}

void AllocTransTable() {
  TransTable = static_cast<HashEntry*>(AllocTable((uint64_t(TransTableEntries) + 10) * sizeof(HashEntry)));
}




// Zeroes a table and marks its first key as all ones, so that the zero key of
// an empty board never matches a cleared slot at index 0.
void ClearKeyedTable(void* table, uint64_t bytes) {
  if (!table) return;
  std::memset(table, 0, size_t(bytes));
  uint64_t ones = ~uint64_t(0);
  std::memcpy(table, &ones, sizeof ones);
}

void ClearTransTable() {
  ClearKeyedTable(TransTable, (uint64_t(TransTableEntries) + 10) * sizeof(HashEntry));
  SearchAge = 0;
}





// Megabytes outside the advertised 0..1024 are clamped; the size is computed
// in 64 bits.
int64_t EntriesForMb(int mb, int entrySize) {
  if (mb < 0) mb = 0;
  if (mb > MAX_HASH_MB) mb = MAX_HASH_MB;
  return (int64_t(mb) << 20) / entrySize;
}

void SetHashSizeMb(int mb) {
  std::free(TransTable);
  TransTable = nullptr;
  TransTableEntries = int32_t(EntriesForMb(mb, int(sizeof(HashEntry))));
  AllocTransTable();
  ClearTransTable();
}


// The key of the current position (see HashPositionKey), inlined into the
// probes and the store: each of them needs it at once, for the bucket.
static inline uint64_t TableKey() {
  uint64_t k = thread_board.Key;
  if (GamePly > 0) {
    Move last = GameHistory[GamePly - 1].Move;
    int from = MOVE_FROM(last), to = MOVE_TO(last);
    if (MOVE_PIECE(last) == PAWN && ((from ^ to) & 8) == 0 && from != to) {
      uint64_t pawns = thread_board.PieceBB[PAWN][thread_board.SideToMove];
      int file = FileOf(to);
      bool beside = (file > 0 && (pawns >> (to - 1) & 1)) || (file < 7 && (pawns >> (to + 1) & 1));
      if (beside) k ^= EpKeys[file];
    }
  }
  return k ^ CastleKeys[thread_board.CastlingRights & 15];
}

uint64_t HashPositionKey() { return TableKey(); }

// True when there is a transposition table to probe and store in.
static inline bool TableOn() { return TransTableEntries != 0 && TransTable; }

// The first entry of the bucket of key for side (the table is on).
static inline HashEntry* BucketOf(uint64_t key, int side) {
  uint32_t x = uint32_t(key ^ uint64_t(side * 4));
  uint32_t index = TransTableEntries == DEFAULT_TRANS_TABLE_ENTRIES ? (x & 0x7ffff)
                                                                    : TableIndex(x, uint32_t(TransTableEntries), TransTableDivisor);
  return TransTable + index;
}

HashEntry* HashBucket(uint64_t key) {
  if (!TableOn()) return nullptr;
  return BucketOf(key, thread_board.SideToMove);
}

void PrefetchBucketAfter(Move m) {
  const ThreadBoard& b = thread_board;
  const int s = b.SideToMove;
  const int from = MOVE_FROM(m), to = MOVE_TO(m), piece = MOVE_PIECE(m);
  const int captured = MOVE_CAPTURED(m), promo = MOVE_PROMOTION(m);
  // The key after the move, leaving out what rarely changes (castling
  // rights, en passant): a wrong guess costs only the prefetch.
  uint64_t k = b.Key ^ ZobristKeys[s][piece][from] ^ ZobristKeys[s][promo != NO_PIECE ? promo : piece][to];
  if (captured != NO_PIECE) k ^= ZobristKeys[1 - s][captured][to];
  k ^= CastleKeys[b.CastlingRights & 15];
  // The evaluation cache is keyed the same way, without the side to move.
  if (EvalCache && EvalCacheEntries > 0) __builtin_prefetch(EvalCache + EvalCacheIndex(k));
  if (TableOn()) {
    // A bucket starts at any entry, so its 104 bytes (112 in the 32-bit
    // build) may touch three cache lines: the first, the one 64 bytes on and
    // the last byte's.
    const char* first = reinterpret_cast<const char*>(BucketOf(k, 1 - s));
    __builtin_prefetch(first);
    __builtin_prefetch(first + 64);
    __builtin_prefetch(first + 4 * sizeof(HashEntry) - 1);
  }
  // A move of or onto a pawn gives the child a new pawn structure, whose
  // pawn-hash slot is most likely not in the cache: without this the child's
  // evaluation waits for it. En passant is left out (rare); an entry may
  // straddle two cache lines.
  if ((piece == PAWN || captured == PAWN) && PawnHashTable && PawnHashEntries > 0) {
    uint64_t pk = b.PawnKey;
    if (captured == PAWN) pk ^= ZobristKeys[1 - s][PAWN][to];
    if (piece == PAWN) pk ^= ZobristKeys[s][PAWN][from] ^ (promo != NO_PIECE ? 0 : ZobristKeys[s][PAWN][to]);
    const char* slot = reinterpret_cast<const char*>(&PawnHashSlot(pk));
    __builtin_prefetch(slot);
    __builtin_prefetch(slot + sizeof(PawnHashEntry) - 1);
  }
}

// The entry of key for the side to move in its bucket, or nullptr on a miss
// (an empty slot ends the walk). The table must be on.
static inline HashEntry* FindEntry(uint64_t key) {
  const uint32_t side = uint32_t(thread_board.SideToMove);
  HashEntry* e = BucketOf(key, int(side));
  for (int i = 0; i < 4; i++, e++) {
    if (e->Data == 0) return nullptr;
    if (e->Key == key && ((e->Data >> 23) & 1) == side) return e;
  }
  return nullptr;
}

HashEntry* FindHashEntry() {
  if (!TableOn()) return nullptr;
  return FindEntry(TableKey());
}

int ScoreToTable(int score) {
  if (!IsResultScore(score)) return score;
  return score > 0 ? score + Ply : score - Ply;
}

int ScoreFromTable(int stored) {
  if (!IsResultScore(stored)) return stored;
  // The stored result lies ResultDistance plies beyond the node. It was
  // proven on a path whose counter may have been lower: where the fifty-move
  // rule leaves too few plies to reach it, it is no mate here.
  if (ResultDistance(stored) > FIFTY_MOVE_PLIES - thread_board.Rule50)
    return stored > 0 ? MAX_ORDINARY_SCORE : -MAX_ORDINARY_SCORE;
  return stored > 0 ? stored - Ply : stored + Ply;
}

// The cut tests shared by both probes: the bound written last first, then
// exact, lower and upper; the first that passes decides. Returns 3/2/1 for a
// cut (the score in score), 0 for none. Each test gives the same answer
// wherever it comes, so only a lower or upper bound written last can come
// before the exact test.
static inline int CutTest(const HashEntry* e, int d, int alpha, int beta, int exactOnly, int& score) {
  const int flags = e->Flags;
  const int lowerScore = ScoreFromTable(e->Lower), upperScore = ScoreFromTable(e->Upper);
  const bool lower = !exactOnly && (flags & HASH_FLAG_LOWER) && e->LowerDepth >= d && lowerScore >= beta;
  const bool upper = !exactOnly && (flags & HASH_FLAG_UPPER) && e->UpperDepth >= d && upperScore <= alpha;
  const int last = int((e->Data >> 21) & 3);
  if (last == HASH_LOWER && lower) {
    score = lowerScore;
    return 2;
  }
  if (last == HASH_UPPER && upper) {
    score = upperScore;
    return 1;
  }
  if ((flags & HASH_FLAG_EXACT) && e->ExactDepth >= d) {
    score = ScoreFromTable(e->Exact);
    return 3;
  }
  if (lower) {
    score = lowerScore;
    return 2;
  }
  if (upper) {
    score = upperScore;
    return 1;
  }
  return 0;
}

int ProbeHash(int depth, int& alpha, int beta, int& mateThreat, int& move, int& nullAllowed, int& cut,
              int exactOnly) {
  // 1-3. Table off or a miss.
  if (!TableOn()) return 0;
  HashEntry* e = FindEntry(TableKey());
  if (!e) {
    HashScoreHint = -MATE;
    HashGenFlags = 0;
    HashBoundFound = 0;
    return 0;
  }
  // 4. Hit.
  e->Age = SearchAge;
  HashGenFlags = int16_t(e->Flags & 0x1f);
  if (e->Data & (1u << 30)) mateThreat = 1;
  move = int(e->Data & HASH_MOVE_MASK);
  // 5-7. Hints for the null move and the singular test.
  int d = depth + 12;
  int hint = -MATE;
  if (e->Flags & HASH_FLAG_UPPER) {
    hint = ScoreFromTable(e->Upper);
    if (hint < beta) nullAllowed = 0;
  }
  HashBoundFound = 0;
  if ((e->Flags & HASH_FLAG_LOWER) && e->LowerDepth + 8 >= d) {
    HashBoundFound = 1;
    HashBoundDepth = e->LowerDepth - 12;
    HashBoundScore = ScoreFromTable(e->Lower);
  }
  if (e->Flags & HASH_FLAG_EXACT) {
    const int exact = ScoreFromTable(e->Exact);
    if (exact < beta) nullAllowed = 0;
    if (e->ExactDepth + 8 >= d) {
      HashBoundFound = 1;
      HashBoundDepth = e->ExactDepth - 12;
      HashBoundScore = exact;
      hint = exact;
    }
  }
  HashScoreHint = hint;
  // 8-9. Cut tests.
  int score = 0;
  int r = CutTest(e, d, alpha, beta, exactOnly, score);
  if (r) {
    alpha = score;
    cut = 1;
    return r;
  }
  cut = 0;
  return 1;
}

int ProbeHashQuiesce(int qdepth, int& alpha, int beta, int& move, int& cut, int exactOnly) {
  if (!TableOn()) return 0;
  HashEntry* e = FindEntry(TableKey());
  if (!e) {
    HashScoreHint = -MATE;
    HashGenFlags = 0;
    return 0;
  }
  e->Age = SearchAge;
  HashGenFlags = int16_t(e->Flags & 0x1f);
  move = int(e->Data & HASH_MOVE_MASK);
  int d = qdepth + 12;
  HashScoreHint = -MATE;
  if ((e->Flags & HASH_FLAG_LOWER) && e->LowerDepth >= d && !exactOnly) HashScoreHint = ScoreFromTable(e->Lower);
  int score = 0;
  int r = CutTest(e, d, alpha, beta, exactOnly, score);
  if (r) {
    if (r == 3) HashScoreHint = score;
    alpha = score;
    cut = 1;
    return r;
  }
  cut = 0;
  return 1;
}

static int Priority(const HashEntry* e) {
  bool used = (e->Data & HASH_MOVE_MASK) != 0 || e->UpperDepth || e->LowerDepth || e->ExactDepth;
  return (used ? 128 : 0) + e->MovesSearched;
}

// Writes one bound into an entry of the same position. Returns false when the
// stored bound of that kind is better and stays. A bound is clamped on its
// weak side only; its strong side, like an exact score, keeps a mate as the
// distance from this node, so that a node at another ply reads it back as a
// mate neither nearer nor farther than the one proven.
static bool WriteBound(HashEntry* e, int kind, int score, int b) {
  switch (kind) {
    case HASH_UPPER: {
      int s = score < -MATE_THRESHOLD ? -MATE_THRESHOLD : ScoreToTable(score);
      if ((e->Flags & HASH_FLAG_UPPER) && (e->UpperDepth > b || (e->UpperDepth == b && s >= e->Upper))) return false;
      e->UpperDepth = uint8_t(b);
      e->Upper = int16_t(s);
      e->Flags |= HASH_FLAG_UPPER;
      return true;
    }
    case HASH_LOWER: {
      int s = score > MATE_THRESHOLD ? MATE_THRESHOLD : ScoreToTable(score);
      if ((e->Flags & HASH_FLAG_LOWER) && (e->LowerDepth > b || (e->LowerDepth == b && s <= e->Lower))) return false;
      e->LowerDepth = uint8_t(b);
      e->Lower = int16_t(s);
      e->Flags |= HASH_FLAG_LOWER;
      return true;
    }
    default: {
      int s = ScoreToTable(score);
      if ((e->Flags & HASH_FLAG_EXACT) && e->ExactDepth > b) return false;
      e->ExactDepth = uint8_t(b);
      e->Exact = int16_t(s);
      e->Flags |= HASH_FLAG_EXACT;
      return true;
    }
  }
}

void StoreHash(int depth, int move, int score, int kind, int mateThreat, int genFlags, int movesSearched) {
  // 1. Table off; depth byte.
  if (!TableOn()) return;
  int b = depth + 12;
  if (b > 255) b = 255;
  if (b < 0) b = 0;
  // 2. Choose the target in the bucket.
  uint64_t key = TableKey();
  uint32_t side = uint32_t(thread_board.SideToMove);
  HashEntry* e = BucketOf(key, int(side));
  HashEntry* target = nullptr;
  HashEntry* choice = nullptr;
  bool same = false;
  for (int i = 0; i < 4; i++, e++) {
    if (e->Data == 0) {
      target = e;
      break;
    }
    if (e->Key == key && ((e->Data >> 23) & 1) == side) {
      target = e;
      same = true;
      break;
    }
    if (!choice) {
      choice = e;
      continue;
    }
    bool laterOld = e->Age != SearchAge, choiceOld = choice->Age != SearchAge;
    if ((laterOld && !choiceOld) || (laterOld == choiceOld && Priority(e) < Priority(choice))) choice = e;
  }
  if (!target) target = choice;
  uint32_t m = uint32_t(move) & HASH_MOVE_MASK;
  uint32_t tail = uint32_t(kind) << 21 | side << 23 | uint32_t(mateThreat ? 1 : 0) << 30;
  // 3. The same position: update the bound of the given kind.
  if (same) {
    target->Flags |= uint8_t(genFlags & 0x1f);
    target->Age = SearchAge;
    if (m == 0) m = target->Data & HASH_MOVE_MASK;
    if (movesSearched) target->MovesSearched = uint8_t(movesSearched);
    if (!WriteBound(target, kind, score, b)) return;
    target->Data = m | tail;
    target->Flags |= uint8_t(genFlags & 0x1f);
    return;
  }
  // 4. Another position (or an empty slot): replace unless it is deeper and current.
  if (target->Data != 0 && target->Age == SearchAge) {
    int deepest = target->UpperDepth;
    if (target->LowerDepth > deepest) deepest = target->LowerDepth;
    if (target->ExactDepth > deepest) deepest = target->ExactDepth;
    if (b < deepest) return;
  }
  if (target->Data == 0 || target->Age != SearchAge) HashFullCount += 1;
  std::memset(static_cast<void*>(target), 0, sizeof(HashEntry));
  target->Key = key;
  target->Data = m | tail;
  target->Age = SearchAge;
  target->MovesSearched = uint8_t(movesSearched);
  WriteBound(target, kind, score, b);
  target->Flags |= uint8_t(genFlags & 0x1f);
}

int HashFullPermill() {
  if (TransTableEntries == 0) return 0;
  return int(HashFullCount * 1000 / TransTableEntries);
}
