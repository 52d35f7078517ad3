// Capture, promotion and quiet-move generators with their shared flag and
// score rules, and the killer test.
#include "board/movegen.h"

#include "board/attack_tests.h"
#include "board/attacks.h"
#include "board/position.h"
#include "board/search_stack.h"
#include "board/see.h"

#include <initializer_list>

constexpr uint64_t FILE_A = 0x0101010101010101ULL;
constexpr uint64_t FILE_H = 0x8080808080808080ULL;
constexpr uint64_t RANK_2 = 0xFFULL << 8;
constexpr uint64_t RANK_7 = 0xFFULL << 48;

// The flag MoveSeeFlag returns, given the opponent's attack set of this ply
// (a): inline for the capture generators, which read the set once and ask
// for every capture they append.
static inline int SeeFlagOf(Move move, uint64_t a) {
  int piece = MOVE_PIECE(move);
  // 1. King moves and castling.
  if (piece == KING) return SEE_SAFE;
  int from = MOVE_FROM(move), to = MOVE_TO(move);
  // 2. En passant.
  if (piece == PAWN && move < 0x8000 && FileOf(from) != FileOf(to)) return SEE_SAFE;
  // 3. Without an attack map, or with a square under attack, test the exchange.
  if (a == 0 || (a & Bit(to)) || ((a & Bit(from)) && piece != KNIGHT))
    return StaticExchangeSafe(to, from, piece, MOVE_CAPTURED(move), MOVE_PROMOTION(move)) ? SEE_SAFE : SEE_LOSING;
  // 4. Both squares quiet: only under-promotions lose.
  int promotion = MOVE_PROMOTION(move);
  return (promotion == NO_PIECE || promotion == QUEEN) ? SEE_SAFE : SEE_LOSING;
}

// The opponent's attack set of this ply.
static inline uint64_t EnemyAttacks() { return SearchStack[Ply].Attacks[1 - thread_board.SideToMove]; }

int MoveSeeFlag(Move move) { return SeeFlagOf(move, EnemyAttacks()); }

// How a generator appends: every move scored, only the moves that do not
// lose material (scored), or the bare move words (for perft, which reads
// nothing else).
enum AppendMode { SCORED, SAFE_ONLY, BARE };

// Appends a capture or promotion with its exchange flag (enemyAttacks is
// the opponent's attack set of this ply) and its capture score, which may
// mark a losing capture SEE_LOSING_POSITIVE; in SAFE_ONLY mode a losing
// move is dropped before anything is written.
template <int kMode>
static inline void AppendCapture(Move m, uint64_t enemyAttacks) {
  if (kMode == BARE) {
    MoveStack[MoveCount++].Move = m;
    return;
  }
  int32_t flag = SeeFlagOf(m, enemyAttacks);
  if (kMode == SAFE_ONLY && flag == SEE_LOSING) return;
  MoveEntry& e = MoveStack[MoveCount];
  e.Move = m;
  e.Score = CaptureScoreOf(m, &flag);
  e.SeeFlag = flag;
  MoveCount++;
}

// What every quiet move of one generation reads, read once: the side to
// move, the opponent's attack set of this ply, the history context and the
// two follow-up slots of the own previous move (none before the second ply
// of the game); and where the generation writes its next move (kept here
// rather than in MoveCount while the generation runs).
struct QuietInputs {
  uint64_t enemyAttacks;
  int side;
  int context;
  bool haveFollowUps;
  Move followUp[2];
  MoveEntry* next;
};

static inline QuietInputs ReadQuietInputs(int context) {
  const int s = thread_board.SideToMove;
  QuietInputs in;
  in.side = s;
  in.enemyAttacks = EnemyAttacks();
  in.context = context & 1;
  in.haveFollowUps = GamePly > 1;
  in.followUp[0] = in.followUp[1] = 0;
  if (in.haveFollowUps) {
    const Move prev = GameHistory[GamePly - 2].Move;
    const int pt = MOVE_TO(prev), pi = PieceIndex[MOVE_PIECE(prev)];
    in.followUp[0] = FollowUpMoves[0][pt][pi][s];
    in.followUp[1] = FollowUpMoves[1][pt][pi][s];
  }
  in.next = &MoveStack[MoveCount];
  return in;
}

// MoveSeeFlag of a move that neither captures nor promotes nor takes en
// passant, with the attack set read once per generation.
static inline int QuietSeeFlag(Move m, const QuietInputs& in) {
  const int piece = MOVE_PIECE(m);
  if (piece == KING) return SEE_SAFE;
  const int from = MOVE_FROM(m), to = MOVE_TO(m);
  const uint64_t a = in.enemyAttacks;
  if (a == 0 || (a & Bit(to)) || ((a & Bit(from)) && piece != KNIGHT))
    return ExchangeSafeFor(in.side, to, from, piece, NO_PIECE, NO_PIECE) ? SEE_SAFE : SEE_LOSING;
  return SEE_SAFE;
}

// QuietMoveScore with the follow-up slots read once per generation. The
// low twelve bits of a move word are from + 64 * to.
static inline int QuietScore(Move m, const QuietInputs& in, int seeFlag) {
  const int h = HistoryTable[seeFlag][in.context][HistoryGroup[MOVE_PIECE(m)]][m & 0xfff][in.side];
  if (in.haveFollowUps) {
    if (m == in.followUp[0]) return h + ((h * 148) >> 8);
    if (m == in.followUp[1]) return h + ((h * 138) >> 8);
  }
  return h;
}

int QuietMoveScore(Move move, int context, int seeFlag) { return QuietScore(move, ReadQuietInputs(context), seeFlag); }

// A quiet move: the quiet score.
template <int kMode>
static inline void AppendQuiet(Move m, QuietInputs& in) {
  if (kMode == BARE) {
    (in.next++)->Move = m;
    return;
  }
  const int flag = QuietSeeFlag(m, in);
  if (kMode == SAFE_ONLY && flag == SEE_LOSING) return;
  MoveEntry& e = *in.next++;
  e.Move = m;
  e.SeeFlag = flag;
  e.Score = QuietScore(m, in, flag);
}

// The squares a knight, bishop, rook or queen on f attacks under the current
// occupancy.
template <int kPiece>
static inline uint64_t PieceAttacks(int f) {
  const uint64_t occupied = thread_board.AllPieces;
  if (kPiece == KNIGHT) return KnightAttacks[f];
  if (kPiece == BISHOP) return BishopAttacks(f, occupied);
  if (kPiece == ROOK) return RookAttacks(f, occupied);
  return QueenAttacks(f, occupied);
}

// Appends the captures onto target of one kind of piece, men and targets
// each from the lowest square upward.
template <int kMode, int kPiece>
static inline void PieceCaptures(uint64_t target, uint64_t enemyAttacks) {
  const ThreadBoard& b = thread_board;
  uint64_t men = b.PieceBB[kPiece][b.SideToMove];
  while (men) {
    int f = PopLowestBit(&men);
    uint64_t to = PieceAttacks<kPiece>(f) & target;
    while (to) {
      int t = PopLowestBit(&to);
      AppendCapture<kMode>(MOVE_MAKE(f, t, kPiece, b.Board[t]), enemyAttacks);
    }
  }
}

template <int kMode>
static void CapturesOf(uint64_t target) {
  const ThreadBoard& b = thread_board;
  int s = b.SideToMove;
  const int* board = b.Board;
  uint64_t pawns = b.PieceBB[PAWN][s];
  const uint64_t enemyAttacks = kMode == BARE ? 0 : EnemyAttacks();

  // 1. Pawn captures: White from a2 upward, Black from h7 downward.
  if (s == WHITE) {
    uint64_t from = pawns & (((target >> 7) & ~FILE_A) | ((target >> 9) & ~FILE_H));
    while (from) {
      int f = PopLowestBit(&from);
      uint64_t to = PawnAttacks[WHITE][f] & target;
      while (to) {
        int t = PopLowestBit(&to);
        int x = board[t];
        if (f >= 48) {
          for (int promo : {QUEEN, KNIGHT, ROOK, BISHOP})
            AppendCapture<kMode>(MOVE_MAKE(f, t, PAWN, x, promo), enemyAttacks);
        } else {
          AppendCapture<kMode>(MOVE_MAKE(f, t, PAWN, x), enemyAttacks);
        }
      }
    }
  } else {
    uint64_t from = pawns & (((target << 7) & ~FILE_H) | ((target << 9) & ~FILE_A));
    while (from) {
      int f = PopHighestBit(&from);
      uint64_t to = PawnAttacks[BLACK][f] & target;
      while (to) {
        int t = PopLowestBit(&to);
        int x = board[t];
        if (f < 16) {
          for (int promo : {QUEEN, KNIGHT, ROOK, BISHOP})
            AppendCapture<kMode>(MOVE_MAKE(f, t, PAWN, x, promo), enemyAttacks);
        } else {
          AppendCapture<kMode>(MOVE_MAKE(f, t, PAWN, x), enemyAttacks);
        }
      }
    }
  }

  // 2. En passant after the opponent's double push, left pawn first.
  if (GamePly > 0) {
    Move last = GameHistory[GamePly - 1].Move;
    int lf = MOVE_FROM(last), lt = MOVE_TO(last);
    if (MOVE_PIECE(last) == PAWN && (s == WHITE ? lf - lt : lt - lf) == 16) {
      int behind = s == WHITE ? lt + 8 : lt - 8;
      if (FileOf(lt) != 0 && (pawns & Bit(lt - 1))) AppendCapture<kMode>(MOVE_MAKE(lt - 1, behind, PAWN), enemyAttacks);
      if (FileOf(lt) != 7 && (pawns & Bit(lt + 1))) AppendCapture<kMode>(MOVE_MAKE(lt + 1, behind, PAWN), enemyAttacks);
    }
  }

  // 3 - 7. Pieces by kind, each from the lowest square upward.
  PieceCaptures<kMode, KNIGHT>(target, enemyAttacks);
  PieceCaptures<kMode, BISHOP>(target, enemyAttacks);
  PieceCaptures<kMode, ROOK>(target, enemyAttacks);
  PieceCaptures<kMode, QUEEN>(target, enemyAttacks);
  int k = b.KingSquare[s];
  uint64_t to = KingAttacks[k] & target;
  while (to) {
    int t = PopLowestBit(&to);
    AppendCapture<kMode>(MOVE_MAKE(k, t, KING, board[t]), enemyAttacks);
  }
}

void GenerateCaptures(uint64_t target) { CapturesOf<SCORED>(target); }
void GenerateGoodCaptures(uint64_t target) { CapturesOf<SAFE_ONLY>(target); }
void GenerateCapturesBare(uint64_t target) { CapturesOf<BARE>(target); }

template <int kMode>
static void PromotionsOf() {
  const ThreadBoard& b = thread_board;
  int s = b.SideToMove;
  uint64_t pawns = b.PieceBB[PAWN][s] & (s == WHITE ? RANK_7 : RANK_2);
  int step = s == WHITE ? 8 : -8;
  const uint64_t enemyAttacks = kMode == BARE ? 0 : EnemyAttacks();
  while (pawns) {
    int f = PopHighestBit(&pawns);
    int t = f + step;
    if (b.Board[t] != NO_PIECE) continue;
    for (int promo : {QUEEN, ROOK, KNIGHT, BISHOP})
      AppendCapture<kMode>(MOVE_MAKE(f, t, PAWN, NO_PIECE, promo), enemyAttacks);
  }
}

void GeneratePromotions() { PromotionsOf<SCORED>(); }
void GeneratePromotionsBare() { PromotionsOf<BARE>(); }

// Appends the non-capturing moves of one kind of piece to empty squares.
template <int kMode, int kPiece>
static inline void QuietPieceMoves(QuietInputs& in) {
  const ThreadBoard& b = thread_board;
  uint64_t empty = ~b.AllPieces;
  uint64_t men = b.PieceBB[kPiece][b.SideToMove];
  while (men) {
    int f = PopLowestBit(&men);
    uint64_t to = PieceAttacks<kPiece>(f) & empty;
    while (to) AppendQuiet<kMode>(MOVE_MAKE(f, PopLowestBit(&to), kPiece), in);
  }
}

template <int kMode>
static void QuietMovesOf(int context) {
  const ThreadBoard& b = thread_board;
  int s = b.SideToMove;
  const int* board = b.Board;
  QuietInputs in{};
  if (kMode == BARE)
    in.next = &MoveStack[MoveCount];
  else
    in = ReadQuietInputs(context);

  // 1, 2. Castling: the right, the empty squares, and the king's path not
  // attacked (its own square is not tested).
  if (s == WHITE) {
    if ((b.CastlingRights & CASTLE_WHITE_SHORT) && board[5] == NO_PIECE && board[6] == NO_PIECE &&
        !IsSquareAttacked(BLACK, 5) && !IsSquareAttacked(BLACK, 6))
      AppendQuiet<kMode>(MOVE_MAKE(4, 6, KING), in);
    if ((b.CastlingRights & CASTLE_WHITE_LONG) && board[3] == NO_PIECE && board[2] == NO_PIECE &&
        board[1] == NO_PIECE && !IsSquareAttacked(BLACK, 3) && !IsSquareAttacked(BLACK, 2))
      AppendQuiet<kMode>(MOVE_MAKE(4, 2, KING), in);
  } else {
    if ((b.CastlingRights & CASTLE_BLACK_SHORT) && board[61] == NO_PIECE && board[62] == NO_PIECE &&
        !IsSquareAttacked(WHITE, 61) && !IsSquareAttacked(WHITE, 62))
      AppendQuiet<kMode>(MOVE_MAKE(60, 62, KING), in);
    if ((b.CastlingRights & CASTLE_BLACK_LONG) && board[59] == NO_PIECE && board[58] == NO_PIECE &&
        board[57] == NO_PIECE && !IsSquareAttacked(WHITE, 59) && !IsSquareAttacked(WHITE, 58))
      AppendQuiet<kMode>(MOVE_MAKE(60, 58, KING), in);
  }

  // 3, 4. Knights, bishops.
  QuietPieceMoves<kMode, KNIGHT>(in);
  QuietPieceMoves<kMode, BISHOP>(in);

  // 5. Pawn pushes (not from the seventh rank), nearest the own back rank first.
  uint64_t empty = ~b.AllPieces;
  if (s == WHITE) {
    uint64_t pawns = b.PieceBB[PAWN][WHITE] & ~RANK_7 & (empty >> 8);
    while (pawns) {
      int f = PopLowestBit(&pawns);
      AppendQuiet<kMode>(MOVE_MAKE(f, f + 8, PAWN), in);
      if (f < 16 && board[f + 16] == NO_PIECE) AppendQuiet<kMode>(MOVE_MAKE(f, f + 16, PAWN), in);
    }
  } else {
    uint64_t pawns = b.PieceBB[PAWN][BLACK] & ~RANK_2 & (empty << 8);
    while (pawns) {
      int f = PopHighestBit(&pawns);
      AppendQuiet<kMode>(MOVE_MAKE(f, f - 8, PAWN), in);
      if (f >= 48 && board[f - 16] == NO_PIECE) AppendQuiet<kMode>(MOVE_MAKE(f, f - 16, PAWN), in);
    }
  }

  // 6, 7. Rooks, queens.
  QuietPieceMoves<kMode, ROOK>(in);
  QuietPieceMoves<kMode, QUEEN>(in);

  // 8. King steps to empty squares; whether they are attacked is the caller's test.
  int k = b.KingSquare[s];
  uint64_t to = KingAttacks[k] & empty;
  while (to) AppendQuiet<kMode>(MOVE_MAKE(k, PopLowestBit(&to), KING), in);
  MoveCount = int(in.next - MoveStack);
}

void GenerateQuietMoves(int context) { QuietMovesOf<SCORED>(context); }
void GenerateSafeQuietMoves(int context) { QuietMovesOf<SAFE_ONLY>(context); }
void GenerateQuietMovesBare() { QuietMovesOf<BARE>(0); }

void AddKillerMove(Move move) {
  const ThreadBoard& b = thread_board;
  int s = b.SideToMove;
  int from = MOVE_FROM(move), to = MOVE_TO(move), piece = MOVE_PIECE(move);
  bool pass = false;
  int home = s == WHITE ? 4 : 60;
  int them = 1 - s;

  // 1, 2. A castling killer passes only the castling test.
  if (from == home && piece == KING && (to == home - 2 || to == home + 2)) {
    if (to == home - 2) {
      int right = s == WHITE ? CASTLE_WHITE_LONG : CASTLE_BLACK_LONG;
      pass = (b.CastlingRights & right) && b.Board[home - 1] == NO_PIECE && b.Board[home - 2] == NO_PIECE &&
             b.Board[home - 3] == NO_PIECE && !IsSquareAttacked(them, home - 1) && !IsSquareAttacked(them, home - 2);
    } else {
      int right = s == WHITE ? CASTLE_WHITE_SHORT : CASTLE_BLACK_SHORT;
      pass = (b.CastlingRights & right) && b.Board[home + 1] == NO_PIECE && b.Board[home + 2] == NO_PIECE &&
             !IsSquareAttacked(them, home + 1) && !IsSquareAttacked(them, home + 2);
    }
  } else {
    // 3. The same man on its square, the to-square as recorded, nothing between.
    pass = b.Board[from] == piece && b.Board[to] == MOVE_CAPTURED(move) && (b.Pieces[s] & Bit(from)) &&
           !(b.Pieces[s] & Bit(to)) && !(InBetween[to][from] & b.AllPieces);
  }
  if (!pass) return;
  // 4. Scored later by the picker.
  MoveEntry& e = MoveStack[MoveCount++];
  e.Move = move;
  e.Score = 0;
  e.SeeFlag = SEE_PENDING;
}
